// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

// Marks the definition of a process-wide object made of standard vectors so
// that it is ready before any dynamic initialisation (see UndoFrontEnd.h):
// constant-initialised where std::vector is constexpr, otherwise first among
// the dynamic initialisers.
#if defined(__cpp_lib_constexpr_vector) && __cpp_lib_constexpr_vector >= 201907L
#define UNDO_PROCESS_WIDE constinit
#elif defined(__GNUC__)
#define UNDO_PROCESS_WIDE __attribute__((init_priority(101)))
#else
#error "no way known to initialise the process-wide objects before dynamic initialisation"
#endif
