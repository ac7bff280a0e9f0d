/*
 * Checks that the converter accepts or refuses program and bank chunks by their version and byte
 * size, upgrades older chunks to version 2, and leaves the destination untouched whenever it
 * refuses. Chunks are built and read with the chunk builder's helpers (program, bank, value, name,
 * programInBank), so the tests never hand-assemble bytes. Each table-driven test fills the
 * destination from kUntouched, runs one conversion, and then compares the result in the way the
 * expected outcome calls for: unchanged, copied byte for byte, or upgraded.
 */
#include "product/swivelo/product/VstDocumentConverter.h"

#include "product/swivelo/product/ChunkBuilder.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using hx::VstDocumentConverter;
using namespace hxtest::chunk;

// Destination bytes that no conversion writes, to see that a refusal leaves
// them alone.
Bytes const kUntouched(Layout::BANK_CHUNK_SIZE, 0xA5);

// A fresh converter over its own Globals for each test, so no state carries from one case to the
// next.
class VstDocumentConverterTest : public ::testing::Test
{
protected:
    hx::Globals m_globals;
    VstDocumentConverter m_converter{&m_globals};
};

// Expects `out` to be `in` upgraded to version 2: same name (bounded), same
// values but "LFO Type" and "Speed", which an upgrade resets to 0.
void expectUpgraded(Bytes const& in, Bytes const& out, std::string const& label)
{
    // The first four bytes hold the version, and an upgrade always writes 2 there.
    EXPECT_EQ(getInt32(out.data()), 2) << label;
    // At most 23 characters survive, which leaves room for a terminator in the 24-byte name field.
    EXPECT_EQ(name(out), name(in).substr(0, 23)) << label;
    for (int id = 0; id < Layout::PARAMETER_COUNT; ++id) {
        // Parameters 4 and 5 are expected as 0 after an upgrade; every other parameter must keep
        // its value exactly.
        float const expected = (id == 4 || id == 5) ? 0.0f : value(in, id);
        ASSERT_EQ(value(out, id), expected) << label << ", id " << id;
    }
}

TEST_F(VstDocumentConverterTest, ProgramChunks)
{
    struct Case
    {
        char const* label;
        std::int32_t version;
        int byteSize;
        int target;
        bool accepted;
    };
    // 2524 is one whole program chunk (4 + 24 + 4 * 624). Any declared size below that is refused,
    // including a negative one. A larger size, such as a whole bank's 40388, is accepted.
    Case const cases[] = {
        {"current, byte for byte", 2, 2524, 2, true},
        {"version 1 upgraded", 1, 2524, 2, true},
        {"version 0 upgraded through 1", 0, 2524, 2, true},
        {"version 0 to 1 keeps the values", 0, 2524, 1, true},
        {"version 0 to 0 byte for byte", 0, 2524, 0, true},
        {"longer than needed", 2, 40388, 2, true},
        {"version 2 cannot go down to 1", 2, 2524, 1, false},
        {"version 1 cannot go down to 0", 1, 2524, 0, false},
        {"newer version", 3, 2524, 2, false},
        {"much newer version", 7, 2524, 2, false},
        {"negative version", -1, 2524, 2, false},
        {"one byte short", 2, 2523, 2, false},
        {"only the version", 1, 4, 2, false},
        {"empty", 0, 0, 2, false},
        {"negative size", 2, -2524, 2, false},
    };
    for (Case const& c : cases) {
        Bytes source = program(c.version, "Lead Sweep", 3);
        // The buffer is never smaller than one program, whatever size is declared. For example,
        // byteSize -2524 still leaves a 2524-byte buffer, so only the declared size decides the
        // outcome. Bytes past the program are padded with 0x5A.
        source.resize(std::max(c.byteSize, Layout::PROGRAM_CHUNK_SIZE), 0x5A); // the chunk may be longer
        Bytes destination(kUntouched.begin(), kUntouched.begin() + Layout::PROGRAM_CHUNK_SIZE);

        bool const accepted = m_converter.setProgramChunk(source.data(), c.byteSize, destination.data(), c.target);
        ASSERT_EQ(accepted, c.accepted) << c.label;
        // Trimmed back to one program, so the comparisons below cover only the program's own
        // bytes.
        source.resize(Layout::PROGRAM_CHUNK_SIZE);
        if (!c.accepted) {
            EXPECT_EQ(destination, Bytes(kUntouched.begin(), kUntouched.begin() + Layout::PROGRAM_CHUNK_SIZE))
                << c.label;
        } else if (c.version == c.target) {
            EXPECT_EQ(destination, source) << c.label;
        } else if (c.target == 2) {
            expectUpgraded(source, destination, c.label);
        } else {
            Bytes expected = source;
            putInt32(expected, 0, c.target);
            EXPECT_EQ(destination, expected) << c.label;
        }
    }
}

TEST_F(VstDocumentConverterTest, NullProgramIsRefused)
{
    Bytes destination(kUntouched.begin(), kUntouched.begin() + Layout::PROGRAM_CHUNK_SIZE);
    EXPECT_FALSE(m_converter.setProgramChunk(nullptr, 2524, destination.data(), 2));
    EXPECT_EQ(destination, Bytes(kUntouched.begin(), kUntouched.begin() + Layout::PROGRAM_CHUNK_SIZE));
}

TEST_F(VstDocumentConverterTest, UpgradedNamesAreBoundedAndZeroFilled)
{
    struct Case
    {
        char const* label;
        std::string rawName; // up to 24 raw bytes
        std::string expected;
    };
    // Twenty-four bytes with no terminator keep 23 characters. Bytes after a terminator are
    // dropped, and the rest of the field must be zero.
    Case const cases[] = {
        {"no terminator in 24 bytes", "ABCDEFGHIJKLMNOPQRSTUVWX", "ABCDEFGHIJKLMNOPQRSTUVW"},
        {"garbage behind the terminator", std::string("Pad\0garbage", 11), "Pad"},
        {"empty", "", ""},
    };
    for (Case const& c : cases) {
        Bytes const source = program(1, c.rawName, 1);
        Bytes destination(Layout::PROGRAM_CHUNK_SIZE);
        ASSERT_TRUE(m_converter.setProgramChunk(source.data(), Layout::PROGRAM_CHUNK_SIZE, destination.data(), 2));
        Bytes expectedField(Layout::NAME_SIZE, 0);
        std::copy(c.expected.begin(), c.expected.end(), expectedField.begin());
        EXPECT_EQ(Bytes(destination.begin() + Layout::NAME_OFFSET,
                        destination.begin() + Layout::NAME_OFFSET + Layout::NAME_SIZE),
                  expectedField)
            << c.label;
    }
}

TEST_F(VstDocumentConverterTest, ProgramUpgradedInPlace)
{
    // A host may hand back the very address it was given.
    Bytes chunk = program(1, "In Place", 2);
    Bytes const before = chunk;
    // The source and the destination are the same address, so the upgrade has to work when they
    // overlap completely.
    ASSERT_TRUE(m_converter.setProgramChunk(chunk.data(), Layout::PROGRAM_CHUNK_SIZE, chunk.data(), 2));
    expectUpgraded(before, chunk, "in place");
}

TEST_F(VstDocumentConverterTest, BankChunks)
{
    // Program k gets version k % 3, so old banks mix programs of versions 0, 1 and 2.
    auto mixed = [](int k) { return k % 3; }; // programs of versions 0, 1 and 2
    struct Case
    {
        char const* label;
        Bytes bank;
        int byteSize;
        bool accepted;
    };
    // Program 5 has version 7, yet the case below expects this version 2 bank to be accepted and
    // copied unchanged.
    Bytes const current = bank(2, 16, [](int k) { return k == 5 ? 7 : k % 3; }); // even an unknown program version
    Bytes const old1 = bank(1, 8, mixed);
    Bytes const old0 = bank(0, 8, 0);
    // 40388 is 4 + 16 * 2524, and 20196 is 4 + 8 * 2524. A version 2 bank cut to 20196 bytes is
    // refused, so the size required follows the bank's version. A version 0 bank may not hold a
    // version 2 program, while a version 1 bank may.
    Case const cases[] = {
        {"version 2 byte for byte", current, 40388, true},
        {"version 1, mixed program versions", old1, 20196, true},
        {"version 0", old0, 20196, true},
        {"version 2 one byte short", current, 40387, false},
        {"version 2 cut to the size of an old bank", current, 20196, false},
        {"version 1 one byte short", old1, 20195, false},
        {"version 0 holding a version 2 program", bank(0, 8, [](int k) { return k == 6 ? 2 : 0; }), 20196, false},
        {"version 1 holding a newer program", bank(1, 8, [](int k) { return k == 7 ? 3 : 1; }), 20196, false},
        {"unknown bank version", bank(3, 16, 2), 40388, false},
        {"negative bank version", bank(-2, 16, 2), 40388, false},
        {"only a version", current, 4, false},
        {"less than a version", current, 3, false},
    };
    for (Case const& c : cases) {
        Bytes destination = kUntouched;
        bool const accepted = m_converter.setBankChunk(c.bank.data(), c.byteSize, destination.data());
        ASSERT_EQ(accepted, c.accepted) << c.label;
        if (!c.accepted) {
            EXPECT_EQ(destination, kUntouched) << c.label;
            continue;
        }
        EXPECT_EQ(getInt32(destination.data()), 2) << c.label;
        // A version 2 bank comes out identical to its source.
        if (getInt32(c.bank.data()) == 2) {
            EXPECT_EQ(destination, c.bank) << c.label;
            continue;
        }
        // Eight programs fill slots 0 to 7 and again 8 to 15, all upgraded.
        for (int slot = 0; slot < 16; ++slot) {
            // An old bank's eight programs fill all sixteen slots. For example, slot 11 reads
            // source program 3.
            Bytes const source = programInBank(c.bank, slot % 8);
            Bytes const out = programInBank(destination, slot);
            // A version 2 program inside an old bank is copied as it is; programs of any older
            // version are upgraded.
            if (getInt32(source.data()) == 2) {
                EXPECT_EQ(out, source) << c.label << ", slot " << slot;
            } else {
                expectUpgraded(source, out, std::string(c.label) + ", slot " + std::to_string(slot));
            }
        }
    }
}

TEST_F(VstDocumentConverterTest, NullBankIsRefused)
{
    Bytes destination = kUntouched;
    EXPECT_FALSE(m_converter.setBankChunk(nullptr, 40388, destination.data()));
    EXPECT_EQ(destination, kUntouched);
}

TEST(VstDocumentConverterConstants, MatchTheChunkLayout)
{
    EXPECT_EQ(Layout::VERSION, 2);
    EXPECT_EQ(Layout::PARAMETER_COUNT, 624);
    EXPECT_EQ(Layout::PROGRAM_COUNT, 16);
    EXPECT_EQ(Layout::PROGRAM_CHUNK_SIZE, 4 + 24 + 4 * 624);
    EXPECT_EQ(Layout::BANK_CHUNK_SIZE, 4 + 16 * 2524);
    EXPECT_EQ(Layout::OLD_BANK_CHUNK_SIZE, 4 + 8 * 2524);
    EXPECT_EQ(VstDocumentConverter::getBankChunkSize(0), 20196);
    EXPECT_EQ(VstDocumentConverter::getBankChunkSize(1), 20196);
    EXPECT_EQ(VstDocumentConverter::getBankChunkSize(2), 40388);
    // An unknown bank version yields size 0.
    EXPECT_EQ(VstDocumentConverter::getBankChunkSize(3), 0);
}

// A target version of 3 or of -1 stops the process on an assertion, rather than returning false as
// a refusal does.
TEST(VstDocumentConverterDeathTest, UnknownTargetVersionIsAProgrammingError)
{
    hx::Globals globals;
    VstDocumentConverter converter(&globals);
    Bytes source = program(2, "x", 0);
    Bytes destination(Layout::PROGRAM_CHUNK_SIZE);
    EXPECT_DEATH(converter.setProgramChunk(source.data(), Layout::PROGRAM_CHUNK_SIZE, destination.data(), 3),
                 "failed assertion `false'");
    EXPECT_DEATH(converter.setProgramChunk(source.data(), Layout::PROGRAM_CHUNK_SIZE, destination.data(), -1),
                 "failed assertion `false'");
}

} // namespace
