// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <numeric>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "undo/Checksum.h"
#include "undo/SavedBytes.h"
#include "undo/SavedHistoryError.h"
#include "undo/Undo.h"

namespace bench {

// The least a saved history can cost in its bytes (docs/saved-history.md,
// version 2, with branching off): `load` makes every check that the history's load makes, with
// the same checksum, into new vectors sized once from the counts, and
// refuses with a SavedHistoryError (its messages and offsets are not the
// history's); `save` writes what was loaded, the same bytes as the history
// writes, into a buffer sized once, each entry's index found in O(1) (the
// last two undoers kept, a search only for a third). A label is one string
// per label field that holds one, shared by the groups that follow it. For
// benchmarks only: it holds no history to undo.
class SavedFloor {
public:
    // Everything is parsed into a local object that replaces this one only after the last check,
    // so a refusal leaves the earlier contents as they were. The pointers kept are those of
    // `given`, not owned.
    void load(std::string_view saved, std::span<Undo* const> given, std::string_view document)
    {
        constexpr std::string_view magic("\x89UNDO\r\n\x1A", 8);
        // The shortest length let through is 13 bytes: the magic, one byte of body and the
        // checksum. This also keeps the subtraction below from wrapping.
        if (saved.size() < magic.size() + 1 + 4 || saved.substr(0, magic.size()) != magic) {
            refuse(0);
        }
        // The last four bytes hold the checksum of all bytes before them, and it is compared
        // before any field is parsed.
        const std::size_t body = saved.size() - 4;
        if (undo_detail::fromLittleEndian<std::uint32_t>(saved.data() + body) !=
            undo_detail::checksumOf(saved.substr(0, body))) {
            refuse(body);
        }
        // The reader gets the body with the magic still in front and starts after it, so its
        // offsets are offsets in the file.
        Reader in(saved.substr(0, body), magic.size());
        if (in.number() != 2) {
            refuse(magic.size());
        }
        if (in.bytes() != document) {
            refuse(in.offset());
        }
        SavedFloor loaded;
        // One flag for each index of `given`, set by readRegistered and tested by readSide, so an
        // entry can only name a registered undoer.
        std::vector<unsigned char> isRegistered(given.size(), 0);
        loaded.readRegistered(in, given, isRegistered);
        loaded.limit = in.number();
        // Carried across both sides: the first group of the second side may share the last label
        // of the first.
        bool labelled = false;
        for (Side& side : loaded.sides) {
            loaded.readSide(in, given, isRegistered, side, labelled);
        }
        // The mark is checked against the entries and groups of both sides, so it can only be read
        // after them.
        loaded.readMark(in);
        if (in.number() != 0) {
            refuse(in.offset()); // a tree, which the floor does not keep
        }
        if (!in.atEnd()) {
            refuse(in.offset());
        }
        *this = std::move(loaded);
    }

    // Every undoer loaded must be in `given`, though its index may differ from the one it was
    // loaded with.
    [[nodiscard]] std::string save(std::span<Undo* const> given, std::string_view document) const
    {
        constexpr std::size_t longest = undo_detail::longestNumber;
        std::vector<std::pair<const Undo*, std::size_t>> indices; // by address, the first of an undoer given twice
        indices.reserve(given.size());
        for (std::size_t i = 0; i < given.size(); ++i) {
            indices.emplace_back(given[i], i);
        }
        // Stability keeps equal addresses in the order of `given`, so lower_bound lands on the
        // lowest index of an undoer given twice.
        std::stable_sort(
            indices.begin(), indices.end(), [](const auto& one, const auto& other) { return one.first < other.first; });
        const auto indexOf = [&indices](const Undo* undoer) {
            return std::lower_bound(indices.begin(), indices.end(), undoer, [](const auto& slot, const Undo* key) {
                return slot.first < key;
            })->second;
        };
        // Each index is below given.size(), so none takes more bytes than that number does.
        const std::size_t widest = undo_detail::numberSize(given.size());
        // An upper bound, since the writes below are not checked against the end of the buffer.
        // The five numbers are the version, the document's length, the registered count, the limit
        // and the mark.
        std::size_t most = 8 + 5 * longest + document.size() + registered.size() * longest + 4;
        most = std::accumulate(sides.begin(), sides.end(), most, [widest](std::size_t bytes, const Side& side) {
            return bytes + 2 * longest + side.entries.size() * widest + side.groups.size() * (3 * longest + 1);
        });
        // Each label's characters count once: label indices only rise from group to group, and the
        // text is written only where the index changes.
        most = std::accumulate(labels.begin(), labels.end(), most, [](std::size_t bytes, const std::string& label) {
            return bytes + label.size();
        });
        std::string saved(most, '\0');
        char* at = saved.data();
        std::memcpy(at, "\x89UNDO\r\n\x1A", 8);
        at = undo_detail::putNumber(at + 8, 2);
        at = undo_detail::putNumber(at, document.size());
        at = std::copy(document.begin(), document.end(), at);
        at = undo_detail::putNumber(at, registered.size());
        for (const Undo* undoer : registered) {
            at = undo_detail::putNumber(at, indexOf(undoer));
        }
        at = undo_detail::putNumber(at, limit);
        // No label has this index, so the first group writes its text. Like `labelled` in load, it
        // carries over from one side to the next.
        std::size_t lastLabel = std::numeric_limits<std::size_t>::max();
        for (const Side& side : sides) {
            at = undo_detail::putNumber(at, side.entries.size());
            // The last two undoers searched for, the newer first. With entries A B A B C, A and B
            // are each searched for once, the next two are found here, and C then pushes A out.
            // Entries are not null, so the empty slots match none.
            std::array<const Undo*, 2> recent{nullptr, nullptr};
            std::array<std::size_t, 2> recentIndex{0, 0};
            for (const Undo* undoer : side.entries) {
                std::size_t found = undoer == recent[0] ? recentIndex[0] : recentIndex[1];
                if (undoer != recent[0] && undoer != recent[1]) [[unlikely]] {
                    found = indexOf(undoer);
                    recent[1] = std::exchange(recent[0], undoer);
                    recentIndex[1] = std::exchange(recentIndex[0], found);
                }
                at = undo_detail::putNumber(at, found);
            }
            at = undo_detail::putNumber(at, side.groups.size());
            std::size_t below = 0;
            for (const Group& group : side.groups) {
                // A group's start is written as the gap from the end of the group before. Groups
                // at 2 of size 3 and at 7 of size 1 give gaps of 2 and 7 - 5 = 2.
                at = undo_detail::putNumber(at, group.bottom - below);
                at = undo_detail::putNumber(at, group.size);
                below = group.bottom + group.size;
                if (group.label == lastLabel) {
                    *at++ = 0;
                } else {
                    *at++ = 1;
                    const std::string& label = labels[group.label];
                    at = undo_detail::putNumber(at, label.size());
                    at = std::copy(label.begin(), label.end(), at);
                }
                lastLabel = group.label;
            }
        }
        at = undo_detail::putNumber(at, mark);
        *at++ = 0; // no tree
        const auto body = static_cast<std::size_t>(at - saved.data());
        undo_detail::putLittleEndian(at, undo_detail::checksumOf(std::string_view(saved.data(), body)));
        // Cuts off the part of the upper bound that was not used.
        saved.resize(body + 4);
        return saved;
    }

private:
    // Covers the entries from `bottom` up to, but not including, `bottom + size`. Within a side,
    // groups are in rising order, do not overlap and hold at least one entry.
    struct Group {
        std::size_t bottom;
        std::size_t size;
        std::size_t label; // into `labels`
    };
    // The first side holds the entries in effect, the second those to redo, with the next one to
    // redo at the back.
    struct Side {
        std::vector<Undo*> entries;
        std::vector<Group> groups;
    };

    // Numbers and strings of `bytes`, every read checked, offsets counted
    // from `start`, the offset of `bytes` in the file.
    class Reader {
    public:
        Reader(std::string_view bytes, std::size_t start) : data(bytes), at(start) {}

        [[nodiscard]] std::size_t offset() const { return at; }
        [[nodiscard]] bool atEnd() const { return at == data.size(); }
        // The next byte, where one is left.
        [[nodiscard]] unsigned char peek() const { return static_cast<unsigned char>(data[at]); }
        void skip() { ++at; }

        // Seven bits a byte, lowest first, the high bit set while more follow: 0xAC 0x02 is 44 +
        // (2 << 7) = 300.
        std::uint64_t number()
        {
            std::uint64_t value = 0;
            for (unsigned shift = 0;; shift += 7) {
                if (atEnd()) {
                    refuse(at);
                }
                const auto byte = static_cast<unsigned char>(data[at++]);
                // The tenth byte has room for bit 63 alone. Refusing more also refuses a
                // continuation bit here, so the shift cannot reach 70.
                if (shift == 63 && byte > 1) {
                    refuse(at);
                }
                value |= static_cast<std::uint64_t>(byte & 0x7FU) << shift;
                if ((byte & 0x80U) == 0) {
                    // 0x80 0x00 would be a second spelling of 0. With one spelling for each value,
                    // save can give back the same bytes.
                    if (byte == 0 && shift != 0) {
                        refuse(at); // longer than it needs
                    }
                    return value;
                }
            }
        }
        // A count of items of at least `smallest` bytes each that the bytes left can hold.
        std::size_t count(std::size_t smallest)
        {
            const std::uint64_t value = number();
            // Checked before the caller reserves memory, so a damaged count cannot ask for more
            // than the input could fill. Dividing avoids an overflowing product: 10 bytes left at
            // 3 each allow 3 items.
            if (value > (data.size() - at) / smallest) {
                refuse(at);
            }
            return static_cast<std::size_t>(value);
        }
        std::string_view bytes()
        {
            const std::uint64_t size = number();
            if (size > data.size() - at) {
                refuse(at);
            }
            // A view into the input, not a copy; load copies the labels it keeps.
            const std::string_view taken = data.substr(at, static_cast<std::size_t>(size));
            at += taken.size();
            return taken;
        }

    private:
        std::string_view data;
        std::size_t at;
    };

    void readRegistered(Reader& in, std::span<Undo* const> given, std::vector<unsigned char>& isRegistered)
    {
        const std::size_t registrations = in.count(1);
        registered.reserve(registrations);
        for (std::size_t r = 0; r < registrations; ++r) {
            const std::uint64_t number = in.number();
            if (number >= given.size()) {
                refuse(in.offset());
            }
            const auto index = static_cast<std::size_t>(number);
            // Refuses a null undoer and an index registered twice.
            if (given[index] == nullptr || isRegistered[index] != 0) {
                refuse(in.offset());
            }
            isRegistered[index] = 1;
            registered.push_back(given[index]);
        }
        // One address may stand at two indices of `given`, which the flags do not catch. A copy is
        // sorted because save writes `registered` in its loaded order.
        std::vector<Undo*> sorted = registered;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
            refuse(in.offset());
        }
    }

    void readSide(Reader& in, std::span<Undo* const> given, const std::vector<unsigned char>& isRegistered, Side& side,
        bool& labelled)
    {
        const std::size_t entries = in.count(1);
        side.entries.reserve(entries);
        for (std::size_t e = 0; e < entries; ++e) {
            // A one-byte index straight from the bytes, as most are; each
            // entry takes a byte at least, so one is left.
            std::uint64_t index = in.peek();
            // Without the high bit the byte is the whole number. Otherwise nothing has been
            // consumed yet, and number() reads it again from its first byte.
            if (index < 0x80U) {
                in.skip();
            } else {
                index = in.number();
            }
            const auto at = static_cast<std::size_t>(index); // used only below given.size()
            if (index >= given.size() || isRegistered[at] == 0) {
                refuse(in.offset());
            }
            side.entries.push_back(given[at]);
        }
        // A gap, a size and a label field take at least one byte each.
        const std::size_t groups = in.count(3);
        side.groups.reserve(groups);
        std::size_t below = 0;
        for (std::size_t g = 0; g < groups; ++g) {
            const std::uint64_t gap = in.number();
            const std::uint64_t size = in.number();
            // The gap is tested first so that the last subtraction cannot wrap. With 10 entries,
            // `below` at 4 and a gap of 2, a size from 1 to 4 passes.
            if (gap > entries - below || size == 0 || size > entries - below - gap) {
                refuse(in.offset());
            }
            const std::uint64_t field = in.number();
            if (field == 1) {
                const std::string_view text = in.bytes();
                if (labelled && text == labels.back()) {
                    refuse(in.offset()); // "the same" is written 0
                }
                labels.emplace_back(text);
                labelled = true;
            } else if (field != 0 || !labelled) {
                // Reached by a field above 1, or by a 0 with no earlier label to share.
                refuse(in.offset());
            }
            const std::size_t bottom = below + static_cast<std::size_t>(gap);
            below = bottom + static_cast<std::size_t>(size);
            // The last label is either the one just added or the one this group shares; `labelled`
            // guarantees that there is one.
            side.groups.push_back(Group{bottom, static_cast<std::size_t>(size), labels.size() - 1});
        }
    }

    void readMark(Reader& in)
    {
        // Zero means no mark; otherwise it is the position plus one, where a position counts the
        // entries before it across both sides.
        mark = in.number();
        const std::size_t inEffect = sides[0].entries.size();
        const std::size_t toRedo = sides[1].entries.size();
        if (mark == 0) {
            return;
        }
        const std::uint64_t position = mark - 1;
        if (position > inEffect + toRedo) {
            refuse(in.offset());
        }
        // Past the entries in effect the count runs down from the back of the redo side. With 5 in
        // effect and 3 to redo, position 6 is 3 - 1 = 2 there, and position 8 is 0.
        const bool inside = position <= inEffect
                                ? inGroup(sides[0], static_cast<std::size_t>(position))
                                : inGroup(sides[1], toRedo - static_cast<std::size_t>(position - inEffect));
        if (inside) {
            refuse(in.offset());
        }
    }

    [[noreturn]] static void refuse(std::size_t at) { throw SavedHistoryError("refused by the floor", at); }

    // Whether `position` lies inside a group of `side`.
    static bool inGroup(const Side& side, std::size_t position)
    {
        // Finds the first group starting at or after the position, so the one before it is the
        // only candidate. A group at 2 of size 3 has 3 and 4 inside; its edges 2 and 5 are not, so
        // a mark may stand there.
        const auto above =
            std::lower_bound(side.groups.begin(), side.groups.end(), position, [](const Group& g, std::size_t p) {
                return g.bottom < p;
            });
        return above != side.groups.begin() && std::prev(above)->bottom + std::prev(above)->size > position;
    }

    std::vector<Undo*> registered;
    std::array<Side, 2> sides;
    std::vector<std::string> labels;
    // Kept as read and written back by save; no check here depends on it.
    std::uint64_t limit = 0;
    std::uint64_t mark = 0;
};

} // namespace bench
