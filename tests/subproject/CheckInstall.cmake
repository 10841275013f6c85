# SPDX-License-Identifier: MIT
# Installs the parent in BUILD_DIR into a fresh PREFIX: its own program, and
# the framework's headers, library and package files only with FRAMEWORK.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} COMMAND_ERROR_IS_FATAL ANY
    OUTPUT_QUIET)
file(GLOB_RECURSE installed RELATIVE ${PREFIX} ${PREFIX}/*)
if(FRAMEWORK)
    if(NOT "include/undo/UndoFrontEnd.h" IN_LIST installed OR NOT "bin/parent-app" IN_LIST installed)
        message(FATAL_ERROR "UNDO_DEMO_INSTALL=ON installs: ${installed}")
    endif()
elseif(NOT installed STREQUAL "bin/parent-app")
    message(FATAL_ERROR "installing the parent installs more than its own: ${installed}")
endif()
