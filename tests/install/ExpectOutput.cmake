# SPDX-License-Identifier: MIT
# Runs PROGRAM, through the words after "--" (an emulator) when there are any,
# and checks that it exits with 0 and prints exactly EXPECTED, whatever the
# platform's line ends. With SAVED, a file name, the program runs twice, as
# `PROGRAM SAVED` and then in a new process as `PROGRAM --reopen SAVED`, and
# the two outputs together must be EXPECTED.
#   cmake -DPROGRAM=... -DEXPECTED=... [-DSAVED=...] -P ExpectOutput.cmake -- [EMULATOR...]
cmake_minimum_required(VERSION 3.25)

include(${CMAKE_CURRENT_LIST_DIR}/../EmulatorArguments.cmake)

if(DEFINED SAVED)
    file(REMOVE ${SAVED})
    execute_process(COMMAND ${emulator} ${PROGRAM} ${SAVED} OUTPUT_VARIABLE output RESULT_VARIABLE status)
    if(status STREQUAL "0")
        execute_process(COMMAND ${emulator} ${PROGRAM} --reopen ${SAVED}
            OUTPUT_VARIABLE reopened RESULT_VARIABLE status)
        string(APPEND output "${reopened}")
    endif()
else()
    execute_process(COMMAND ${emulator} ${PROGRAM} OUTPUT_VARIABLE output RESULT_VARIABLE status)
endif()
string(REPLACE "\r\n" "\n" output "${output}")
file(READ ${EXPECTED} expected)
if(NOT status STREQUAL "0" OR NOT output STREQUAL expected)
    message(FATAL_ERROR "${PROGRAM} exited with ${status} and printed:\n${output}\nexpected:\n${expected}")
endif()
