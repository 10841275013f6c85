// SPDX-License-Identifier: MIT
#include "models/Numbers.h"

#include <cassert>

#include "undo/UndoFrontEnd.h"

namespace {

// The stack's arithmetic wraps modulo 2^32. Signed overflow is undefined in
// C++, so both are computed in unsigned arithmetic and converted back, which
// C++20 defines as modulo 2^32.
std::int32_t wrappingSum(std::int32_t left, std::int32_t right)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) + static_cast<std::uint32_t>(right));
}

std::int32_t wrappingDifference(std::int32_t left, std::int32_t right)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(left) - static_cast<std::uint32_t>(right));
}

} // namespace

void Numbers::addNumber(std::int32_t value)
{
    values.push_back(value);
    undoActions.push_back({ActionType::NewNumber, value});
    undoFrontEnd.addUndo(this);
}

void Numbers::add()
{
    operate(ActionType::Add, "Not enough numbers to add\n");
}

void Numbers::subtract()
{
    operate(ActionType::Subtract, "Not enough numbers to subtract\n");
}

void Numbers::operate(ActionType type, std::string_view refusal)
{
    if (values.size() < 2) {
        out.write(refusal);
        return;
    }
    undoActions.push_back({type, values.back()});
    combineTopTwo(type);
    undoFrontEnd.addUndo(this);
}

// REQUIRES: at least two numbers; `type` is `Add` or `Subtract`.
void Numbers::combineTopTwo(ActionType type)
{
    assert(values.size() >= 2 && (type == ActionType::Add || type == ActionType::Subtract));
    const std::int32_t right = values.back();
    values.pop_back();
    std::int32_t& left = values.back();
    left = type == ActionType::Add ? wrappingSum(left, right) : wrappingDifference(left, right);
}

void Numbers::display() const
{
    if (values.empty()) {
        return;
    }
    out.write("Last vector value (typically your answer) is: ");
    out.writeNumber(values.back());
    out.write("\n");
    out.flush();
    for (std::size_t i = 0; i < values.size(); ++i) {
        out.write("numbers[");
        out.writeNumber(i);
        out.write("]: ");
        out.writeNumber(values[i]);
        out.write("\n");
        out.flush();
    }
}

// Each record is replaced by its opposite: the same type, holding the top as it
// stood before the change, which is what the other direction needs.
void Numbers::undo()
{
    if (undoActions.empty()) {
        return;
    }
    const Actions record = undoActions.back();
    // The history keeps the stack in step with the records: a record to undo
    // finds its result on top.
    assert(!values.empty());
    Actions opposite = record;
    switch (record.type) {
    case ActionType::Add:
        opposite.value = values.back();
        values.back() = wrappingDifference(values.back(), record.value);
        values.push_back(record.value);
        break;
    case ActionType::Subtract:
        opposite.value = values.back();
        values.back() = wrappingSum(values.back(), record.value);
        values.push_back(record.value);
        break;
    case ActionType::NewNumber:
        opposite.value = values.back();
        values.pop_back();
        break;
    default:
        // A record of a type this switch does not know is passed on unchanged.
        out.write("\nProgrammer needs to update Numbers::undo()\n");
        break;
    }
    undoActions.pop_back();
    redoActions.push_back(opposite);
}

void Numbers::redo()
{
    if (redoActions.empty()) {
        return;
    }
    const Actions record = redoActions.back();
    Actions opposite = record;
    switch (record.type) {
    case ActionType::Add:
    case ActionType::Subtract:
        opposite.value = values.back();
        combineTopTwo(record.type);
        break;
    case ActionType::NewNumber:
        values.push_back(record.value);
        break;
    default:
        out.write("\nProgrammer needs to update Numbers::redo()\n");
        break;
    }
    undoActions.push_back(opposite);
    redoActions.pop_back();
}

void Numbers::clearRedo()
{
    redoActions.clear();
}
