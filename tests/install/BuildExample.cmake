# SPDX-License-Identifier: MIT
# Installs the build in BUILD_DIR into a fresh prefix, then configures, builds
# and runs the example project in SOURCE_DIR against that prefix alone, the way
# a user's project would use the framework:
# - its program DEMO, through EMULATOR when cross-compiling, must print
#   exactly the example's expected-output.txt;
# - with EXAMPLE_TESTS, its own tests must pass;
# - EXAMPLE_SHARED makes its library shared, over whatever the prefix holds;
# - with PKG_CONFIG, the same sources (its tests aside) are compiled once more
#   with nothing but the flags that `pkg-config --cflags --libs undoframework`
#   gives;
# - with FRAMEWORK_SOURCE_DIR, the framework is first built shared from there
#   (into WORK_DIR, in place of BUILD_DIR), and the installed program must
#   start and run with no help from the environment; on Windows the framework
#   is a DLL beside the program, and the example finds it on WINEPATH.
cmake_minimum_required(VERSION 3.25)

function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE status)
    if(NOT status STREQUAL "0")
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${status}): ${command}")
    endif()
endfunction()

file(READ ${SOURCE_DIR}/expected-output.txt expected)

function(expect_demo_output program)
    execute_process(COMMAND ${EMULATOR} ${program} OUTPUT_VARIABLE output RESULT_VARIABLE status)
    string(REPLACE "\r\n" "\n" output "${output}")
    if(NOT status STREQUAL "0" OR NOT output STREQUAL expected)
        message(FATAL_ERROR "${program} exited with ${status} and printed:\n${output}\nexpected:\n${expected}")
    endif()
endfunction()

string(REPLACE "|" ";" EMULATOR "${EMULATOR}")
# The compiler and flags of the build under test, for every nested configure.
set(compiler
    -G ${GENERATOR}
    -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
    "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}"
    "-DCMAKE_SHARED_LINKER_FLAGS=${LINKER_FLAGS}")
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
set(crossBuild)
if(TOOLCHAIN)
    set(crossBuild -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} "-DCMAKE_CROSSCOMPILING_EMULATOR=${EMULATOR}")
endif()
if(FRAMEWORK_SOURCE_DIR)
    set(BUILD_DIR ${WORK_DIR}/framework)
    run(${CMAKE_COMMAND} -S ${FRAMEWORK_SOURCE_DIR} -B ${BUILD_DIR} ${compiler} ${crossBuild}
        -DBUILD_SHARED_LIBS=ON
        -DBUILD_TESTING=OFF)
    run(${CMAKE_COMMAND} --build ${BUILD_DIR})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})

if(FRAMEWORK_SOURCE_DIR)
    file(GLOB_RECURSE sonames ${prefix}/*/libundoframework.so.${SOVERSION} ${prefix}/bin/libundoframework.dll)
    if(NOT sonames)
        message(FATAL_ERROR "no libundoframework.so.${SOVERSION} (or DLL) under ${prefix}")
    endif()
    file(WRITE ${WORK_DIR}/input "5\n")
    execute_process(COMMAND ${EMULATOR} ${prefix}/bin/undo-demo${EXE_SUFFIX} INPUT_FILE ${WORK_DIR}/input
        OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
    string(REPLACE "\r\n" "\n" output "${output}")
    if(NOT status STREQUAL "0" OR NOT errors STREQUAL "" OR NOT output MATCHES "\nnumbers\\[0\\]: 5\n")
        message(FATAL_ERROR "the installed program did not run (${status}): ${errors}${output}")
    endif()
    # Wine looks for the DLLs of a program outside its folder on WINEPATH.
    set(ENV{WINEPATH} ${prefix}/bin)
endif()

set(toolchain)
if(TOOLCHAIN)
    # A cross build finds packages only under its system root: name the package's own folder.
    file(GLOB_RECURSE config ${prefix}/*/UndoFrameworkConfig.cmake)
    get_filename_component(configDir "${config}" DIRECTORY)
    set(toolchain ${crossBuild} -DUndoFramework_DIR=${configDir})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/build ${compiler}
    ${toolchain}
    -DBUILD_TESTING=${EXAMPLE_TESTS}
    -DBUILD_SHARED_LIBS=${EXAMPLE_SHARED}
    -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
expect_demo_output(${WORK_DIR}/build/${DEMO}${EXE_SUFFIX})
if(EXAMPLE_TESTS AND EXISTS ${WORK_DIR}/build/CTestTestfile.cmake)
    run(${CTEST} --test-dir ${WORK_DIR}/build --output-on-failure)
endif()

if(PKG_CONFIG)
    file(GLOB_RECURSE pcFile ${prefix}/*/undoframework.pc)
    get_filename_component(pcDir "${pcFile}" DIRECTORY)
    set(ENV{PKG_CONFIG_PATH} "${pcDir}")
    execute_process(COMMAND ${PKG_CONFIG} --cflags --libs undoframework
        OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
    if(NOT status STREQUAL "0" OR pcFile STREQUAL "")
        message(FATAL_ERROR "pkg-config does not find undoframework under ${prefix}")
    endif()
    separate_arguments(flags UNIX_COMMAND "${flags}")
    separate_arguments(cxxFlags UNIX_COMMAND "${CXX_FLAGS} ${LINKER_FLAGS}")
    file(GLOB sources ${SOURCE_DIR}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "Test\\.cpp$")
    run(${CXX} ${cxxFlags} -std=c++20 ${sources} ${flags} -o ${WORK_DIR}/${DEMO}-pkg-config${EXE_SUFFIX})
    expect_demo_output(${WORK_DIR}/${DEMO}-pkg-config${EXE_SUFFIX})
endif()
