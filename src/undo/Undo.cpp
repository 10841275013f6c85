// SPDX-License-Identifier: MIT
#include "undo/Undo.h"

// The key function: the interface's vtable and type information live here.
Undo::~Undo() = default;
