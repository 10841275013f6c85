# SPDX-License-Identifier: MIT
# `cmake --install` puts the program in bin/ with its manual page, and the
# framework (library, headers, a CMake package, a pkg-config file, its guide
# and its examples) where other projects find it:
# find_package(UndoFramework CONFIG REQUIRED), or pkg-config undoframework.
# Three install components, one per audience and Debian package:
#   undo_program      the program, its manual page, README, changelog, license
#   undo_development  headers, static library or the shared library's link,
#                     CMake package, pkg-config file, guide and examples
#   undo_runtime      the shared library itself (BUILD_SHARED_LIBS only)
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Each package's documentation folder, as Debian names them.
set(UNDO_PROGRAM_PACKAGE undo-demo)
set(UNDO_DEVELOPMENT_PACKAGE libundoframework-dev)
set(UNDO_RUNTIME_PACKAGE libundoframework${UNDO_FRAMEWORK_SOVERSION})
set(docRoot ${CMAKE_INSTALL_DATADIR}/doc)

# The changelog and the manual page are installed compressed, where gzip is
# there to do it (-n: the same bytes at every build).
find_program(GZIP gzip)
function(undo_demo_compressed source out)
    set(${out} ${source} PARENT_SCOPE)
    if(GZIP)
        get_filename_component(name ${source} NAME)
        set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
        add_custom_command(OUTPUT ${compressed} COMMAND ${GZIP} -9 -n -c ${source} > ${compressed}
            DEPENDS ${source} VERBATIM)
        set(${out} ${compressed} PARENT_SCOPE)
    endif()
endfunction()

# The license, as each package's copyright file, and the changelog, beside
# it in every package's documentation folder.
undo_demo_compressed(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
set(compressedDocs ${changelog})
function(undo_demo_package_docs component package)
    if(UNDO_DEMO_PACKAGE_DOCS)
        install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${docRoot}/${package} RENAME copyright
            COMPONENT ${component})
        install(FILES ${changelog} DESTINATION ${docRoot}/${package} COMPONENT ${component})
    endif()
endfunction()

# The program and its documentation, when this is the top-level project; a
# parent that vendors this one and asks for install rules gets the framework.
if(PROJECT_IS_TOP_LEVEL)
    install(TARGETS undo-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT undo_program)
    # The manual page, with the version and date of the newest changelog entry.
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog trailers REGEX "^ -- ")
    list(GET trailers 0 newestTrailer)
    string(REGEX MATCH "([0-9]+) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9])" releaseDate "${newestTrailer}")
    set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
    list(FIND months ${CMAKE_MATCH_2} month)
    # Two digits each: the hundreds place dropped from 101-112 and 101-131.
    math(EXPR month "${month} + 101")
    math(EXPR day "${CMAKE_MATCH_1} + 100")
    string(SUBSTRING ${month} 1 2 month)
    string(SUBSTRING ${day} 1 2 day)
    set(UNDO_DEMO_RELEASE_DATE ${CMAKE_MATCH_3}-${month}-${day})
    configure_file(${PROJECT_SOURCE_DIR}/docs/undo-demo.1.in ${PROJECT_BINARY_DIR}/man/undo-demo.1 @ONLY)
    undo_demo_compressed(${PROJECT_BINARY_DIR}/man/undo-demo.1 manPage)
    list(APPEND compressedDocs ${manPage})
    install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT undo_program)
    install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${docRoot}/${UNDO_PROGRAM_PACKAGE}
        COMPONENT undo_program)
    undo_demo_package_docs(undo_program ${UNDO_PROGRAM_PACKAGE})
endif()
if(GZIP)
    add_custom_target(undodemo_compressed_docs ALL DEPENDS ${compressedDocs})
endif()

undo_demo_package_docs(undo_development ${UNDO_DEVELOPMENT_PACKAGE})
install(FILES ${PROJECT_SOURCE_DIR}/docs/framework.md ${PROJECT_SOURCE_DIR}/docs/saved-history.md DESTINATION ${docRoot}/${UNDO_DEVELOPMENT_PACKAGE}
    COMPONENT undo_development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${docRoot}/${UNDO_DEVELOPMENT_PACKAGE}/examples
    COMPONENT undo_development)
if(BUILD_SHARED_LIBS)
    undo_demo_package_docs(undo_runtime ${UNDO_RUNTIME_PACKAGE})
endif()

# A static and a shared build install into one tree side by side, each with
# its own export file; the package's configuration picks one of them.
set(UNDO_FRAMEWORK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/UndoFramework)
set(variant Static)
if(BUILD_SHARED_LIBS)
    set(variant Shared)
endif()
install(TARGETS undoframework EXPORT UndoFramework${variant}Targets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT undo_development
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT undo_runtime NAMELINK_COMPONENT undo_development
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT undo_runtime)
install(FILES ${PROJECT_SOURCE_DIR}/src/undo/Undo.h ${PROJECT_SOURCE_DIR}/src/undo/UndoFrontEnd.h
        ${PROJECT_SOURCE_DIR}/src/undo/SavedBytes.h ${PROJECT_SOURCE_DIR}/src/undo/SavedHistoryError.h
        ${PROJECT_SOURCE_DIR}/src/undo/UndoGroup.h ${PROJECT_SOURCE_DIR}/src/undo/UndoRecords.h
        ${UNDO_FRAMEWORK_EXPORT_HEADER}
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/undo COMPONENT undo_development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/undo/detail/
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/undo/detail COMPONENT undo_development
    FILES_MATCHING PATTERN "*.h")
install(EXPORT UndoFramework${variant}Targets
    NAMESPACE UndoFramework::
    DESTINATION ${UNDO_FRAMEWORK_CMAKE_DIR}
    COMPONENT undo_development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/UndoFrameworkConfig.cmake.in
    ${PROJECT_BINARY_DIR}/UndoFrameworkConfig.cmake
    INSTALL_DESTINATION ${UNDO_FRAMEWORK_CMAKE_DIR})
# A new minor version before 1.0 changes the interface (see UNDO_FRAMEWORK_SOVERSION).
write_basic_package_version_file(${PROJECT_BINARY_DIR}/UndoFrameworkConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/UndoFrameworkConfig.cmake ${PROJECT_BINARY_DIR}/UndoFrameworkConfigVersion.cmake
    DESTINATION ${UNDO_FRAMEWORK_CMAKE_DIR} COMPONENT undo_development)

# Two pkg-config files: installed in /usr, as Debian's are, one with the
# system's own folders, which pkg-config then leaves out of the flags;
# installed anywhere else, one whose prefix is seen from its own folder, so
# that it holds wherever the tree is unpacked. A static framework's users
# define what its export header needs to know that it is static: always, for
# a static build; with --static, for a shared one, beside which the static
# library may be installed too.
file(RELATIVE_PATH prefixFromPcDir /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" prefixFromPcDir "${prefixFromPcDir}")
set(cflags "Cflags: -I\${includedir} -DUNDO_FRAMEWORK_STATIC_DEFINE")
if(BUILD_SHARED_LIBS)
    set(cflags "Cflags: -I\${includedir}\nCflags.private: -DUNDO_FRAMEWORK_STATIC_DEFINE")
endif()
set(pcPrefix /usr)
configure_file(${PROJECT_SOURCE_DIR}/cmake/undoframework.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/usr/undoframework.pc
    @ONLY)
set(pcPrefix "\${pcfiledir}/${prefixFromPcDir}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/undoframework.pc.in
    ${PROJECT_BINARY_DIR}/pkgconfig/relocatable/undoframework.pc @ONLY)
install(CODE "
    set(pcVariant relocatable)
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        set(pcVariant usr)
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
        FILES \"${PROJECT_BINARY_DIR}/pkgconfig/\${pcVariant}/undoframework.pc\")"
    COMPONENT undo_development)
