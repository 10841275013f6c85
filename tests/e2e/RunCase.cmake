# Runs PROGRAM with INPUT on standard input and compares its standard output
# with EXPECTED. The output is kept in ACTUAL when it differs.
execute_process(
    COMMAND ${PROGRAM}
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
# The golden files hold LF line ends; on Windows the program writes CR LF.
set(lineEnds)
if(CMAKE_HOST_WIN32)
    set(lineEnds --ignore-eol)
endif()
execute_process(
    COMMAND ${CMAKE_COMMAND} -E compare_files ${lineEnds} ${EXPECTED} ${ACTUAL}
    RESULT_VARIABLE differs)
if(differs)
    message(FATAL_ERROR "output differs from ${EXPECTED}; the actual output is kept in ${ACTUAL}")
endif()
file(REMOVE ${ACTUAL})
