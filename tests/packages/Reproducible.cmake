# SPDX-License-Identifier: MIT
# Copies the sources in SOURCE_DIR, without their build trees, to WORK_DIR,
# builds the packages there as the package workflow does and checks that each
# is the same, byte for byte, as the one in BUILD_DIR.
cmake_minimum_required(VERSION 3.25)

# A folder name with a space in it: no path may end up in the packages.
set(source "${WORK_DIR}/copy of the sources")
file(REMOVE_RECURSE ${WORK_DIR})
file(COPY ${SOURCE_DIR}/ DESTINATION "${source}" PATTERN .git EXCLUDE PATTERN build EXCLUDE)
execute_process(COMMAND ${CMAKE_COMMAND} --preset release -S "${source}" -B ${WORK_DIR}/build
        -DUNDO_DEMO_BENCH=OFF
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target all undodemo_shared_build
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_CPACK_COMMAND} -G "TGZ;DEB" WORKING_DIRECTORY ${WORK_DIR}/build
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

file(GLOB built ${BUILD_DIR}/*.deb ${BUILD_DIR}/*.tar.gz)
if(NOT built)
    message(FATAL_ERROR "no packages in ${BUILD_DIR}")
endif()
foreach(package IN LISTS built)
    get_filename_component(name ${package} NAME)
    file(SHA256 ${package} first)
    file(SHA256 ${WORK_DIR}/build/${name} second)
    if(NOT first STREQUAL second)
        message(FATAL_ERROR "${name} differs when built from \"${source}\"")
    endif()
    message(STATUS "${name}: the same")
endforeach()
