# SPDX-License-Identifier: MIT
# Configures the parent project in PARENT_DIR, which vendors VENDORED_DIR with
# add_subdirectory, on a configure that cannot find GoogleTest, and checks that
# the parent gets the framework and nothing else: only its own tests, its own
# package name, and no install rule of ours unless it asks (UNDO_DEMO_INSTALL).
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE output)
    if(NOT status STREQUAL "0")
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}\n${output}")
    endif()
    set(output "${output}" PARENT_SCOPE)
endfunction()

function(configure_parent build)
    run(${CMAKE_COMMAND} -S ${PARENT_DIR} -B ${build} -G ${GENERATOR}
        -DCMAKE_CXX_COMPILER=${CXX}
        -DVENDORED_DIR=${VENDORED_DIR}
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
        -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
        ${ARGN})
endfunction()

file(REMOVE_RECURSE ${WORK_DIR})
set(build ${WORK_DIR}/build)
configure_parent(${build})
run(${CMAKE_COMMAND} --build ${build})
run(${CTEST} --test-dir ${build} --output-on-failure)
run(${CTEST} --test-dir ${build} -N)
if(NOT output MATCHES "Total Tests: 1\n" OR NOT output MATCHES "parent\\.app")
    message(FATAL_ERROR "the parent has tests that are not its own:\n${output}")
endif()
file(STRINGS ${build}/CPackConfig.cmake name REGEX "^set\\(CPACK_PACKAGE_NAME ")
if(NOT name STREQUAL "set(CPACK_PACKAGE_NAME \"vendoring-parent\")")
    message(FATAL_ERROR "the parent's package is named by: ${name}")
endif()
run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/prefix)
file(GLOB_RECURSE installed RELATIVE ${WORK_DIR}/prefix ${WORK_DIR}/prefix/*)
if(NOT installed STREQUAL "bin/parent-app")
    message(FATAL_ERROR "installing the parent installs more than its own: ${installed}")
endif()

# Asked for, the framework's install rules are there.
set(build ${WORK_DIR}/build-install)
configure_parent(${build} -DUNDO_DEMO_INSTALL=ON)
run(${CMAKE_COMMAND} --build ${build})
run(${CMAKE_COMMAND} --install ${build} --prefix ${WORK_DIR}/prefix-install)
if(NOT EXISTS ${WORK_DIR}/prefix-install/include/undo/UndoFrontEnd.h)
    message(FATAL_ERROR "UNDO_DEMO_INSTALL=ON installs no framework")
endif()
