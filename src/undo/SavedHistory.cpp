// SPDX-License-Identifier: MIT
// A history saved as bytes and loaded again: the layout is docs/saved-history.md.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "undo/Checksum.h"
#include "undo/GeneralPaths.h"
#include "undo/HistoryTree.h"
#include "undo/SavedBytes.h"
#include "undo/UndoFrontEnd.h"
#include "undo/detail/Inlining.h"

namespace {

constexpr std::string_view magic("\x89UNDO\r\n\x1A", 8);
constexpr std::uint64_t formatVersion = 2;
constexpr std::size_t checksumSize = 4;
// A label field: the group shares the label of the group written before it,
// or a label of its own follows.
constexpr std::uint64_t sameLabel = 0;
constexpr std::uint64_t newLabel = 1;

// Each undoer's index among those given to `save`, the first where it is
// there twice: an open-addressed table of the pointers, at most half full,
// so that the entries of undoers that take turns are each found in O(1).
class UndoerIndex {
public:
    explicit UndoerIndex(std::span<Undo* const> undoers)
    {
        while (slots < 2 * undoers.size()) {
            slots *= 2;
            ++bits;
        }
        table.assign(slots, Slot{});
        for (std::size_t i = 0; i < undoers.size(); ++i) {
            Slot& slot = table[slotOf(undoers[i])];
            if (slot.index == none) {
                slot = Slot{undoers[i], i};
            }
        }
    }

    // The index of `undoer`, or `none`.
    [[nodiscard]] std::size_t find(const Undo* undoer) const noexcept { return table[slotOf(undoer)].index; }

    // Writes the index of each entry's undoer, which is given, from `to` on,
    // and says where it ended. The last two found are kept, as entries most
    // often take turns between a few: their index is chosen without a branch
    // on which, and only an undoer that is neither is looked up. Kept in
    // locals through the loop, where the bytes written could alias them, in
    // a frame of its own: inlined into the side's writer, the loop ran a
    // tenth to a half slower.
    UNDO_APART char* putEntries(char* to, std::span<Undo* const> entries) noexcept
    {
        std::array<const Undo*, 2> last = recent;
        std::array<std::size_t, 2> lastIndex = recentIndex;
        for (const Undo* undoer : entries) {
            std::size_t found = undoer == last[0] ? lastIndex[0] : lastIndex[1];
            if (undoer != last[0] && undoer != last[1]) [[unlikely]] {
                found = find(undoer);
                last = {undoer, last[0]};
                lastIndex = {found, lastIndex[0]};
            }
            to = undo_detail::putNumber(to, found);
        }
        recent = last;
        recentIndex = lastIndex;
        return to;
    }

    static constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

private:
    struct Slot {
        const Undo* undoer = nullptr;
        std::size_t index = none;
    };

    // Where `undoer` is, or the empty slot where it would go. Fibonacci
    // hashing: the top `bits` of the address times 2^64 / phi.
    [[nodiscard]] std::size_t slotOf(const Undo* undoer) const noexcept
    {
        const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(undoer));
        auto at = static_cast<std::size_t>((address * 0x9E3779B97F4A7C15U) >> (64U - bits));
        while (table[at].index != none && table[at].undoer != undoer) {
            at = (at + 1) & (slots - 1);
        }
        return at;
    }

    std::size_t slots = 2; // a power of two, at least twice the undoers
    unsigned bits = 1;     // its logarithm
    std::vector<Slot> table;
    // No entry is null, so the first look always finds neither.
    std::array<const Undo*, 2> recent{nullptr, nullptr};
    std::array<std::size_t, 2> recentIndex{0, 0};
};

// The bytes of the labels of `side`'s live groups.
std::size_t labelBytes(const undo_detail::HistorySide& side) noexcept
{
    const std::span<const undo_detail::Group> records = side.groupRecords();
    return std::accumulate(
        records.begin(), records.end(), std::size_t{0}, [](std::size_t bytes, const undo_detail::Group& group) {
            return bytes + group.label.view().size();
        });
}

// Writes sides, each group's label as 0 where it is the label of the group
// written before it, on any side.
class SideWriter {
public:
    SideWriter(std::string& bytes, UndoerIndex& undoers, std::size_t widestIndex) noexcept
        : saved(bytes), index(undoers), widest(widestIndex)
    {
    }

    void write(const undo_detail::HistorySide& side)
    {
        SavedWriter out(saved);
        const std::span<Undo* const> entries = side.live();
        out.number(entries.size());
        const std::size_t start = saved.size();
        saved.resize(start + entries.size() * widest);
        // Every undoer is given, as save asked.
        const char* end = index.putEntries(saved.data() + start, entries);
        saved.resize(static_cast<std::size_t>(end - saved.data()));
        out.number(side.liveGroups());
        std::size_t below = side.bottom(); // the end of the group before
        for (const undo_detail::Group& group : side.groupRecords()) {
            out.number(group.bottom - below);
            out.number(group.size);
            below = group.bottom + group.size;
            const std::string_view label = group.label.view();
            if (labelled && label == previousLabel) {
                out.number(sameLabel);
            } else {
                out.number(newLabel);
                out.bytes(label);
            }
            labelled = true;
            previousLabel = label;
        }
    }

private:
    std::string& saved;
    UndoerIndex& index;
    std::size_t widest;
    bool labelled = false; // a label was written, for the next group to share
    std::string_view previousLabel;
};

template <typename Iterator>
void writeNumbers(SavedWriter& out, Iterator from, Iterator to)
{
    for (; from != to; ++from) {
        out.number(*from);
    }
}

} // namespace

std::string UndoFrontEnd::save(std::span<Undo* const> given, std::string_view document) const
{
    if (General::refuse(*this, !openGroups.empty(), "save with a group open")) {
        return {};
    }
    // Asked before anything is allocated, so that the handler hears of the
    // misuse even where memory has run out. Every undoer with entries is
    // registered: O(registered × given), and the entries are looked through
    // only for an undoer left out.
    const auto in = [](std::span<Undo* const> list, const Undo* undoer) {
        return std::find(list.begin(), list.end(), undoer) != list.end();
    };
    const auto hasEntries = [&](const Undo* undoer) {
        return in(undoList.live(), undoer) || in(redoList.live(), undoer) ||
               (tree && std::any_of(tree->branches.begin(), tree->branches.end(), [&](const Tree::Branch& branch) {
                   return in(branch.side.live(), undoer);
               }));
    };
    const bool leftOut = std::any_of(
        undoers.begin(), undoers.end(), [&](const Undo* undoer) { return !in(given, undoer) && hasEntries(undoer); });
    if (General::refuse(*this, leftOut, "save without an undoer that has entries")) {
        return {};
    }
    UndoerIndex index(given);
    std::vector<std::size_t> registered;
    registered.reserve(undoers.size());
    for (const Undo* undoer : undoers) {
        if (const std::size_t at = index.find(undoer); at != UndoerIndex::none) {
            registered.push_back(at);
        }
    }
    // The most every part can take, so that the entries are written in place.
    constexpr std::size_t number = undo_detail::longestNumber;
    constexpr std::size_t groupRecord = 3 * number + 1;
    const std::size_t widest = undo_detail::numberSize(given.size());
    const auto sideBytes = [&](const Side& side) {
        return number * 2 + side.size() * widest + side.liveGroups() * groupRecord + labelBytes(side);
    };
    std::size_t treeBytes = 0;
    if (tree) {
        treeBytes = number * (4 + undoList.steps() + redoList.steps());
        for (const Tree::Branch& branch : tree->branches) {
            treeBytes += number * (3 + branch.steps.size()) + sideBytes(branch.side);
        }
    }
    const std::size_t most = magic.size() + 3 * number + document.size() + registered.size() * widest + 2 * number +
                             sideBytes(undoList) + sideBytes(redoList) + 1 + treeBytes + checksumSize;
    std::string saved;
    saved.reserve(most);
    SavedWriter out(saved);
    saved.append(magic);
    out.number(formatVersion);
    out.bytes(document);
    out.number(registered.size());
    for (const std::size_t at : registered) {
        out.number(at);
    }
    out.number(stepLimit);
    SideWriter sides(saved, index, widest);
    sides.write(undoList);
    sides.write(redoList);
    // The mark as the entries in effect there, counting on into those that
    // wait to be redone; 0 when it cannot be reached or lies in a branch.
    out.number(cleanPosition == unreachable ? 0 : cleanPosition - undoList.bottom() + 1);
    out.number(tree ? 1 : 0);
    if (tree) {
        // The numbers along the path, then each branch in the order set aside.
        out.number(tree->lastStep);
        out.number(tree->lastBranch);
        writeNumbers(out, tree->live().begin(), tree->live().end());
        writeNumbers(out, tree->toRedo.rbegin(), tree->toRedo.rend());
        out.number(tree->branches.size());
        for (const Tree::Branch& branch : tree->branches) {
            out.number(branch.number);
            out.number(branch.parent);
            sides.write(branch.side);
            writeNumbers(out, branch.steps.rbegin(), branch.steps.rend());
            out.number(branch.mark == Tree::none ? 0 : branch.mark);
        }
    }
    out.littleEndian(undo_detail::checksumOf(saved));
    return saved;
}

namespace {

// A branch read from saved bytes: its steps' numbers in the order redo
// would take them, and its mark as the entries from its top, or 0.
struct LoadedBranch {
    std::uint64_t number = 0;
    std::uint64_t parent = 0;
    undo_detail::HistorySide side;
    std::vector<std::uint64_t> steps;
    std::size_t mark = 0;
};

// A history read from saved bytes, not yet in place.
struct Loaded {
    std::vector<Undo*> undoers;
    undo_detail::HistorySide undoSide;
    undo_detail::HistorySide redoSide;
    std::size_t cleanPosition = 0;
    std::size_t stepLimit = 0;
    // The tree, when branching was on: the numbers along the path.
    bool branching = false;
    std::uint64_t lastStep = 0;
    std::uint64_t lastBranch = 0;
    std::vector<std::uint64_t> path;
    std::vector<LoadedBranch> branches;
};

// A limit no history of this platform could reach is no limit here: the
// largest size it holds (a 64-bit platform's limit of 2^32 on a 32-bit one).
std::size_t limitOn(std::uint64_t saved) noexcept
{
    return static_cast<std::size_t>(std::min<std::uint64_t>(saved, std::numeric_limits<std::size_t>::max()));
}

class Parser {
public:
    Parser(std::span<Undo* const> given, std::string_view saved) : undoers(given), in(saved) {}

    // A function of its own: inlined into `load`, GCC compiled its loops
    // around whatever `load` keeps live, a tenth slower at 10^3 actions.
    [[gnu::noinline]] Loaded parse(std::string_view document)
    {
        if (in.left().size() < magic.size() || in.left().substr(0, magic.size()) != magic) {
            in.fail("no saved history (its first bytes are wrong)");
        }
        const std::string_view whole = in.left();
        in = SavedReader(whole.substr(magic.size()), magic.size());
        version = in.number();
        if (version > formatVersion) {
            in.fail("a saved history of format version " + std::to_string(version) +
                    ", newer than this version reads (" + std::to_string(formatVersion) + ")");
        }
        if (version == 0) {
            in.fail("an unknown format version 0");
        }
        if (whole.size() < magic.size() + checksumSize || in.left().size() < checksumSize) {
            SavedReader(whole.substr(whole.size()), whole.size()).fail("a saved history cut short");
        }
        const std::size_t body = whole.size() - checksumSize;
        SavedReader stored(whole.substr(body), body);
        if (stored.littleEndian<std::uint32_t>() != undo_detail::checksumOf(whole.substr(0, body))) {
            SavedReader(whole.substr(body), body).fail("a checksum that does not match: the bytes were changed");
        }
        in = SavedReader(whole.substr(in.offset(), body - in.offset()), in.offset());
        const std::size_t fingerprintAt = in.offset();
        if (in.bytes() != document) {
            SavedReader({}, fingerprintAt).fail("the saved history of another document");
        }
        Loaded loaded;
        readRegistered(loaded.undoers);
        loaded.stepLimit = limitOn(in.number());
        readSide(loaded.undoSide);
        readSide(loaded.redoSide);
        const std::size_t markAt = in.offset();
        const std::uint64_t mark = in.number();
        const std::size_t inEffect = loaded.undoSide.size();
        const std::size_t toRedo = loaded.redoSide.size();
        if (mark == 0) {
            loaded.cleanPosition = std::numeric_limits<std::size_t>::max();
        } else if (mark - 1 > inEffect + toRedo) {
            SavedReader({}, markAt).fail("a clean mark beyond the last step");
        } else {
            loaded.cleanPosition = static_cast<std::size_t>(mark - 1);
            const bool between = loaded.cleanPosition <= inEffect
                                     ? loaded.undoSide.onBoundary(loaded.cleanPosition)
                                     : loaded.redoSide.onBoundary(toRedo - (loaded.cleanPosition - inEffect));
            if (!between) {
                SavedReader({}, markAt).fail("a clean mark inside a group");
            }
        }
        if (version >= 2) {
            readTree(loaded);
        }
        in.expectEnd();
        return loaded;
    }

private:
    // An undoer index: within `undoers`, not null, and registered if it must be.
    std::size_t readIndex(bool mustBeRegistered)
    {
        // Kept before reading, so an error names the first byte of the index and not the byte
        // after it.
        const std::size_t at = in.offset();
        const std::uint64_t index = in.number();
        if (index >= undoers.size()) {
            SavedReader({}, at).fail(
                "undoer index " + std::to_string(index) + " outside the " + std::to_string(undoers.size()) + " given");
        }
        const auto i = static_cast<std::size_t>(index);
        if (undoers[i] == nullptr) {
            SavedReader({}, at).fail("undoer index " + std::to_string(index) + " given as null");
        }
        // Not asked while the registered list itself is being read, as the table is still being
        // filled then.
        if (mustBeRegistered && registered[i] == 0) {
            SavedReader({}, at).fail("an entry of an undoer that is not registered");
        }
        return i;
    }

    void readRegistered(std::vector<Undo*>& into)
    {
        const std::size_t count = in.count();
        registered.assign(undoers.size(), 0);
        into.reserve(count);
        // From version 2, an undoer given twice is named by its first index,
        // as save names it: one encoding for each history.
        std::vector<std::pair<const Undo*, std::size_t>> byAddress;
        if (version >= 2) {
            byAddress.reserve(undoers.size());
            for (std::size_t i = 0; i < undoers.size(); ++i) {
                byAddress.emplace_back(undoers[i], i);
            }
            std::sort(byAddress.begin(), byAddress.end());
        }
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t at = in.offset();
            const std::size_t i = readIndex(false);
            if (registered[i] != 0) {
                SavedReader({}, at).fail("an undoer registered twice");
            }
            if (version >= 2 && std::lower_bound(byAddress.begin(),
                                    byAddress.end(),
                                    std::make_pair(static_cast<const Undo*>(undoers[i]), std::size_t{0}))
                                        ->second != i) {
                SavedReader({}, at).fail("an undoer named by its second index among those given");
            }
            registered[i] = 1;
            into.push_back(undoers[i]);
        }
        // One undoer given at two indices would be registered twice.
        std::vector<Undo*> sorted = into;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            in.fail("one undoer registered at two indices");
        }
    }

    void readSide(undo_detail::HistorySide& side)
    {
        const std::size_t count = in.count();
        side.reserveEntriesExactly(count);
        // Runs of one-byte indices of registered undoers, as most files hold,
        // straight from the bytes; any other index through `readIndex`, which
        // checks it or refuses it where it starts.
        for (std::size_t k = 0; k < count;) {
            const std::string_view run = in.left().substr(0, count - k);
            std::size_t taken = 0;
            for (; taken < run.size(); ++taken) {
                const auto index = static_cast<unsigned char>(run[taken]);
                if (index >= 0x80U || index >= registered.size() || registered[index] == 0) {
                    break;
                }
                side.pushInRoom(undoers[index]);
            }
            k += taken;
            in = SavedReader(in.left().substr(taken), in.offset() + taken);
            if (k < count) {
                side.pushInRoom(undoers[readIndex(true)]);
                ++k;
            }
        }
        const std::size_t groups = in.count(3); // a gap, a size and a label field each
        side.reserveGroupsExactly(groups);
        std::size_t below = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t groupAt = in.offset();
            const std::uint64_t gap = in.number();
            const std::uint64_t size = in.number();
            if (gap > count - below || size == 0 || size > count - below - gap) {
                SavedReader({}, groupAt).fail("a group outside its entries");
            }
            const std::size_t bottom = below + static_cast<std::size_t>(gap);
            below = bottom + static_cast<std::size_t>(size);
            const std::size_t labelAt = in.offset();
            const std::uint64_t field = in.number();
            if (field == newLabel) {
                const std::string_view text = in.bytes();
                if (version >= 2 && labelled && text == label.view()) {
                    SavedReader({}, labelAt).fail("a label written again where 0 says the same");
                }
                label = labelOf(text);
                labelled = true;
            } else if (field != sameLabel || !labelled) {
                SavedReader({}, labelAt).fail("a label field that is neither 0 after a label nor 1");
            }
            side.addGroup(bottom, static_cast<std::size_t>(size), undo_detail::SharedLabel(label));
        }
    }

    // One label for each distinct text, shared by every group that has it:
    // a file's labels take turns ("Move", "Type", "Move"...), each written
    // again where it differs from the one before.
    undo_detail::SharedLabel labelOf(std::string_view text)
    {
        if (const auto found = distinct.find(text); found != distinct.end()) {
            return found->second;
        }
        undo_detail::SharedLabel made(text);
        distinct.emplace(made.view(), made); // keyed by the label's own text, which it keeps
        return made;
    }

    // A number of a step or a branch, from 1 to `last`.
    std::uint64_t readNumbered(std::uint64_t last, std::string_view what)
    {
        const std::size_t at = in.offset();
        const std::uint64_t value = in.number();
        if (value == 0 || value > last) {
            SavedReader({}, at).fail(std::string(what) + " numbered outside 1 to its last");
        }
        return value;
    }

    // `count` step numbers, each a byte at least.
    std::vector<std::uint64_t> readSteps(std::size_t count, std::uint64_t last)
    {
        if (count > in.left().size()) {
            in.fail("step numbers longer than the bytes left");
        }
        std::vector<std::uint64_t> steps;
        steps.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            steps.push_back(readNumbered(last, "a step"));
        }
        return steps;
    }

    // The tree of format 2: whether branching was on, then the numbers of
    // the path's steps and the branches set aside, each hanging from the
    // root, the path or a branch set aside after it.
    void readTree(Loaded& loaded)
    {
        const std::size_t fieldAt = in.offset();
        const std::uint64_t field = in.number();
        if (field > 1) {
            SavedReader({}, fieldAt).fail("a branching field neither 0 nor 1");
        }
        if (field == 0) {
            return;
        }
        if (std::any_of(loaded.undoers.begin(), loaded.undoers.end(), [](const Undo* undoer) {
                return !undoer->keepsBranches();
            })) {
            SavedReader({}, fieldAt).fail("a history that keeps every branch, given an undoer that keeps none");
        }
        loaded.branching = true;
        // Numbers a history could go on from: no step or branch made after
        // these could wrap round to 0, the root.
        constexpr std::uint64_t most = std::uint64_t{1} << 62U;
        const std::size_t lastAt = in.offset();
        loaded.lastStep = in.number();
        loaded.lastBranch = in.number();
        if (loaded.lastStep > most || loaded.lastBranch > most) {
            SavedReader({}, lastAt).fail("a last step or branch beyond 2^62");
        }
        const std::size_t inEffect = loaded.undoSide.steps();
        loaded.path = readSteps(inEffect + loaded.redoSide.steps(), loaded.lastStep);
        const std::size_t count = in.count(6); // a number, a parent, a side of a step, its number and a mark
        loaded.branches.reserve(count);
        for (std::size_t k = 0; k < count; ++k) {
            LoadedBranch& branch = loaded.branches.emplace_back();
            const std::size_t numberAt = in.offset();
            branch.number = readNumbered(loaded.lastBranch, "a branch");
            if (k != 0 && branch.number <= loaded.branches[k - 1].number) {
                SavedReader({}, numberAt).fail("branches out of the order they were set aside");
            }
            const std::size_t parentAt = in.offset();
            branch.parent = in.number();
            if (branch.parent > loaded.lastStep) {
                SavedReader({}, parentAt).fail("a branch hanging from a step numbered beyond the last");
            }
            const std::size_t sideAt = in.offset();
            readSide(branch.side);
            if (branch.side.size() == 0) {
                SavedReader({}, sideAt).fail("a branch with no step");
            }
            branch.steps = readSteps(branch.side.steps(), loaded.lastStep);
            const std::size_t markAt = in.offset();
            const std::uint64_t mark = in.number();
            if (mark > branch.side.size() ||
                (mark != 0 && !branch.side.onBoundary(branch.side.end() - static_cast<std::size_t>(mark)))) {
                SavedReader({}, markAt).fail("a clean mark outside its branch's steps");
            }
            if (mark != 0 && (loaded.cleanPosition != std::numeric_limits<std::size_t>::max() || marked)) {
                SavedReader({}, markAt).fail("a second clean mark");
            }
            marked = marked || mark != 0;
            branch.mark = static_cast<std::size_t>(mark);
        }
        checkTree(loaded, inEffect);
    }

    // Every number kept once; every branch hangs from the root, a step of
    // the path, or a step of a branch set aside after it (so none hangs
    // from itself, round or away); none from the current step with nothing
    // to redo, where redo would follow it.
    void checkTree(const Loaded& loaded, std::size_t inEffect) const
    {
        const std::size_t onPath = loaded.branches.size();
        std::vector<std::pair<std::uint64_t, std::size_t>> holder; // a step's number and its chain
        const auto hold = [&holder](const std::vector<std::uint64_t>& steps, std::size_t chain) {
            std::transform(steps.begin(), steps.end(), std::back_inserter(holder), [chain](std::uint64_t step) {
                return std::make_pair(step, chain);
            });
        };
        hold(loaded.path, onPath);
        for (std::size_t b = 0; b < loaded.branches.size(); ++b) {
            hold(loaded.branches[b].steps, b);
        }
        std::sort(holder.begin(), holder.end());
        const auto twice = std::adjacent_find(
            holder.begin(), holder.end(), [](const auto& one, const auto& next) { return one.first == next.first; });
        if (twice != holder.end()) {
            in.fail("step " + std::to_string(twice->first) + " kept twice");
        }
        const std::uint64_t current = inEffect == 0 ? 0 : loaded.path[inEffect - 1];
        for (std::size_t b = 0; b < loaded.branches.size(); ++b) {
            const std::uint64_t parent = loaded.branches[b].parent;
            if (parent == current && loaded.redoSide.size() == 0) {
                in.fail("a branch hanging from the current step with nothing to redo");
            }
            if (parent == 0) {
                continue;
            }
            const auto found = std::lower_bound(holder.begin(), holder.end(), std::make_pair(parent, std::size_t{0}));
            if (found == holder.end() || found->first != parent || found->second <= b) {
                in.fail("branch " + std::to_string(loaded.branches[b].number) +
                        " hanging from no step of the path or of a later branch");
            }
        }
    }

    std::span<Undo* const> undoers;
    SavedReader in;
    std::uint64_t version = 0;
    bool marked = false; // a branch held the clean mark
    std::unordered_map<std::string_view, undo_detail::SharedLabel> distinct;
    // Which of `undoers` are registered, by index.
    std::vector<unsigned char> registered;
    // The label of the group read last, for the next to share.
    undo_detail::SharedLabel label;
    // Not reset between the two sides: the first redo group may share the label of the last undo
    // group, as `save` writes it.
    bool labelled = false;
};

} // namespace

void UndoFrontEnd::load(std::string_view saved, std::span<Undo* const> given, std::string_view document)
{
    if (General::refuseReentry(*this) || General::refuse(*this, !openGroups.empty(), "load with a group open")) {
        return;
    }
    Loaded loaded = Parser(given, saved).parse(document);
    std::unique_ptr<Tree, FreeTree> loadedTree;
    if (loaded.branching) {
        loadedTree.reset(new Tree());
        Tree& made = *loadedTree;
        made.path = std::move(loaded.path); // every step to redo held there
        made.effectSteps = loaded.undoSide.steps();
        made.lastStep = loaded.lastStep;
        made.lastBranch = loaded.lastBranch;
        made.branches.resize(loaded.branches.size());
        made.inOrder = std::is_sorted(made.path.begin(), made.path.end());
        for (std::size_t b = 0; b < loaded.branches.size(); ++b) {
            LoadedBranch& from = loaded.branches[b];
            Tree::Branch& to = made.branches[b];
            to.number = from.number;
            to.parent = from.parent;
            std::swap(to.side, from.side);
            to.steps.assign(from.steps.rbegin(), from.steps.rend());
            to.mark = from.mark == 0 ? Tree::none : from.mark;
            made.parkedSteps += to.steps.size();
            made.markParked = made.markParked || from.mark != 0;
            // Rising along the chain from its parent, as the path rises from the root.
            made.inOrder = made.inOrder && from.parent < from.steps.front() &&
                           std::is_sorted(from.steps.begin(), from.steps.end());
        }
        made.checkEnds();
    }
    // Nothing below throws.
    const General::CleanState before = General::cleanState(*this);
    undoers = std::move(loaded.undoers);
    undoList = std::move(loaded.undoSide);
    redoList = std::move(loaded.redoSide);
    cleanPosition = loaded.cleanPosition;
    stepLimit = loaded.stepLimit;
    cleanStep = stepsAtMark();
    tree = std::move(loadedTree);
    mode = tree ? mode | branchingOn : mode & ~branchingOn;
    mode |= general; // groups and a limit need the general paths
    // As `clear`, which also starts over: the mark changed if `isClean()`
    // did, or if it can no longer be reached.
    General::report(*this, {Change::loaded}, before);
}
