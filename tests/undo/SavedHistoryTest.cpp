// SPDX-License-Identifier: MIT
// A history saved and loaded again: the same steps, labels, mark, limit and
// undoers, and every damaged, cut or foreign file refused with nothing changed.

#include "undo/Checksum.h"
#include "undo/SavedBytes.h"
#include "undo/UndoFrontEnd.h"
#include "undo/UndoRecords.h"

#include "FailingAllocator.h"
#include "RecordingUndoer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <vector>

namespace {

// Everything a saved history keeps, with each undoer by its name.
std::string describe(const UndoFrontEnd& history)
{
    std::string out = "undoers " + names(history.registeredUndoers()) + ", undo " + names(history.undoHistory()) +
                      ", redo " + names(history.redoHistory()) + ", steps";
    for (std::size_t step = 0; step < history.undoSteps() + history.redoSteps(); ++step) {
        out += " '" + std::string(history.stepLabel(step)) + "'";
    }
    out += ", " + std::to_string(history.undoSteps()) + " in effect, clean ";
    out += history.cleanSteps() ? std::to_string(*history.cleanSteps()) : "unreachable";
    out += history.isClean() ? " (here)" : "";
    return out + ", limit " + std::to_string(history.undoLimit());
}

// The CRC-32C that closes a saved history, bit by bit.
std::uint32_t crc32c(std::string_view bytes)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1U) ^ ((crc & 1U) != 0 ? 0x82F63B78U : 0U);
        }
    }
    return ~crc;
}

// Saved bytes with a new checksum, as after a change by someone who knew how.
std::string resealed(std::string body)
{
    std::string sealed = std::move(body);
    SavedWriter(sealed).littleEndian(crc32c(sealed));
    return sealed;
}

class SavedHistoryTest : public ::testing::Test {
protected:
    // Groups with labels shared and not, ungrouped actions, a limit that
    // forgot, steps waiting to be redone, and the mark among them; C is
    // registered with no entry.
    SavedHistoryTest()
    {
        history.setUndoLimit(6);
        act(a);
        act(c);
        history.undo(); // C registered, its action undone ...
        act(b);         // ... and discarded
        for (int i = 0; i < 3; ++i) {
            history.beginGroup("Move shape");
            act(a);
            act(b);
            history.endGroup();
        }
        history.beginGroup("Type \"text\"\n\xC3\xA9");
        act(b);
        history.endGroup();
        act(a);
        history.beginGroup("Move shape");
        act(a);
        history.endGroup();
        act(b); // the limit forgets the first action
        history.undo();
        history.undo();
        history.markClean();
        history.undo();
        saved = history.save(undoers, "fingerprint");
    }

    // The other undoers hold the records the saved ones hold, as when their
    // models were loaded first.
    void loadRecords()
    {
        for (std::size_t i = 0; i < undoers.size(); ++i) {
            auto& from = dynamic_cast<RecordingUndoer&>(*undoers[i]);
            auto& to = dynamic_cast<RecordingUndoer&>(*others[i]);
            to.undoRecords = from.undoRecords;
            to.redoRecords = from.redoRecords;
        }
    }

    void act(RecordingUndoer& undoer)
    {
        ++undoer.undoRecords;
        history.addUndo(&undoer);
    }

    std::string log;
    RecordingUndoer a{'A', log};
    RecordingUndoer b{'B', log};
    RecordingUndoer c{'C', log};
    std::array<Undo*, 3> undoers{&a, &b, &c};
    UndoFrontEnd history;
    std::string saved;

    // Another history that loads: its own undoers, named as the saved ones,
    // and one step of its own to keep when a load is refused.
    std::string otherLog;
    RecordingUndoer otherA{'A', otherLog};
    RecordingUndoer otherB{'B', otherLog};
    RecordingUndoer otherC{'C', otherLog};
    std::array<Undo*, 3> others{&otherA, &otherB, &otherC};
    UndoFrontEnd other;
};

TEST_F(SavedHistoryTest, LoadsTheSameStepsLabelsMarkLimitAndUndoers)
{
    ASSERT_EQ(describe(history),
        "undoers A C B, undo A B A B B, redo B A A, steps 'Move shape' 'Move shape' "
        "'Type \"text\"\n\xC3\xA9' '' 'Move shape' '', 3 in effect, clean 4, limit 6");
    other.load(saved, others, "fingerprint");
    EXPECT_EQ(describe(other), describe(history));
    EXPECT_FALSE(other.isClean());
    loadRecords();
    other.goTo(4);
    EXPECT_TRUE(other.isClean());
}

TEST_F(SavedHistoryTest, ALoadedHistoryCallsTheSameUndoersInTheSameOrder)
{
    other.load(saved, others, "fingerprint");
    loadRecords();
    for (UndoFrontEnd* h : {&history, &other}) {
        h->goTo(h->undoSteps() + h->redoSteps());
        h->goTo(0);
        h->redo();
        h->addUndo(h == &history ? &c : &otherC); // a new action: every undoer's redo records go
    }
    EXPECT_EQ(otherLog, log.substr(log.size() - otherLog.size()));
    EXPECT_EQ(describe(other), describe(history));
}

// Loading starts over as `clear` does, and tells the mark's change as it does.
TEST_F(SavedHistoryTest, TheListenerHearsLoadedAndTheMarksChange)
{
    using Change = UndoFrontEnd::Change;
    std::vector<UndoFrontEnd::Changes> heard;
    other.setListener([&](const UndoFrontEnd&, UndoFrontEnd::Changes changes) { heard.push_back(changes); });
    other.load(saved, others, "fingerprint"); // clean before, not after
    other.load(saved, others, "fingerprint"); // not clean, before and after
    history.goTo(4);
    const std::string atTheMark = history.save(undoers, "fingerprint");
    other.load(atTheMark, others, "fingerprint"); // not clean, then clean
    other.load(atTheMark, others, "fingerprint"); // clean, before and after
    const std::vector<UndoFrontEnd::Changes> expected{{Change::loaded, Change::cleanChanged},
        {Change::loaded},
        {Change::loaded, Change::cleanChanged},
        {Change::loaded}};
    EXPECT_EQ(heard, expected);
}

TEST_F(SavedHistoryTest, TheSameHistorySavesTheSameBytesWhereverItWasLoaded)
{
    other.load(saved, others, "fingerprint");
    EXPECT_EQ(other.save(others, "fingerprint"), saved);
}

// A history of three undoers as this format writes it on every platform: it
// loads everywhere, and saving it again gives these bytes.
TEST_F(SavedHistoryTest, AFileWrittenOnAnyPlatformLoads)
{
    // clang-format off
    const std::string file("\x89UNDO\r\n\x1A"   // magic
                           "\x01"               // version
                           "\x02" "fp"          // fingerprint
                           "\x02\x00\x01"       // registered: A, B
                           "\x00"               // no limit
                           "\x03\x00\x01\x00"   // in effect: A B A
                           "\x01\x01\x01\x01\x04" "Drag" // one group: B, "Drag"
                           "\x01\x01\x00"       // to redo: B, no group
                           "\x01",              // clean with no step in effect
                           33);
    // clang-format on
    other.load(resealed(file), others, "fp");
    EXPECT_EQ(describe(other), "undoers A B, undo A B A, redo B, steps '' 'Drag' '' '', 3 in effect, clean 0, limit 0");
    EXPECT_FALSE(other.branching());
    // Saved again, it is version 2, with branching off.
    std::string again = file;
    again[8] = 2;
    EXPECT_EQ(other.save(others, "fp"), resealed(again + '\0'));
}

// A tree: step 1 undone and step 2 made at the root, which keeps 1 as
// branch 1; the clean mark at the root. Loaded and saved, the same bytes.
TEST_F(SavedHistoryTest, ATreeLoadsAndSavesAsTheSameBytes)
{
    // clang-format off
    const std::string file("\x89UNDO\r\n\x1A"   // magic
                           "\x02"               // version
                           "\x02" "fp"          // fingerprint
                           "\x01\x00"           // registered: A
                           "\x00"               // no limit
                           "\x01\x00\x00"       // in effect: A
                           "\x00\x00"           // to redo: nothing
                           "\x01"               // clean at the root
                           "\x01\x02\x01"       // branching on, last step 2, last branch 1
                           "\x02"               // the path: step 2
                           "\x01"               // one branch:
                           "\x01\x00"           // branch 1, from the root,
                           "\x01\x00\x00"       // A,
                           "\x01\x00",          // step 1, no mark
                           33);
    // clang-format on
    const std::string sealed = resealed(file);
    EXPECT_THROW(other.load(sealed, others, "fp"), UndoFrontEnd::SavedHistoryError); // A keeps no branches
    otherA.keeping = true;
    other.load(sealed, others, "fp");
    EXPECT_TRUE(other.branching());
    EXPECT_EQ(other.currentStep(), 2U);
    const std::vector<UndoFrontEnd::StepNode> tree{{1, 0, ""}, {2, 0, ""}};
    EXPECT_EQ(other.stepTree(), tree);
    EXPECT_EQ(other.save(others, "fp"), sealed);
}

TEST_F(SavedHistoryTest, EveryCutAndEveryChangedByteIsRefusedAndChangesNothing)
{
    act(b);
    other.addUndo(&otherA);
    const std::string before = describe(other);
    const auto refused = [&](const std::string& bytes, const std::string& what) {
        try {
            other.load(bytes, others, "fingerprint");
            ADD_FAILURE() << what << " was loaded";
        } catch (const UndoFrontEnd::SavedHistoryError& error) {
            EXPECT_LE(error.byte(), bytes.size()) << what;
        }
        EXPECT_EQ(describe(other), before) << what;
    };
    for (std::size_t size = 0; size < saved.size(); ++size) {
        refused(saved.substr(0, size), "the first " + std::to_string(size) + " bytes");
    }
    for (std::size_t at = 0; at < saved.size(); ++at) {
        for (int value = 0; value < 256; ++value) {
            std::string changed = saved;
            if (static_cast<unsigned char>(changed[at]) != value) {
                changed[at] = static_cast<char>(value);
                refused(changed, "byte " + std::to_string(at) + " as " + std::to_string(value));
            }
        }
    }
    refused(saved + '\0', "a byte more");
}

TEST_F(SavedHistoryTest, AForeignFileIsRefusedSayingWhyAndWhere)
{
    const auto message = [&](std::string_view bytes, std::span<Undo* const> given, std::string_view document) {
        try {
            other.load(bytes, given, document);
        } catch (const UndoFrontEnd::SavedHistoryError& error) {
            return std::string(error.what());
        }
        return std::string("loaded");
    };
    std::string newer = saved;
    newer[8] = 3;
    std::string huge("\x89UNDO\r\n\x1A\x01\x00\x00\x00", 12);
    SavedWriter(huge).number(std::uint64_t{1} << 62U); // entries claimed
    const std::array<Undo*, 3> withNull{&otherA, nullptr, &otherC};
    EXPECT_EQ(message(saved, others, "another"), "the saved history of another document at byte 9");
    EXPECT_EQ(message(newer, others, "fingerprint"),
        "a saved history of format version 3, newer than this version reads (2) at byte 9");
    EXPECT_EQ(message("some text", others, ""), "no saved history (its first bytes are wrong) at byte 0");
    EXPECT_EQ(
        message(saved, std::span(others).first(2), "fingerprint"), "undoer index 2 outside the 2 given at byte 23");
    EXPECT_EQ(message(saved, withNull, "fingerprint"), "undoer index 1 given as null at byte 24");
    EXPECT_EQ(message(resealed(huge), others, ""), "a count larger than the bytes left can hold at byte 12");
    EXPECT_EQ(message(resealed(huge.substr(0, 12) + '\x01' + '\x00'), others, ""),
        "an entry of an undoer that is not registered at byte 13");
    EXPECT_EQ(message(resealed(std::string("\x89UNDO\r\n\x1A\x01\x00\x00\x00\x00\x01\x00\x01\x01", 17)), others, ""),
        "a group outside its entries at byte 14");
}

// Bytes of a saved history, written as numbers.
std::string raw(std::initializer_list<unsigned char> values)
{
    return {values.begin(), values.end()};
}

struct Refusal {
    const char* rule;
    std::string body;                  // the bytes after the magic and before the checksum
    const char* why;                   // the message, with its byte
    std::span<Undo* const> given = {}; // the undoers the load is given; empty: A, B and C
    bool sealed = true;                // a checksum that matches follows
};

// Each rule of the format's refusals, a file that breaks it alone: refused
// saying why and where, with nothing changed.
TEST_F(SavedHistoryTest, EveryRuleOfTheFormatRefusesAFileThatBreaksIt)
{
    // Version 1, no fingerprint, A registered, no limit, as the sides begin.
    const std::string head = raw({1, 0, 1, 0, 0});
    const std::string empty = raw({0, 0});
    // Version 2 as the sides begin; a step of A in effect and none to redo;
    // none in effect and one to redo.
    const std::string tree = raw({2, 0, 1, 0, 0});
    const std::string one = raw({1, 0, 0}) + empty;
    const std::string redoOne = empty + raw({1, 0, 0});
    for (RecordingUndoer* undoer : {&otherA, &otherB, &otherC}) {
        undoer->keeping = true; // for the trees
    }
    const std::array<Undo*, 3> withNull{&otherA, nullptr, &otherC};
    const std::array<Undo*, 3> oneTwice{&otherA, &otherA, &otherC};
    const Refusal refusals[] = {
        {"a version newer than this one reads",
            raw({3}) + raw({0, 1, 0, 0, 0, 0, 0, 0, 0}),
            "a saved history of format version 3, newer than this version reads (2) at byte 9"},
        {"version 0", raw({0}), "an unknown format version 0 at byte 9"},
        {"bytes that end early", raw({1}), "a saved history cut short at byte 9", {}, false},
        {"a checksum that does not match",
            head + empty + empty + raw({0, 0, 0, 0, 0}),
            "a checksum that does not match: the bytes were changed at byte 18",
            {},
            false},
        {"another document",
            raw({1, 2, 'f', 'p', 1, 0, 0}) + empty + empty + raw({0}),
            "the saved history of another document at byte 9"},
        {"an index outside the undoers given",
            raw({1, 0, 1, 3, 0}) + empty + empty + raw({0}),
            "undoer index 3 outside the 3 given at byte 11"},
        {"an index given as null",
            raw({1, 0, 1, 1, 0}) + empty + empty + raw({0}),
            "undoer index 1 given as null at byte 11",
            withNull},
        {"an index registered twice",
            raw({1, 0, 2, 0, 0, 0}) + empty + empty + raw({0}),
            "an undoer registered twice at byte 12"},
        {"one undoer registered at two indices",
            raw({1, 0, 2, 0, 1, 0}) + empty + empty + raw({0}),
            "one undoer registered at two indices at byte 13",
            oneTwice},
        {"an entry by an undoer's second index, its first registered",
            raw({1, 0, 1, 0, 0}) + raw({1, 1, 0}) + empty + raw({0}),
            "an entry of an undoer that is not registered at byte 14",
            oneTwice},
        {"an entry of an undoer not registered",
            head + raw({1, 1, 0}) + empty + raw({0}),
            "an entry of an undoer that is not registered at byte 14"},
        {"a count the bytes left cannot hold",
            head + raw({100, 0, 0}) + empty + raw({0}),
            "a count larger than the bytes left can hold at byte 13"},
        {"a group beyond its side's entries",
            head + raw({1, 0, 1, 0, 2, 1, 0}) + empty + raw({0}),
            "a group outside its entries at byte 16"},
        {"an empty group",
            head + raw({1, 0, 1, 0, 0, 1, 0}) + empty + raw({0}),
            "a group outside its entries at byte 16"},
        {"a label field neither 0 nor 1",
            head + raw({1, 0, 1, 0, 1, 2}) + empty + raw({0}),
            "a label field that is neither 0 after a label nor 1 at byte 18"},
        {"a label shared with no label before it",
            head + raw({1, 0, 1, 0, 1, 0}) + empty + raw({0}),
            "a label field that is neither 0 after a label nor 1 at byte 18"},
        {"a clean mark beyond the last step",
            head + raw({1, 0, 0}) + empty + raw({3}),
            "a clean mark beyond the last step at byte 18"},
        {"a clean mark inside a group",
            head + raw({2, 0, 0, 1, 0, 2, 1, 0}) + empty + raw({2}),
            "a clean mark inside a group at byte 23"},
        {"bytes after the clean mark", head + empty + empty + raw({0, 0}), "bytes left over at byte 18"},
        // The limit, whose tenth byte leaves 64 bits; refused where it starts.
        {"a number beyond 64 bits",
            raw({1, 0, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02}),
            "a number beyond 64 bits at byte 12"},
        {"a number longer than it needs",
            head + raw({0x80, 0}) + empty + raw({0}),
            "a number written longer than it needs at byte 13"},
        {"a number of ten bytes for 1",
            head + raw({0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0}),
            "a number written longer than it needs at byte 13"},
        // Version 2: one encoding for each label, and the tree.
        {"a label written again",
            tree + raw({2, 0, 0, 2, 0, 1, 1, 1, 'x', 0, 1, 1, 1, 'x'}) + empty + raw({0, 0}),
            "a label written again where 0 says the same at byte 24"},
        {"an undoer registered by its second index",
            tree.substr(0, 2) + raw({1, 1, 0}) + empty + empty + raw({0, 0}),
            "an undoer named by its second index among those given at byte 11",
            oneTwice},
        {"a branching field neither 0 nor 1",
            tree + empty + empty + raw({0, 2}),
            "a branching field neither 0 nor 1 at byte 18"},
        {"a step numbered 0", tree + one + raw({0, 1, 1, 0, 0, 0}), "a step numbered outside 1 to its last at byte 22"},
        {"a step beyond the last",
            tree + one + raw({0, 1, 1, 0, 2, 0}),
            "a step numbered outside 1 to its last at byte 22"},
        {"a step kept twice",
            tree + raw({2, 0, 0, 0}) + empty + raw({0, 1, 2, 0, 1, 1, 0}),
            "step 1 kept twice at byte 26"},
        {"branches out of order",
            tree + one + raw({0, 1, 3, 2, 1, 2, 2, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0, 0, 3, 0}),
            "branches out of the order they were set aside at byte 31"},
        {"a branch hanging from a step not kept",
            tree + one + raw({0, 1, 3, 1, 1, 1, 1, 2, 1, 0, 0, 3, 0}),
            "branch 1 hanging from no step of the path or of a later branch at byte 31"},
        {"a branch hanging from a branch set aside before it",
            tree + one + raw({0, 1, 3, 2, 1, 2, 1, 0, 1, 0, 0, 2, 0, 2, 2, 1, 0, 0, 3, 0}),
            "branch 2 hanging from no step of the path or of a later branch at byte 38"},
        {"a branch hanging from the current step with nothing to redo",
            tree + one + raw({0, 1, 2, 1, 1, 1, 1, 1, 1, 0, 0, 2, 0}),
            "a branch hanging from the current step with nothing to redo at byte 31"},
        {"a branch with no step",
            tree + one + raw({0, 1, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0}),
            "a branch with no step at byte 26"},
        {"a clean mark outside its branch's steps",
            tree + redoOne + raw({0, 1, 2, 1, 1, 1, 1, 0, 1, 0, 0, 2, 2}),
            "a clean mark outside its branch's steps at byte 30"},
        {"a second clean mark",
            tree + redoOne + raw({1, 1, 2, 1, 1, 1, 1, 0, 1, 0, 0, 2, 1}),
            "a second clean mark at byte 30"},
        {"a last step that would wrap round",
            tree + empty + empty + raw({0, 1, 0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x40, 0, 0}),
            "a last step or branch beyond 2^62 at byte 19"},
        {"bytes after the tree", tree + empty + empty + raw({0, 0, 0}), "bytes left over at byte 19"},
    };
    other.addUndo(&otherA);
    const std::string before = describe(other);
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.rule);
        const std::string file = std::string("\x89UNDO\r\n\x1A", 8) + refusal.body;
        const std::string loadable = refusal.sealed ? resealed(file) : file;
        const std::span<Undo* const> given = refusal.given.empty() ? std::span<Undo* const>(others) : refusal.given;
        std::string why = "loaded";
        try {
            other.load(loadable, given, "");
        } catch (const UndoFrontEnd::SavedHistoryError& error) {
            why = error.what();
        }
        EXPECT_EQ(why, refusal.why);
        EXPECT_EQ(describe(other), before);
    }
    // Each file's frame is sound: without its fault, it loads.
    other.load(resealed(std::string("\x89UNDO\r\n\x1A", 8) + head + empty + empty + raw({1})), others, "");
    EXPECT_EQ(describe(other), "undoers A, undo , redo , steps, 0 in effect, clean 0 (here), limit 0");
}

// Indices of 128 and more take two bytes, whose first looks like an index of
// one: every entry comes back with its own undoer.
TEST(SavedManyUndoersTest, IndicesOfTwoBytesLoadAsWritten)
{
    std::string log;
    std::vector<std::unique_ptr<RecordingUndoer>> owned;
    std::vector<Undo*> undoers;
    for (int i = 0; i < 200; ++i) {
        owned.push_back(std::make_unique<RecordingUndoer>('u', log));
        undoers.push_back(owned.back().get());
    }
    UndoFrontEnd history;
    for (const std::size_t i : {133U, 5U, 127U, 128U, 0U, 199U, 133U, 133U, 1U}) {
        history.addUndo(undoers[i]);
    }
    UndoFrontEnd loaded;
    loaded.load(history.save(undoers), undoers);
    const auto listed = [](std::span<Undo* const> list) { return std::vector<Undo*>(list.begin(), list.end()); };
    EXPECT_EQ(listed(loaded.undoHistory()), listed(history.undoHistory()));
    EXPECT_EQ(listed(loaded.registeredUndoers()), listed(history.registeredUndoers()));
}

// A limit saved on a 64-bit platform beyond a 32-bit one's sizes loads there
// as no limit at all: the largest size it holds. Only a 32-bit build can fail
// it; on 64 bits it loads as saved.
TEST_F(SavedHistoryTest, ALimitBeyondThisPlatformsSizesLoadsAsTheLargest)
{
    std::string file("\x89UNDO\r\n\x1A\x01\x00\x00", 11); // version 1, no fingerprint, none registered
    SavedWriter(file).number(std::uint64_t{1} << 40U);
    file += std::string("\x00\x00\x00\x00\x01", 5); // both sides empty, clean
    other.load(resealed(file), others);
    EXPECT_EQ(other.undoLimit(),
        static_cast<std::size_t>(
            std::min<std::uint64_t>(std::uint64_t{1} << 40U, std::numeric_limits<std::size_t>::max())));
}

TEST_F(SavedHistoryTest, ALoadThatRunsOutOfMemoryChangesNothing)
{
    other.addUndo(&otherA);
    const std::string before = describe(other);
    for (long allowed = 0;; ++allowed) {
        allowAllocations(allowed);
        try {
            other.load(saved, others, "fingerprint");
            allowEveryAllocation();
            break;
        } catch (const std::bad_alloc&) {
            allowEveryAllocation();
            EXPECT_EQ(describe(other), before) << "after " << allowed << " allocations";
        }
    }
    EXPECT_EQ(describe(other), describe(history));
}

// The allocations a load of `saved` makes: the fewest it succeeds with.
long allocationsToLoad(const std::string& saved, std::span<Undo* const> given)
{
    for (long allowed = 0;; ++allowed) {
        UndoFrontEnd loaded;
        allowAllocations(allowed);
        try {
            loaded.load(saved, given);
            allowEveryAllocation();
            return allowed;
        } catch (const std::bad_alloc&) {
            allowEveryAllocation();
        }
    }
}

// Labels that take turns are written again at every group; a load makes one
// of each text, whatever the number of groups.
TEST(SavedLabelsTest, ALoadAllocatesOnceForEachDistinctLabel)
{
    std::string calls;
    RecordingUndoer a('A', calls);
    const std::array<Undo*, 1> given{&a};
    const auto saved = [&](int groups) {
        UndoFrontEnd history;
        for (int g = 0; g < groups; ++g) {
            history.beginGroup(g % 2 == 0 ? "Move shape" : "Type");
            ++a.undoRecords;
            history.addUndo(&a);
            history.endGroup();
        }
        a.undoRecords = 0;
        return history.save(given);
    };
    EXPECT_EQ(allocationsToLoad(saved(100), given), allocationsToLoad(saved(2), given));
}

TEST_F(SavedHistoryTest, UndoersLeftOutOfTheSpan)
{
    // C has no entry: left out of the saved registrations.
    const std::string withoutC = history.save(std::span(undoers).first(2));
    other.load(withoutC, others);
    EXPECT_EQ(describe(other).substr(0, 13), "undoers A B, ");
    // Without B, which has entries: refused, and the handler told.
    static std::string told;
    history.setMisuseHandler([](std::string_view what) { told = what; });
    EXPECT_EQ(history.save(std::array<Undo*, 2>{&a, &c}), "");
    EXPECT_EQ(told, "save without an undoer that has entries");
    // Told before anything is allocated: also when memory has run out.
    told.clear();
    allowAllocations(0);
    std::string refused = "not saved";
    EXPECT_NO_THROW(refused = history.save(std::array<Undo*, 2>{&a, &c}));
    allowEveryAllocation();
    EXPECT_EQ(refused, "");
    EXPECT_EQ(told, "save without an undoer that has entries");
    history.beginGroup();
    EXPECT_EQ(history.save(undoers), "");
    EXPECT_EQ(told, "save with a group open");
    other.setMisuseHandler([](std::string_view what) { told = what; });
    other.beginGroup();
    other.load(saved, others, "fingerprint");
    EXPECT_EQ(told, "load with a group open");
    history.endGroup();
    other.endGroup();
}

// An undoer's records saved beside its history, each as its own string.
TEST(SavedRecordsTest, RecordsSaveAndLoadAllOrNothing)
{
    UndoFrontEnd history;
    std::string log;
    RecordingUndoer undoer('A', log);
    UndoRecords<std::string> records;
    for (const char* text : {"one", "", "three"}) {
        records.add(text, history, undoer);
    }
    records.undo([](std::string&) {});
    std::string bytes;
    SavedWriter out(bytes);
    const auto write = [](SavedWriter& to, const std::string& record) { to.bytes(record); };
    records.save(out, write);
    const auto read = [](SavedReader& from) { return std::string(from.bytes()); };

    UndoRecords<std::string> loaded;
    SavedReader in(bytes);
    loaded.load(in, read);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(loaded.undoRecords(), records.undoRecords());
    EXPECT_EQ(loaded.redoRecords(), records.redoRecords());

    // Records unlike the saved ones, so that a part of a load shows: a cut
    // among the redo records must not have replaced the undo records.
    loaded.clearRedo();
    loaded.undoRecords().front() = "kept";
    const std::deque<std::string> kept{"kept", ""};
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SavedReader cut(std::string_view(bytes).substr(0, size));
        EXPECT_THROW(loaded.load(cut, read), UndoFrontEnd::SavedHistoryError) << size << " bytes";
        EXPECT_EQ(loaded.undoRecords(), kept) << "unchanged";
        EXPECT_TRUE(loaded.redoRecords().empty()) << "unchanged";
    }
    SavedReader notToTheEnd(bytes);
    EXPECT_THROW(loaded.load(notToTheEnd, [](SavedReader&) { return std::string(); }), UndoFrontEnd::SavedHistoryError);
    // Every byte changed, every bit of it, is refused before a record is read.
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        for (unsigned bit = 0; bit < 8; ++bit) {
            std::string changed = bytes;
            changed[at] = static_cast<char>(static_cast<unsigned char>(changed[at]) ^ (1U << bit));
            SavedReader damaged(changed);
            EXPECT_THROW(loaded.load(damaged, read), SavedHistoryError) << "byte " << at << ", bit " << bit;
            EXPECT_EQ(loaded.undoRecords(), kept) << "unchanged";
        }
    }
}

// Records saved before they had a checksum: a count and the records' strings
// for each stack, as 0.7 wrote them, load when the application says so.
TEST(SavedRecordsTest, RecordsSavedWithoutAChecksumStillLoad)
{
    // Each record is the string its `write` wrote, here a string itself.
    const std::string bytes("\x02\x04\x03one\x01\x00\x01\x06\x05three", 16);
    UndoRecords<std::string> loaded;
    SavedReader in(bytes);
    loaded.loadUnchecked(in, [](SavedReader& from) { return std::string(from.bytes()); });
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(loaded.undoRecords(), (std::deque<std::string>{"one", ""}));
    EXPECT_EQ(loaded.redoRecords(), std::deque<std::string>{"three"});
}

// Branches set aside follow the two stacks, only when there are any: a count
// of none, or a branch with no records, would be a second encoding. Records
// that 0.7 wrote end with the two stacks: what follows is the application's.
TEST(SavedRecordsTest, BranchesFollowTheStacksOnlyWhenThereAreAny)
{
    const auto read = [](SavedReader& from) { return std::string(from.bytes()); };
    // The records' version, their string and its checksum.
    const auto sealed = [](std::string_view records) {
        std::string bytes;
        SavedWriter out(bytes);
        out.number(undo_detail::recordsVersion);
        out.bytes(records);
        out.littleEndian(undo_detail::checksumOf(bytes));
        return bytes;
    };
    const auto message = [&](std::string_view records) {
        UndoRecords<std::string> loaded;
        const std::string bytes = sealed(records);
        SavedReader in(bytes);
        try {
            loaded.load(in, read);
        } catch (const SavedHistoryError& error) {
            return std::string(error.what());
        }
        return std::string("loaded");
    };
    // No undo or redo record; branch 7 with the record "x".
    const std::string_view branch("\x00\x00\x01\x07\x01\x02\x01x", 8);
    const std::string bytes = sealed(branch);
    UndoRecords<std::string> loaded;
    SavedReader in(bytes);
    loaded.load(in, read);
    EXPECT_TRUE(loaded.redoRecords().empty());
    loaded.resumeRedo(7);
    EXPECT_EQ(loaded.redoRecords(), std::deque<std::string>{"x"});
    EXPECT_EQ(message(std::string_view("\x00\x00\x00", 3)), "a count of no branches at byte 4");
    EXPECT_EQ(message(std::string_view("\x00\x00\x01\x07\x00", 5)), "a branch with no records at byte 5");
    EXPECT_EQ(message(std::string_view("\x00\x00\x02\x07\x01\x02\x01x\x07\x01\x02\x01y", 13)),
        "branches out of the order they were set aside at byte 10");
    // Saved, a branch set aside comes back.
    loaded.parkRedo(9);
    std::string saved;
    SavedWriter out(saved);
    loaded.save(out, [](SavedWriter& to, const std::string& record) { to.bytes(record); });
    UndoRecords<std::string> again;
    SavedReader savedIn(saved);
    again.load(savedIn, read);
    again.resumeRedo(9);
    EXPECT_EQ(again.redoRecords(), std::deque<std::string>{"x"});
    // Unchecked, the bytes after the stacks are left to the application.
    UndoRecords<std::string> old;
    SavedReader oldIn(branch);
    old.loadUnchecked(oldIn, read);
    EXPECT_EQ(oldIn.left(), branch.substr(2));
}

// The checksum that closes a saved history, by the processor's instruction
// where it has one and by tables: the same as the test's bit-by-bit one, at
// every length and alignment.
TEST(ChecksumTest, EveryWayGivesTheSameChecksum)
{
    std::string bytes(4096 + 8, '\0');
    std::uint32_t seed = 20270103;
    for (char& byte : bytes) {
        seed = seed * 1664525U + 1013904223U;
        byte = static_cast<char>(seed >> 24U);
    }
    for (std::size_t start = 0; start < 8; ++start) {
        for (const std::size_t length : {0U, 1U, 7U, 8U, 9U, 15U, 16U, 17U, 63U, 64U, 65U, 1000U, 4096U}) {
            SCOPED_TRACE(testing::Message() << length << " bytes from " << start);
            const std::string_view part = std::string_view(bytes).substr(start, length);
            EXPECT_EQ(undo_detail::checksumOf(part), crc32c(part));
            EXPECT_EQ(undo_detail::checksumByTables(part), crc32c(part));
        }
    }
}

TEST(SavedBytesTest, NumbersIntegersAndStringsReadAsWritten)
{
    std::string bytes;
    SavedWriter out(bytes);
    out.number(0);
    out.number(127);
    out.number(128);
    out.number(std::numeric_limits<std::uint64_t>::max());
    out.littleEndian(std::int32_t{-2});
    out.littleEndian(std::uint16_t{0x1234});
    out.bytes("text");
    EXPECT_EQ(bytes,
        std::string("\x00\x7F\x80\x01\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x01"
                    "\xFE\xFF\xFF\xFF\x34\x12\x04text",
            25));
    SavedReader in(bytes);
    EXPECT_EQ(in.number(), 0U);
    EXPECT_EQ(in.number(), 127U);
    EXPECT_EQ(in.number(), 128U);
    EXPECT_EQ(in.number(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(in.littleEndian<std::int32_t>(), -2);
    EXPECT_EQ(in.littleEndian<std::uint16_t>(), 0x1234);
    EXPECT_EQ(in.bytes(), "text");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(crc32c("123456789"), 0xE3069283U); // the test's own checksum is CRC-32C

    SavedReader beyond(std::string_view("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x02", 10));
    EXPECT_THROW(static_cast<void>(beyond.number()), UndoFrontEnd::SavedHistoryError);
    SavedReader longString(std::string_view("\x05"
                                            "abc"));
    EXPECT_THROW(static_cast<void>(longString.bytes()), UndoFrontEnd::SavedHistoryError);
}

} // namespace
