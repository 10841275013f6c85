// SPDX-License-Identifier: MIT
#include "undo/UndoFrontEnd.h"

#include "undo/ProcessWide.h"

UNDO_PROCESS_WIDE UndoFrontEnd undoFrontEnd;
