// SPDX-License-Identifier: MIT
// A history that keeps every branch, over two models whose values are
// compared, at every step, with those the step had when it was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <map>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FailingAllocator.h"
#include "undo/UndoFrontEnd.h"
#include "undo/UndoGroup.h"
#include "undo/UndoRecords.h"

namespace {

// A model of one value changed by deltas, its undoer keeping every branch.
template <typename Value, typename Delta>
class Model final : public Undo {
public:
    Model(UndoFrontEnd& into, Value (*applied)(Value, const Delta&, bool)) : history(into), apply(applied) {}

    // A model's strong guarantee: its value goes back if the history could
    // not take the action.
    void change(Delta delta)
    {
        const Value was = value;
        value = apply(value, delta, true);
        try {
            records.add(std::move(delta), history, *this);
        } catch (...) {
            value = was;
            throw;
        }
    }

    void undo() override
    {
        if (std::exchange(failUndo, false)) {
            throw std::runtime_error("undo failed");
        }
        records.undo([this](Delta& delta) { value = apply(value, delta, false); });
    }
    void redo() override
    {
        if (std::exchange(failRedo, false)) {
            throw std::runtime_error("redo failed");
        }
        records.redo([this](Delta& delta) { value = apply(value, delta, true); });
    }
    void clearRedo() override { records.clearRedo(); }
    void forgetOldest() override { records.forgetOldest(); }
    [[nodiscard]] bool keepsBranches() const noexcept override { return true; }
    void parkRedo(std::uint64_t branch) override
    {
        if (std::exchange(failPark, false)) {
            throw std::bad_alloc();
        }
        log += "park" + std::to_string(branch) + " ";
        records.parkRedo(branch);
    }
    void resumeRedo(std::uint64_t branch) noexcept override
    {
        log += "resume" + std::to_string(branch) + " ";
        records.resumeRedo(branch);
    }
    void dropBranch(std::uint64_t branch) noexcept override
    {
        log += "drop" + std::to_string(branch) + " ";
        records.dropBranch(branch);
    }

    UndoFrontEnd& history;
    Value (*apply)(Value, const Delta&, bool);
    Value value{};
    UndoRecords<Delta> records;
    std::string log;
    bool failPark = false;
    bool failUndo = false;
    bool failRedo = false;
};

std::uint32_t addTo(std::uint32_t value, const std::uint32_t& delta, bool forward)
{
    return forward ? value + delta : value - delta;
}

std::string appendTo(std::string value, const char& letter, bool forward)
{
    if (forward) {
        value += letter;
    } else {
        value.pop_back();
    }
    return value;
}

using Values = std::pair<std::uint32_t, std::string>;

class UndoTreeTest : public ::testing::Test {
public:
    UndoFrontEnd history;
    Model<std::uint32_t, std::uint32_t> numbers{history, addTo};
    Model<std::string, char> text{history, appendTo};
    // What each step left, the root's included: compared whenever the
    // history stands there.
    std::map<std::uint64_t, Values> made{{0, {}}};
    // The step marked clean; `lost` when the mark can no longer be reached.
    static constexpr std::uint64_t lost = ~std::uint64_t{0};
    std::uint64_t marked = 0;

    [[nodiscard]] Values values() const { return {numbers.value, text.value}; }

    // Runs a script: "5" adds 5 to the number, "x" appends a letter, "(ab)"
    // a group of those inside, "U" "R" undo and redo, "G3" goToStep(3),
    // "<" ">" earlier and later, "C1" chooseRedoBranch(1), "L4"
    // setUndoLimit(4), "M" markClean, "B0" setBranching(false), "!U1" an
    // undo (or "!R" a redo) that the number model (0) or the text model (1)
    // throws from, splitting a group it stops inside; "(ab+3)" a group of
    // a letter change then a number change; "X1" the text model (or "X0"
    // the number model) removed, the history marked clean first.
    void run(const std::string& script)
    {
        std::istringstream words(script);
        for (std::string word; words >> word;) {
            const std::string rest = word.substr(1);
            std::map<std::uint64_t, std::uint64_t> parentsBefore;
            const std::uint64_t currentBefore = history.currentStep();
            for (const UndoFrontEnd::StepNode& node : history.stepTree()) {
                parentsBefore[node.step] = node.parent;
            }
            switch (word[0]) {
            case 'U':
                history.undo();
                break;
            case 'R':
                history.redo();
                break;
            case 'G': {
                const std::uint64_t target = std::stoull(rest);
                history.goToStep(target);
                if (target == 0 || parentsBefore.contains(target)) {
                    EXPECT_EQ(history.currentStep(), target) << word;
                }
                break;
            }
            case '<':
            case '>': {
                // The kept number next below or above, found here by itself.
                std::uint64_t next = 0;
                if (word[0] == '<') {
                    const auto below = parentsBefore.lower_bound(currentBefore);
                    next = below != parentsBefore.begin() ? std::prev(below)->first : 0;
                    history.earlier();
                } else {
                    const auto above = parentsBefore.upper_bound(currentBefore);
                    next = above != parentsBefore.end() ? above->first : currentBefore;
                    history.later();
                }
                EXPECT_EQ(history.currentStep(), next) << word;
                break;
            }
            case 'C':
                history.chooseRedoBranch(std::stoul(rest));
                break;
            case 'L':
                history.setUndoLimit(std::stoul(rest));
                break;
            case 'M':
                history.markClean();
                marked = history.currentStep();
                break;
            case 'X':
                history.markClean();
                rest == "0" ? removeModel(numbers, &Values::first) : removeModel(text, &Values::second);
                // Steps went, not forgotten: the root's values stay, and the mark
                // moved with the entries below it.
                marked = history.isClean() ? history.currentStep() : lost;
                expectConsistent(word);
                continue;
            case 'B': {
                // Numbered again along the path: the values known are the
                // current step's, and the mark is where cleanSteps says.
                history.setBranching(rest == "1");
                const auto clean = history.cleanSteps();
                marked = history.isClean() ? history.currentStep() : clean ? *clean : lost;
                made = {{history.currentStep(), values()}};
                break;
            }
            case 'S':
                saveAndLoad();
                break;
            case '!': {
                auto& fails = rest[1] == '0' ? (rest[0] == 'U' ? numbers.failUndo : numbers.failRedo)
                                             : (rest[0] == 'U' ? text.failUndo : text.failRedo);
                fails = true;
                try {
                    rest[0] == 'U' ? history.undo() : history.redo();
                } catch (const std::runtime_error&) {
                }
                fails = false; // when it was not called
                break;
            }
            case '(': {
                const UndoGroup group(history, "group");
                act(word.substr(1, word.size() - 2));
                break;
            }
            case '^':
                history.beginGroup();
                act(rest);
                history.cancelGroup();
                break;
            default:
                act(word);
            }
            // A step forgotten at the limit leaves its values to the root,
            // and a mark on it; a mark on the root, or in a branch dropped,
            // is lost.
            bool forgot = false;
            const std::vector<UndoFrontEnd::StepNode> tree = history.stepTree();
            for (const UndoFrontEnd::StepNode& node : tree) {
                if (const auto was = parentsBefore.find(node.step);
                    node.parent == 0 && was != parentsBefore.end() && was->second != 0) {
                    if (const auto known = made.find(was->second); known != made.end()) {
                        made[0] = known->second;
                    } else {
                        made.erase(0); // numbered again since: unknown until the root is reached
                    }
                    forgot = true;
                    if (marked == was->second) {
                        marked = 0;
                    } else if (marked == 0) {
                        marked = lost;
                    }
                }
            }
            const bool gone = marked != 0 && marked != lost && parentsBefore.contains(marked) &&
                              std::none_of(tree.begin(), tree.end(), [this](const UndoFrontEnd::StepNode& node) {
                                  return node.step == marked;
                              });
            if (gone) {
                marked = currentBefore == marked && history.currentStep() == 0 && forgot ? 0 : lost;
            }
            if (!history.branching()) {
                // Off, a number is a place on the line, which a new action
                // fills again: the mark is the line's (other tests hold it).
                made.clear();
                const auto clean = history.cleanSteps();
                marked = clean ? *clean : lost;
            }
            if (!made.contains(history.currentStep())) {
                made[history.currentStep()] = values();
            }
            expectConsistent(word);
        }
    }

    // The history forgets `model`, which keeps its value from now on at every
    // step; its records go, and an action of it registers it again.
    template <typename Value, typename Delta>
    void removeModel(Model<Value, Delta>& model, Value Values::*part)
    {
        history.removeUndoer(&model);
        model.records = UndoRecords<Delta>();
        for (auto& [step, known] : made) {
            known.*part = model.value;
        }
        if (!made.contains(history.currentStep())) {
            made[history.currentStep()] = values();
        }
    }

    // Saves the records and the history and loads them back: the same
    // tree, and the same bytes saved again.
    void saveAndLoad()
    {
        const std::array<Undo*, 2> undoers{&numbers, &text};
        const std::string records = savedRecords();
        const std::string saved = history.save(undoers);
        const std::string before = drawn();
        SavedReader in(records);
        numbers.records.load(in, [](SavedReader& from) { return static_cast<std::uint32_t>(from.number()); });
        text.records.load(in, [](SavedReader& from) { return static_cast<char>(from.number()); });
        history.load(saved, undoers);
        EXPECT_EQ(drawn(), before);
        EXPECT_EQ(history.save(undoers), saved);
        EXPECT_EQ(savedRecords(), records);
    }

    [[nodiscard]] std::string savedRecords() const
    {
        std::string bytes;
        SavedWriter out(bytes);
        numbers.records.save(out, [](SavedWriter& to, std::uint32_t delta) { to.number(delta); });
        text.records.save(out, [](SavedWriter& to, char letter) { to.number(static_cast<unsigned char>(letter)); });
        return bytes;
    }

    // Letters appended ("ab"), a number added ("3"), or both in turn ("ab+3").
    void act(const std::string& changes)
    {
        if (const auto plus = changes.find('+'); plus != std::string::npos) {
            actOn(changes.substr(0, plus));
            actOn(changes.substr(plus + 1));
            return;
        }
        actOn(changes);
    }

    void actOn(const std::string& changes)
    {
        if (changes[0] >= '0' && changes[0] <= '9') {
            numbers.change(static_cast<std::uint32_t>(std::stoul(changes)));
            return;
        }
        for (const char letter : changes) {
            text.change(letter);
        }
    }

    // The tree drawn as "step<parent" in number order, the current step
    // starred: "1<0 2<1* 3<1".
    [[nodiscard]] std::string drawn() const
    {
        std::string out;
        for (const UndoFrontEnd::StepNode& node : history.stepTree()) {
            out += (out.empty() ? "" : " ") + std::to_string(node.step) + "<" + std::to_string(node.parent) +
                   (node.step == history.currentStep() ? "*" : "");
        }
        return out;
    }

    void redoAtAChainsEndAfterARemoval(bool reloaded);

    // The models show the current step's values; the path the views show
    // leads from the root through it; every parent is kept.
    void expectConsistent(const std::string& after)
    {
        SCOPED_TRACE("after " + after + ": " + drawn());
        const std::vector<UndoFrontEnd::StepNode> tree = history.stepTree();
        if (const auto found = made.find(history.currentStep()); found != made.end()) {
            EXPECT_EQ(values(), found->second) << "at step " << history.currentStep();
        }
        std::map<std::uint64_t, std::uint64_t> parentOf;
        for (const UndoFrontEnd::StepNode& node : tree) {
            parentOf[node.step] = node.parent;
        }
        for (const UndoFrontEnd::StepNode& node : tree) {
            EXPECT_TRUE(node.parent == 0 || parentOf.contains(node.parent)) << node.step << "'s parent";
        }
        // The path: the current step's ancestors, as many as undoSteps().
        std::size_t depth = 0;
        for (std::uint64_t at = history.currentStep(); at != 0; at = parentOf[at]) {
            ASSERT_TRUE(parentOf.contains(at)) << at << " on the path is not kept";
            ++depth;
        }
        EXPECT_EQ(depth, history.undoSteps());
        EXPECT_EQ(
            numbers.records.undoRecords().size() + text.records.undoRecords().size(), history.undoHistory().size());
        EXPECT_EQ(
            numbers.records.redoRecords().size() + text.records.redoRecords().size(), history.redoHistory().size());
        EXPECT_EQ(history.redoBranches() == 0, !history.canRedo());
        EXPECT_EQ(history.isClean(), history.currentStep() == marked);
    }
};

// Sessions, each with the tree it leaves ("step<parent", current starred)
// and the values there.
struct TreeSession {
    const char* name;
    const char* script;
    const char* tree;
    Values values;
};

TEST_F(UndoTreeTest, SessionsKeepEveryBranchAndGoAnywhere)
{
    const TreeSession sessions[] = {
        {"a new action keeps the steps to redo as a branch", "1 2 U U 3", "1<0 2<1 3<0*", {3, ""}},
        {"a branch is reached again by number", "1 2 U U 3 G2", "1<0 2<1* 3<0", {3, ""}},
        {"and back", "1 2 U U 3 G2 G3", "1<0 2<1 3<0*", {3, ""}},
        {"to the root", "1 2 U 3 G0", "1<0 2<1 3<1", {0, ""}},
        {"groups are one step each", "(ab) (cd) U (x) G2", "1<0 2<1* 3<1", {0, "abcd"}},
        {"a branch of a branch", "a b U c U U d G3 G2", "1<0 2<1* 3<1 4<0", {0, "ab"}},
        {"earlier walks the numbers down", "a b U c < <", "1<0* 2<1 3<1", {0, "a"}},
        {"later walks them up", "a b U c G0 > > >", "1<0 2<1 3<1*", {0, "ac"}},
        {"at either end nothing", "a < < > > > >", "1<0*", {0, "a"}},
        {"redo follows the branch chosen", "a b U c U C1 R", "1<0 2<1 3<1*", {0, "ac"}},
        {"children by number", "a b U c U C0 R", "1<0 2<1* 3<1", {0, "ab"}},
        {"the last made is the one redo follows", "a b U c U R", "1<0 2<1 3<1*", {0, "ac"}},
        {"the limit drops the branch set aside earliest", "L3 a b U c U d", "1<0 3<1 4<1*", {0, "ad"}},
        {"then the oldest step: its child hangs from the root", "L2 a b c", "2<0 3<2*", {0, "abc"}},
        {"turning branching off keeps the path", "a b U c U B0", "1<0* 2<1", {0, "a"}},
        {"turning it on numbers the path", "B0 a b U B1 c", "1<0 2<1 3<1*", {0, "ac"}},
        {"a cancelled group takes no number and gives its branch back", "a b U ^x", "1<0* 2<1", {0, "a"}},
        {"the next step takes the number", "a b U ^x c", "1<0 2<1 3<1*", {0, "ac"}},
        {"a group an undo stops inside is two steps, the part undone keeping the number",
            "(xy+3) !U1",
            "1<2 2<0*",
            {0, "xy"}},
        {"so is one a redo stops inside", "(xy+3) U !R0", "1<2 2<0*", {0, "xy"}},
        {"a chain whose numbers fall is found after a load", "(xy+3) !U1 a S G1 b G1", "1<2* 2<0 3<2 4<1", {3, "xy"}},
        {"a jump through a branch that a removal left at a chain's end",
            "1 a 2 U b U U U 5 X1 G3",
            "1<0 3<1* 5<0",
            {3, ""}},
    };
    for (const TreeSession& session : sessions) {
        SCOPED_TRACE(session.name);
        numbers.value = 0;
        text.value.clear();
        history.clear();
        history.setBranching(true);
        history.setUndoLimit(0);
        made = {{0, {}}};
        marked = 0;
        run(session.script);
        EXPECT_EQ(drawn(), session.tree);
        EXPECT_EQ(values(), session.values);
    }
}

TEST_F(UndoTreeTest, UndoersSetBranchesAsideAndResumeThemAsTheListenerHears)
{
    using Change = UndoFrontEnd::Change;
    history.setBranching(true);
    std::vector<UndoFrontEnd::Changes> heard;
    history.setListener([&heard](const UndoFrontEnd&, UndoFrontEnd::Changes changes) { heard.push_back(changes); });
    run("1 a U U 2");
    EXPECT_EQ(numbers.log, "park1 ");
    EXPECT_EQ(text.log, "park1 ");
    // Made at the root, where the history was clean.
    EXPECT_EQ(heard.back(), (UndoFrontEnd::Changes{Change::added, Change::branched, Change::cleanChanged}));
    numbers.log.clear();
    heard.clear();
    run("G2");
    EXPECT_EQ(numbers.log, "park2 resume1 ");
    ASSERT_EQ(heard.size(), 1U);
    EXPECT_EQ(heard[0], (UndoFrontEnd::Changes{Change::undone, Change::redone, Change::branched}));
    EXPECT_EQ(values(), (Values{1, "a"}));
    // No redo is lost, so no step can take a change while one could be redone.
    run("U");
    EXPECT_FALSE(history.canAmend(&numbers));
}

TEST_F(UndoTreeTest, AFailedParkChangesNothing)
{
    history.setBranching(true);
    run("1 a U");
    const std::string before = drawn();
    text.failPark = true;
    EXPECT_THROW(numbers.change(5), std::bad_alloc);
    EXPECT_EQ(numbers.log, "park1 resume1 ");
    EXPECT_EQ(drawn(), before);
    EXPECT_EQ(values(), (Values{1, ""}));
    run("R");
    EXPECT_EQ(values(), (Values{1, "a"}));
}

// Clearing allocates nothing, with branches kept as without: it cannot fail.
TEST_F(UndoTreeTest, ClearingNeedsNoMemory)
{
    history.setBranching(true);
    run("a 1 U 2 U U 3");
    numbers.log.reserve(numbers.log.size() + 100); // the models' own log of calls
    text.log.reserve(text.log.size() + 100);
    allowAllocations(0);
    history.clear();
    allowEveryAllocation();
    EXPECT_EQ(drawn(), "");
    made = {{0, values()}}; // a new history, clean, from the models as they are
    marked = 0;
    run("b");
    EXPECT_EQ(drawn(), "1<0*");
}

// A jump that runs out of memory, wherever it does (looking the branches'
// steps up, setting a branch aside), leaves the history in step with the
// models, and the next jump still finds every step.
TEST_F(UndoTreeTest, AJumpOutOfMemoryStaysInStep)
{
    history.setBranching(true);
    run("1 2 3 U U 4 5 G3 a b U U c G1 d G7"); // 2 3 8 set aside by d: a branch of two runs
    EXPECT_EQ(drawn(), "1<0 2<1 3<2 4<1 5<4 6<3 7<6* 8<3 9<1");
    const std::vector<UndoFrontEnd::StepNode> tree = history.stepTree();
    for (long allowed = 0; allowed < 40; ++allowed) {
        for (const UndoFrontEnd::StepNode& node : tree) {
            numbers.log.reserve(numbers.log.size() + 1000); // the models' own log of calls
            text.log.reserve(text.log.size() + 1000);
            allowAllocations(allowed);
            try {
                history.goToStep(node.step);
            } catch (const std::bad_alloc&) {
            }
            allowEveryAllocation();
            expectConsistent(
                "a jump to " + std::to_string(node.step) + " with " + std::to_string(allowed) + " allocations");
            run("G" + std::to_string(node.step));
        }
    }
}

// A look-up of the branches' steps that runs out of memory halfway through a
// branch keeps nothing of it: that branch can then be resumed and set aside
// again under another number, and its steps are still found where they are.
// Five one-step branches off the root come first, so that the look-up goes
// through the index of the branches' runs, not through the branches.
TEST(UndoTreeLookUpTest, ALookUpOutOfMemoryLeavesNothingBehind)
{
    for (long allowed = 0; allowed < 8; ++allowed) {
        SCOPED_TRACE(std::to_string(allowed) + " allocations allowed");
        UndoFrontEnd history;
        history.setBranching(true);
        Model<std::uint32_t, std::uint32_t> numbers{history, addTo};
        numbers.log.reserve(1000); // its log of calls allocates nothing below
        for (int k = 0; k < 5; ++k) {
            history.goTo(0);
            numbers.change(0); // steps 1 to 5, each setting the one before aside
        }
        history.goTo(0);
        for (const std::uint32_t delta : {1U, 2U, 3U}) {
            numbers.change(delta); // steps 6, 7, 8
        }
        history.undo();
        numbers.change(4);   // 9 after 7; 8 set aside
        history.goToStep(6); // 7 and 9 to redo: two runs of numbers
        numbers.change(5);   // 10 after 6; 7 and 9 set aside
        history.undo();      // at 6: 10 to redo, 7 9 beside it
        allowAllocations(allowed);
        try {
            history.goToStep(9);
        } catch (const std::bad_alloc&) {
        }
        allowEveryAllocation();
        history.goToStep(6);
        history.chooseRedoBranch(0); // 7 9 to redo; 10 set aside
        numbers.change(6);           // 7 9 set aside again, as a newer branch
        history.goToStep(7);
        EXPECT_EQ(history.currentStep(), 7U);
        EXPECT_EQ(numbers.value, 3U);
        history.goToStep(9);
        EXPECT_EQ(history.currentStep(), 9U);
        EXPECT_EQ(numbers.value, 7U);
    }
}

// An undoer that throws stops a jump where the history is in step with the
// models, on whichever branch it had reached.
TEST_F(UndoTreeTest, AThrowingRedoStopsAJumpInStep)
{
    history.setBranching(true);
    run("a 1 2 U U b");
    EXPECT_EQ(drawn(), "1<0 2<1 3<2 4<1*");
    numbers.failRedo = true;
    EXPECT_THROW(history.goToStep(3), std::runtime_error);
    expectConsistent("the throw");
    EXPECT_EQ(history.currentStep(), 1U);
    EXPECT_EQ(history.redoSteps(), 2U); // the branch it entered, to redo
    run("G3");
    EXPECT_EQ(values(), (Values{3, "a"}));
}

// A removed undoer's steps go from every branch; what hung from a step
// that went hangs from its parent.
TEST_F(UndoTreeTest, RemovingAnUndoerTakesItsStepsOutOfEveryBranch)
{
    history.setBranching(true);
    run("a 1 U 2 U U 3 G2 G3 G4"); // the jumps look the branches' steps up before the removal
    EXPECT_EQ(drawn(), "1<0 2<1 3<1 4<0*");
    history.removeUndoer(&text);
    EXPECT_EQ(drawn(), "2<0 3<0 4<0*");
    for (const auto& [step, number] : {std::pair{2, 1}, {3, 2}, {4, 3}, {0, 0}, {3, 2}, {2, 1}}) {
        history.goToStep(static_cast<std::uint64_t>(step));
        EXPECT_EQ(history.currentStep(), static_cast<std::uint64_t>(step));
        EXPECT_EQ(numbers.value, static_cast<std::uint32_t>(number)) << "at step " << step;
    }
}

// A branch whose first step goes with its undoer: its other step, looked up
// before, is one step from the root now.
TEST_F(UndoTreeTest, AStepLookedUpBeforeARemovalIsFoundWhereItIsNow)
{
    history.setBranching(true);
    run("a 1 U U 2 >"); // later, at the highest step, looks the branches' steps up
    EXPECT_EQ(drawn(), "1<0 2<1 3<0*");
    history.removeUndoer(&text);
    history.goToStep(2);
    EXPECT_EQ(drawn(), "2<0* 3<0");
    EXPECT_EQ(numbers.value, 1U);
}

// A branch left hanging from the end of a chain by a removal is the one redo
// follows there, with the tree saved and loaded in between or not.
void UndoTreeTest::redoAtAChainsEndAfterARemoval(bool reloaded)
{
    history.setBranching(true);
    run("1 2 3 U a G0");
    EXPECT_EQ(drawn(), "1<0 2<1 3<2 4<2");
    history.removeUndoer(&text); // 4 goes: 3 hangs from the end of 1, 2
    if (reloaded) {
        const std::array<Undo*, 2> undoers{&numbers, &text};
        history.load(history.save(undoers), undoers);
    }
    EXPECT_EQ(drawn(), "1<0 2<1 3<2");
    history.redo();
    history.redo();
    EXPECT_EQ(history.redoBranches(), 1U);
    EXPECT_TRUE(history.canRedo());
    history.redo();
    EXPECT_EQ(history.currentStep(), 3U);
    EXPECT_EQ(numbers.value, 6U);
}

TEST_F(UndoTreeTest, ABranchLeftAtAChainsEndIsRedoneThere)
{
    redoAtAChainsEndAfterARemoval(false);
}

TEST_F(UndoTreeTest, ABranchLeftAtAChainsEndIsRedoneThereAfterALoad)
{
    redoAtAChainsEndAfterARemoval(true);
}

// Off, the tree is the line, numbered along it from 1.
TEST_F(UndoTreeTest, OffTheTreeIsTheLine)
{
    run("a b c U");
    EXPECT_EQ(history.currentStep(), 2U);
    EXPECT_EQ(history.lastStep(), 3U);
    EXPECT_EQ(drawn(), "1<0 2<1* 3<2");
    run("G3 < <");
    EXPECT_EQ(text.value, "a");
    run("> C0");
    EXPECT_EQ(text.value, "ab");
    EXPECT_EQ(history.redoBranches(), 1U);
}

// Random sessions: every operation of the tree among new actions, groups
// and cancelled ones, with and without a limit; the checks run after each.
TEST_F(UndoTreeTest, RandomSessionsStayConsistent)
{
    constexpr std::uint32_t seed = 20270104;
    std::mt19937 random(seed); // NOLINT(cert-msc32-c,cert-msc51-cpp): the same sessions on every run
    const auto pick = [&random](std::size_t below) {
        return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
    };
    history.setBranching(true);
    for (int operation = 0; operation < 4000 && !HasFailure(); ++operation) {
        std::string word;
        switch (pick(16)) {
        case 0:
            word = std::to_string(1 + pick(9));
            break;
        case 1:
            word = std::string(1, static_cast<char>('a' + pick(26)));
            break;
        case 2:
            word = "(" + std::to_string(1 + pick(9)) + ")";
            break;
        case 3:
            word = pick(2) == 0 ? "(xy)" : "(xy+" + std::to_string(1 + pick(9)) + ")";
            break;
        case 4:
            word = "^z";
            break;
        case 5:
            word = "U";
            break;
        case 6:
            word = "R";
            break;
        case 7: {
            const std::vector<UndoFrontEnd::StepNode> tree = history.stepTree();
            word = "G" + std::to_string(tree.empty() || pick(8) == 0 ? 0 : tree[pick(tree.size())].step);
            break;
        }
        case 8:
            word = pick(2) == 0 ? "<" : ">";
            break;
        case 9:
            if (history.redoBranches() != 0) {
                word = "C" + std::to_string(pick(history.redoBranches()));
            }
            break;
        case 10:
            word = pick(10) == 0 ? "L" + std::to_string(pick(3) == 0 ? 0 : 4 + pick(20)) : "M";
            break;
        case 11:
            word = pick(4) == 0 ? "S" : "R";
            break;
        case 12:
            word = pick(20) == 0 ? (history.branching() ? "B0" : "B1") : "U";
            break;
        case 13:
            word = std::string("!") + (pick(2) == 0 ? "U" : "R") + (pick(2) == 0 ? "0" : "1");
            break;
        case 14:
            word = pick(10) == 0 ? (pick(2) == 0 ? "X0" : "X1") : "U";
            break;
        default:
            word = "U";
        }
        if (!word.empty()) {
            run(word);
        }
    }
}

} // namespace
