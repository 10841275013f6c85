# SPDX-License-Identifier: MIT
# Binary packages: `cmake --workflow --preset package` makes a .tar.gz of
# everything and one .deb per install component (cmake/Install.cmake):
# undo-demo, the program, for people who run it, and libundoframework-dev,
# for people who build against the framework. A shared build
# (`--preset package-shared`) makes libundoframework<soversion>, the shared
# library, and a libundoframework-dev that depends on it. `lintian --pedantic` finds nothing to
# say about any of them.
set(CPACK_PACKAGE_NAME undo-demo)
set(CPACK_PACKAGE_VENDOR "the undo-demo authors")
set(CPACK_PACKAGE_CONTACT "${UNDO_DEMO_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# Each package's description, its first line the synopsis, is its own
# (CPACK_DEBIAN_<COMPONENT>_DESCRIPTION below): an empty common summary keeps
# CPack from putting the project's in front of each.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEBIAN_PACKAGE_SOURCE undo-demo)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/MultiArch.cmake)

set(CPACK_DEBIAN_UNDO_PROGRAM_PACKAGE_NAME ${UNDO_PROGRAM_PACKAGE})
set(CPACK_DEBIAN_UNDO_PROGRAM_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_UNDO_PROGRAM_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_UNDO_PROGRAM_DESCRIPTION
    "undo and redo over a number stack and a string list\n"
    "undo-demo is a console program that keeps one history of undo and redo over\n"
    "two unrelated models at once: a stack of 32-bit numbers that can be added and\n"
    "subtracted, and a list of text lines. After every line it lists both.")
# Dependencies as dpkg-shlibdeps computes them from what the program links.
set(CPACK_DEBIAN_UNDO_PROGRAM_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_UNDO_DEVELOPMENT_PACKAGE_NAME ${UNDO_DEVELOPMENT_PACKAGE})
set(CPACK_DEBIAN_UNDO_DEVELOPMENT_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_UNDO_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_UNDO_DEVELOPMENT_DESCRIPTION
    "small undo/redo framework for C++20 (development files)\n"
    "One history of undo and redo over any number of models, each of which keeps\n"
    "its own records: labelled groups of actions as one step, a clean state, an\n"
    "undo limit, merging, a listener, and the strong guarantee when memory runs\n"
    "out.\n"
    "\n"
    "This package holds the headers, the library, a CMake package, a pkg-config\n"
    "file, the guide and two example projects.")

if(BUILD_SHARED_LIBS)
    set(CPACK_DEBIAN_UNDO_RUNTIME_PACKAGE_NAME ${UNDO_RUNTIME_PACKAGE})
    set(CPACK_DEBIAN_UNDO_RUNTIME_FILE_NAME DEB-DEFAULT)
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
        "small undo/redo framework for C++20 (shared library)\n"
        "One history of undo and redo over any number of models, each of which keeps\n"
        "its own records.\n"
        "\n"
        "This package holds the shared library.")
    # The headers need this very build of the library: its layout is compiled
    # into every user.
    set(CPACK_COMPONENT_UNDO_DEVELOPMENT_DEPENDS undo_runtime)
    # The program's package comes from the static build, which needs no
    # library beside it.
    set(CPACK_COMPONENTS_ALL undo_runtime undo_development)
endif()

foreach(component PROGRAM DEVELOPMENT RUNTIME)
    string(JOIN "" CPACK_DEBIAN_UNDO_${component}_DESCRIPTION ${CPACK_DEBIAN_UNDO_${component}_DESCRIPTION})
endforeach()

# Every build of a version makes the same bytes: the files in the packages
# carry the time of the changelog's newest entry, whenever they were built.
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(DPKG_PARSECHANGELOG)
    execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/packaging/changelog -STimestamp
        OUTPUT_VARIABLE packageTime OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    file(WRITE ${PROJECT_BINARY_DIR}/CPackTime.cmake "set(ENV{SOURCE_DATE_EPOCH} ${packageTime})\n")
    set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackTime.cmake)
endif()

# The package workflows test what they made (tests/packages): each package's
# contents and lintian's report, and the archive unpacked.
# (Without Python the release build still builds; the package workflow then
# finds no tests and fails.)
find_package(Python3 COMPONENTS Interpreter)
if(UNDO_DEMO_PACKAGE_TESTS AND Python3_Interpreter_FOUND)
    enable_testing()
    set(checkPackage Python3::Interpreter ${PROJECT_SOURCE_DIR}/tests/packages/check_package.py
        ${PROJECT_BINARY_DIR})
    if(BUILD_SHARED_LIBS)
        add_test(NAME package.${UNDO_RUNTIME_PACKAGE}
            COMMAND ${checkPackage} ${UNDO_RUNTIME_PACKAGE} ${PROJECT_VERSION} runtime)
        add_test(NAME package.${UNDO_DEVELOPMENT_PACKAGE}
            COMMAND ${checkPackage} ${UNDO_DEVELOPMENT_PACKAGE} ${PROJECT_VERSION} development-shared
                ${UNDO_RUNTIME_PACKAGE})
    else()
        add_test(NAME package.${UNDO_PROGRAM_PACKAGE}
            COMMAND ${checkPackage} ${UNDO_PROGRAM_PACKAGE} ${PROJECT_VERSION} program)
        add_test(NAME package.${UNDO_DEVELOPMENT_PACKAGE}
            COMMAND ${checkPackage} ${UNDO_DEVELOPMENT_PACKAGE} ${PROJECT_VERSION} development-static)
        add_test(NAME package.archive
            COMMAND ${checkPackage} ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}.tar.gz
                ${PROJECT_VERSION} archive)
        # The same packages, bit for bit, from a copy of the sources elsewhere.
        add_test(NAME package.reproducible
            COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DBUILD_DIR=${PROJECT_BINARY_DIR}
                -DWORK_DIR=${PROJECT_BINARY_DIR}/reproduced -DGENERATOR=${CMAKE_GENERATOR}
                -P ${PROJECT_SOURCE_DIR}/tests/packages/Reproducible.cmake)
    endif()
endif()

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^undo-demo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not with version ${PROJECT_VERSION}")
endif()
include(CPack)
