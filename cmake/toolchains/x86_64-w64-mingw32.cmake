# SPDX-License-Identifier: MIT
# Cross-builds for 64-bit Windows with Debian's mingw-w64 (package mingw-w64),
# and runs what it builds under Wine (package wine64), so that CTest and
# gtest_discover_tests can start the .exe files.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX-thread variants: GoogleTest needs std::mutex, which the win32
# variants lack.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthread linked in: an .exe needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Each run goes through run-under-wine.sh, in the build tree's own prefix
# unless UNDO_DEMO_WINE_PREFIX names one (a nested build shares its parent's).
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(winePrefix ${CMAKE_BINARY_DIR}/wine)
    if(UNDO_DEMO_WINE_PREFIX)
        set(winePrefix ${UNDO_DEMO_WINE_PREFIX})
    endif()
    set(CMAKE_CROSSCOMPILING_EMULATOR sh ${CMAKE_CURRENT_LIST_DIR}/run-under-wine.sh ${winePrefix})
endif()
