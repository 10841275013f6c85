// SPDX-License-Identifier: MIT
#pragma once

// UNDO_WHOLE keeps a function in its caller's frame, where the compiler
// would otherwise call it: the steps of an undo or a redo in the one frame of
// the operation. UNDO_APART keeps a function in a frame of its own: a rare
// step (growing storage) out of its caller's, or a common path out of a
// larger one that would make it save registers it does not use.
#if defined(__GNUC__)
#define UNDO_WHOLE [[gnu::always_inline]] inline
#define UNDO_APART [[gnu::noinline]]
#else
#define UNDO_WHOLE inline
#define UNDO_APART
#endif
