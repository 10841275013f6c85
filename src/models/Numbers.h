// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/Output.h"
#include "undo/Undo.h"

// A stack of 32-bit numbers whose two top entries can be replaced by their sum
// or difference, and its own undoer: every change it makes as a new action is
// kept as an `Actions` record and reported to `undoFrontEnd`.
//
// Sums and differences wrap modulo 2^32, so an undo always restores both
// operands exactly.
class Numbers final : public Undo {
public:
    enum class ActionType : std::int32_t {
        Add = 0,       // the two top numbers were replaced by their sum
        Subtract = 1,  // ... by the second-from-top minus the top
        NewNumber = 2, // a number was pushed
    };

    // One action as this object's undo or redo records keep it.
    // In an undo record `value` is the pushed number (`NewNumber`) or the top
    // as it stood before the operation (`Add`, `Subtract`). In a redo record it
    // is the number to push again (`NewNumber`) or the result that the undo
    // split (`Add`, `Subtract`).
    struct Actions {
        ActionType type;
        std::int32_t value;

        friend bool operator==(const Actions&, const Actions&) = default;
    };

    // An empty stack that lists itself and writes its messages to `output`.
    // The object joins the history with its first action, not here.
    // REQUIRES: `output` outlives this object.
    explicit Numbers(Output& output) : out(output) {}

    // Pushes `value` as a new action.
    void addNumber(std::int32_t value);

    // Replaces the two top numbers by their sum as a new action. With fewer
    // than two numbers, writes "Not enough numbers to add\n" and changes
    // nothing: no record, no call to the history.
    void add();

    // Replaces the two top numbers by the second-from-top minus the top as a
    // new action. With fewer than two numbers, writes "Not enough numbers to
    // subtract\n" and changes nothing.
    void subtract();

    // Writes the listing: a heading line with the top, then one line per
    // number, bottom first, each line flushed. An empty stack writes nothing.
    void display() const;

    // The `Undo` operations; only the history calls them.
    void undo() override;
    void redo() override;
    void clearRedo() override;

    // Read-only views, oldest first: the stack (top last) and both record lists.
    [[nodiscard]] const std::vector<std::int32_t>& stack() const { return values; }
    [[nodiscard]] const std::vector<Actions>& undoRecords() const { return undoActions; }
    [[nodiscard]] const std::vector<Actions>& redoRecords() const { return redoActions; }

private:
    void operate(ActionType type, std::string_view refusal);
    void combineTopTwo(ActionType type);

    std::vector<Actions> undoActions;
    std::vector<Actions> redoActions;
    std::vector<std::int32_t> values;
    Output& out;
};
