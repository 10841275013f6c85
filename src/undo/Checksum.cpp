// SPDX-License-Identifier: MIT
#include "undo/Checksum.h"

#include <array>
#include <cstddef>
#include <cstring>

#include "undo/SavedBytes.h"

#if defined(__aarch64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#include <asm/hwcap.h>
#include <sys/auxv.h>
#endif

namespace undo_detail {

namespace {

using ChecksumTables = std::array<std::array<std::uint32_t, 256>, 8>;

// Builds the tables by which checksumByTables takes eight bytes at once. Entry [0][b] is what byte
// b does to the remainder; entry [t][b] is the same byte followed by t zero bytes.
constexpr ChecksumTables makeChecksumTables() noexcept
{
    ChecksumTables made{};
    for (std::uint32_t byte = 0; byte < 256; ++byte) {
        std::uint32_t crc = byte;
        for (int bit = 0; bit < 8; ++bit) {
            // The CRC-32C polynomial with its bits reversed, so the low bit leaves first. Byte 128
            // is shifted to 1 in seven rounds, and the eighth gives 0x82F63B78. The processors'
            // instructions use this polynomial too; another one here would make the two ways
            // disagree.
            crc = (crc >> 1U) ^ ((crc & 1U) != 0 ? 0x82F63B78U : 0U);
        }
        made[0][byte] = crc;
    }
    for (std::size_t t = 1; t < made.size(); ++t) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            const std::uint32_t before = made[t - 1][byte];
            // One more zero byte: the low byte of the previous entry is looked up in table 0, the
            // rest moves down. Table 0 must therefore be complete first.
            made[t][byte] = (before >> 8U) ^ made[0][before & 0xFFU];
        }
    }
    return made;
}

// Worked out at compile time, 8 KiB of constants, so a static initialiser can already use them.
constexpr ChecksumTables checksumTables = makeChecksumTables();

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define UNDO_CHECKSUM_INSTRUCTION 1

// Eight bytes an instruction; x86 is little-endian, so a word read is the
// bytes in order.
[[gnu::target("sse4.2")]] std::uint32_t checksumByInstruction(std::string_view bytes) noexcept
{
    // The eight-byte instruction takes and returns 64 bits, with the checksum in the low 32 and
    // zeros above.
    std::uint64_t crc = 0xFFFFFFFFU;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, next += 8) {
        std::uint64_t word = 0;
        // Copied, since `next` may lie at any address, aligned for a word or not.
        std::memcpy(&word, next, sizeof word);
        crc = __builtin_ia32_crc32di(crc, word);
    }
    auto narrow = static_cast<std::uint32_t>(crc);
    for (; left > 0; --left, ++next) {
        narrow = __builtin_ia32_crc32qi(narrow, static_cast<unsigned char>(*next));
    }
    // No bytes at all give 0, here as in the other ways: the starting ones, inverted.
    return ~narrow;
}

bool hasInstruction() noexcept
{
    __builtin_cpu_init(); // a static initialiser may save before the library's own have run
    return static_cast<bool>(__builtin_cpu_supports("sse4.2")); // an int to GCC, a bool to Clang
}

#elif defined(__aarch64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define UNDO_CHECKSUM_INSTRUCTION 1

// Eight bytes an instruction (ARMv8's CRC32CX), each word read as the little
// endian number the checksum takes, whatever the processor's order. The two
// compilers name the instructions and the extension differently.
#if defined(__clang__)
[[gnu::target("crc")]] std::uint32_t checksumByInstruction(std::string_view bytes) noexcept
#else
[[gnu::target("+crc")]] std::uint32_t checksumByInstruction(std::string_view bytes) noexcept
#endif
{
    std::uint32_t crc = 0xFFFFFFFFU;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, next += 8) {
#if defined(__clang__)
        crc = __builtin_arm_crc32cd(crc, fromLittleEndian<std::uint64_t>(next));
#else
        crc = __builtin_aarch64_crc32cx(crc, fromLittleEndian<std::uint64_t>(next));
#endif
    }
    for (; left > 0; --left, ++next) {
#if defined(__clang__)
        crc = __builtin_arm_crc32cb(crc, static_cast<unsigned char>(*next));
#else
        crc = __builtin_aarch64_crc32cb(crc, static_cast<unsigned char>(*next));
#endif
    }
    return ~crc;
}

bool hasInstruction() noexcept
{
    // The kernel tells a program which optional instructions the processor has.
    return (getauxval(AT_HWCAP) & HWCAP_CRC32) != 0;
}
#endif

} // namespace

std::uint32_t checksumByTables(std::string_view bytes) noexcept
{
    const ChecksumTables& table = checksumTables;
    std::uint32_t crc = 0xFFFFFFFFU;
    const char* next = bytes.data();
    std::size_t left = bytes.size();
    for (; left >= 8; left -= 8, next += 8) {
        // The remainder is 32 bits wide, so it enters the first four bytes only.
        const std::uint32_t low = crc ^ fromLittleEndian<std::uint32_t>(next);
        const auto high = fromLittleEndian<std::uint32_t>(next + 4);
        // The first byte has seven more after it in the step, hence table 7; the last has none,
        // hence table 0.
        crc = table[7][low & 0xFFU] ^ table[6][(low >> 8U) & 0xFFU] ^ table[5][(low >> 16U) & 0xFFU] ^
              table[4][low >> 24U] ^ table[3][high & 0xFFU] ^ table[2][(high >> 8U) & 0xFFU] ^
              table[1][(high >> 16U) & 0xFFU] ^ table[0][high >> 24U];
    }
    // The last 0 to 7 bytes, one at a time: 20 bytes take two steps above and four here.
    for (; left > 0; --left, ++next) {
        crc = table[0][(crc ^ static_cast<unsigned char>(*next)) & 0xFFU] ^ (crc >> 8U);
    }
    return ~crc;
}

std::uint32_t checksumOf(std::string_view bytes) noexcept
{
#ifdef UNDO_CHECKSUM_INSTRUCTION
    // Asked once, at the first call; initialising a local static is thread-safe. Both ways must
    // return the same value, or a checksum would depend on the processor.
    static const bool instruction = hasInstruction();
    if (instruction) {
        return checksumByInstruction(bytes);
    }
#endif
    return checksumByTables(bytes);
}

} // namespace undo_detail
