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
    EXPECT_EQ(undoFrontEnd.registeredUndoers(), std::vector<Undo*>{&earlyUndoer});
    EXPECT_EQ(undoFrontEnd.undoHistory(), std::vector<Undo*>{&earlyUndoer});
    undoFrontEnd = UndoFrontEnd();
}

// A copy would drive the same undoers as the original; a move leaves the
// original empty.
TEST(ProcessWideTest, HistoryMovesButDoesNotCopy)
{
    static_assert(!std::is_copy_constructible_v<UndoFrontEnd>);
    static_assert(!std::is_copy_assignable_v<UndoFrontEnd>);
    static_assert(std::is_nothrow_move_constructible_v<UndoFrontEnd>);
    static_assert(std::is_nothrow_move_assignable_v<UndoFrontEnd>);
    SilentUndoer undoer;
    UndoFrontEnd history;
    history.addUndo(&undoer);
    const UndoFrontEnd moved = std::move(history);
    EXPECT_EQ(moved.undoHistory(), std::vector<Undo*>{&undoer});
}

#if GTEST_HAS_DEATH_TEST && !defined(NDEBUG) && !defined(_WIN32)
TEST(ProcessWideDeathTest, AddUndoOfNullIsCaught)
{
    UndoFrontEnd history;
    EXPECT_DEATH(history.addUndo(nullptr), "undoer != nullptr");
}
#endif

} // namespace
