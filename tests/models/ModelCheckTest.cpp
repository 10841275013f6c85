// SPDX-License-Identifier: MIT
// Random sessions run through the real history and models, compared after
// every step with an independent model that keeps whole snapshots of the
// state: undo goes back one snapshot, redo forward one, a new action drops
// every snapshot ahead of the current one, and the actions of a group make one
// snapshot. Sessions also open and close groups and mark the clean state.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/Classify.h"
#include "io/ByteSink.h"
#include "io/Output.h"
#include "models/Numbers.h"
#include "models/StrClass.h"
#include "testing/CapturingSink.h"
#include "testing/HistoryInvariants.h"
#include "testing/Lines.h"
#include "testing/ProcessState.h"
#include "testing/Render.h"

namespace {

// Steps of a session that are not console lines.
constexpr std::string_view beginGroup = "[begin group]";
constexpr std::string_view endGroup = "[end group]";
constexpr std::string_view markClean = "[mark clean]";

struct Snapshot {
    std::vector<std::int32_t> numbers;
    std::vector<std::string> strings;
};

class SnapshotModel {
public:
    // Lines are classified as the program classifies them; what each kind
    // does is this model's own.
    void perform(const std::string& line)
    {
        std::int32_t unused = 0;
        const LineKind kind = classify(line.c_str(), unused);
        if (kind == LineKind::Undo) {
            if (current > 0) {
                --current;
            }
        } else if (kind == LineKind::Redo) {
            if (current + 1 < snapshots.size()) {
                ++current;
            }
        } else if (kind == LineKind::Add || kind == LineKind::Subtract) {
            Snapshot next = state();
            if (next.numbers.size() < 2) {
                return; // refused: not an action
            }
            const std::int64_t right = next.numbers.back();
            next.numbers.pop_back();
            const std::int64_t left = next.numbers.back();
            next.numbers.back() = wrap(kind == LineKind::Add ? left + right : left - right);
            record(next);
        } else if (kind == LineKind::Number) {
            Snapshot next = state();
            next.numbers.push_back(wrap(static_cast<std::int64_t>(std::stoull(line) % 4294967296ULL)));
            record(next);
        } else {
            Snapshot next = state();
            next.strings.push_back(line);
            record(next);
        }
    }

    void begin() { ++openGroups; }
    void end()
    {
        --openGroups;
        grouped = grouped && openGroups != 0;
    }
    void mark() { clean = current; }

    [[nodiscard]] bool groupOpen() const { return openGroups != 0; }
    [[nodiscard]] bool isClean() const { return clean == current; }
    [[nodiscard]] const Snapshot& state() const { return snapshots[current]; }
    [[nodiscard]] std::size_t undoable() const { return current; }
    [[nodiscard]] std::size_t redoable() const { return snapshots.size() - 1 - current; }

private:
    // Reduces a value to 32-bit two's complement, the way a person would.
    static std::int32_t wrap(std::int64_t value)
    {
        std::int64_t reduced = ((value % 4294967296LL) + 4294967296LL) % 4294967296LL;
        if (reduced >= 2147483648LL) {
            reduced -= 4294967296LL;
        }
        return static_cast<std::int32_t>(reduced);
    }

    // A new step, or within a group the group's one step so far, replaced.
    void record(const Snapshot& next)
    {
        if (grouped) {
            snapshots.back() = next;
            return;
        }
        if (clean > current) {
            clean = never;
        }
        snapshots.resize(current + 1);
        snapshots.push_back(next);
        ++current;
        grouped = openGroups != 0;
    }

    static constexpr std::size_t never = static_cast<std::size_t>(-1);

    std::vector<Snapshot> snapshots{Snapshot{}};
    std::size_t current = 0;
    std::size_t clean = 0;
    std::size_t openGroups = 0;
    bool grouped = false; // the open group has made its snapshot
};

// Applies one step of a session to the real history and models and to the
// model alike. A step that would misuse the history (undo, redo or marking
// with a group open, an unmatched end), as a shrunk session may hold, is
// skipped: returns false.
bool applyStep(const std::string& step, Numbers& numbers, SnapshotModel& model)
{
    if (step == beginGroup) {
        undoFrontEnd.beginGroup();
        model.begin();
        return true;
    }
    if (step == endGroup || step == markClean) {
        if (model.groupOpen() != (step == endGroup)) {
            return false;
        }
        if (step == endGroup) {
            undoFrontEnd.endGroup();
            model.end();
        } else {
            undoFrontEnd.markClean();
            model.mark();
        }
        return true;
    }
    std::int32_t unused = 0;
    const LineKind kind = classify(step.c_str(), unused);
    if (model.groupOpen() && (kind == LineKind::Undo || kind == LineKind::Redo)) {
        return false;
    }
    perform(step, numbers);
    model.perform(step);
    return true;
}

// Where the real program first departs from the model, or nothing.
std::optional<std::string> firstMismatch(const std::vector<std::string>& session)
{
    resetProcessState();
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    Numbers numbers(out);
    SnapshotModel model;
    std::optional<std::string> mismatch;
    for (std::size_t i = 0; i < session.size() && !mismatch; ++i) {
        const HistoryShape before = historyShape();
        if (!applyStep(session[i], numbers, model)) {
            continue;
        }
        std::ostringstream what;
        if (render(numbers.stack()) != render(model.state().numbers)) {
            what << "numbers are [" << render(numbers.stack()) << "], expected [" << render(model.state().numbers)
                 << "]";
        } else if (render(strClass.entries()) != render(model.state().strings)) {
            what << "strings are [" << render(strClass.entries()) << "], expected [" << render(model.state().strings)
                 << "]";
        } else if (historyShape().undo != model.undoable() || historyShape().redo != model.redoable()) {
            what << "history holds " << historyShape().undo << " to undo and " << historyShape().redo
                 << " to redo, expected " << model.undoable() << " and " << model.redoable();
        } else if (undoFrontEnd.isClean() != model.isClean()) {
            what << "history is " << (undoFrontEnd.isClean() ? "clean" : "not clean") << ", expected otherwise";
        } else if (const std::string violation = historyViolation(numbers, before); !violation.empty()) {
            what << violation;
        }
        if (!what.str().empty()) {
            mismatch = "after step " + std::to_string(i + 1) + " (" + session[i] + "): " + what.str();
        }
    }
    resetProcessState();
    return mismatch;
}

// Drops steps one at a time for as long as the session still fails.
std::vector<std::string> shrink(std::vector<std::string> session)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = 0; i < session.size(); ++i) {
            std::vector<std::string> candidate = session;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(i));
            if (firstMismatch(candidate)) {
                session = std::move(candidate);
                shorter = true;
                break;
            }
        }
    }
    return session;
}

std::vector<std::string> randomSession(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const std::vector<std::string> numbers = {"0", "1", "7", "2147483647", "2147483648", "4294967295"};
    const std::vector<std::string> strings = {"apple", "pear tree", "apple", " x", "x+"};
    // Commands count by their first character alone: "+5" adds, "Up" undoes, "ruby" redoes.
    const std::vector<std::string> operations = {"+", "-", "+5", "-5"};
    const std::vector<std::string> undos = {"U", "u", "Up"};
    const std::vector<std::string> redos = {"R", "r", "ruby"};
    const auto pick = [&random](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    std::vector<std::string> session;
    std::size_t openGroups = 0;
    const auto length = std::uniform_int_distribution<std::size_t>(1, 40)(random);
    for (std::size_t i = 0; i < length; ++i) {
        const int choice = std::uniform_int_distribution<int>(0, 12)(random);
        if (choice >= 10) {
            // Groups nest up to three deep; the clean mark is set between groups.
            if (choice == 10 && openGroups < 3) {
                session.emplace_back(beginGroup);
                ++openGroups;
            } else if (openGroups > 0) {
                session.emplace_back(endGroup);
                --openGroups;
            } else {
                session.emplace_back(markClean);
            }
            continue;
        }
        if (openGroups > 0 && choice >= 5) {
            session.emplace_back(endGroup); // undo and redo wait for the group to close
            --openGroups;
            continue;
        }
        switch (choice) {
        case 0:
        case 1:
            session.push_back(random() % 2 == 0 ? pick(numbers) : std::to_string(random()));
            break;
        case 2:
        case 3:
            session.push_back(pick(operations));
            break;
        case 4:
            session.push_back(pick(strings));
            break;
        case 5:
        case 6:
        case 7:
            session.push_back(pick(undos));
            break;
        default:
            session.push_back(pick(redos));
            break;
        }
    }
    // Then close what is open, undo everything and redo it all again.
    session.insert(session.end(), openGroups, std::string(endGroup));
    session.insert(session.end(), length, "U");
    session.insert(session.end(), length, "R");
    return session;
}

TEST(ModelCheckTest, RandomSessionsMatchTheSnapshotModel)
{
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        const std::vector<std::string> session = randomSession(seed);
        if (const auto mismatch = firstMismatch(session)) {
            const std::vector<std::string> shortest = shrink(session);
            std::string steps;
            for (const std::string& step : shortest) {
                steps += "[" + step + "] ";
            }
            FAIL() << "seed " << seed << ": " << *mismatch << "\nshortest failing session: " << steps << "\n"
                   << *firstMismatch(shortest);
        }
    }
}

} // namespace
