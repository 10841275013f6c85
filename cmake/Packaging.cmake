# SPDX-License-Identifier: MIT
# The packages come from the Debian source package in debian/, built by
# Debian's own tools; these tests build them from a copy of the sources and
# check them (tests/packages): the release tarball, the source package made
# from it and built twice in one tree in a new Debian root with only the
# build-dependencies installed, each package's contents and lintian's report,
# the same bytes from another path under another umask, the Multi-Arch:
# same files of an i386 cross build, and the installed-package tests
# (debian/tests) in a new Debian root. The sources must be a git checkout.
enable_testing()
find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_program(DPKG_PARSECHANGELOG dpkg-parsechangelog REQUIRED)
execute_process(COMMAND ${DPKG_PARSECHANGELOG} -l ${PROJECT_SOURCE_DIR}/debian/changelog -SVersion
    OUTPUT_VARIABLE debianVersion OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
if(NOT debianVersion MATCHES "^${PROJECT_VERSION}-")
    message(FATAL_ERROR "debian/changelog is at ${debianVersion}, not at a revision of ${PROJECT_VERSION}")
endif()

set(packageTests ${PROJECT_SOURCE_DIR}/tests/packages)
set(debs ${PROJECT_BINARY_DIR}/debs)
# The packages as CI keeps them, built with their tests from a folder with a
# space in its name.
add_test(NAME package.build
    COMMAND bash ${packageTests}/build.sh ${PROJECT_SOURCE_DIR} ${debs}/built "the sources" 022)
set_tests_properties(package.build PROPERTIES FIXTURES_SETUP debs)
set(checkPackage ${Python3_EXECUTABLE} ${packageTests}/check_package.py ${debs}/built)
foreach(kind program development runtime)
    string(TOUPPER ${kind} component)
    add_test(NAME package.${UNDO_${component}_PACKAGE}
        COMMAND ${checkPackage} ${UNDO_${component}_PACKAGE} ${debianVersion} ${kind} ${UNDO_RUNTIME_PACKAGE})
    set_tests_properties(package.${UNDO_${component}_PACKAGE} PROPERTIES FIXTURES_REQUIRED debs)
endforeach()
add_test(NAME package.clean-root
    COMMAND bash ${packageTests}/clean_root.sh ${debs}/built ${debianVersion}
        ${UNDO_RUNTIME_PACKAGE} ${PROJECT_BINARY_DIR}/clean-root ${PROJECT_SOURCE_DIR})
set_tests_properties(package.clean-root PROPERTIES SKIP_RETURN_CODE 77 FIXTURES_REQUIRED debs)

# The release tarball, made twice: the same bytes, and what a release holds.
add_test(NAME package.dist
    COMMAND bash ${packageTests}/dist.sh ${PROJECT_SOURCE_DIR} ${PROJECT_VERSION} ${PROJECT_BINARY_DIR}/dist)
set_tests_properties(package.dist PROPERTIES FIXTURES_SETUP tarball)

# The source package from the release tarball, and the packages from it,
# twice in one tree, where only Debian 12 and the build-dependencies are
# installed.
add_test(NAME package.fresh-root-build
    COMMAND bash ${packageTests}/fresh_build.sh ${PROJECT_BINARY_DIR}/dist/${PROJECT_NAME}-${PROJECT_VERSION}.tar.xz
        ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/fresh-root)
set_tests_properties(package.fresh-root-build PROPERTIES SKIP_RETURN_CODE 77 FIXTURES_REQUIRED tarball)
add_test(NAME package.reproducible COMMAND bash ${packageTests}/reproducible.sh ${PROJECT_SOURCE_DIR} ${debs}/again)
add_test(NAME package.cross-i386
    COMMAND bash ${packageTests}/cross.sh ${PROJECT_SOURCE_DIR} ${debs}/i386 ${debs}/built)
set_tests_properties(package.cross-i386 PROPERTIES SKIP_RETURN_CODE 77 FIXTURES_REQUIRED debs)
