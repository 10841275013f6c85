// SPDX-License-Identifier: MIT
#include "FloorHistory.h"

// No work happens here, so benchmarks time the history and the call alone.
void NoopUndoer::undo()
{
}
void NoopUndoer::redo()
{
}
void NoopUndoer::clearRedo()
{
}
