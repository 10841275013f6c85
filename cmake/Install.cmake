# `cmake --install` puts the program in bin/, its manual page in man1/, and the
# framework (library, headers and a CMake package) where other projects find it
# with find_package(UndoFramework CONFIG REQUIRED).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS undo-demo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/docs/undo-demo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(UNDO_FRAMEWORK_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/UndoFramework)
install(TARGETS undo EXPORT UndoFrameworkTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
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
