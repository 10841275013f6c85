# SPDX-License-Identifier: MIT
# Static analysis and formatting as tests, so that the test command runs them
# too. Each is added only when its tool is installed.
file(GLOB_RECURSE lint_sources CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
    ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
    ${PROJECT_SOURCE_DIR}/testing/*.cpp ${PROJECT_SOURCE_DIR}/testing/*.h
    ${PROJECT_SOURCE_DIR}/fuzz/*.cpp
    ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/bench/*.h
    ${PROJECT_SOURCE_DIR}/examples/*.cpp ${PROJECT_SOURCE_DIR}/examples/*.h)
# The translation units of this build: the fuzzer is built only by its own preset.
set(lint_units ${lint_sources})
list(FILTER lint_units INCLUDE REGEX "/(src|tests|testing|bench)/.*\\.cpp$")

find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(CLANG_FORMAT)
    add_test(NAME lint.clang-format COMMAND ${CLANG_FORMAT} --dry-run --Werror ${lint_sources})
endif()

find_program(RUN_CLANG_TIDY NAMES run-clang-tidy run-clang-tidy-14)
if(RUN_CLANG_TIDY AND CMAKE_EXPORT_COMPILE_COMMANDS)
    # The project's own headers, and only those: the filter is anchored at
    # this checkout, whatever folders its path passes through.
    string(REGEX REPLACE "([][.*+?^$(){}|\\])" "\\\\\\1" sourceDirPattern "${PROJECT_SOURCE_DIR}")
    add_test(NAME lint.clang-tidy
        COMMAND ${RUN_CLANG_TIDY} -quiet -p ${PROJECT_BINARY_DIR}
            "-header-filter=^${sourceDirPattern}/(src|tests|testing|fuzz|bench)/" ${lint_units})
endif()

find_program(CPPCHECK NAMES cppcheck)
if(CPPCHECK)
    add_test(NAME lint.cppcheck
        COMMAND ${CPPCHECK} --enable=warning,style,performance,portability --std=c++20 --language=c++
            --library=googletest --error-exitcode=1 --inline-suppr --quiet
            # GoogleTest reads the members of a case through GetParam(), which cppcheck does not follow.
            --suppress=unusedStructMember:${PROJECT_SOURCE_DIR}/tests/*
            -I ${PROJECT_SOURCE_DIR}/src -I ${PROJECT_BINARY_DIR}/generated -I ${PROJECT_SOURCE_DIR}
            ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/testing
            ${PROJECT_SOURCE_DIR}/bench ${PROJECT_SOURCE_DIR}/examples)
endif()
