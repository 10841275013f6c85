// SPDX-License-Identifier: MIT
// Random sessions of everything a history offers (groups nested, cancelled
// and guarded, labels, the clean mark set and forgotten, limits set and
// lowered, merging inside and outside groups, jumps, clear and undoers
// leaving with their entries) over two text documents written with
// UndoRecords, compared after every step with an independent model that keeps
// whole snapshots of the documents.

#include "undo/SavedBytes.h"
#include "undo/UndoFrontEnd.h"
#include "undo/UndoGroup.h"
#include "undo/UndoRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr std::size_t documents = 2;

// A document of typed characters: each action appends one, or folds it into
// the newest edit when the history allows merging.
class Text final : public Undo {
public:
    explicit Text(UndoFrontEnd& owner) : history(owner) {}

    void type(char c)
    {
        text += c;
        records.add(std::string(1, c), history, *this);
    }
    // REQUIRES: history.canAmend(this)
    void typeOn(char c)
    {
        text += c;
        records.undoRecords().back() += c;
        history.amendLast(this);
    }

    void undo() override
    {
        records.undo([this](const std::string& edit) { text.resize(text.size() - edit.size()); });
    }
    void redo() override
    {
        records.redo([this](const std::string& edit) { text += edit; });
    }
    void clearRedo() override { records.clearRedo(); }
    void forgetOldest() override { records.forgetOldest(); }

    std::string text;
    UndoRecords<std::string> records;

private:
    UndoFrontEnd& history;
};

struct Step {
    // `abandon`: a guarded group that records one action, then an exception
    // leaves its scope. `reopen`: the history and the records saved, then
    // loaded again, as when a document is closed and opened.
    enum Kind {
        type,
        typeOn,
        undo,
        redo,
        begin,
        end,
        cancel,
        mark,
        limit,
        goTo,
        clear,
        remove,
        forget,
        abandon,
        reopen
    } kind;
    std::size_t document = 0; // type, typeOn, remove, abandon
    std::size_t value = 0;    // the character's index for type, typeOn and abandon, the label's for begin; limit; goTo
};

std::string describe(const Step& step)
{
    static constexpr const char* names[] = {"type",
        "typeOn",
        "undo",
        "redo",
        "begin",
        "end",
        "cancel",
        "mark",
        "limit",
        "goTo",
        "clear",
        "remove",
        "forget",
        "abandon",
        "reopen"};
    std::ostringstream text;
    text << names[step.kind] << "(" << step.document << "," << step.value << ")";
    return text.str();
}

char character(std::size_t value)
{
    return static_cast<char>('a' + value % 26);
}

std::string label(std::size_t value)
{
    return value % 3 == 0 ? std::string() : "g" + std::to_string(value);
}

// The documents after each step, the steps that led there, the limit and the
// open groups, kept whole and plainly.
class SnapshotModel {
public:
    struct Snapshot {
        std::array<std::string, documents> texts;
        std::string label;                // of the step that led here
        std::vector<std::size_t> actions; // the documents of that step's actions
    };

    // Whether `step` is a call the history allows here.
    [[nodiscard]] bool allows(const Step& step) const
    {
        switch (step.kind) {
        case Step::typeOn:
            return canAmend(step.document);
        case Step::undo:
        case Step::redo:
        case Step::mark:
        case Step::goTo:
        case Step::clear:
        case Step::remove:
        case Step::reopen:
            return open.empty();
        case Step::end:
        case Step::cancel:
            return !open.empty();
        default:
            return true;
        }
    }

    void apply(const Step& step)
    {
        switch (step.kind) {
        case Step::type:
            type(step.document, character(step.value));
            break;
        case Step::typeOn:
            if (open.empty()) {
                dropRedo();
            }
            snapshots[current].texts[step.document] += character(step.value);
            break;
        case Step::undo:
            current = current > first ? current - 1 : current;
            break;
        case Step::redo:
            current = current + 1 < snapshots.size() ? current + 1 : current;
            break;
        case Step::begin:
            begin(step.value);
            break;
        case Step::end:
            open.pop_back();
            if (open.empty() && !groupActions.empty()) {
                groupActions.clear();
                forgetBeyondLimit();
            }
            break;
        case Step::cancel:
            cancel();
            break;
        case Step::mark:
            clean = current;
            break;
        case Step::limit:
            limit = step.value;
            if (open.empty()) {
                forgetBeyondLimit();
            }
            break;
        case Step::goTo:
            current = first + step.value % (snapshots.size() - first);
            break;
        case Step::clear:
            snapshots = {Snapshot{state().texts, {}, {}}};
            first = current = clean = 0;
            break;
        case Step::remove:
            remove(step.document);
            break;
        case Step::forget:
            clean = never;
            break;
        case Step::abandon:
            begin(0);
            type(step.document, character(step.value));
            cancel();
            break;
        case Step::reopen:
            break; // nothing changes
        }
    }

    [[nodiscard]] bool canAmend(std::size_t document) const
    {
        if (!open.empty()) {
            return groupActions.size() > open.back().actionsBefore && groupActions.back() == document;
        }
        const std::vector<std::size_t>& actions = snapshots[current].actions;
        return current > first && actions.size() == 1 && actions[0] == document && clean != current;
    }
    [[nodiscard]] const Snapshot& state() const { return snapshots[current]; }
    [[nodiscard]] std::size_t undoSteps() const { return current - first; }
    [[nodiscard]] std::size_t redoSteps() const { return snapshots.size() - 1 - current; }
    [[nodiscard]] bool isClean() const { return clean == current; }
    [[nodiscard]] std::optional<std::size_t> cleanSteps() const
    {
        return clean == never ? std::nullopt : std::optional<std::size_t>(clean - first);
    }
    [[nodiscard]] const std::string& stepLabel(std::size_t step) const { return snapshots[first + 1 + step].label; }
    [[nodiscard]] bool groupOpen() const { return !open.empty(); }

private:
    static constexpr std::size_t never = static_cast<std::size_t>(-1);

    struct OpenGroup {
        std::size_t actionsBefore;
        std::array<std::string, documents> textsBefore;
    };

    void begin(std::size_t value)
    {
        if (open.empty()) {
            openLabel = label(value);
        }
        open.push_back({groupActions.size(), state().texts});
    }

    void type(std::size_t document, char c)
    {
        Snapshot next = state();
        next.texts[document] += c;
        if (open.empty()) {
            newStep(next.texts, {}, {document});
            forgetBeyondLimit();
            return;
        }
        if (groupActions.empty()) {
            newStep(next.texts, openLabel, {});
        } else {
            snapshots[current].texts = next.texts;
        }
        groupActions.push_back(document);
        snapshots[current].actions = groupActions;
    }

    // The document's text stays as it is in every state; a step of its
    // actions alone vanishes; the mark is lost if a step between it and the
    // current state held one of its actions.
    void remove(std::size_t document)
    {
        const std::string text = state().texts[document];
        const auto acted = [&](std::size_t i) {
            const std::vector<std::size_t>& actions = snapshots[i].actions;
            return std::find(actions.begin(), actions.end(), document) != actions.end();
        };
        if (clean != never) {
            for (std::size_t i = std::min(clean, current) + 1; i <= std::max(clean, current); ++i) {
                if (acted(i)) {
                    clean = never;
                    break;
                }
            }
        }
        for (Snapshot& snapshot : snapshots) {
            snapshot.texts[document] = text;
        }
        for (std::size_t i = snapshots.size() - 1; i > first; --i) {
            std::vector<std::size_t>& actions = snapshots[i].actions;
            actions.erase(std::remove(actions.begin(), actions.end(), document), actions.end());
            if (!actions.empty()) {
                continue;
            }
            snapshots.erase(snapshots.begin() + static_cast<std::ptrdiff_t>(i));
            current -= current >= i ? 1 : 0;
            clean -= clean != never && clean >= i ? 1 : 0;
        }
    }

    void cancel()
    {
        const OpenGroup group = open.back();
        open.pop_back();
        if (groupActions.size() == group.actionsBefore) {
            return; // recorded nothing
        }
        groupActions.resize(group.actionsBefore);
        if (groupActions.empty()) {
            snapshots.pop_back(); // no step remains; the redo history it discarded stays discarded
            --current;
        } else {
            snapshots[current].texts = group.textsBefore;
            snapshots[current].actions = groupActions;
        }
    }

    void dropRedo()
    {
        snapshots.resize(current + 1);
        if (clean != never && clean > current) {
            clean = never;
        }
    }

    void newStep(
        const std::array<std::string, documents>& texts, const std::string& stepLabel, std::vector<std::size_t> actions)
    {
        dropRedo();
        snapshots.push_back({texts, stepLabel, std::move(actions)});
        ++current;
    }

    void forgetBeyondLimit()
    {
        if (limit != 0 && current - first > limit) {
            first = current - limit;
        }
        if (clean != never && clean < first) {
            clean = never;
        }
    }

    std::vector<Snapshot> snapshots{Snapshot{}};
    std::size_t first = 0; // the oldest state still reachable
    std::size_t current = 0;
    std::size_t clean = 0;
    std::size_t limit = 0;
    std::vector<OpenGroup> open;
    std::vector<std::size_t> groupActions; // the documents of the open group's actions
    std::string openLabel;
};

// What differs between the history with its documents and the model, or
// nothing.
std::optional<std::string> difference(
    const UndoFrontEnd& history, const std::array<Text, documents>& texts, const SnapshotModel& model)
{
    std::ostringstream what;
    for (std::size_t d = 0; d < documents; ++d) {
        const auto entries = [&](std::span<Undo* const> list) {
            return static_cast<std::size_t>(std::count(list.begin(), list.end(), &texts[d]));
        };
        if (texts[d].text != model.state().texts[d]) {
            what << "document " << d << " is \"" << texts[d].text << "\", expected \"" << model.state().texts[d]
                 << "\"";
        } else if (entries(history.undoHistory()) != texts[d].records.undoRecords().size() ||
                   entries(history.redoHistory()) != texts[d].records.redoRecords().size()) {
            what << "document " << d << " has records out of step with the history";
        } else if (history.canAmend(&texts[d]) != model.canAmend(d)) {
            what << "canAmend(" << d << ") is " << history.canAmend(&texts[d]);
        }
    }
    if (!what.str().empty()) {
    } else if (history.undoSteps() != model.undoSteps() || history.redoSteps() != model.redoSteps()) {
        what << "steps " << history.undoSteps() << " | " << history.redoSteps() << ", expected " << model.undoSteps()
             << " | " << model.redoSteps();
    } else if (history.isClean() != model.isClean() ||
               (!model.groupOpen() && history.cleanSteps() != model.cleanSteps())) {
        what << "the clean mark differs: clean " << history.isClean() << ", at " << history.cleanSteps().value_or(999);
    } else {
        // Each step by number, from the middle round, then all in order.
        const std::size_t steps = model.undoSteps() + model.redoSteps();
        for (std::size_t i = 0; i < steps; ++i) {
            const std::size_t step = (steps / 2 + i) % steps;
            if (history.stepLabel(step) != model.stepLabel(step)) {
                what << "step " << step << " is labelled \"" << history.stepLabel(step) << "\", expected \""
                     << model.stepLabel(step) << "\"";
                break;
            }
        }
        // The same labels again, listed in order through the range.
        std::size_t step = 0;
        for (const std::string_view listed : history.steps()) {
            if (step >= steps || listed != model.stepLabel(step)) {
                what << "steps() lists step " << step << " as \"" << listed << "\"";
                break;
            }
            ++step;
        }
        if (what.str().empty() && step != steps) {
            what << "steps() lists " << step << " steps, expected " << steps;
        }
    }
    return what.str().empty() ? std::nullopt : std::optional(what.str());
}

// Saves the history and each document's records, then loads them back into
// the same objects, the records first.
void reopen(UndoFrontEnd& history, std::array<Text, documents>& texts)
{
    const std::array<Undo*, documents> undoers{&texts.front(), &texts.back()};
    std::array<std::string, documents> records;
    for (std::size_t d = 0; d < documents; ++d) {
        SavedWriter out(records[d]);
        texts[d].records.save(out, [](SavedWriter& to, const std::string& edit) { to.bytes(edit); });
    }
    const std::string saved = history.save(undoers, "session");
    for (std::size_t d = 0; d < documents; ++d) {
        texts[d].records = {};
        SavedReader in(records[d]);
        texts[d].records.load(in, [](SavedReader& from) { return std::string(from.bytes()); });
    }
    history.load(saved, undoers, "session");
}

// The groups the session opened, innermost last: a guard where the label's
// index is odd, else null for a group opened by `beginGroup`.
using Guards = std::vector<std::unique_ptr<UndoGroup>>;

void apply(UndoFrontEnd& history, std::array<Text, documents>& texts, Guards& guards, const Step& step)
{
    switch (step.kind) {
    case Step::type:
        texts[step.document].type(character(step.value));
        break;
    case Step::typeOn:
        texts[step.document].typeOn(character(step.value));
        break;
    case Step::undo:
        history.undo();
        break;
    case Step::redo:
        history.redo();
        break;
    case Step::begin:
        if (step.value % 2 == 1) {
            guards.push_back(std::make_unique<UndoGroup>(history, label(step.value)));
        } else {
            history.beginGroup(label(step.value));
            guards.push_back(nullptr);
        }
        break;
    case Step::end:
        if (!guards.back()) {
            history.endGroup();
        }
        guards.pop_back();
        break;
    case Step::cancel:
        if (guards.back()) {
            guards.back()->cancel();
        } else {
            history.cancelGroup();
        }
        guards.pop_back();
        break;
    case Step::mark:
        history.markClean();
        break;
    case Step::limit:
        history.setUndoLimit(step.value);
        break;
    case Step::goTo:
        history.goTo(step.value % (history.undoSteps() + history.redoSteps() + 1));
        break;
    case Step::clear:
        history.clear();
        break;
    case Step::remove:
        history.removeUndoer(&texts[step.document]);
        texts[step.document].records = {}; // its records go with it
        break;
    case Step::forget:
        history.forgetCleanMark();
        break;
    case Step::abandon:
        try {
            const UndoGroup guard(history, label(0));
            texts[step.document].type(character(step.value));
            throw std::runtime_error("abandoned");
        } catch (const std::runtime_error&) {
        }
        break;
    case Step::reopen:
        reopen(history, texts);
        break;
    }
}

// Where the history first departs from the model, or nothing. A step the
// model does not allow (as a shrunk session may hold) is skipped.
std::optional<std::string> firstMismatch(const std::vector<Step>& session)
{
    UndoFrontEnd history;
    std::array<Text, documents> texts{Text(history), Text(history)};
    SnapshotModel model;
    Guards guards;
    for (std::size_t i = 0; i < session.size(); ++i) {
        const Step& step = session[i];
        const bool leaves = step.kind == Step::remove;
        if (!model.allows(step)) {
            continue;
        }
        apply(history, texts, guards, step);
        model.apply(step);
        if (leaves &&
            std::count(history.registeredUndoers().begin(), history.registeredUndoers().end(), &texts[step.document]) !=
                0) {
            return "after step " + std::to_string(i + 1) + ": the document is still registered";
        }
        if (const auto what = difference(history, texts, model)) {
            return "after step " + std::to_string(i + 1) + " (" + describe(step) + "): " + *what;
        }
    }
    while (model.groupOpen()) {
        apply(history, texts, guards, {Step::end});
        model.apply({Step::end});
    }
    history.clear();
    return std::nullopt;
}

std::vector<Step> shrink(std::vector<Step> session)
{
    for (bool shorter = true; shorter;) {
        shorter = false;
        for (std::size_t i = 0; i < session.size() && !shorter; ++i) {
            std::vector<Step> candidate = session;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(i));
            if (firstMismatch(candidate)) {
                session = std::move(candidate);
                shorter = true;
            }
        }
    }
    return session;
}

std::vector<Step> randomSession(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto below = [&random](
                           std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    // Typing is the most common; each other kind comes now and then.
    static constexpr Step::Kind kinds[] = {Step::type,
        Step::type,
        Step::type,
        Step::typeOn,
        Step::typeOn,
        Step::undo,
        Step::undo,
        Step::redo,
        Step::redo,
        Step::begin,
        Step::end,
        Step::cancel,
        Step::mark,
        Step::limit,
        Step::goTo,
        Step::clear,
        Step::remove,
        Step::forget,
        Step::abandon,
        Step::reopen};
    std::vector<Step> session(1 + below(60));
    for (Step& step : session) {
        const Step::Kind kind = kinds[below(std::size(kinds))];
        step = {kind, below(documents), below(kind == Step::limit ? 4 : 100)};
    }
    return session;
}

TEST(HistoryModelCheckTest, RandomSessionsOfEveryOperationMatchTheSnapshotModel)
{
    for (std::uint32_t seed = 1; seed <= 3000; ++seed) {
        const std::vector<Step> session = randomSession(seed);
        if (const auto mismatch = firstMismatch(session)) {
            const std::vector<Step> shortest = shrink(session);
            std::string steps;
            for (const Step& step : shortest) {
                steps += describe(step) + " ";
            }
            FAIL() << "seed " << seed << ": " << *mismatch << "\nshortest failing session: " << steps << "\n"
                   << *firstMismatch(shortest);
        }
    }
}

} // namespace
