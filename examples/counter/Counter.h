// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

#include <undo/Undo.h>

// A running total whose every change can be taken back through the one shared
// history. It is its own undoer: each change keeps its step as the record that
// undo subtracts and redo adds again.
class Counter final : public Undo {
public:
    Counter() = default;

    // Adds `step` to the total as a new action of the shared history.
    // REQUIRES: the total stays within the range of std::int64_t.
    void add(std::int64_t step);

    [[nodiscard]] std::int64_t total() const { return sum; }

    void undo() override;
    void redo() override;
    void clearRedo() override;

private:
    std::int64_t sum = 0;
    std::vector<std::int64_t> undoSteps;
    std::vector<std::int64_t> redoSteps;
};
