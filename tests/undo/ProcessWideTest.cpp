// SPDX-License-Identifier: MIT
// `undoFrontEnd` is ready before any dynamic initialisation: code in another
// translation unit may record actions from its own static initialisers. Were
// the history built later, its construction would wipe what was recorded.

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "undo/UndoFrontEnd.h"

namespace {

class SilentUndoer final : public Undo {
public:
    void undo() override {}
    void redo() override {}
    void clearRedo() override {}
};

SilentUndoer earlyUndoer;

// Runs during dynamic initialisation, before main.
const bool recordedEarly = [] {
    undoFrontEnd.addUndo(&earlyUndoer);
    return true;
}();

TEST(ProcessWideTest, HistoryIsReadyForStaticInitialisers)
{
    ASSERT_TRUE(recordedEarly);
    EXPECT_EQ(undoFrontEnd.registeredUndoers().size(), 1U);
    EXPECT_EQ(undoFrontEnd.registeredUndoers()[0], &earlyUndoer);
    EXPECT_EQ(undoFrontEnd.undoHistory().size(), 1U);
    undoFrontEnd.clear();
    undoFrontEnd.removeUndoer(&earlyUndoer);
    EXPECT_TRUE(undoFrontEnd.registeredUndoers().empty());
}

// Undoers and models refer to a history where it is.
static_assert(!std::is_copy_constructible_v<UndoFrontEnd> && !std::is_copy_assignable_v<UndoFrontEnd>);
static_assert(!std::is_move_constructible_v<UndoFrontEnd> && !std::is_move_assignable_v<UndoFrontEnd>);

} // namespace
