/*
 * Tests VstDocument, the store of one bank of program chunks, and the factory bank shipped with
 * the plug-in. The fixture builds an AudioGraph of Layout::PARAMETER_COUNT plain parameters
 * mirrored to a recording editor. Each test makes a fresh document with makeDocument and snapshots
 * its bytes through getBankChunk or getProgramChunk. The store's tests cover loading the bundle's
 * bank file under a ScopedBundleOverride, accepting or refusing host chunks, upgrading older chunk
 * versions to version 2, bounding names, restoring on a small stack, and index assertions. The
 * factory-bank tests check the file header, that the generator tool reproduces the file, and that
 * every program's values lie in range and its waveforms move.
 */
#include "audio/base/VstDocument.h"

#include "audio/base/AudioGraph.h"
#include "audio/base/Parameter.h"
#include "product/swivelo/product/ChunkBuilder.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"
#include "utility/BundleLookup.h"
#include "utility/TemporaryBundle.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hx::VstDocument;
using hxtest::ScopedBundleOverride;
using hxtest::TemporaryBundle;
using namespace hxtest::chunk;

// Size of the bank file's header before the chunk: FileHasTheStandardHeader finds the last header
// field at offset 156, four bytes wide, so the chunk starts at 160.
int const kHeaderSize = 160;

// A graph holding the product's 624 parameters (plain ones; their setters
// are not the store's business), mirrored to a recording stand-in editor.
class VstDocumentTest : public ::testing::Test
{
protected:
    // Parameters are named p0 to p623; getParameterCount is expected to report 624, so the loop
    // must create exactly Layout::PARAMETER_COUNT of them.
    VstDocumentTest()
    {
        m_graph.setAudioEditor(&m_mirror);
        for (int id = 0; id < Layout::PARAMETER_COUNT; ++id) {
            m_graph.addParameter(new hx::Parameter(&m_globals, &m_graph, "p" + std::to_string(id), true));
        }
    }

    // The document is made at call time, so whatever bundle override or ExitMachOLibrary call
    // precedes it decides which bank file its construction sees.
    std::unique_ptr<VstDocument> makeDocument() { return std::make_unique<VstDocument>(&m_globals, &m_graph); }

    // Copies the bytes out at once, so a later write to the store cannot change a snapshot already
    // taken for comparison.
    static Bytes bankOf(VstDocument& document)
    {
        void* data = nullptr;
        int const size = document.getBankChunk(&data);
        unsigned char const* bytes = static_cast<unsigned char const*>(data);
        return Bytes(bytes, bytes + size);
    }

    static Bytes programOf(VstDocument& document, int index)
    {
        void* data = nullptr;
        int const size = document.getProgramChunk(&data, index);
        unsigned char const* bytes = static_cast<unsigned char const*>(data);
        return Bytes(bytes, bytes + size);
    }

    // What a document holds when no bank file is usable: BANK_CHUNK_SIZE zero bytes except the
    // leading version int32, which is 2.
    static Bytes zeroedBank()
    {
        Bytes bank(Layout::BANK_CHUNK_SIZE, 0);
        putInt32(bank, 0, 2);
        return bank;
    }

    hx::Globals m_globals;
    hxtest::RecordingMirror m_mirror;
    hx::AudioGraph m_graph{&m_globals};
};

// The 0xEE filler shows that loading reads the chunk from offset kHeaderSize and never checks the
// header's contents.
Bytes bankFile(Bytes const& bank)
{
    Bytes file(kHeaderSize, 0xEE); // the header is skipped unread
    file.insert(file.end(), bank.begin(), bank.end());
    return file;
}

// ExitMachOLibrary leaves gBundleRef null, so no bank file can be looked up. The bank's version
// reads 2, but every program chunk is all zeros, including its own version field.
TEST_F(VstDocumentTest, WithoutBundleTheStoreStartsZeroed)
{
    ExitMachOLibrary();
    ASSERT_EQ(gBundleRef, nullptr);
    auto document = makeDocument();
    EXPECT_EQ(bankOf(*document), zeroedBank());
    for (int index : {0, 7, 15}) {
        EXPECT_EQ(programOf(*document, index), Bytes(Layout::PROGRAM_CHUNK_SIZE, 0)) << index;
    }
    EXPECT_EQ(document->getParameterCount(), 624);
}

TEST_F(VstDocumentTest, BankFiles)
{
    // The current bank holds 16 programs; both older versions are built with 8, which the
    // "doubled" check below spreads over 16 slots.
    Bytes const current = bank(2, 16, [](int k) { return k % 3; });
    Bytes const old1 = bank(1, 8, 1);
    Bytes const old0 = bank(0, 8, 0);
    Bytes const currentFile = bankFile(current);
    Bytes const old1File = bankFile(old1);
    // 5000 extra bytes after a full chunk still load "as is", so only a minimum length is
    // required, not an exact one.
    Bytes withTrailer = currentFile;
    withTrailer.insert(withTrailer.end(), 5000, 0x77);
    Bytes garbage(kHeaderSize + Layout::BANK_CHUNK_SIZE);
    // A fixed seed makes the garbage identical on every run. Only the top byte of each state is
    // kept because the low bits of such a generator repeat quickly.
    std::uint32_t state = 12345; // a fixed linear congruential sequence
    for (unsigned char& byte : garbage) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<unsigned char>(state >> 24);
    }
    // Overwriting the version field guarantees the "zeroed" outcome whatever the random bytes
    // happen to be.
    putInt32(garbage, kHeaderSize, 0x7F3A91C2); // and certainly no known version

    struct Case
    {
        char const* label;
        Bytes file;
        char const* expect; // "as is", "doubled" or "zeroed"
    };
    // Each short case is one byte under what its version needs. "header and version only" is 164
    // bytes: the 160-byte header plus the 4-byte version.
    Case const cases[] = {
        {"version 2 bank", currentFile, "as is"},
        {"version 2 bank with trailing bytes", withTrailer, "as is"},
        {"version 1 bank", old1File, "doubled"},
        {"version 0 bank", bankFile(old0), "doubled"},
        {"version 2 bank one byte short", Bytes(currentFile.begin(), currentFile.end() - 1), "zeroed"},
        {"version 1 bank one byte short", Bytes(old1File.begin(), old1File.end() - 1), "zeroed"},
        {"header and version only", Bytes(currentFile.begin(), currentFile.begin() + 164), "zeroed"},
        {"header only", Bytes(kHeaderSize, 0), "zeroed"},
        {"shorter than the header", Bytes(100, 0), "zeroed"},
        {"empty file", Bytes(), "zeroed"},
        {"garbage", garbage, "zeroed"},
        {"unknown version", bankFile(bank(3, 16, 2)), "zeroed"},
    };
    for (Case const& c : cases) {
        // A new bundle and override on each iteration, so each document sees only this case's
        // file.
        TemporaryBundle bundle;
        bundle.writeBankFile(c.file);
        ScopedBundleOverride override(bundle.imagePath());
        auto document = makeDocument();
        Bytes const store = bankOf(*document);
        std::string const expect = c.expect;
        if (expect == "as is") {
            EXPECT_EQ(store, current) << c.label;
        } else if (expect == "zeroed") {
            EXPECT_EQ(store, zeroedBank()) << c.label;
        } else {
            // For an upgrade, the version in the file picks the source bank. Slot s takes old
            // program s % 8, so slot 11 comes from old program 3. It must be version 2, keep the
            // old name and parameter 623, and have parameter 4 reset to 0.
            Bytes const& source = getInt32(c.file.data() + kHeaderSize) == 1 ? old1 : old0;
            for (int slot = 0; slot < 16; ++slot) {
                Bytes const out = programInBank(store, slot);
                Bytes const in = programInBank(source, slot % 8);
                EXPECT_EQ(getInt32(out.data()), 2) << c.label << ", slot " << slot;
                EXPECT_EQ(name(out), name(in)) << c.label << ", slot " << slot;
                EXPECT_EQ(value(out, 4), 0.0f) << c.label << ", slot " << slot;
                EXPECT_EQ(value(out, 623), value(in, 623)) << c.label << ", slot " << slot;
            }
        }
    }
}

// Both cases reach the bank path but cannot read a file there, and both must leave the store
// exactly as with no bundle at all.
TEST_F(VstDocumentTest, UnreadableBankFilesLeaveTheStoreZeroed)
{
    {
        // A folder where the file should be.
        TemporaryBundle bundle;
        fs::create_directory(bundle.bankFile());
        ScopedBundleOverride override(bundle.imagePath());
        EXPECT_EQ(bankOf(*makeDocument()), zeroedBank());
    }
    {
        // A bundle without Resources: no file is looked for at "/VstBank.fxb".
        TemporaryBundle bundle(false);
        ScopedBundleOverride override(bundle.imagePath());
        // gBundleRef is set here, so the zeroed store comes from the missing Resources folder and
        // not from the absence of a bundle.
        ASSERT_NE(gBundleRef, nullptr);
        EXPECT_EQ(bankOf(*makeDocument()), zeroedBank());
    }
}

TEST_F(VstDocumentTest, ProgramChunksRoundTripByteExact)
{
    auto document = makeDocument();
    struct Case
    {
        char const* label;
        Bytes chunk;
        int byteSize;
        bool accepted;
    };
    // 2524 bytes is the full program: a 4-byte version, the 24-byte name at offsets 4 to 28, and
    // 624 four-byte values (4 + 24 + 2496). Versions 0 to 2 load; version 7, short chunks and
    // empty chunks are refused.
    Case const cases[] = {
        {"version 2", program(2, "Round Trip", 4), 2524, true}, {"version 1", program(1, "Old One", 5), 2524, true},
        {"version 0", program(0, "Older", 6), 2524, true},      {"version 7", program(7, "Future", 7), 2524, false},
        {"short", program(2, "Short", 8), 2000, false},         {"no bytes", program(2, "None", 9), 0, false},
    };
    for (Case const& c : cases) {
        // Snapshot of slot 3 before the call, so a refusal can be shown to leave the slot byte for
        // byte unchanged.
        Bytes const before = programOf(*document, 3);
        EXPECT_EQ(document->setProgramChunk(c.chunk.data(), c.byteSize, 3), c.accepted) << c.label;
        Bytes const stored = programOf(*document, 3);
        if (!c.accepted) {
            EXPECT_EQ(stored, before) << c.label;
            continue;
        }
        // An accepted chunk of any older version is stored as version 2.
        EXPECT_EQ(getInt32(stored.data()), 2) << c.label;
        // What the host gets back loads into the same bytes again.
        ASSERT_TRUE(document->setProgramChunk(stored.data(), Layout::PROGRAM_CHUNK_SIZE, 9)) << c.label;
        EXPECT_EQ(programOf(*document, 9), stored) << c.label;
    }
    // A null pointer is refused even when the size is right.
    EXPECT_FALSE(document->setProgramChunk(nullptr, 2524, 3));
}

TEST_F(VstDocumentTest, HostMayHandBackTheStoresOwnAddresses)
{
    auto document = makeDocument();
    // Loading an old bank first fills every slot through the upgrade path before the document's
    // own addresses are handed back.
    ASSERT_TRUE(document->setBankChunk(bank(1, 8, 1).data(), Layout::OLD_BANK_CHUNK_SIZE));
    Bytes const before = bankOf(*document);

    void* program = nullptr;
    int const programSize = document->getProgramChunk(&program, 5);
    // Source and destination here are the same bytes inside the store; the store must still come
    // out unchanged, as the final comparison shows.
    EXPECT_TRUE(document->setProgramChunk(program, programSize, 5));
    void* bankData = nullptr;
    int const bankSize = document->getBankChunk(&bankData);
    EXPECT_TRUE(document->setBankChunk(bankData, bankSize));
    EXPECT_EQ(bankOf(*document), before);
}

TEST_F(VstDocumentTest, BankChunksRoundTripAndRefusalsLeaveTheStore)
{
    auto document = makeDocument();
    Bytes const saved = bank(2, 16, 2);
    ASSERT_TRUE(document->setBankChunk(saved.data(), Layout::BANK_CHUNK_SIZE));
    EXPECT_EQ(bankOf(*document), saved);

    // Renaming every slot makes the store differ from saved, so the refusals below can be seen to
    // leave it untouched.
    for (int slot = 0; slot < 16; ++slot) {
        document->setProgramName(slot, "changed");
    }
    Bytes const changed = bankOf(*document);
    // Three refusals in turn: a null pointer, one byte too few, and version 9. None of them may
    // alter the renamed store.
    EXPECT_FALSE(document->setBankChunk(nullptr, Layout::BANK_CHUNK_SIZE));
    EXPECT_FALSE(document->setBankChunk(saved.data(), Layout::BANK_CHUNK_SIZE - 1));
    EXPECT_FALSE(document->setBankChunk(bank(9, 16, 2).data(), Layout::BANK_CHUNK_SIZE));
    EXPECT_EQ(bankOf(*document), changed);

    ASSERT_TRUE(document->setBankChunk(saved.data(), Layout::BANK_CHUNK_SIZE));
    EXPECT_EQ(bankOf(*document), saved);
}

// Hosts restore chunks from threads with small stacks; the conversion of an
// old bank (two banks of scratch, about 80 KB) must not live on the caller's
// stack. A 64 KB stack holds the whole call with room to spare.
TEST_F(VstDocumentTest, ChunkRestoresRunOnAThreadWithASmallStack)
{
    // pthread_create passes one void* to the thread, so the inputs and both results travel in one
    // struct that lives on this thread's stack until the join.
    struct Job
    {
        VstDocument* document;
        Bytes oldBank;
        Bytes oldProgram;
        bool bankTaken;
        bool programTaken;
    };
    auto document = makeDocument();
    Job job{document.get(), bank(0, 8, 0), program(1, "small stack", 3), false, false};
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // 64 KB is below the roughly 80 KB of scratch that converting an old bank needs, so the call
    // only completes if that scratch is not on this stack.
    ASSERT_EQ(pthread_attr_setstacksize(&attributes, 64 * 1024), 0);
    pthread_t thread;
    // A lambda without captures converts to the plain function pointer that pthread_create
    // expects.
    auto run = [](void* argument) -> void* {
        Job* const j = static_cast<Job*>(argument);
        j->bankTaken = j->document->setBankChunk(j->oldBank.data(), static_cast<int>(j->oldBank.size()));
        j->programTaken = j->document->setProgramChunk(j->oldProgram.data(), Layout::PROGRAM_CHUNK_SIZE, 15);
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &job), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    // The attributes are only needed for pthread_create; they are destroyed once the thread has
    // been joined.
    pthread_attr_destroy(&attributes);

    EXPECT_TRUE(job.bankTaken);
    EXPECT_TRUE(job.programTaken);
    Bytes const restored = bankOf(*document);
    EXPECT_EQ(getInt32(restored.data()), 2);
    // Slot 8 repeats old program 0, because the eight old programs are copied into both halves of
    // the 16 slots.
    EXPECT_EQ(name(programOf(*document, 8)), "P0"); // the eight old programs fill both halves
    EXPECT_EQ(value(programOf(*document, 8), 100), valueFor(0, 100));
    EXPECT_EQ(name(programOf(*document, 15)), "small stack");
    EXPECT_EQ(value(programOf(*document, 15), 4), 0.0f); // "LFO Type" reset by the upgrade
}

TEST_F(VstDocumentTest, NamesAreBoundedAndZeroFilled)
{
    auto document = makeDocument();
    struct Case
    {
        char const* label;
        char const* name;
        std::string expected;
    };
    // NAME_SIZE is 24, so at most 23 characters plus a terminator are kept. "Pad" after a long
    // name shows the old tail is zeroed, and null reads as empty.
    Case const cases[] = {
        {"30 characters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ1234", "ABCDEFGHIJKLMNOPQRSTUVW"},
        {"exactly 23", "ABCDEFGHIJKLMNOPQRSTUVW", "ABCDEFGHIJKLMNOPQRSTUVW"},
        {"short after long", "Pad", "Pad"},
        {"empty", "", ""},
        {"null", nullptr, ""},
    };
    for (Case const& c : cases) {
        document->setProgramName(2, c.name);
        char read[24];
        // Prefilling with 'x' makes a missing terminator or stale character visible in the string
        // read back.
        std::fill(std::begin(read), std::end(read), 'x');
        document->getProgramName(2, read);
        EXPECT_EQ(std::string(read), c.expected) << c.label;
        // The stored field holds nothing but the name and zeros.
        Bytes expectedField(Layout::NAME_SIZE, 0);
        std::copy(c.expected.begin(), c.expected.end(), expectedField.begin());
        Bytes const stored = programOf(*document, 2);
        EXPECT_EQ(Bytes(stored.begin() + 4, stored.begin() + 28), expectedField) << c.label;
    }

    // A loaded name filling all 24 bytes reads as its first 23 characters.
    ASSERT_TRUE(document->setBankChunk(bank(2, 16, [](int) { return 2; }).data(), Layout::BANK_CHUNK_SIZE));
    // 24 characters fill the whole field, leaving no terminator inside the stored chunk; reading
    // still yields 23 characters.
    Bytes full = program(2, "ABCDEFGHIJKLMNOPQRSTUVWX", 1);
    ASSERT_TRUE(document->setProgramChunk(full.data(), Layout::PROGRAM_CHUNK_SIZE, 4));
    char read[24];
    document->getProgramName(4, read);
    EXPECT_EQ(std::string(read), "ABCDEFGHIJKLMNOPQRSTUVW");
}

TEST_F(VstDocumentTest, StoredGraphValuesSurviveAProgramChunkRoundTrip)
{
    // A fresh store holds version 0 programs. Once the graph's values are
    // stored into one, it is a current program: saved and loaded back it
    // keeps "LFO Type" and "Speed" instead of being upgraded to 0.
    ExitMachOLibrary();
    auto document = makeDocument();
    // Parameter 4 is "LFO Type" and 5 is "Speed" (see the factory-bank test); these are the values
    // an upgrade would reset to 0.
    m_graph.setParameter(4, 1.0f);
    m_graph.setParameter(5, 0.7f);
    m_graph.setParameter(623, 0.75f);
    document->copyGraphToProgram(6);

    Bytes const saved = programOf(*document, 6);
    EXPECT_EQ(getInt32(saved.data()), 2);
    // Loading the chunk just read back into another slot must keep all three values and reproduce
    // identical bytes.
    ASSERT_TRUE(document->setProgramChunk(saved.data(), Layout::PROGRAM_CHUNK_SIZE, 0));
    EXPECT_EQ(document->getParameter(0, 4), 1.0f);
    EXPECT_EQ(document->getParameter(0, 5), 0.7f);
    EXPECT_EQ(document->getParameter(0, 623), 0.75f);
    EXPECT_EQ(programOf(*document, 0), saved);

    // One value written by hand makes the slot current as well.
    document->setParameter(1, 4, 1.0f);
    EXPECT_EQ(getInt32(programOf(*document, 1).data()), 2);
    EXPECT_EQ(document->getParameter(1, 4), 1.0f);
    // Chunks that really are old are still upgraded.
    Bytes const old = program(1, "old", 3);
    // A true version-1 chunk loaded over the now-current slot 1 still has parameters 4 and 5 reset
    // to 0.
    ASSERT_TRUE(document->setProgramChunk(old.data(), Layout::PROGRAM_CHUNK_SIZE, 1));
    EXPECT_EQ(document->getParameter(1, 4), 0.0f);
    EXPECT_EQ(document->getParameter(1, 5), 0.0f);
}

TEST_F(VstDocumentTest, SwapBytesReversesInPlace)
{
    auto document = makeDocument();
    unsigned char bytes[] = {1, 2, 3, 4, 5};
    // Only the first four bytes are reversed; the fifth shows the count is respected.
    document->swapBytes(bytes, 4);
    EXPECT_EQ(Bytes(bytes, bytes + 5), (Bytes{4, 3, 2, 1, 5}));
}

// The document is built on a null graph and with no bundle, so only the index checks are
// exercised. 16 is PROGRAM_COUNT and 624 is PARAMETER_COUNT, each one past the last valid index.
TEST(VstDocumentDeathTest, IndicesOutsideTheStoreAreProgrammingErrors)
{
    hx::Globals globals;
    ExitMachOLibrary();
    VstDocument document(&globals, nullptr);
    void* data = nullptr;
    EXPECT_DEATH(document.getProgramChunk(&data, 16), "failed assertion `index >= 0 && index < Layout::PROGRAM_COUNT'");
    EXPECT_DEATH(document.getParameter(0, 624), "failed assertion `id >= 0 && id < Layout::PARAMETER_COUNT'");
}

// ---------------------------------------------------------------------------
// The shipped factory bank.

// The level range (in -1..1) the rendered waveform sweeps: the uniform cubic
// B-spline through the periodic control polygon the waveform node builds
// from the points (each point repeated by its type, sorted by position).
// Sampling each segment at 1/64 steps finds the extremes to well within the
// 0.5 margin the caller asks for.
double renderedSwing(std::vector<std::pair<int, float>> polygon) // (x, y) in order
{
    // An empty wave has no swing.
    std::size_t const n = polygon.size();
    if (n == 0) {
        return 0.0;
    }
    if (n <= 3 && polygon.front().first == polygon.back().first) {
        return 0.0; // a flat line at the first level
    }
    // The extended list wraps the polygon periodically over 32768 x units (x times 32768 in the
    // caller), so windows that cross the loop point exist.
    std::vector<std::pair<int, float>> extended;
    int const period = 32768;
    auto shifted = [](std::pair<int, float> point, int dx) { return std::make_pair(point.first + dx, point.second); };
    // With two points a and b, this yields b-2P, a-P, b-P, a, b, a+P, b+P, a+2P, alternating the
    // two across four periods.
    if (n == 2) {
        for (int r = -1; r < 3; ++r) {
            extended.push_back(shifted(polygon[1], (r - 1) * period));
            extended.push_back(shifted(polygon[0], r * period));
        }
    } else {
        // With three or more points, the last three are shifted back one period in front and the
        // first three forward one period behind, giving n + 3 four-point windows.
        for (std::size_t i = n - 3; i < n; ++i) {
            extended.push_back(shifted(polygon[i], -period));
        }
        extended.insert(extended.end(), polygon.begin(), polygon.end());
        for (std::size_t i = 0; i < 3; ++i) {
            extended.push_back(shifted(polygon[i], period));
        }
    }
    // If every window is skipped, the result is -2e9, which the caller's swing > 0 test counts as
    // flat.
    double low = 1e9;
    double high = -1e9;
    // Each run of four consecutive control points is one spline segment, sampled at 65 values of t
    // from 0 to 1.
    for (std::size_t s = 0; s + 3 < extended.size(); ++s) {
        if (extended[s].first == extended[s + 3].first) {
            continue; // no width
        }
        double const p0 = extended[s].second, p1 = extended[s + 1].second;
        double const p2 = extended[s + 2].second, p3 = extended[s + 3].second;
        for (int i = 0; i <= 64; ++i) {
            double const t = i / 64.0;
            double const u = 1.0 - t;
            // Uniform cubic B-spline basis over 6. The four weights sum to 6, so four equal levels
            // c give y = c; at t = 0, y = (p0 + 4 p1 + p2) / 6.
            double const y = (u * u * u * p0 + (3 * t * t * t - 6 * t * t + 4) * p1 +
                              (-3 * t * t * t + 3 * t * t + 3 * t + 1) * p2 + t * t * t * p3) /
                             6.0;
            low = std::min(low, y);
            high = std::max(high, y);
        }
    }
    return high - low;
}

Bytes readFile(fs::path const& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as bytes; a file that cannot be opened yields an empty vector, which
    // fails the size checks.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Header fields of the bank file are big-endian whatever the host's byte order: bytes 00 00 00 10
// give 16.
std::uint32_t bigEndian32(Bytes const& bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) |
           (std::uint32_t(bytes[at + 2]) << 8) | std::uint32_t(bytes[at + 3]);
}

// Directory of the built plug-in bundle, supplied by the build as SWIVELO_BUILT_BUNDLE_DIR.
fs::path const kBuiltBundle = SWIVELO_BUILT_BUNDLE_DIR;

TEST(FactoryBank, FileHasTheStandardHeader)
{
    Bytes const file = readFile(kBuiltBundle / "Contents/Resources/VstBank.fxb");
    // The file must hold exactly one header and one current-size chunk, with nothing after it.
    ASSERT_EQ(file.size(), std::size_t(kHeaderSize + Layout::BANK_CHUNK_SIZE));
    EXPECT_EQ(bigEndian32(file, 0), 0x43636E4Bu);                    // 'CcnK'
    EXPECT_EQ(bigEndian32(file, 4), std::uint32_t(file.size() - 8)); // bytes after this field
    EXPECT_EQ(bigEndian32(file, 8), 0x46424368u);                    // 'FBCh': one opaque chunk
    EXPECT_EQ(bigEndian32(file, 12), 1u);                            // format version
    EXPECT_EQ(bigEndian32(file, 16), 0x4E565331u);                   // 'NVS1', the plug-in's identifier
    EXPECT_EQ(bigEndian32(file, 24), 16u);                           // programs
    // Bytes 28 to 155, 128 in all, must be zero.
    EXPECT_EQ(Bytes(file.begin() + 28, file.begin() + 156), Bytes(128, 0));
    EXPECT_EQ(bigEndian32(file, 156), std::uint32_t(Layout::BANK_CHUNK_SIZE));
    // Unlike the header, the chunk's version is read in native order.
    EXPECT_EQ(getInt32(file.data() + kHeaderSize), 2); // native byte order
}

TEST(FactoryBank, GeneratorIsReproducible)
{
    TemporaryBundle scratch(false);
    fs::path const again = scratch.root() / "again.fxb";
    // Both paths are quoted so that spaces survive the shell; a nonzero exit status fails before
    // any comparison is made.
    std::string const command = std::string("\"") + SWIVELO_FACTORY_BANK_TOOL + "\" \"" + again.string() + "\"";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(readFile(again), readFile(kBuiltBundle / "Contents/Resources/VstBank.fxb"));
}

TEST_F(VstDocumentTest, FactoryBankLoadsSixteenNamedProgramsInRange)
{
    // The override points at the plug-in binary inside the built bundle, so the document loads
    // that bundle's Resources/VstBank.fxb.
    ScopedBundleOverride override(kBuiltBundle / "Contents/x86_64-linux/Swivelo.so");
    auto document = makeDocument();
    std::set<std::string> names;
    for (int k = 0; k < 16; ++k) {
        SCOPED_TRACE("program " + std::to_string(k));
        Bytes const program = programOf(*document, k);
        EXPECT_EQ(getInt32(program.data()), 2);
        char name[24];
        document->getProgramName(k, name);
        EXPECT_FALSE(std::string(name).empty());
        names.insert(name);
        // Nothing but zeros behind the name.
        for (std::size_t i = std::string(name).size(); i < 24; ++i) {
            EXPECT_EQ(program[4 + i], 0) << "name byte " << i;
        }

        // True only for whole numbers from 0 to last, such as the index values of the choice
        // parameters 0 to 4.
        auto isIndex = [](float v, int last) { return v >= 0.0f && v <= float(last) && v == std::floor(v); };
        EXPECT_TRUE(isIndex(document->getParameter(k, 0), 17)) << "Loop Length";
        EXPECT_TRUE(isIndex(document->getParameter(k, 1), 9)) << "Used Wave";
        EXPECT_TRUE(isIndex(document->getParameter(k, 2), 9)) << "Visible Wave";
        EXPECT_TRUE(isIndex(document->getParameter(k, 3), 2)) << "Interpolation";
        EXPECT_TRUE(isIndex(document->getParameter(k, 4), 1)) << "LFO Type";
        float const speed = document->getParameter(k, 5);
        EXPECT_TRUE(speed >= 0.0f && speed <= 1.0f) << "Speed";
        for (int id = 6; id < 24; ++id) {
            EXPECT_EQ(document->getParameter(k, id), 0.0f) << "reserved " << id;
        }

        int activeWaves = 0;
        for (int w = 0; w < 10; ++w) {
            std::vector<std::pair<int, float>> polygon;
            for (int p = 0; p < 20; ++p) {
                // From id 24 on: 10 waves of 20 points, three values each (x, y, type), 60 per
                // wave; 24 + 600 = 624. Wave 2 point 5 starts at id 24 + 120 + 15 = 159.
                int const base = 24 + 60 * w + 3 * p;
                float const x = document->getParameter(k, base);
                float const y = document->getParameter(k, base + 1);
                float const type = document->getParameter(k, base + 2);
                // The editor's grid: k / 8192 up to 8191 / 8192.
                EXPECT_TRUE(x >= 0.0f && x <= 8191.0f / 8192.0f && x * 8192.0f == std::floor(x * 8192.0f))
                    << "X of wave " << w << " point " << p << ": " << x;
                EXPECT_TRUE(y >= 0.0f && y <= 1.0f) << "Y of wave " << w << " point " << p << ": " << y;
                EXPECT_TRUE(type == 0.0f || type == 0.25f || type == 0.5f || type == 0.75f)
                    << "Type of wave " << w << " point " << p << ": " << type;
                // Type 0, 0.25, 0.5 or 0.75 gives 0 to 3 copies of the point; type 0 drops the
                // point from the polygon.
                int const multiplicity = static_cast<int>(type * 4.0f);
                // upper_bound inserts after points of equal x, so they keep their input order. y
                // is mapped from 0..1 to -1..1, which is the range renderedSwing works in.
                auto at =
                    std::upper_bound(polygon.begin(), polygon.end(), int(x * 32768.0f),
                                     [](int value, std::pair<int, float> const& point) { return value < point.first; });
                polygon.insert(at, multiplicity, std::make_pair(int(x * 32768.0f), y + y - 1.0f));
            }
            double const swing = renderedSwing(polygon);
            activeWaves += swing > 0.0 ? 1 : 0;
            if (w == int(document->getParameter(k, 1))) {
                // The played waveform sweeps at least a quarter of the way
                // to each side and back: the pan moves audibly.
                EXPECT_GE(swing, 0.5) << "used wave " << w;
            }
        }
        EXPECT_EQ(activeWaves, 10) << "every waveform holds a shape";

        // Its rate, at 120 beats per minute in "Beat", lies between one
        // sweep in ten seconds and twenty per second.
        double const sixtyFourths[] = {0.5, 1, 2, 4, 8, 12, 16, 24, 32, 48, 64, 96, 128, 196, 256, 512, 1024, 2048};
        // In "Beat" (type 0), Loop Length picks a count of sixty-fourths, and 3.75 s is 240 / 64:
        // 64 of them at 120 BPM take 2 s, giving 0.5 Hz. Otherwise the rate is 0.02 * 2^(18 *
        // speed), so speed 0.5 gives 10.24 Hz.
        double const hz = document->getParameter(k, 4) == 0.0f
                              ? 120.0 / (sixtyFourths[int(document->getParameter(k, 0))] * 3.75)
                              : std::pow(2.0, speed * 18.0) * 0.02;
        EXPECT_GE(hz, 0.1);
        EXPECT_LE(hz, 20.0);
    }
    // Sixteen distinct names in the set means no two programs share a name.
    EXPECT_EQ(names.size(), 16u) << "names are distinct";
}

} // namespace
