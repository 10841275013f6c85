// SPDX-License-Identifier: MIT
#include "io/Output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "io/ByteSink.h"
#include "io/Descriptor.h"
#include "testing/CapturingSink.h"

namespace {

TEST(OutputTest, NumbersInPlainDecimal)
{
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    // The auto parameter keeps each argument's own type, so the unsigned 64-bit values below are
    // not narrowed to 32 bits on the way.
    const auto writeOne = [&out](auto number) {
        out.writeNumber(number);
        out.write(" ");
    };
    // The magnitude of this value, 2147483648, does not fit in an int32_t, so negating it in that
    // type would overflow.
    writeOne(std::numeric_limits<std::int32_t>::min());
    writeOne(std::int32_t{-1});
    writeOne(std::int32_t{0});
    // 9 to 10 and 99 to 100 are the steps where one more digit is needed.
    writeOne(std::int32_t{9});
    writeOne(std::int32_t{10});
    writeOne(std::int32_t{99});
    writeOne(std::int32_t{100});
    writeOne(std::numeric_limits<std::int32_t>::max());
    writeOne(std::size_t{0});
    writeOne(std::numeric_limits<std::uint64_t>::max());
    out.flush();
    ASSERT_EQ(flushed.pieces().size(), 1U);
    EXPECT_EQ(flushed.pieces()[0], "-2147483648 -1 0 9 10 99 100 2147483647 0 18446744073709551615 ");
}

// Each flush hands on exactly what was written since the last one, however
// much that is; a flush with nothing written hands on nothing.
TEST(OutputTest, FlushHandsOnEachPieceWhole)
{
    CapturingSink flushed;
    Output out{ByteSink(flushed)};
    // Nothing is written yet, so this must not put an empty piece ahead of the expected ones.
    out.flush();
    const std::string large(5000, 'x');
    // Three rounds of 5000 letters and one digit make 15003 bytes, which must arrive as a single
    // piece.
    for (int i = 0; i < 3; ++i) {
        out.write(large);
        out.writeNumber(i);
    }
    out.flush();
    out.flush();
    out.write("last");
    out.flush();
    const std::vector<std::string> expected = {large + "0" + large + "1" + large + "2", "last"};
    EXPECT_EQ(flushed.pieces(), expected);
}

// Once the destination has failed, nothing more is handed to it: what it got
// stays a prefix of what was written.
TEST(OutputTest, NothingReachesAFailedDestination)
{
    // With room for one piece, "taken" is stored, "refused" reaches the sink and fails, and
    // "dropped" must not reach it: two calls, one piece.
    CapturingSink flushed(1);
    Output out{ByteSink(flushed)};
    EXPECT_FALSE(out.closed());
    for (const char* piece : {"taken", "refused", "dropped"}) {
        out.write(piece);
        out.flush();
    }
    EXPECT_TRUE(out.closed());
    EXPECT_EQ(flushed.pieces(), std::vector<std::string>{"taken"});
    EXPECT_EQ(flushed.writes(), 2U);
}

TEST(OutputTest, DescriptorGetsTheBytesAtEachFlush)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        DescriptorSink descriptor(fileno(file));
        Output out{ByteSink(descriptor)};
        out.write("numbers[");
        out.writeNumber(std::size_t{12});
        out.write("]: ");
        out.writeNumber(std::int32_t{-7});
        out.write("\n");
        // The stream itself has done no I/O, so its position reflects the offset of the descriptor
        // it shares with the sink.
        EXPECT_EQ(std::ftell(file), 0L) << "nothing is written before the flush";
        out.flush();
        // Output is destroyed at the end of this block with these bytes pending; the comparison
        // below fails if its destructor writes them.
        out.write("dropped: never flushed");
    }
    // The sink's writes moved the shared offset to the end, so reading has to start over.
    std::rewind(file);
    // 64 bytes leave room beyond the 16 expected, so surplus output would show up; the resize then
    // cuts the string to what was read.
    std::string contents(64, '\0');
    contents.resize(std::fread(contents.data(), 1, contents.size(), file));
    EXPECT_EQ(contents, "numbers[12]: -7\n");
    static_cast<void>(std::fclose(file));
}

} // namespace
