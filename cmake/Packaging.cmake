# SPDX-License-Identifier: MIT
# The packages (README.md, "Packages"): one .deb per install component
# (cmake/Install.cmake) and one .tar.gz of them all. They hold both builds of
# the framework: this one, static, and a shared one that this build makes
# beside itself in shared/, with the same compiler, flags and prefix, when
# asked for (target undodemo_shared_build, which the package workflow's build
# preset names). The program comes from this build, and needs no library
# beside it.
if(BUILD_SHARED_LIBS)
    message(FATAL_ERROR "UNDO_DEMO_PACKAGES needs a static build: it builds the shared framework itself")
endif()
include(ExternalProject)
ExternalProject_Add(undodemo_shared_build
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/shared
    CMAKE_ARGS -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
        -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER} "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS}"
        "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS}" "-DCMAKE_SHARED_LINKER_FLAGS=${CMAKE_SHARED_LINKER_FLAGS}"
        -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR} -DCMAKE_INSTALL_PREFIX=${CMAKE_INSTALL_PREFIX}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON)
# Everything of this build, then the shared build's library and development
# files, whose pkg-config file (the one that offers --static) and CMake
# package replace this build's.
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ALL /
    ${PROJECT_BINARY_DIR}/shared ${PROJECT_NAME} SHARED /)
set(CPACK_COMPONENTS_ALL undo_program undo_development)
set(CPACK_COMPONENTS_SHARED undo_runtime undo_development)

set(CPACK_PACKAGE_NAME undo-demo)
set(CPACK_PACKAGE_VENDOR "the undo-demo authors")
set(CPACK_PACKAGE_CONTACT "${UNDO_DEMO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Each package's description, its first line the synopsis, is its own
# (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION below, a line of the string a line of
# the description): an empty common summary keeps CPack from putting the
# project's in front of each.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_PACKAGE_SOURCE undo-demo)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/MultiArch.cmake)

set(CPACK_DEBIAN_UNDO_PROGRAM_PACKAGE_NAME ${UNDO_PROGRAM_PACKAGE})
set(CPACK_DEBIAN_UNDO_PROGRAM_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_UNDO_PROGRAM_DESCRIPTION
    "undo and redo over a number stack and a string list
undo-demo is a console program that keeps one history of undo and redo over
two unrelated models at once: a stack of 32-bit numbers that can be added and
subtracted, and a list of text lines. After every line it lists both.")
# Dependencies as dpkg-shlibdeps computes them from what the program links.
set(CPACK_DEBIAN_UNDO_PROGRAM_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_UNDO_DEVELOPMENT_PACKAGE_NAME ${UNDO_DEVELOPMENT_PACKAGE})
set(CPACK_DEBIAN_UNDO_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_UNDO_DEVELOPMENT_DESCRIPTION
    "small undo/redo framework for C++20 (development files)
One history of undo and redo over any number of models, each of which keeps
its own records: labelled groups of actions as one step, a clean state, an
undo limit, merging, a listener, and the strong guarantee when memory runs
out.

This package holds the headers, the static library and the shared one's link,
a CMake package, a pkg-config file, the guide and two example projects.")

set(CPACK_DEBIAN_UNDO_RUNTIME_PACKAGE_NAME ${UNDO_RUNTIME_PACKAGE})
set(CPACK_DEBIAN_UNDO_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_UNDO_RUNTIME_PACKAGE_SHLIBDEPS ON)
# A shlibs file for the packages built against it, and the dynamic
# linker's cache refreshed by a trigger rather than by maintainer scripts.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# Dependents need this soname at this version or a later one of it.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_UNDO_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/runtime/triggers
    ${PROJECT_SOURCE_DIR}/packaging/runtime/postinst ${PROJECT_SOURCE_DIR}/packaging/runtime/postrm)
set(CPACK_DEBIAN_UNDO_RUNTIME_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_UNDO_RUNTIME_DESCRIPTION
    "small undo/redo framework for C++20 (shared library)
One history of undo and redo over any number of models, each of which keeps
its own records.

This package holds the shared library.")
# The headers need this very build of the library: its layout is compiled
# into every user.
set(CPACK_COMPONENT_UNDO_DEVELOPMENT_DEPENDS undo_runtime)

# Every build of a version makes the same bytes: the files in the packages
# carry the time of the changelog's newest entry, whenever they were built
# (cmake/CPackOptions.cmake, which also puts every component in the archive).
set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackOptions.cmake)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(DPKG_PARSECHANGELOG)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/packaging/changelog -STimestamp
        OUTPUT_VARIABLE CPACK_UNDO_DEMO_TIME OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endif()

# The package workflow tests what it made (tests/packages): each package's
# contents and lintian's report, the archive unpacked, the same packages
# built again elsewhere, and the packages installed in a new Debian root. (Without Python the release build still builds; the
# package workflow then finds no tests and fails.)
enable_testing()
find_package(Python3 COMPONENTS Interpreter)
if(Python3_Interpreter_FOUND)
    set(checkPackage ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/packages/check_package.py
        ${PROJECT_BINARY_DIR})
    foreach(kind program development runtime)
        string(TOUPPER ${kind} component)
        add_test(NAME package.${UNDO_${component}_PACKAGE}
            COMMAND ${checkPackage} ${UNDO_${component}_PACKAGE} ${PROJECT_VERSION} ${kind} ${UNDO_RUNTIME_PACKAGE})
    endforeach()
    add_test(NAME package.archive
        COMMAND ${checkPackage} ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}.tar.gz
            ${PROJECT_VERSION} archive)
    add_test(NAME package.reproducible
        COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}
            -DWORK_DIR=${PROJECT_BINARY_DIR}/reproduced -DGENERATOR=${CMAKE_GENERATOR}
            -P ${PROJECT_SOURCE_DIR}/tests/packages/Reproducible.cmake)
endif()
add_test(NAME package.clean-root
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/packages/clean_root.sh ${PROJECT_BINARY_DIR} ${PROJECT_VERSION}
        ${UNDO_RUNTIME_PACKAGE} ${PROJECT_BINARY_DIR}/clean-root ${PROJECT_SOURCE_DIR})
set_tests_properties(package.clean-root PROPERTIES SKIP_RETURN_CODE 77)

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^undo-demo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not with version ${PROJECT_VERSION}")
endif()
include(CPack)
