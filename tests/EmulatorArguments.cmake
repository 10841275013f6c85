# SPDX-License-Identifier: MIT
# For the test scripts run as `cmake -D... -P SCRIPT -- [EMULATOR...]`: sets
# `emulator` to the words after "--", the command that runs a cross-built
# program (empty for a native one). A list in the arguments themselves needs
# no encoding that way.
set(emulator)
set(afterSeparator OFF)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
    if(afterSeparator)
        list(APPEND emulator "${CMAKE_ARGV${i}}")
    elseif(CMAKE_ARGV${i} STREQUAL "--")
        set(afterSeparator ON)
    endif()
endforeach()
