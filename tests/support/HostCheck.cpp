/*
 * Runs a fixed table of checks against a loaded effect module and prints one "ok" or "FAIL" line
 * per check. row calls a member check with an empty complaint list, joins whatever it collected,
 * and adds failures to m_failures. Most checks start their own TestHost at 44.1 kHz, so no state
 * carries from one check to the next. The last row of run, recordScriptedState, fills m_reads,
 * m_bank and m_programChunk, and runAndExchange writes those to files after run. crossLoad takes a
 * bank saved by another process and checks that it loads and comes back unchanged.
 */
#include "support/HostCheck.h"

#include "platform/vst/ERect.h"
#include "support/TestHost.h"
#include "support/VstModule.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <thread>

namespace hxtest {

namespace {

// Sizes and counts the effect must report exactly: programs, parameters, both chunk sizes and the
// editor rectangle.
constexpr int kPrograms = 16;
constexpr int kParameters = 624;
constexpr int kBankChunkBytes = 40388;
constexpr int kProgramChunkBytes = 2524;
constexpr int kEditorWidth = 499;
constexpr int kEditorHeight = 669;
// Parameter ids the checks write by name; other ids appear as plain numbers below.
constexpr int kLoopLengthId = 0;
constexpr int kLfoTypeId = 4;
constexpr float kSampleRate = 44100.0f;
constexpr int kLongBlock = 8192;
// Four sub-blocks of 512 frames: 46 ms at 44.1 kHz.
constexpr int kWarmUpFrames = 4 * 512;

// Complaint text with the values that made it.
template <typename... Args>
std::string say(char const* format, Args... args)
{
    // snprintf truncates at 511 characters, so a long complaint is cut short rather than
    // overflowing.
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The complaint text is built before the call even when the condition holds; it is only stored
// when the condition fails.
void expect(std::vector<std::string>& complaints, bool holds, std::string const& complaint)
{
    if (!holds) {
        complaints.push_back(complaint);
    }
}

// A centred 441 Hz sine.
std::vector<float> sine(std::size_t frames)
{
    std::vector<float> out(frames);
    for (std::size_t k = 0; k < frames; ++k) {
        // At 44100 Hz a 441 Hz sine repeats every 100 frames exactly; its amplitude is 0.5.
        out[k] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * static_cast<double>(k) / kSampleRate));
    }
    return out;
}

// Frames whose l^2 + r^2 is not 2x^2 within the pan law's float rounding
// (1e-5 relative): a gain pair that is not sqrt(2p), sqrt(2(1-p)).
int panLawBreaks(std::vector<float> const& x, std::vector<float> const& l, std::vector<float> const& r,
                 std::size_t from)
{
    int breaks = 0;
    for (std::size_t k = from; k < x.size(); ++k) {
        // With gains sqrt(2p) and sqrt(2(1-p)), l^2 + r^2 = 2p x^2 + 2(1-p) x^2 = 2x^2 for any p.
        // For example, p = 0.5 gives l = r = x and a sum of 2x^2.
        double const expected = 2.0 * double(x[k]) * double(x[k]);
        double const got = double(l[k]) * double(l[k]) + double(r[k]) * double(r[k]);
        // The absolute 1e-12 term lets silent frames pass. Because the test is negated, a NaN in
        // either channel also counts as a break.
        if (!(std::fabs(got - expected) <= 1e-5 * expected + 1e-12)) {
            ++breaks;
        }
    }
    return breaks;
}

bool writeFile(std::string const& path, std::string const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // False when the file could not be opened or the write failed.
    return static_cast<bool>(out);
}

std::string asString(std::vector<unsigned char> const& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A started effect, or null with the complaint that there is none.
std::unique_ptr<TestHost> startHost(VstModule const& module, std::vector<std::string>& complaints, int blockSize = 512)
{
    // The returned host has already been started at 44.1 kHz with the given block size.
    std::unique_ptr<TestHost> host(new TestHost(module));
    if (host->effect() == nullptr) {
        complaints.push_back("the entry returned no effect");
        return nullptr;
    }
    host->start(kSampleRate, blockSize);
    return host;
}

} // namespace

HostCheck::HostCheck(VstModule const& module)
    : m_module(module)
{
}

void HostCheck::row(std::ostream& out, char const* name, void (HostCheck::*check)(Complaints&))
{
    Complaints complaints;
    (this->*check)(complaints);
    if (complaints.empty()) {
        out << "ok   " << name << "\n";
        return;
    }
    std::string all;
    for (std::string const& complaint : complaints) {
        // Joins all complaints into one line, separated by "; ".
        all += (all.empty() ? "" : "; ") + complaint;
    }
    out << "FAIL " << name << ": " << all << "\n";
    m_failures.push_back(std::string(name) + ": " + all);
}

bool HostCheck::run(std::ostream& out)
{
    // Clearing the failures first lets run be called again on the same object.
    m_failures.clear();
    // An unloaded module yields one FAIL line and no rows at all.
    if (!m_module.isLoaded()) {
        out << "FAIL module: " << m_module.error() << "\n";
        m_failures.push_back("module: " + m_module.error());
        return false;
    }
    row(out, "identity", &HostCheck::checkIdentity);
    row(out, "editor", &HostCheck::checkEditor);
    row(out, "parameters", &HostCheck::checkParameters);
    row(out, "programs", &HostCheck::checkPrograms);
    row(out, "chunks", &HostCheck::checkChunks);
    row(out, "processing", &HostCheck::checkProcessing);
    row(out, "automation", &HostCheck::checkAutomation);
    row(out, "time information with its valid flags off", &HostCheck::checkTimeInfoFlags);
    row(out, "warm-up at 8192-frame blocks", &HostCheck::checkWarmUp);
    // This row has to run last in the table: runAndExchange saves its recordings.
    row(out, "scripted programs, reads and chunks", &HostCheck::recordScriptedState);
    return m_failures.empty();
}

bool HostCheck::crossLoad(std::vector<unsigned char> const& bank, std::ostream& out)
{
    m_crossBank = bank;
    // Success is judged only by whether this row added a failure, not by failures left over from
    // run.
    std::size_t const before = m_failures.size();
    row(out, "a bank saved elsewhere loads and comes back byte for byte", &HostCheck::checkCrossLoad);
    return m_failures.size() == before;
}

bool HostCheck::runAndExchange(std::string const& crossFile, std::string const& outDir, std::ostream& out)
{
    bool passed = run(out);
    if (!crossFile.empty()) {
        std::ifstream in(crossFile, std::ios::binary);
        // A missing or unreadable file gives an empty bank, which checkCrossLoad reports as a
        // complaint.
        std::vector<unsigned char> const bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // crossLoad sits on the left of && so the row runs even when run already failed.
        passed = crossLoad(bank, out) && passed;
    }
    if (!outDir.empty()) {
        // The && chain stops at the first file that cannot be written.
        bool const written = writeFile(outDir + "/bank.chunk", asString(m_bank)) &&
                             writeFile(outDir + "/program.chunk", asString(m_programChunk)) &&
                             writeFile(outDir + "/reads.txt", formatReads(m_reads));
        if (!written) {
            out << "FAIL results: cannot write to " << outDir << "\n";
            m_failures.push_back("results: cannot write to " + outDir);
            passed = false;
        }
    }
    // std::endl flushes, so the verdict shows even if the process ends right after.
    out << (passed ? "all rows passed" : "some rows failed") << std::endl;
    return passed;
}

void HostCheck::checkCrossLoad(Complaints& complaints)
{
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    if (m_crossBank.empty()) {
        complaints.push_back("no bank to load (an empty or unreadable file)");
        return;
    }
    // The false argument selects the whole bank rather than one program.
    intptr_t const accepted = host->setChunk(m_crossBank, false);
    expect(complaints, accepted == 1, say("the bank was refused (%ld)", static_cast<long>(accepted)));
    expect(complaints, host->getChunk(false) == m_crossBank, "the bank does not come back byte for byte");
}

std::string HostCheck::formatReads(std::vector<float> const& reads)
{
    std::ostringstream text;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        uint32_t bits = 0;
        std::memcpy(&bits, &reads[i], sizeof bits);
        // One line per read: program, parameter id and the float's bits in hex, so values compare
        // exactly across processes. With 624 reads per program, read 625 prints as "1 1 <bits>".
        text << i / kParameters << " " << i % kParameters << " " << std::hex << bits << std::dec << "\n";
    }
    return text.str();
}

void HostCheck::checkIdentity(Complaints& complaints)
{
    // This host is never started; the entry call made when it is constructed is what
    // versionQueries counts.
    TestHost host(m_module);
    hx::AEffect* const e = host.effect();
    if (e == nullptr) {
        complaints.push_back("the entry returned no effect");
        return;
    }
    // The flags must match exactly, so any extra flag fails the check as well.
    int32_t const flags = hx::effFlagsHasEditor | hx::effFlagsCanReplacing | hx::effFlagsProgramChunks;
    expect(complaints, host.versionQueries >= 1, "the entry did not ask the host's version");
    expect(complaints, e->magic == hx::kEffectMagic, "magic");
    expect(complaints, e->numPrograms == kPrograms, say("%d programs", e->numPrograms));
    expect(complaints, e->numParams == kParameters, say("%d parameters", e->numParams));
    expect(complaints, e->numInputs == 2 && e->numOutputs == 2, say("%d in, %d out", e->numInputs, e->numOutputs));
    expect(complaints, e->flags == flags, say("flags %d, expected %d", e->flags, flags));
    expect(complaints, e->uniqueID == hx::vstFourCC('N', 'V', 'S', '1'), "unique id");
    expect(complaints, e->version == 2, say("version %d", e->version));
    expect(complaints, host.text(hx::effGetEffectName) == "Swivelo", "effect name");
    expect(complaints, host.text(hx::effGetVendorString) == "Norvantis", "vendor");
    expect(complaints, host.text(hx::effGetProductString) == "Norvantis Swivelo", "product");
    expect(complaints, host.dispatch(hx::effGetVendorVersion) == 2, "vendor version");
    expect(complaints, host.dispatch(hx::effGetPlugCategory) == 1, "category");
    expect(complaints, host.dispatch(hx::effGetVstVersion) == 2400, "interface version");
    // dispatch takes a non-const pointer, hence the const_cast on the literal.
    expect(complaints, host.dispatch(hx::effCanDo, 0, 0, const_cast<char*>("receiveVstTimeInfo")) == 1, "canDo");
}

// The editor is declared in every set-up, its rectangle needs no editor
// process, and nothing but an open with a window starts one. Closed from
// another thread, as some hosts close from their processing thread.
void HostCheck::checkEditor(Complaints& complaints)
{
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    hx::ERect* rect = nullptr;
    // effEditGetRect writes a pointer to the effect's own rectangle into rect.
    intptr_t const rectAnswer = host->dispatch(hx::effEditGetRect, 0, 0, &rect);
    expect(complaints, rectAnswer == 1 && rect != nullptr, "no editor rectangle");
    if (rect != nullptr) {
        expect(complaints,
               rect->top == 0 && rect->left == 0 && rect->bottom == kEditorHeight && rect->right == kEditorWidth,
               say("rectangle %d,%d,%d,%d", rect->top, rect->left, rect->bottom, rect->right));
    }
    // An open without a window must be refused with 0, because only an open with a window may
    // start an editor process.
    expect(complaints, host->dispatch(hx::effEditOpen, 0, 0, nullptr) == 0, "a null window was taken");
    expect(complaints, host->dispatch(hx::effEditIdle) == 0, "effEditIdle answered");
    expect(complaints, host->dispatch(hx::effEditClose) == 0, "effEditClose answered");
    // The lambda captures host by reference, so join has to finish before host leaves scope.
    std::thread closing([&host]() { host->close(); });
    closing.join();
}

void HostCheck::checkParameters(Complaints& complaints)
{
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    struct Name
    {
        int id;
        char const* name;
    };
    // Id 624 is one past the last parameter and must have an empty name.
    Name const names[] = {{0, "Loop Length"}, {4, "LFO Type"},         {5, "Speed"}, {6, "-"},
                          {24, "Wave1.1 X"},  {623, "Wave10.20 Type"}, {624, ""}};
    for (Name const& n : names) {
        std::string const got = host->text(hx::effGetParamName, n.id);
        expect(complaints, got == n.name, say("name of %d is \"%s\"", n.id, got.c_str()));
    }
    for (int id = 0; id < kParameters; ++id) {
        // Stops at the first wrong label, so the row gets one complaint instead of up to 624.
        if (host->text(hx::effGetParamLabel, id) != "[value]") {
            complaints.push_back(say("label of %d", id));
            break;
        }
    }
    // Host value written -> host value read: menus in steps of their entries
    // (18 loop lengths, ten waves, three interpolations, two LFO types), the
    // speed and points continuous, a point's type in quarters, reserved and
    // unknown ids 0, NaN as 0, values outside 0..1 bounded to it.
    struct Write
    {
        int id;
        float write;
        float read;
        char const* display;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Reads are compared with ==, so the stored value has to be exactly the listed float. The 624
    // entry has no display text, so only its read is checked.
    Write const writes[] = {
        {kLfoTypeId, 1.0f, 0.5f, "0.50"},
        {kLfoTypeId, 0.49f, 0.0f, "0.00"},
        {kLoopLengthId, 1.0f, 17.0f / 18.0f, "0.94"},
        {kLoopLengthId, 6.0f / 18.0f, 6.0f / 18.0f, "0.33"},
        {3, 0.5f, 1.0f / 3.0f, "0.33"},
        {1, 0.95f, 0.9f, "0.90"},
        {5, 0.3f, 0.3f, "0.30"},
        {24, 0.7f, 0.7f, "0.70"},
        {26, 0.3f, 0.25f, "0.25"},
        {5, nan, 0.0f, "0.00"},
        {5, 1.5f, 1.0f, "1.00"},
        {5, -2.0f, 0.0f, "0.00"},
        {623, 1.5f, 0.75f, "0.75"},
        {623, -2.0f, 0.0f, "0.00"},
        {10, 0.5f, 0.0f, "0.00"},
        {624, 0.5f, 0.0f, nullptr},
    };
    for (Write const& w : writes) {
        host->setParameter(w.id, w.write);
        float const read = host->getParameter(w.id);
        expect(complaints, read == w.read,
               say("id %d: wrote %g, read %.9g, expected %.9g", w.id, w.write, read, w.read));
        if (w.display != nullptr) {
            std::string const display = host->text(hx::effGetParamDisplay, w.id);
            expect(complaints, display == w.display, say("id %d shows \"%s\"", w.id, display.c_str()));
        }
    }
    // What a host read, written back (as it restores automation), stays.
    for (int id = 0; id < kParameters; ++id) {
        float const read = host->getParameter(id);
        host->setParameter(id, read);
        if (host->getParameter(id) != read) {
            complaints.push_back(say("id %d does not keep its own value %.9g", id, read));
            break;
        }
    }
}

void HostCheck::checkPrograms(Complaints& complaints)
{
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    for (int i = 0; i < kPrograms; ++i) {
        std::vector<char> name(64, 'x');
        // The program index goes in the index slot and -1 in the value slot; a name must be
        // between 1 and 23 characters.
        intptr_t const answer = host->dispatch(hx::effGetProgramNameIndexed, i, -1, name.data());
        std::string const indexed(name.data());
        expect(complaints, answer == 1 && !indexed.empty() && indexed.size() <= 23, say("name of program %d", i));
        host->dispatch(hx::effSetProgram, 0, i);
        expect(complaints, host->dispatch(hx::effGetProgram) == i, say("program %d not selected", i));
        expect(complaints, host->text(hx::effGetProgramName) == indexed, say("current name of program %d", i));
    }
    // Index 16 is out of range and must leave program 15, the last one the loop selected.
    host->dispatch(hx::effSetProgram, 0, kPrograms);
    expect(complaints, host->dispatch(hx::effGetProgram) == kPrograms - 1, "program 16 was selected");
    char renamed[] = "A name longer than twenty-three characters";
    host->dispatch(hx::effSetProgramName, 0, 0, renamed);
    // The name must be cut to its first 23 characters.
    expect(complaints, host->text(hx::effGetProgramName) == std::string(renamed, 23), "renamed program");
}

void HostCheck::checkChunks(Complaints& complaints)
{
    // a produces the chunks and b loads them, so a load is proved on a second instance.
    auto a = startHost(m_module, complaints);
    auto b = startHost(m_module, complaints);
    if (!a || !b) {
        return;
    }
    a->dispatch(hx::effSetProgram, 0, 3);
    a->setParameter(kLfoTypeId, 1.0f);
    a->setParameter(5, 0.625f);
    a->setParameter(30, 0.25f);
    std::vector<unsigned char> const bank = a->getChunk(false);
    std::vector<unsigned char> const program = a->getChunk(true);
    expect(complaints, bank.size() == kBankChunkBytes, say("bank of %zu bytes", bank.size()));
    expect(complaints, program.size() == kProgramChunkBytes, say("program of %zu bytes", program.size()));

    b->dispatch(hx::effSetProgram, 0, 3);
    expect(complaints, b->setChunk(bank, false) == 1, "bank refused");
    expect(complaints, b->getChunk(false) == bank, "bank not kept byte for byte");
    // The LFO type was written as 1.0 and reads back as 0.5, the same step as in checkParameters.
    expect(complaints, b->getParameter(kLfoTypeId) == 0.5f && b->getParameter(5) == 0.625f,
           "bank values not read back");
    b->dispatch(hx::effSetProgram, 0, 7);
    expect(complaints, b->setChunk(program, true) == 1, "program refused");
    expect(complaints, b->getChunk(true) == program, "program not kept byte for byte");
    // A program chunk loads into the current slot, 7, without changing which program is selected.
    expect(complaints, b->dispatch(hx::effGetProgram) == 7, "a program chunk left the current slot");

    std::vector<unsigned char> newer = program;
    int32_t const seven = 7;
    // Puts 7 into the chunk's first 32 bits in native byte order, giving a chunk that must be
    // refused.
    std::memcpy(newer.data(), &seven, sizeof seven);
    expect(complaints, b->setChunk(newer, true) == 0, "a newer program was taken");
    expect(complaints, b->getChunk(true) == program, "a refused program changed the stored one");
    std::vector<unsigned char> const stored = b->getChunk(false);
    // Forty zero bytes must be refused and must leave the stored bank unchanged.
    expect(complaints, b->setChunk(std::vector<unsigned char>(40, 0), false) == 0, "a 40-byte bank was taken");
    expect(complaints, b->getChunk(false) == stored, "a refused bank changed the stored one");
}

void HostCheck::checkProcessing(Complaints& complaints)
{
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    host->setPlaying(true);
    // The warm-up counts sub-blocks, not frames: four short calls pass
    // through bit for bit, each channel its own signal.
    for (int call = 0; call < 4; ++call) {
        // Distinct seeds per call and per channel mean that a channel swap or a stale buffer would
        // show up as a difference.
        std::vector<float> l = TestHost::noise(256, 10u + call);
        std::vector<float> r = TestHost::noise(256, 20u + call);
        std::vector<float> const l0 = l;
        std::vector<float> const r0 = r;
        // Processes in place: input and output share buffers.
        host->process(l.data(), r.data(), l.data(), r.data(), 256);
        expect(complaints, l == l0 && r == r0, say("256-frame call %d of the warm-up did not pass through", call));
    }
    std::size_t const frames = 44100;
    std::vector<float> const x = TestHost::noise(frames, 99);
    std::vector<float> l = x;
    std::vector<float> r = x;
    // One second of audio in 512-frame blocks, with the same signal on both channels.
    host->processInBlocks(l, r, {512});
    int const breaks = panLawBreaks(x, l, r, 0);
    expect(complaints, breaks == 0, say("%d frames off the pan law", breaks));
    int moved = 0;
    // Counting starts after the warm-up, whose frames pass through unchanged. A frame counts as
    // panned when its channels differ by more than a thousandth of |x|.
    for (std::size_t k = kWarmUpFrames; k < frames; ++k) {
        moved += std::fabs(l[k] - r[k]) > 1e-3f * std::fabs(x[k]) ? 1 : 0;
    }
    expect(complaints, moved > 0, "nothing panned");

    // A host block above 512 frames sounds as the same signal in sub-blocks
    // (transport stopped, so synchronisation plays no part).
    auto a = startHost(m_module, complaints);
    auto b = startHost(m_module, complaints);
    if (!a || !b) {
        return;
    }
    std::vector<float> la = TestHost::noise(3900, 5);
    std::vector<float> ra = la;
    std::vector<float> lb = la;
    std::vector<float> rb = la;
    // The sizes in b's list add up to 1300, so both hosts see the same frames in different slices.
    a->processInBlocks(la, ra, {1300});
    b->processInBlocks(lb, rb, {512, 512, 276});
    // Compared bit for bit with ==.
    expect(complaints, la == lb && ra == rb, "a 1300-frame block differs from its sub-blocks");
}

void HostCheck::checkAutomation(Complaints& complaints)
{
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    for (int id = 0; id < kParameters; ++id) {
        if (host->dispatch(hx::effCanBeAutomated, id) != 1) {
            complaints.push_back(say("%d cannot be automated", id));
            break;
        }
    }
    // The id one past the last must answer 0.
    expect(complaints, host->dispatch(hx::effCanBeAutomated, kParameters) == 0, "624 can be automated");
    // Dropping the calls recorded so far means the countOf checks below see only calls made after
    // the writes.
    host->calls.clear();
    // Every seventh id: 0, 7, ... up to 623.
    for (int id = 0; id < kParameters; id += 7) {
        host->setParameter(id, 0.5f);
    }
    // Automated while it plays, block by block: the LFO type, the speed and
    // the points' values and types; whatever they do, every frame keeps
    // the pan law.
    host->setPlaying(true);
    int breaks = 0;
    for (int block = 0; block < 64; ++block) {
        // Cycles the LFO type through 0, 0.5 and 1.0, the speed through sevenths from 0 to 1, and
        // ids 24 to 63 through quarters.
        host->setParameter(kLfoTypeId, static_cast<float>(block % 3) * 0.5f);
        host->setParameter(5, static_cast<float>(block % 7) / 6.0f);
        host->setParameter(24 + block % 40, static_cast<float>(block % 5) / 4.0f);
        std::vector<float> const x = TestHost::noise(512, 300u + block);
        std::vector<float> l = x;
        std::vector<float> r = x;
        host->process(l.data(), r.data(), l.data(), r.data(), 512);
        breaks += panLawBreaks(x, l, r, 0);
    }
    expect(complaints, breaks == 0, say("%d frames off the pan law while automated", breaks));
    expect(complaints,
           host->countOf(hx::audioMasterAutomate) == 0 && host->countOf(hx::audioMasterBeginEdit) == 0 &&
               host->countOf(hx::audioMasterEndEdit) == 0,
           "host writes were sent back to the host");
}

// A host that reports a song position or a tempo with its valid flag off
// (one reports "playing" at position 0 on every block, flag off): the value
// counts as absent. The oscillator then runs on from its own phase at the
// last valid tempo, exactly as with a stopped transport at that tempo; only
// a valid position re-locks it, here at every block (the control row).
void HostCheck::checkTimeInfoFlags(Complaints& complaints)
{
    // Twelve 8192-frame blocks, 98304 frames in all.
    std::size_t const frames = 12 * kLongBlock;
    std::vector<float> const x = sine(frames);
    // Each render starts a fresh host, so every run begins from the same oscillator phase and only
    // its inputs differ.
    auto render = [this, &x, &complaints](int flags, double tempo, bool playing, bool advance) {
        auto host = startHost(m_module, complaints, kLongBlock);
        std::vector<float> l = x;
        std::vector<float> r = x;
        if (!host) {
            return std::make_pair(std::vector<float>(), std::vector<float>());
        }
        // Tempo-synced: "Beat", a quarter note per cycle.
        host->setParameter(kLfoTypeId, 0.0f);
        // 6/18 selects the loop-length entry that reads back as 6/18.
        host->setParameter(kLoopLengthId, 6.0f / 18.0f);
        host->timeInfo.flags = flags;
        host->timeInfo.tempo = tempo;
        host->timeInfo.ppqPos = 0.0;
        host->setPlaying(playing);
        // With advance false the host keeps reporting position 0 on every block, as the cases
        // below need.
        host->advancePosition = advance;
        host->processInBlocks(l, r, {kLongBlock});
        return std::make_pair(l, r);
    };
    int const both = hx::kVstTempoValid | hx::kVstPpqPosValid;
    // The two free-running references play with the transport stopped and both flags valid, at
    // different tempos.
    auto const free120 = render(both, 120.0, false, true);
    auto const free90 = render(both, 90.0, false, true);
    if (free120.first.empty()) {
        return;
    }
    // If the tempo changed nothing, the equalities below would prove nothing.
    expect(complaints, free120 != free90, "the tempo made no difference");
    struct Case
    {
        char const* label;
        int flags;
        double tempo;
        bool sameAsFree120;
        bool sameAsFree90;
    };
    // For example, with no flags and 60 BPM reported, the output must still equal the 120 BPM free
    // run and differ from the 90 BPM one.
    Case const cases[] = {
        {"playing at position 0, position flag off, 120 BPM", hx::kVstTempoValid, 120.0, true, false},
        {"playing at position 0, position flag off, 90 BPM", hx::kVstTempoValid, 90.0, false, true},
        {"playing at position 0, no flags, 60 BPM reported", 0, 60.0, true, false},
        {"playing at position 0, position valid (re-locks every block)", both, 120.0, false, false},
    };
    for (Case const& c : cases) {
        auto const got = render(c.flags, c.tempo, true, false);
        // Each case must match a reference exactly when it is marked the same, and differ from it
        // otherwise; the complaint wording follows from that flag.
        expect(complaints, (got == free120) == c.sameAsFree120,
               say("%s: %s free-running at 120 BPM", c.label, c.sameAsFree120 ? "differs from" : "sounds like"));
        expect(complaints, (got == free90) == c.sameAsFree90,
               say("%s: %s free-running at 90 BPM", c.label, c.sameAsFree90 ? "differs from" : "sounds like"));
    }
}

void HostCheck::checkWarmUp(Complaints& complaints)
{
    // A single 8192-frame call, so the warm-up has to be counted within one host block.
    auto host = startHost(m_module, complaints, kLongBlock);
    if (!host) {
        return;
    }
    host->setPlaying(true);
    std::vector<float> const x = TestHost::noise(kLongBlock, 7);
    std::vector<float> l = x;
    std::vector<float> r = x;
    host->process(l.data(), r.data(), l.data(), r.data(), kLongBlock);
    int passed = 0;
    // Counts the leading frames that came through unchanged on both channels.
    while (passed < kLongBlock && l[passed] == x[passed] && r[passed] == x[passed]) {
        ++passed;
    }
    expect(complaints, passed >= kWarmUpFrames, say("only %d frames passed through", passed));
    int moved = 0;
    // Of the 512 frames right after the 2048-frame warm-up, more than 400 must have changed.
    for (int k = kWarmUpFrames; k < kWarmUpFrames + 512; ++k) {
        moved += l[k] != x[k] || r[k] != x[k] ? 1 : 0;
    }
    expect(complaints, moved > 400,
           say("%d of the 512 frames after the first 2048 (46 ms at 44.1 kHz) were panned", moved));
    int const breaks = panLawBreaks(x, l, r, 0);
    expect(complaints, breaks == 0, say("%d frames off the pan law", breaks));
}

// The same program selections and host writes in every process, recording
// what a host reads back and the chunks it saves.
void HostCheck::recordScriptedState(Complaints& complaints)
{
    // Cleared first so that a second run does not append to the old reads.
    m_reads.clear();
    auto host = startHost(m_module, complaints);
    if (!host) {
        return;
    }
    int const written[] = {0, 1, 2, 3, 4, 5, 10, 24, 26, 300, 623};
    for (int program = 0; program < kPrograms; ++program) {
        host->dispatch(hx::effSetProgram, 0, program);
        for (int id : written) {
            // Deterministic values: for id 5 in program 2, (35 + 6) % 17 = 7, so 7/16 = 0.4375 is
            // written in every process.
            host->setParameter(id, static_cast<float>((id * 7 + program * 3) % 17) / 16.0f);
        }
        for (int id = 0; id < kParameters; ++id) {
            // Records all 624 ids after each program's writes: 16 × 624 = 9984 reads.
            m_reads.push_back(host->getParameter(id));
        }
    }
    // Both chunks are taken with program 15 selected, so the program chunk holds program 15.
    m_bank = host->getChunk(false);
    m_programChunk = host->getChunk(true);
    expect(complaints, m_bank.size() == kBankChunkBytes, say("bank of %zu bytes", m_bank.size()));
    expect(complaints, m_programChunk.size() == kProgramChunkBytes, say("program of %zu bytes", m_programChunk.size()));
}

} // namespace hxtest
