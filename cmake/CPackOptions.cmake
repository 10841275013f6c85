# SPDX-License-Identifier: MIT
# Read by cpack before each generator runs (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_UNDO_DEMO_TIME)
    set(ENV{SOURCE_DATE_EPOCH} ${CPACK_UNDO_DEMO_TIME})
endif()
# One .deb per component, but one archive of them all.
if(CPACK_GENERATOR STREQUAL "TGZ")
    set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
    set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
