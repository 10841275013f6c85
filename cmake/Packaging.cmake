# SPDX-License-Identifier: MIT
# Binary packages of the program and the framework: `cpack --preset release`
# (or `cmake --workflow --preset package`) makes a .tar.gz and a .deb that
# `lintian --pedantic` finds nothing to say about.
set(CPACK_PACKAGE_NAME undo-demo)
set(CPACK_PACKAGE_VENDOR "the undo-demo authors")
set(UNDO_DEMO_MAINTAINER "The undo-demo authors <maintainers@undo-demo.example>"
    CACHE STRING "The packages' maintainer, a name and an address")
set(CPACK_PACKAGE_CONTACT "${UNDO_DEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "undo-demo is a console program that keeps one history of undo and redo over\n"
    "two unrelated models at once: a stack of 32-bit numbers that can be added and\n"
    "subtracted, and a list of text lines. After every line it lists both.\n"
    "\n"
    "The package also holds the small undo framework the program is built on, as a\n"
    "library with its headers, a CMake package and a pkg-config file.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies as dpkg-shlibdeps computes them from what the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# The changelog's newest entry names the version being packaged.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^undo-demo \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${newest}\", not with version ${PROJECT_VERSION}")
endif()
include(CPack)
