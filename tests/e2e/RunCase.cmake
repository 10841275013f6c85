# SPDX-License-Identifier: MIT
cmake_minimum_required(VERSION 3.25)
# Runs PROGRAM, through the words after "--" (an emulator) when there are
# any, with INPUT on standard input and compares its standard output with
# EXPECTED byte for byte. With LINE_END=CRLF, as on Windows, every line feed
# of EXPECTED is expected as CR LF. The output is kept in ACTUAL when it
# differs, and the first difference is named by line and byte.
#   cmake -DPROGRAM=... -DINPUT=... -DEXPECTED=... -DACTUAL=... [-DLINE_END=CRLF]
#         -P RunCase.cmake -- [EMULATOR...]
include(${CMAKE_CURRENT_LIST_DIR}/../EmulatorArguments.cmake)
execute_process(
    COMMAND ${emulator} ${PROGRAM}
    INPUT_FILE ${INPUT}
    OUTPUT_FILE ${ACTUAL}
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)

if(NOT status STREQUAL "0")
    message(FATAL_ERROR "exit status ${status}, expected 0")
endif()
if(NOT errors STREQUAL "")
    message(FATAL_ERROR "unexpected standard error:\n${errors}")
endif()

# A file as a list of its bytes in hex: "0a;41;..."
function(read_bytes file out)
    file(READ ${file} hex HEX)
    string(REGEX REPLACE "(..)" "\\1;" bytes "${hex}")
    set(${out} "${bytes}" PARENT_SCOPE)
endfunction()

read_bytes(${EXPECTED} expected)
read_bytes(${ACTUAL} actual)
if(LINE_END STREQUAL "CRLF")
    list(TRANSFORM expected REPLACE "^0a$" "0d;0a")
endif()
if(actual STREQUAL expected)
    file(REMOVE ${ACTUAL})
    return()
endif()

list(LENGTH expected expectedLength)
list(LENGTH actual actualLength)
set(line 1)
set(column 1)
set(offset 0)
foreach(byte IN LISTS expected)
    if(offset EQUAL actualLength)
        break()
    endif()
    list(GET actual ${offset} got)
    if(NOT got STREQUAL byte)
        break()
    endif()
    math(EXPR offset "${offset} + 1")
    if(byte STREQUAL "0a")
        math(EXPR line "${line} + 1")
        set(column 1)
    else()
        math(EXPR column "${column} + 1")
    endif()
endforeach()
# The lists end in an empty element: a shorter file ends there.
if(offset EQUAL actualLength OR offset EQUAL expectedLength)
    set(what "one output ends there")
else()
    list(GET expected ${offset} wanted)
    list(GET actual ${offset} got)
    set(what "expected byte 0x${wanted}, got 0x${got}")
endif()
# One unwrapped line that names the place, then the failure.
message(NOTICE "first difference at line ${line}, byte ${column} (offset ${offset}): ${what}")
message(FATAL_ERROR "output differs from ${EXPECTED}; the actual output is kept in ${ACTUAL}")
