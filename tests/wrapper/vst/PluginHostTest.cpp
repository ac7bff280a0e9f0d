// The plug-in modules driven through dlopen by the offline test host, as a
// host drives them: the stand-in bundle (the product's effect with the fake
// editor as its editor program) and Swivelo.so. The effect never touches a
// toolkit: with GTK 2 in the process or without a display it is the same
// effect. The editor process itself is driven through the stand-in bundle.

#include "platform/vst/VstPinProperties.h"
#include "support/FakeEditorLink.h"
#include "support/ProcessCensus.h"
#include "support/ScratchFolder.h"
#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>

namespace {

namespace fs = std::filesystem;

using hxtest::FakeEditorLink;
using hxtest::ProcessCensus;
using hxtest::ScratchFolder;
using hxtest::TestHost;
using hxtest::VstModule;

// A program chunk is 2524 bytes: the 28 bytes before the values plus one 4-byte float for each of
// the 624 parameters (28 + 4 × 624). A bank is 4 + 16 × 2524 = 40388 bytes, and the tests write a
// version into the first four bytes of a bank as well as of a program.
constexpr int kProgramChunkBytes = 2524;
constexpr int kBankChunkBytes = 40388;
constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;
constexpr int kLfoTypeId = 4;
// The value of parameter id sits at kValuesOffset + 4 × id, so the LFO type (id 4) is at byte 44
// of a program chunk.
constexpr int kValuesOffset = 28; // version, then the 24-byte name
// Any non-null value serves as the host window handed to effEditOpen; the fake editor reports it
// back in its "open" event, which is how the tests tell which window reached it.
constexpr std::uintptr_t kWindow = 0x1234;

// Each path in the build's module list becomes one parameter of PluginHostTest, so every test
// below runs once per module.
std::vector<std::string> modulePaths()
{
    return hxtest::VstModule::pathsOf(SWIVELO_TEST_MODULE_LIST);
}

// Each test loads its own module in SetUp; the hosts it makes hold a reference to that module and
// must be gone before the fixture is.
class PluginHostTest : public ::testing::TestWithParam<std::string>
{
protected:
    void SetUp() override
    {
        // A fresh load per test keeps one test's instances and settings from reaching the next.
        // The ASSERT returns from SetUp, and gtest then skips the test body.
        module.reset(new VstModule(GetParam()));
        ASSERT_TRUE(module->isLoaded()) << module->error();
    }

    // This uses EXPECT, not ASSERT, because it returns a value; tests that go on to use the effect
    // check it again themselves.
    std::unique_ptr<TestHost> makeHost()
    {
        std::unique_ptr<TestHost> host(new TestHost(*module));
        EXPECT_NE(host->effect(), nullptr);
        return host;
    }

    // Runs the four pass-through sub-blocks.
    static void warmUp(TestHost& host)
    {
        // Four in-place blocks of 64 frames use up the four pass-through sub-blocks (see the
        // warm-up test), so whatever a test processes afterwards comes from the graph.
        std::vector<float> l(64, 0.0f), r(64, 0.0f);
        for (int i = 0; i < 4; ++i) {
            host.process(l.data(), r.data(), l.data(), r.data(), 64);
        }
    }

    std::unique_ptr<VstModule> module;
};

TEST_P(PluginHostTest, IdentityRecordAndStrings)
{
    auto host = makeHost();
    hx::AEffect* const e = host->effect();
    ASSERT_NE(e, nullptr);
    // versionQueries counts the entry's calls that ask for the host's interface version while the
    // effect is made.
    EXPECT_GE(host->versionQueries, 1) << "the entry asks the host's interface version";
    EXPECT_EQ(e->magic, hx::kEffectMagic);
    EXPECT_EQ(e->numPrograms, 16);
    EXPECT_EQ(e->numParams, 624);
    EXPECT_EQ(e->numInputs, 2);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, hx::effFlagsHasEditor | hx::effFlagsCanReplacing | hx::effFlagsProgramChunks);
    EXPECT_EQ(e->uniqueID, hx::vstFourCC('N', 'V', 'S', '1'));
    EXPECT_EQ(e->version, 2);
    // TestHost puts its own address in resvd1; the effect must not overwrite it.
    EXPECT_EQ(e->resvd1, reinterpret_cast<intptr_t>(host.get())) << "the host's slot is left to the host";
    EXPECT_NE(e->process, nullptr);

    EXPECT_EQ(host->text(hx::effGetEffectName), "Swivelo");
    EXPECT_EQ(host->text(hx::effGetVendorString), "Norvantis");
    EXPECT_EQ(host->text(hx::effGetProductString), "Norvantis Swivelo");
    EXPECT_EQ(host->dispatch(hx::effGetVendorVersion), 2);
    EXPECT_EQ(host->dispatch(hx::effGetPlugCategory), 1);
    EXPECT_EQ(host->dispatch(hx::effGetVstVersion), 2400);
}

TEST_P(PluginHostTest, OutputPinsAndNoInputPins)
{
    auto host = makeHost();
    struct Case
    {
        int index;
        intptr_t answer;
        char const* label;
    };
    // Indices 0 and 1 are the two output pins. Index 2 and index -1 are out of range: they answer
    // 0 and leave the label and flags exactly as they were filled in.
    Case const cases[] = {{0, 1, "Swivelo 1"}, {1, 1, "Swivelo 2"}, {2, 0, "untouched"}, {-1, 0, "untouched"}};
    for (Case const& c : cases) {
        hx::VstPinProperties pin;
        // The struct is zeroed and given a known label and arrangement before each call, so a
        // write the effect should not make shows up as a changed field.
        std::memset(&pin, 0, sizeof pin);
        std::strcpy(pin.label, "untouched");
        // 77 is only a marker value. Even a valid pin must keep it, because the effect sets the
        // label and flags and nothing else.
        pin.arrangementType = 77;
        EXPECT_EQ(host->dispatch(hx::effGetOutputProperties, c.index, 0, &pin), c.answer) << c.index;
        EXPECT_STREQ(pin.label, c.label) << c.index;
        EXPECT_EQ(pin.flags, c.answer != 0 ? hx::kVstPinIsActive | hx::kVstPinIsStereo : 0) << c.index;
        EXPECT_EQ(pin.arrangementType, 77) << "left as it was";
    }
    hx::VstPinProperties pin{};
    // There are no input pin properties: input index 0 answers 0 even though the effect has two
    // inputs.
    EXPECT_EQ(host->dispatch(hx::effGetInputProperties, 0, 0, &pin), 0);
}

TEST_P(PluginHostTest, CanDoTable)
{
    auto host = makeHost();
    struct Case
    {
        char const* text;
        intptr_t answer;
    };
    // Matching is exact and case-sensitive. The prefix "receiveVstEvent" and "ReceiveVstEvents",
    // which differs only in case, both answer 0, and "midiProgramNames" gets the explicit -1
    // rather than 0.
    Case const cases[] = {{"receiveVstEvents", 1},
                          {"receiveVstMidiEvent", 1},
                          {"receiveVstTimeInfo", 1},
                          {"midiProgramNames", -1},
                          {"receiveVstEvent", 0},
                          {"ReceiveVstEvents", 0},
                          {"bypass", 0},
                          {"", 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(host->dispatch(hx::effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    }
    // A null text answers 0 instead of being read.
    EXPECT_EQ(host->dispatch(hx::effCanDo, 0, 0, nullptr), 0);
}

TEST_P(PluginHostTest, ParameterNamesLabelsAndAutomation)
{
    auto host = makeHost();
    struct Case
    {
        int id;
        char const* name;
        intptr_t automatable;
    };
    // Ids 24 and 84 start waves 1 and 2, so each wave has 60 ids, 20 points of 3 ids, with X first
    // and Type third. Check on the last id: 24 + 9 × 60 + 19 × 3 + 2 = 623, "Wave10.20 Type". Ids
    // 624 and -1 are out of range, with an empty name and no automation. Id 6 is named "-" yet is
    // still automatable.
    Case const cases[] = {{0, "Loop Length", 1},      {6, "-", 1},  {24, "Wave1.1 X", 1}, {84, "Wave2.1 X", 1},
                          {623, "Wave10.20 Type", 1}, {624, "", 0}, {-1, "", 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(host->text(hx::effGetParamName, c.id), c.name) << c.id;
        EXPECT_EQ(host->dispatch(hx::effCanBeAutomated, c.id), c.automatable) << c.id;
        if (c.automatable != 0) {
            EXPECT_EQ(host->text(hx::effGetParamLabel, c.id), "[value]") << c.id;
        }
    }
    // The parameter texts never run past the interface's 8 bytes.
    std::string const display = host->text(hx::effGetParamDisplay, 5);
    // The 8 bytes include the terminator, so at most 7 characters are left.
    EXPECT_LE(display.size(), 7u);
}

TEST_P(PluginHostTest, HostWritesAreBoundedAndReservedOnesIgnored)
{
    auto host = makeHost();
    host->start();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    // Each write is either out of the normalised range, not finite, or huge. Every read of ids 5,
    // 30 and 623 after such a write must still lie within [0, 1].
    float const writes[] = {0.3f, 1.5f, -2.0f, inf, -inf, nan, 1e30f};
    int const ids[] = {5, 30, 623};
    for (int id : ids) {
        for (float w : writes) {
            host->setParameter(id, w);
            float const read = host->getParameter(id);
            EXPECT_TRUE(read >= 0.0f && read <= 1.0f) << id << " " << w << " read " << read;
        }
        // NaN is a write at 0, not a write that is lost.
        host->setParameter(id, 0.8f);
        // The 0.8 written just before proves that NaN overwrites the value (it reads 0) rather
        // than being dropped, which would leave 0.8.
        host->setParameter(id, nan);
        EXPECT_EQ(host->getParameter(id), 0.0f) << id;
    }
    // Id 10 is one of the reserved ids: a write to it is ignored and it reads 0. Id 624 is one
    // past the last parameter and also reads 0.
    host->setParameter(10, 0.5f);
    EXPECT_EQ(host->getParameter(10), 0.0f) << "reserved parameters read 0";
    host->setParameter(624, 0.5f);
    EXPECT_EQ(host->getParameter(624), 0.0f);
    // countOf counts callbacks by opcode. The effect calls audioMasterAutomate only for edits made
    // in its editor, not for the host's own setParameter.
    EXPECT_EQ(host->countOf(hx::audioMasterAutomate), 0) << "a host write is not echoed";
}

// The first four sub-blocks (of at most 512 frames) of an instance's life
// pass the input through bit for bit, whatever the host's block lengths, in
// place or not; the graph processes from there.
TEST_P(PluginHostTest, WarmUpPassesFourSubBlocksThroughBitForBitThenTheGraphPans)
{
    struct Case
    {
        std::vector<int> blocks;
        bool inPlace;
        int passedFrames;
    };
    // Traced with sub-blocks of at most 512 frames. Case 1: 100, nothing for the empty block, then
    // 777 as 512 + 265, then 512, so 100 + 777 + 512 = 1389 frames pass. Case 3: 8192 splits into
    // sixteen blocks of 512, and four of them pass, 2048 frames. Case 4: 512, 512 and 276 from the
    // first block, then 512 from the second, 1812 frames. Case 5: four blocks of 64, 256 frames.
    std::vector<Case> const cases = {{{100, 0, 777, 512, 512}, true, 1389},
                                     {{100, 0, 777, 512, 512}, false, 1389},
                                     {{8192, 8192}, true, 2048},
                                     {{1300, 1300}, false, 1812},
                                     {{64, 64, 64, 64, 64, 64}, true, 256}};
    for (Case const& c : cases) {
        auto host = makeHost();
        host->start();
        host->setPlaying(true);
        int passed = 0;
        int moved = 0;
        for (std::size_t b = 0; b < c.blocks.size(); ++b) {
            int const n = c.blocks[b];
            // One frame more than the block lets the out-of-place run check that the frame after
            // the block keeps its 9.0. Each block gets its own seed, so no two blocks are the
            // same.
            std::vector<float> const x =
                TestHost::noise(static_cast<std::size_t>(n) + 1, 10u + static_cast<unsigned>(b));
            std::vector<float> l = x, r = x, ol(x.size(), 9.0f), orr(x.size(), 9.0f);
            if (c.inPlace) {
                host->process(l.data(), r.data(), l.data(), r.data(), n);
                // For in-place runs the result is in l and r, so it is copied into ol and orr and
                // the checks below read the same vectors in both modes.
                ol = l;
                orr = r;
            } else {
                host->process(l.data(), r.data(), ol.data(), orr.data(), n);
                EXPECT_EQ(ol[n], 9.0f) << "nothing written past the block";
            }
            for (int k = 0; k < n; ++k) {
                bool const same = ol[k] == x[k] && orr[k] == x[k];
                // Only frames before the first changed frame count as passed. A panned frame that
                // happens to equal its input later on does not add to the count.
                if (same && moved == 0) {
                    ++passed;
                }
                moved += same ? 0 : 1;
                // Passed or panned, l^2 + r^2 = 2x^2 (the pan law's float
                // rounding stays within 1e-5 relative).
                double const expected = 2.0 * double(x[k]) * double(x[k]);
                double const got = double(ol[k]) * double(ol[k]) + double(orr[k]) * double(orr[k]);
                // Both pass-through (x, x) and a constant-power pan keep l² + r² at 2x². The small
                // absolute term keeps the tolerance above zero for silent frames.
                ASSERT_NEAR(got, expected, 1e-5 * expected + 1e-12) << "block " << b << " frame " << k;
            }
        }
        // The count must be exact, which pins down both the 512-frame split and the fact that an
        // empty host block is not a sub-block.
        EXPECT_EQ(passed, c.passedFrames) << c.blocks.size() << " blocks, the first " << c.blocks[0];
        EXPECT_GT(moved, 0) << "the factory program pans after the warm-up";
    }
}

// A host block above 512 frames is cut into sub-blocks of 512 and a rest: it
// sounds exactly like the same signal handed in those sub-blocks (the
// transport is stopped, so synchronisation plays no part).
TEST_P(PluginHostTest, LongBlocksAreSplitIntoSubBlocks)
{
    struct Case
    {
        int hostBlock;
        std::vector<int> subBlocks;
    };
    // Each expected list is the host block in pieces of 512 with the rest last: 1300 gives 512 +
    // 512 + 276, and 5000 gives nine blocks of 512 (4608) + 392.
    std::vector<Case> const cases = {{1, {1}},
                                     {511, {511}},
                                     {512, {512}},
                                     {513, {512, 1}},
                                     {1024, {512, 512}},
                                     {1300, {512, 512, 276}},
                                     {4096, {512, 512, 512, 512, 512, 512, 512, 512}},
                                     {5000, {512, 512, 512, 512, 512, 512, 512, 512, 512, 392}}};
    for (Case const& c : cases) {
        auto a = makeHost();
        auto b = makeHost();
        a->start();
        b->start();
        // Both instances are warmed up first, so the comparison is between graph outputs and not
        // between pass-through frames.
        warmUp(*a);
        warmUp(*b);
        // Three host blocks of noise make the split happen at three block starts. Left and right
        // get different seeds so a swapped channel would show.
        std::size_t const frames = static_cast<std::size_t>(c.hostBlock) * 3;
        std::vector<float> la = TestHost::noise(frames, 5), ra = TestHost::noise(frames, 6);
        std::vector<float> lb = la, rb = ra;
        a->processInBlocks(la, ra, {c.hostBlock});
        // b moves its song position per sub-block, so a's and b's positions
        // agree at every host block's start.
        b->processInBlocks(lb, rb, c.subBlocks);
        // The outputs are compared exactly, bit for bit; a split that changed the sound even
        // slightly fails here.
        EXPECT_EQ(la, lb) << c.hostBlock;
        EXPECT_EQ(ra, rb) << c.hostBlock;
    }
}

TEST_P(PluginHostTest, EmptyAndNegativeBlocksProcessNothing)
{
    auto host = makeHost();
    host->start();
    warmUp(*host);
    // Zero, negative and the most negative int each process nothing. The 16-frame outputs keep
    // their fill values 7 and 8, so no frame was written whatever the count.
    for (int frames : {0, -1, -512, std::numeric_limits<int>::min()}) {
        std::vector<float> l(16, 3.0f), r(16, 4.0f), ol(16, 7.0f), orr(16, 8.0f);
        host->process(l.data(), r.data(), ol.data(), orr.data(), frames);
        EXPECT_EQ(ol, std::vector<float>(16, 7.0f)) << frames;
        EXPECT_EQ(orr, std::vector<float>(16, 8.0f)) << frames;
    }
}

TEST_P(PluginHostTest, SixteenProgramNames)
{
    auto host = makeHost();
    for (int i = 0; i < 16; ++i) {
        // The 64 bytes of 'x' have no terminator, so the effect must write one. The 23-character
        // limit matches the 24-byte name field of the chunk.
        std::vector<char> name(64, 'x');
        EXPECT_EQ(host->dispatch(hx::effGetProgramNameIndexed, i, -1, name.data()), 1) << i;
        std::string const indexed(name.data());
        EXPECT_FALSE(indexed.empty()) << "factory program " << i;
        EXPECT_LE(indexed.size(), 23u);
        // The program number goes in the value argument of effSetProgram, not the index. Each
        // indexed name must equal the current program's name once that program is selected.
        host->dispatch(hx::effSetProgram, 0, i);
        EXPECT_EQ(host->dispatch(hx::effGetProgram), i);
        EXPECT_EQ(host->text(hx::effGetProgramName), indexed) << i;
    }
    char untouched[32] = "untouched";
    EXPECT_EQ(host->dispatch(hx::effGetProgramNameIndexed, 16, -1, untouched), 0);
    EXPECT_STREQ(untouched, "untouched");
    // Programs 16 and -1 are ignored, so the current program stays 15, the last one the loop
    // selected.
    host->dispatch(hx::effSetProgram, 0, 16);
    host->dispatch(hx::effSetProgram, 0, -1);
    EXPECT_EQ(host->dispatch(hx::effGetProgram), 15);

    char renamed[] = "A name longer than twenty-three characters";
    host->dispatch(hx::effSetProgramName, 0, 0, renamed);
    // A longer name is cut to its first 23 characters.
    EXPECT_EQ(host->text(hx::effGetProgramName), std::string(renamed, 23));
}

TEST_P(PluginHostTest, ChunksRoundTripByteExact)
{
    auto a = makeHost();
    a->start();
    // These settings are made on program 3 before saving. The read-back values are what the effect
    // stored after normalising, so the checks below compare against them and not against the
    // values written.
    a->dispatch(hx::effSetProgram, 0, 3);
    a->setParameter(kLfoTypeId, 1.0f);
    a->setParameter(5, 0.625f);
    a->setParameter(30, 0.25f);
    float const lfoType = a->getParameter(kLfoTypeId);
    float const speed = a->getParameter(5);

    std::vector<unsigned char> const bank = a->getChunk(false);
    std::vector<unsigned char> const program = a->getChunk(true);
    ASSERT_EQ(bank.size(), static_cast<std::size_t>(kBankChunkBytes));
    ASSERT_EQ(program.size(), static_cast<std::size_t>(kProgramChunkBytes));

    auto b = makeHost();
    b->start();
    b->dispatch(hx::effSetProgram, 0, 3);
    // A bank chunk answers 1, and saving it again must give the very same bytes. This proves the
    // bank, LFO type included, round-trips exactly.
    EXPECT_EQ(b->setChunk(bank, false), 1);
    EXPECT_EQ(b->getChunk(false), bank);
    EXPECT_EQ(b->getParameter(kLfoTypeId), lfoType) << "LFO type kept";
    EXPECT_EQ(b->getParameter(5), speed);

    auto c = makeHost();
    c->start();
    c->dispatch(hx::effSetProgram, 0, 7);
    // c is on program 7 when it loads the program saved from program 3. It stays on program 7 and
    // now holds that program's values.
    EXPECT_EQ(c->setChunk(program, true), 1);
    EXPECT_EQ(c->getChunk(true), program);
    EXPECT_EQ(c->getParameter(kLfoTypeId), lfoType) << "LFO type kept";
    EXPECT_EQ(c->dispatch(hx::effGetProgram), 7) << "a program chunk loads into the current slot";
}

TEST_P(PluginHostTest, OldChunksAreUpgradedAndRefusedOnesAnswerZero)
{
    auto host = makeHost();
    host->start();
    std::vector<unsigned char> current = host->getChunk(true);
    ASSERT_EQ(current.size(), static_cast<std::size_t>(kProgramChunkBytes));

    // Version 1: the values of LFO type and speed are reset to 0.
    std::vector<unsigned char> old = current;
    int32_t const one = 1;
    // The version is copied in the machine's own byte order, so the chunk is read in that order
    // too; 1 marks the old layout that is upgraded on load.
    std::memcpy(old.data(), &one, 4);
    float const fixed = 1.0f;
    std::memcpy(old.data() + kValuesOffset + 4 * kLfoTypeId, &fixed, 4);
    EXPECT_EQ(host->setChunk(old, true), 1);
    EXPECT_EQ(host->getParameter(kLfoTypeId), 0.0f) << "\"Beat\"";

    // This snapshot is taken after the upgrade. Each refused chunk below must leave it unchanged.
    std::vector<unsigned char> const before = host->getChunk(true);
    struct Case
    {
        char const* label;
        std::vector<unsigned char> bytes;
        bool program;
    };
    // Version 7 is newer than the effect reads. The bank case is full length and zero apart from
    // the version, so only the version can be the cause of the refusal.
    std::vector<unsigned char> newer = current;
    int32_t const seven = 7;
    std::memcpy(newer.data(), &seven, 4);
    std::vector<unsigned char> newerBank(kBankChunkBytes, 0);
    std::memcpy(newerBank.data(), &seven, 4);
    // Every case must answer 0, whether the chunk is newer, empty or short, and must leave the
    // stored program untouched.
    std::vector<Case> const cases = {
        {"newer program", newer, true},
        {"newer bank", newerBank, false},
        {"empty program", {}, true},
        {"empty bank", {}, false},
        {"short program", std::vector<unsigned char>(current.begin(), current.begin() + 100), true},
        {"short bank", std::vector<unsigned char>(40, 0), false}};
    for (Case const& c : cases) {
        EXPECT_EQ(host->setChunk(c.bytes, c.program), 0) << c.label;
        EXPECT_EQ(host->getChunk(true), before) << c.label << ": the stored program stays";
    }
    // A null data pointer answers 0 even when the size is a program chunk's exact size.
    EXPECT_EQ(host->dispatch(hx::effSetChunk, 1, kProgramChunkBytes, nullptr), 0);
}

TEST_P(PluginHostTest, HostileInputEndsWithFiniteOutput)
{
    // The fixed seed makes the 3000 steps the same on every run, so a failing step and frame can
    // be reproduced.
    std::mt19937 rng(12345);
    auto host = makeHost();
    host->start();
    std::vector<unsigned char> const good = host->getChunk(false);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    double const tempos[] = {120.0, 0.0, -60.0, 1e9, std::nan(""), HUGE_VAL, 0.5, 999.0, 1.0, 300.0};
    double const positions[] = {0.0, -1.0, 1e300, std::nan(""), -HUGE_VAL, 12345.678};
    float const values[] = {0.0f, 1.0f, 0.5f, nan, inf, -inf, -1.0f, 2.0f, 1e-30f, 1e30f};
    // Never effClose, the host's own end; the editor opcodes come with null
    // pointers like all others.
    int const opcodes[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 19, 16, 17, 18, 20, 21,  22,
                           23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51,  52,
                           53, 56, 58, 59, 60, 62, 63, 64, 65, 66, 67, 68, 69, 71, 72, 75, 76, 77, 78, 79, 200, -1};
    // 6000 frames is more than the largest block below, 3099, which is 3199 − 100.
    std::vector<float> l(6000), r(6000);
    std::uniform_int_distribution<int> pick(0, 99);
    // pick splits the steps: 0–29 write and read ids −8 to 631, 30–39 load a damaged chunk, 40–49
    // send a random opcode, 50–54 select a program from −10 to 29, and the remaining 45 process
    // audio under random time info.
    for (int step = 0; step < 3000; ++step) {
        int const what = pick(rng);
        if (what < 30) {
            host->setParameter(static_cast<int>(rng() % 640) - 8, values[rng() % 10]);
            host->getParameter(static_cast<int>(rng() % 640) - 8);
        } else if (what < 40) {
            std::vector<unsigned char> chunk = good;
            // The new size ranges from 0 to nine bytes past the good bank, so both cut-short and
            // zero-padded chunks are loaded.
            chunk.resize(rng() % (good.size() + 10));
            for (int k = 0; k < 20 && !chunk.empty(); ++k) {
                chunk[rng() % chunk.size()] = static_cast<unsigned char>(rng());
            }
            // Half the time the version is set to 0, 1 or 2. This lets a damaged chunk get past
            // the version test and reach the parsing of its body.
            if (chunk.size() > 4 && rng() % 2 == 0) {
                int32_t const version = static_cast<int32_t>(rng() % 3);
                std::memcpy(chunk.data(), &version, 4);
            }
            host->setChunk(chunk, rng() % 2 == 0);
        } else if (what < 50) {
            // Indices from −20 to 679 and values from −100 to 2899, always with a null pointer and
            // one of the hostile floats as opt.
            host->dispatch(opcodes[rng() % (sizeof opcodes / sizeof opcodes[0])], static_cast<int>(rng() % 700) - 20,
                           static_cast<intptr_t>(rng() % 3000) - 100, nullptr, values[rng() % 10]);
        } else if (what < 55) {
            host->dispatch(hx::effSetProgram, 0, static_cast<intptr_t>(rng() % 40) - 10);
        } else {
            host->timeInfo.tempo = tempos[rng() % 10];
            host->timeInfo.ppqPos = positions[rng() % 6];
            // One step in eight offers no time info at all.
            host->timeInfoAvailable = rng() % 8 != 0;
            host->setPlaying(rng() % 2 == 0);
            int const frames = static_cast<int>(rng() % 3200) - 100;
            std::uniform_real_distribution<float> amp(-1.0f, 1.0f);
            for (float& x : l) {
                x = amp(rng);
            }
            r = l;
            host->process(l.data(), r.data(), l.data(), r.data(), frames);
            // A negative frame count skips this loop, just as the effect must process nothing for
            // it.
            for (int k = 0; k < frames; ++k) {
                ASSERT_TRUE(std::isfinite(l[k]) && std::isfinite(r[k])) << "step " << step << " frame " << k;
                // A gain is at most sqrt(2).
                ASSERT_LE(std::fabs(l[k]), 1.4143f);
                ASSERT_LE(std::fabs(r[k]), 1.4143f);
            }
        }
    }
}

TEST_P(PluginHostTest, MidiEventListsOfAnyLengthAndNullEntries)
{
    auto host = makeHost();
    host->start();
    // Eight event records of 32 bytes each: the type (1) and size (32) at offsets 0 and 4, and
    // three event bytes at offset 0x18.
    unsigned char midi[8][32] = {};
    unsigned char const statuses[8][3] = {{0x93, 60, 0},  {0x80, 60, 0}, {0xB5, 123, 0},  {0xB5, 126, 0},
                                          {0xB5, 7, 100}, {0xE0, 1, 2},  {0x90, 64, 100}, {0xFF, 0xFF, 0xFF}};
    for (int i = 0; i < 8; ++i) {
        int32_t const type = 1, size = 32;
        std::memcpy(midi[i], &type, 4);
        std::memcpy(midi[i] + 4, &size, 4);
        std::memcpy(midi[i] + 0x18, statuses[i], 3);
    }
    // Header, then ten entries where the record declares two.
    struct
    {
        // Laid out as the interface's event list header: a count, a reserved word, then the
        // pointer array.
        int32_t numEvents;
        intptr_t reserved;
        void* events[10];
    } list{};
    for (int i = 0; i < 8; ++i) {
        list.events[i] = midi[i];
    }
    // Entry 8 is null and entry 9 repeats the first event. The call must skip the null and answer
    // 1 for all ten entries.
    list.events[8] = nullptr;
    list.events[9] = midi[0];
    list.numEvents = 10;
    EXPECT_EQ(host->dispatch(hx::effProcessEvents, 0, 0, &list), 1);
    list.numEvents = 0;
    EXPECT_EQ(host->dispatch(hx::effProcessEvents, 0, 0, &list), 1);
    // An empty list answers 1, but a null list pointer answers 0.
    EXPECT_EQ(host->dispatch(hx::effProcessEvents, 0, 0, nullptr), 0);
}

// Scanning hosts: instances made and closed in quick succession, some never
// opened, some asked before effOpen, two alive at once and independent.
TEST_P(PluginHostTest, ScanningAndTwoInstancesAtOnce)
{
    // Four short-lived instances act like a scanning host. Each is asked for its rectangle, sample
    // rate, block size and name before any effOpen, and only the odd ones are ever opened.
    for (int i = 0; i < 4; ++i) {
        TestHost scan(*module);
        ASSERT_NE(scan.effect(), nullptr);
        hx::ERect* rect = nullptr;
        scan.dispatch(hx::effEditGetRect, 0, 0, &rect);
        scan.dispatch(hx::effSetSampleRate, 0, 0, nullptr, 48000.0f);
        scan.dispatch(hx::effSetBlockSize, 0, 256);
        EXPECT_EQ(scan.text(hx::effGetEffectName), "Swivelo");
        if (i % 2 == 1) {
            scan.dispatch(hx::effOpen);
        }
    }
    auto a = makeHost();
    auto b = makeHost();
    a->start();
    b->start();
    // Both instances get the same input and the same block pattern. Equal outputs show that no
    // state is shared between them.
    std::vector<float> la = TestHost::noise(20000, 3), ra = la, lb = la, rb = la;
    a->processInBlocks(la, ra, {300, 1024});
    b->processInBlocks(lb, rb, {300, 1024});
    EXPECT_EQ(la, lb);
    EXPECT_EQ(ra, rb);
    // After b is closed, a must still take a parameter write and process.
    b->close();
    a->setParameter(5, 0.25f);
    a->processInBlocks(la, ra, {256});
}

TEST_P(PluginHostTest, NoEffectWithoutACallback)
{
    // The false makes a host without a callback; the entry then returns no effect at all.
    TestHost noCallback(*module, false);
    EXPECT_EQ(noCallback.effect(), nullptr);
}

TEST_P(PluginHostTest, TheEditorRectangleNeedsNoProcessAndANullWindowIsRefused)
{
    auto host = makeHost();
    host->start();
    hx::ERect* rect = nullptr;
    // The rectangle is 669 high and 499 wide at the origin, and it is answered without any editor
    // process being started.
    EXPECT_EQ(host->dispatch(hx::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, kEditorHeight);
    EXPECT_EQ(rect->right, kEditorWidth);
    EXPECT_EQ(host->dispatch(hx::effEditOpen, 0, 0, nullptr), 0) << "a null window is refused";
    EXPECT_EQ(host->dispatch(hx::effEditIdle), 0);
    EXPECT_EQ(host->dispatch(hx::effEditClose), 0);
    // children() lists this process's child processes. A refused open must leave none behind.
    EXPECT_TRUE(ProcessCensus::children().empty()) << "no editor process without an open";
}

// Without a display the entry returns the same effect, editor declared and
// silent; only an open says, in one line, that there is no editor, and
// answers 0. The effect works on, and a later open with a display is the
// editor's business again.
TEST_P(PluginHostTest, WithoutADisplayTheSameEffectAndAnOpenAnswersZeroWithOneLine)
{
    // DISPLAY is saved here and set again at the end, so later tests get their display back.
    std::string const display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    unsetenv("DISPLAY");
    ::testing::internal::CaptureStderr();
    {
        TestHost noDisplay(*module);
        // The whole entry, effect included, runs with DISPLAY unset and must write nothing to
        // standard error.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "loading says nothing";
        ASSERT_NE(noDisplay.effect(), nullptr);
        EXPECT_EQ(noDisplay.effect()->flags,
                  hx::effFlagsHasEditor | hx::effFlagsCanReplacing | hx::effFlagsProgramChunks);
        hx::ERect* rect = nullptr;
        EXPECT_EQ(noDisplay.dispatch(hx::effEditGetRect, 0, 0, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right, kEditorWidth);
        noDisplay.start();
        ::testing::internal::CaptureStderr();
        // A real window handle makes this open reach the display check. It answers 0 and writes
        // the single line checked below; the idle and close that follow add nothing to it.
        EXPECT_EQ(noDisplay.dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(kWindow)), 0);
        noDisplay.dispatch(hx::effEditIdle);
        noDisplay.dispatch(hx::effEditClose);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Swivelo: no editor: no X11 display (DISPLAY is not set).\n");
        EXPECT_TRUE(ProcessCensus::children().empty());
        noDisplay.setParameter(kLfoTypeId, 1.0f);
        // The LFO type has two entries. A write of 1.0 reads back as 0.5, the value of the second
        // entry.
        EXPECT_EQ(noDisplay.getParameter(kLfoTypeId), 0.5f) << "\"Fixed\", the second of two entries";
        std::vector<float> left = TestHost::noise(4096, 4), right = left;
        noDisplay.processInBlocks(left, right, {512});
        EXPECT_TRUE(std::isfinite(left.back()) && std::isfinite(right.back()));
        // Without a display the bank is still the full 40388 bytes.
        EXPECT_EQ(noDisplay.getChunk(false).size(), static_cast<std::size_t>(kBankChunkBytes));
    }
    setenv("DISPLAY", display.c_str(), 1);
}

// A host process that runs GTK 2: the effect loads no toolkit of its own,
// so it is the same effect with its editor declared, silent, and it
// processes and closes. (Its editor, in a process of its own, is untouched
// by the host's toolkit.)
TEST_P(PluginHostTest, InAHostThatRunsTheOlderToolkitTheSameEffect)
{
    // EXPECT_EXIT runs the block in a child process, so GTK 2 loaded with RTLD_GLOBAL stays in
    // that child and never reaches the other tests.
    EXPECT_EXIT(
        {
            void* const older = dlopen("libgtk-x11-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
            if (older == nullptr) {
                std::fprintf(stderr, "GTK 2 is not installed\n");
                // Exit code 3 and its message tell "GTK 2 is absent" apart from exit 1, which
                // means a wrong or absent effect.
                std::exit(3);
            }
            TestHost host(*module);
            if (host.effect() == nullptr || host.effect()->flags != (hx::effFlagsHasEditor | hx::effFlagsCanReplacing |
                                                                     hx::effFlagsProgramChunks)) {
                // The flags must be the very ones declared with a display: the editor stays
                // declared even with the older toolkit present.
                std::exit(1);
            }
            host.start();
            std::vector<float> left = TestHost::noise(8192, 4);
            std::vector<float> right = left;
            std::vector<int> const blocks(1, 8192);
            host.processInBlocks(left, right, blocks);
            host.close();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("Swivelo")));
}

// Each parameter is named after its module: "StandIn" for a path containing that text, otherwise
// "Swivelo".
INSTANTIATE_TEST_SUITE_P(Modules, PluginHostTest, ::testing::ValuesIn(modulePaths()),
                         [](::testing::TestParamInfo<std::string> const& info) {
                             return info.param.find("StandIn") != std::string::npos ? std::string("StandIn")
                                                                                    : std::string("Swivelo");
                         });

// The stand-in bundle's effect, whose editor program is the fake editor, so
// a test sees the editor process the entry's effect starts and drives it.
class StandInPluginHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The bundle's module starts the fake editor as its editor program, so the link below can
        // watch that editor and drive it.
        module.reset(new VstModule(SWIVELO_STANDIN_MODULE));
        ASSERT_TRUE(module->isLoaded()) << module->error();
    }
    // Turns an integer id into the window pointer effEditOpen takes, as in kWindow and kWindow +
    // 1.
    static void* window(std::uintptr_t id) { return reinterpret_cast<void*>(id); }

    // Declared before module, so it is constructed before the module loads and destroyed after it.
    FakeEditorLink link;
    std::unique_ptr<VstModule> module;
};

// Loading, starting and processing start no thread and no process; the
// first open starts the module's one editor process, none the host's child,
// and still no thread; the second instance's editor is a session in it; the
// process outlives the first instance's close and ends with the last.
TEST_F(StandInPluginHostTest, OnlyTheOpenStartsOneProcessForTheInstancesAndNoThreadStarts)
{
    // The thread count before any instance exists is the baseline. It must be the same after
    // processing, after opens, and after a reopen.
    int const threads = ProcessCensus::threadCount();
    ASSERT_TRUE(ProcessCensus::children().empty());
    auto a = std::make_unique<TestHost>(*module);
    auto b = std::make_unique<TestHost>(*module);
    ASSERT_NE(a->effect(), nullptr);
    ASSERT_NE(b->effect(), nullptr);
    // Start, process and idle on both instances, with no editor open, must start no thread and no
    // process.
    for (TestHost* host : {a.get(), b.get()}) {
        host->start();
        std::vector<float> left = TestHost::noise(8192, 1), right = left;
        host->processInBlocks(left, right, {512});
        host->dispatch(hx::effEditIdle);
    }
    EXPECT_EQ(ProcessCensus::threadCount(), threads);
    EXPECT_TRUE(ProcessCensus::children().empty());

    ASSERT_EQ(a->dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    // accept waits for the editor process to connect.
    ASSERT_TRUE(link.accept());
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kWindow) + " 1");
    // The hello message carries the editor's pid and argv, read here to identify the one process.
    pid_t const editor = link.hello().pid;
    EXPECT_EQ(link.hello().argv.at(0), (fs::path(SWIVELO_STANDIN_MODULE).parent_path() / "swivelo-editor").string())
        << "the editor program beside the effect's own file";
    FakeEditorLink other(link);
    // The second instance's open must join the same editor process as session 2 rather than start
    // another.
    ASSERT_EQ(b->dispatch(hx::effEditOpen, 0, 0, window(kWindow + 1)), 1);
    ASSERT_TRUE(other.accept());
    EXPECT_EQ(other.hello().pid, editor);
    EXPECT_EQ(other.hello().session, 2);
    // Running, and not as the host's child: the system reaps it.
    auto running = [](pid_t pid) {
        // processState returns 0 when there is no such process; 'Z' is a zombie. Neither counts as
        // running.
        char const state = ProcessCensus::processState(pid);
        return state != 0 && state != 'Z';
    };
    EXPECT_TRUE(running(editor));
    // Because the editor is not this process's child, children() stays empty even while it runs.
    EXPECT_TRUE(ProcessCensus::children().empty());
    a->dispatch(hx::effEditClose);
    EXPECT_EQ(link.nextEvent(), "close 2");
    ASSERT_EQ(a->dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    EXPECT_EQ(link.nextEvent(), "open " + std::to_string(kWindow) + " 3") << "a reopen uses the instance's session";
    EXPECT_EQ(ProcessCensus::threadCount(), threads);

    // Closing a must leave the editor running for b. An edit sent through b's session reaches b as
    // one automate call at b's next idle.
    a->close();
    EXPECT_EQ(other.command("edit 5 0.5"), "ok 4") << "B's editor lives on";
    b->dispatch(hx::effEditIdle);
    EXPECT_EQ(b->countOf(hx::audioMasterAutomate), 1);
    EXPECT_TRUE(running(editor));
    b->close();
    // The close of the last instance on the module ends the editor process.
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(editor)) << "the last instance's close ends the process";
    EXPECT_TRUE(ProcessCensus::children().empty());
}

// Two copies of the bundle in one host are two modules: each starts the
// editor beside its own file, in a process of its own.
TEST_F(StandInPluginHostTest, TwoCopiesOfTheBundleGetAnEditorProcessEach)
{
    ScratchFolder scratch("bundle-copy");
    // The bundle folder is three levels above the module file, and the copy keeps the same
    // relative path inside it.
    fs::path const bundle = fs::path(SWIVELO_STANDIN_MODULE).parent_path().parent_path().parent_path();
    fs::path const copy = scratch.path() / "StandIn.vst";
    fs::copy(bundle, copy, fs::copy_options::recursive);
    fs::path const copiedModule = copy / fs::path(SWIVELO_STANDIN_MODULE).lexically_relative(bundle);
    VstModule second(copiedModule.string());
    ASSERT_TRUE(second.isLoaded()) << second.error();
    auto a = std::make_unique<TestHost>(*module);
    auto b = std::make_unique<TestHost>(second);
    ASSERT_EQ(a->dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    ASSERT_TRUE(link.accept());
    FakeEditorLink other(link);
    ASSERT_EQ(b->dispatch(hx::effEditOpen, 0, 0, window(kWindow + 1)), 1);
    ASSERT_TRUE(other.accept());
    EXPECT_NE(other.hello().pid, link.hello().pid);
    // The copy's editor is a separate process, so its first session is number 1 and not 2.
    EXPECT_EQ(other.hello().session, 1);
    EXPECT_EQ(other.hello().argv.at(0), (copiedModule.parent_path() / "swivelo-editor").string());
    pid_t const first = link.hello().pid;
    pid_t const copied = other.hello().pid;
    // Closing the copy's instance ends only the copy's editor; the first one must still be there.
    b->close();
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(copied));
    EXPECT_NE(ProcessCensus::processState(first), 0) << "the first copy's editor runs on";
    a->close();
    EXPECT_TRUE(ProcessCensus::waitUntilEnded(first));
}

// Through the entry: the editor's edits reach the host on the thread that
// idles the editor, as gesture, normalised value and gesture end, and the
// host reads the edited value.
TEST_F(StandInPluginHostTest, EditsReachTheHostOnTheThreadThatIdlesTheEditor)
{
    TestHost host(*module);
    ASSERT_NE(host.effect(), nullptr);
    host.start();
    ASSERT_EQ(host.dispatch(hx::effEditOpen, 0, 0, window(kWindow)), 1);
    ASSERT_TRUE(link.accept());
    // Clearing calls ensures only the callbacks made by the idle below are counted.
    host.calls.clear();
    EXPECT_EQ(link.command("edit 4 1"), "ok 4");
    // The edit is queued until the editor is idled; until then the host still reads the old value.
    EXPECT_EQ(host.getParameter(kLfoTypeId), 0.0f) << "nothing applied before the idle";
    std::thread::id idler;
    // The idle runs on a separate thread whose id is recorded. Every callback it produces must
    // carry that id.
    std::thread([&]() {
        idler = std::this_thread::get_id();
        host.dispatch(hx::effEditIdle);
    }).join();
    // Exactly three callbacks, all for the LFO type: begin, automate with the normalised value,
    // end.
    ASSERT_EQ(host.calls.size(), 3u);
    int32_t const opcodes[] = {hx::audioMasterBeginEdit, hx::audioMasterAutomate, hx::audioMasterEndEdit};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(host.calls[i].opcode, opcodes[i]);
        EXPECT_EQ(host.calls[i].index, kLfoTypeId);
        EXPECT_EQ(host.calls[i].thread, idler);
    }
    EXPECT_EQ(host.calls[1].opt, 0.5f) << "\"Fixed\", the second of two entries";
    EXPECT_EQ(host.getParameter(kLfoTypeId), 0.5f);
    // And the editor sees the host's own writes.
    host.setParameter(5, 0.25f);
    // values holds the editor's copy of all 624 parameters as raw float bits, so the host's write
    // of 0.25 must arrive bit for bit.
    std::vector<std::uint32_t> const values = link.values();
    ASSERT_EQ(values.size(), 624u);
    float const speed = 0.25f;
    std::uint32_t bits = 0;
    std::memcpy(&bits, &speed, sizeof bits);
    EXPECT_EQ(values[5], bits);
}

} // namespace
