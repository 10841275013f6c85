# Binary packages of the program and the framework: `cpack --preset release`
# (or `cmake --workflow --preset package`) makes a .tar.gz and a .deb.
set(CPACK_PACKAGE_NAME undo-demo)
set(CPACK_PACKAGE_VENDOR "undo-demo developers")
set(CPACK_PACKAGE_CONTACT "undo-demo developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
# The program needs only the C and C++ runtimes that GCC 12 builds against.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12)")
include(CPack)
