# SPDX-License-Identifier: MIT
# Builds the framework shared from SOURCE_DIR into WORK_DIR, with the compiler
# CXX (GCC) and the flags of the packages (dpkg-buildflags, with their debug
# information), dumps its ABI with abidw (ABIDW) and compares it with
# BASELINE using abidiff (ABIDIFF), and compares as text what abidiff passes
# over (virtual functions without a symbol, enumerators). Any change fails
# unless the library's soname changed too. With REGENERATE=ON, writes the new dump to BASELINE
# instead.
#
# GCC writes a class's full debug information only where its vtable is
# emitted or where the class is used: -femit-class-debug-always puts every
# class of the headers in the dump, without changing the library that ships.
cmake_minimum_required(VERSION 3.25)

# The soname recorded in an ABI dump.
function(soname_of dump out)
    file(STRINGS ${dump} corpus REGEX "<abi-corpus " LIMIT_COUNT 1)
    string(REGEX MATCH "soname='([^']*)'" unused "${corpus}")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# The packages' flags, as debian/rules has dpkg-buildflags give them, and
# their build type and definitions.
set(ENV{DEB_BUILD_MAINT_OPTIONS} hardening=+all)
foreach(kind CXXFLAGS CPPFLAGS LDFLAGS)
    execute_process(COMMAND dpkg-buildflags --get ${kind} OUTPUT_VARIABLE ${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
endforeach()
set(build ${WORK_DIR}/build)
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -G ${GENERATOR} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=None "-DCMAKE_CXX_FLAGS=${CXXFLAGS} ${CPPFLAGS} -DNDEBUG -femit-class-debug-always"
    "-DCMAKE_SHARED_LINKER_FLAGS=${LDFLAGS}"
    -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF -DUNDO_DEMO_INSTALL=OFF COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target undoframework COMMAND_ERROR_IS_FATAL ANY)
file(GLOB library ${build}/src/libundoframework.so.*.*.*)
set(current ${WORK_DIR}/libundoframework.abi)
# Paths and source locations left out, so that the dump is the same in every checkout.
execute_process(COMMAND ${ABIDW} --no-corpus-path --no-comp-dir-path --no-show-locs --out-file ${current} ${library}
    COMMAND_ERROR_IS_FATAL ANY)
# abidw still names each translation unit by its absolute path: keep only
# the part under the sources, which tells the units apart.
file(READ ${current} dump)
string(REPLACE " path='${SOURCE_DIR}/" " path='" dump "${dump}")
file(WRITE ${current} "${dump}")

set(regenerate "to record it as the new baseline: ${CMAKE_COMMAND} -DREGENERATE=ON -DSOURCE_DIR=${SOURCE_DIR} \
-DWORK_DIR=${WORK_DIR} -DGENERATOR=${GENERATOR} -DCXX=${CXX} -DBASELINE=${BASELINE} -DABIDW=${ABIDW} \
-DABIDIFF=${ABIDIFF} -P ${CMAKE_CURRENT_LIST_FILE}")
if(REGENERATE)
    file(COPY_FILE ${current} ${BASELINE})
    message(STATUS "wrote ${BASELINE}")
    return()
endif()
if(NOT EXISTS ${BASELINE})
    message(FATAL_ERROR "no ABI baseline ${BASELINE}; ${regenerate}")
endif()

# What abidiff passes over: virtual functions that have no symbol (the pure
# ones of `Undo`, whose slots every undoer fills) and the enumerators of the
# interface's enums, not of the standard library's. Their declarations, one
# per line, compared as text.
function(unjudged_declarations dump out)
    file(STRINGS ${dump} lines)
    set(kept "")
    set(virtual OFF)
    set(enum "")
    foreach(line IN LISTS lines)
        if(line MATCHES "<member-function [^>]*vtable-offset='([0-9]+)'")
            set(virtual ${CMAKE_MATCH_1})
        elseif(virtual AND line MATCHES "<function-decl [^>]*mangled-name='([^']*)'")
            string(APPEND kept "slot ${virtual}: ${CMAKE_MATCH_1}\n")
            set(virtual OFF)
        elseif(line MATCHES "<enum-decl name='([^']*)'")
            set(enum ${CMAKE_MATCH_1})
        elseif(line MATCHES "<enumerator name='([^']*)' value='([^']*)'")
            if(NOT enum MATCHES "^_") # not the standard library's, named as only it may be
                string(APPEND kept "${enum}::${CMAKE_MATCH_1} = ${CMAKE_MATCH_2}\n")
            endif()
        else()
            set(virtual OFF)
        endif()
    endforeach()
    set(${out} "${kept}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${ABIDIFF} --no-show-locs --suppressions ${CMAKE_CURRENT_LIST_DIR}/opaque-types.suppr
    ${BASELINE} ${current}
    OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE status)
unjudged_declarations(${BASELINE} declaredBefore)
unjudged_declarations(${current} declaredAfter)
if(NOT declaredBefore STREQUAL declaredAfter)
    string(APPEND report "virtual slots or enumerators changed:\nbefore:\n${declaredBefore}after:\n${declaredAfter}")
    if(status STREQUAL "0")
        set(status "0, but declarations differ")
    endif()
endif()
if(status STREQUAL "0")
    message(STATUS "the ABI is the baseline's")
    return()
endif()
soname_of(${BASELINE} before)
soname_of(${current} after)
if(NOT before STREQUAL after)
    message(STATUS "the ABI changed with the soname (${before} to ${after}):\n${report}\n${regenerate}")
    return()
endif()
message(FATAL_ERROR "the framework's ABI changed under the same soname ${after} (abidiff status ${status}):\n"
    "${report}\n"
    "Every caller compiles in the layout of UndoFrontEnd and the inline operations. If the change is "
    "intended, give the library a new soname (a new minor version before 1.0, see UNDO_FRAMEWORK_SOVERSION), "
    "then ${regenerate}")
