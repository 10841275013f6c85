# SPDX-License-Identifier: MIT
# `cmake --install` puts the program in bin/, its manual page in man1/, its
# changelog, license and the framework's guide in the documentation folder, and the
# framework (library, headers, a CMake package and a pkg-config file) where
# other projects find it: find_package(UndoFramework CONFIG REQUIRED), or
# pkg-config undoframework.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The program and its documentation, when this is the top-level project; a
# parent that vendors this one and asks for install rules gets the framework.
if(PROJECT_IS_TOP_LEVEL)
    install(TARGETS undo-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

    # The manual page and the changelog are installed compressed, where gzip
    # is there to do it (-n: the same bytes at every build).
    find_program(GZIP gzip)
    function(undo_demo_compressed source out)
        get_filename_component(name ${source} NAME)
        set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
        add_custom_command(OUTPUT ${compressed}
            COMMAND ${GZIP} -9 -n -c ${source} > ${compressed}
            DEPENDS ${source}
            VERBATIM)
        set(${out} ${compressed} PARENT_SCOPE)
    endfunction()
    set(manPage ${PROJECT_SOURCE_DIR}/docs/undo-demo.1)
    set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
    if(GZIP)
        undo_demo_compressed(${manPage} manPage)
        undo_demo_compressed(${changelog} changelog)
        add_custom_target(undodemo_compressed_docs ALL DEPENDS ${manPage} ${changelog})
    endif()
    install(FILES ${manPage} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    install(FILES ${changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# The guide for adopting the framework.
install(FILES ${PROJECT_SOURCE_DIR}/docs/framework.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(UNDO_FRAMEWORK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/UndoFramework)
install(TARGETS undoframework EXPORT UndoFrameworkTargets
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/undo/Undo.h ${PROJECT_SOURCE_DIR}/src/undo/UndoFrontEnd.h
    DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/undo)
install(EXPORT UndoFrameworkTargets
    NAMESPACE UndoFramework::
    FILE UndoFrameworkTargets.cmake
    DESTINATION ${UNDO_FRAMEWORK_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/UndoFrameworkConfig.cmake.in
    ${PROJECT_BINARY_DIR}/UndoFrameworkConfig.cmake
    INSTALL_DESTINATION ${UNDO_FRAMEWORK_CMAKE_DIR})
# Before 1.0, a new minor version may change the framework's interface.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/UndoFrameworkConfigVersion.cmake
    VERSION ${PROJECT_VERSION}
    COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/UndoFrameworkConfig.cmake ${PROJECT_BINARY_DIR}/UndoFrameworkConfigVersion.cmake
    DESTINATION ${UNDO_FRAMEWORK_CMAKE_DIR})

# The prefix as seen from the .pc file's own folder, so that it holds wherever
# the tree is unpacked.
file(RELATIVE_PATH prefixFromPcDir /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" prefixFromPcDir "${prefixFromPcDir}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/undoframework.pc.in ${PROJECT_BINARY_DIR}/undoframework.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/undoframework.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
