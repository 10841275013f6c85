// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

// The process-wide objects (`undoFrontEnd`, `strClass`, `strClassUndoer`) and
// when they may be used. This is the one place that says so in full; the
// others link here or sum it up.
//
// Construction: each is ready before any dynamic initialisation, so code in
// any translation unit may use them from its own static initialisers.
// - With a standard library whose std::vector is constexpr (libstdc++ 12 and
//   later, Microsoft's, libc++ 15 and later) they are `constinit`: built at
//   compile time, before anything runs.
// - With libc++ 14, whose std::vector is not, they are built by GCC's and
//   Clang's `init_priority(101)`, the earliest a program may ask for: before
//   every dynamic initialiser of ordinary priority in any translation unit.
//
// Destruction: no static destructor may use them. Even a `constinit` object
// with a destructor has that destructor registered (with atexit) by its own
// file's dynamic initialiser, so the objects are destroyed in an order that
// follows the link order of the files, not the order of first use: a static
// object elsewhere whose destructor calls `undoFrontEnd` may find it gone.
//
// UNDO_PROCESS_WIDE marks each definition.
#if defined(__cpp_lib_constexpr_vector) && __cpp_lib_constexpr_vector >= 201907L
#define UNDO_PROCESS_WIDE constinit
#elif defined(__GNUC__)
#define UNDO_PROCESS_WIDE __attribute__((init_priority(101)))
#else
#error "no way known to initialise the process-wide objects before dynamic initialisation"
#endif
