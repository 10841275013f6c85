# SPDX-License-Identifier: MIT
# Runs PROGRAM, through the words after "--" (an emulator) when there are any,
# and checks that it exits with 0 and prints exactly EXPECTED, whatever the
# platform's line ends.
#   cmake -DPROGRAM=... -DEXPECTED=... -P ExpectOutput.cmake -- [EMULATOR...]
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../EmulatorArguments.cmake)

execute_process(COMMAND ${emulator} ${PROGRAM} OUTPUT_VARIABLE output RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" output "${output}")
file(READ ${EXPECTED} expected)
if(NOT status STREQUAL "0" OR NOT output STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} exited with ${status} and printed:\n${output}\nexpected:\n${expected}")
endif()
