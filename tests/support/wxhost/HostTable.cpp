/*
 * Runs the host-level checks on the effect record through TestHost, and each check records one
 * pass or fail line in CheckLog. runHostTable stops early only when there is no effect record,
 * because every check reads through it; otherwise it runs the checks in a fixed order. The checks
 * share the host's state, so that order matters. checkChunks selects program 3 and changes
 * parameter 5 before it takes its chunks. checkProcessing makes the first process calls of the
 * run, which are the ones that must pass the input through, and checkAutomation comes after them.
 */
#include "support/wxhost/HostTable.h"

#include "support/SeededNoise.h"
#include "support/TestHost.h"
#include "support/wxhost/CheckLog.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace hxtest {

namespace {

constexpr std::size_t kProgramChunkBytes = 2524;
constexpr std::size_t kBankChunkBytes = 40388;

std::vector<float> noise(std::size_t frames, unsigned seed)
{
    return seededNoise(frames, seed);
}

void checkIdentity(TestHost& host, CheckLog& log)
{
    hx::AEffect const* const e = host.effect();
    log.check(e->magic == hx::kEffectMagic && e->numPrograms == 16 && e->numParams == 624 && e->numInputs == 2 &&
                  e->numOutputs == 2 && e->uniqueID == hx::vstFourCC('N', 'V', 'S', '1'),
              "identity record", "the effect record differs");
    log.check(host.text(hx::effGetEffectName) == "Swivelo" && host.text(hx::effGetVendorString) == "Norvantis" &&
                  host.dispatch(hx::effGetVstVersion) == 2400,
              "identity strings", host.text(hx::effGetEffectName) + " / " + host.text(hx::effGetVendorString));
}

void checkParameters(TestHost& host, CheckLog& log)
{
    log.check(host.text(hx::effGetParamName, 0) == "Loop Length" &&
                  host.text(hx::effGetParamName, 623) == "Wave10.20 Type",
              "parameter names", host.text(hx::effGetParamName, 0));
    float const nan = std::numeric_limits<float>::quiet_NaN();
    bool bounded = true;
    std::string detail;
    // The ids are 5, 30 and the last index, 623. Each gets an in-range value, one above 1, one
    // below 0 and a NaN.
    for (int id : {5, 30, 623}) {
        for (float value : {0.3f, 1.5f, -2.0f, nan}) {
            host.setParameter(id, value);
            float const read = host.getParameter(id);
            // Written as a negation so that a NaN read fails both comparisons and still counts as
            // out of range.
            if (!(read >= 0.0f && read <= 1.0f)) {
                bounded = false;
                // Only the last failure is kept in detail, and a later pass never clears bounded.
                detail = "parameter " + std::to_string(id) + " read " + std::to_string(read);
            }
        }
        // The value read back after writing 0.8 is written again and must then read back
        // unchanged. Any rounding the plug-in does to a stored value must therefore leave that
        // value as it is.
        host.setParameter(id, 0.8f);
        float const first = host.getParameter(id);
        host.setParameter(id, first);
        if (host.getParameter(id) != first) {
            bounded = false;
            detail = "parameter " + std::to_string(id) + " does not keep its own value";
        }
    }
    log.check(bounded, "parameters bounded and kept", detail);
}

void checkPrograms(TestHost& host, CheckLog& log)
{
    bool named = true;
    std::string detail;
    for (int i = 0; i < 16; ++i) {
        // The 64 zeroed bytes keep the name terminated, and text stops at its first NUL, so an
        // empty name gives an empty string.
        std::vector<char> name(64, '\0');
        host.dispatch(hx::effGetProgramNameIndexed, i, -1, name.data());
        std::string const text(name.data());
        // Switches to program i after reading its indexed name, so the name from effGetProgramName
        // must match the indexed one and effGetProgram must report i.
        host.dispatch(hx::effSetProgram, 0, i);
        if (text.empty() || text.size() > 23 || host.dispatch(hx::effGetProgram) != i ||
            host.text(hx::effGetProgramName) != text) {
            named = false;
            detail = "program " + std::to_string(i) + " \"" + text + "\"";
        }
    }
    log.check(named, "sixteen named programs", detail);
}

void checkChunks(TestHost& host, CheckLog& log)
{
    // Program 3 and a changed parameter 5 give the chunks a state to hold, and the bank chunk is
    // taken first.
    host.dispatch(hx::effSetProgram, 0, 3);
    host.setParameter(5, 0.625f);
    std::vector<unsigned char> const bank = host.getChunk(false);
    std::vector<unsigned char> const program = host.getChunk(true);
    log.check(bank.size() == kBankChunkBytes && program.size() == kProgramChunkBytes, "chunk sizes",
              std::to_string(bank.size()) + " and " + std::to_string(program.size()) + " bytes");
    // setChunk must answer 1, and the chunk read back must equal the one written, byte for byte.
    bool const bankBack = host.setChunk(bank, false) == 1 && host.getChunk(false) == bank;
    bool const programBack = host.setChunk(program, true) == 1 && host.getChunk(true) == program;
    log.check(bankBack && programBack, "chunks round trip byte for byte");
    // Forty zero bytes must be refused with 0, and the bank must still equal the one taken
    // earlier. That holds only because the round trip above put exactly that bank back.
    log.check(host.setChunk(std::vector<unsigned char>(40, 0), false) == 0 && host.getChunk(false) == bank,
              "a short bank is refused and nothing stored is lost");
}

// The first four calls pass the input through; from then on the pan law keeps
// l^2 + r^2 = 2x^2 for the same x on both channels, within float rounding of
// two products and two square roots (1e-5 relative).
void checkProcessing(TestHost& host, CheckLog& log)
{
    host.setPlaying(true);
    bool passedThrough = true;
    for (int call = 0; call < 4; ++call) {
        std::vector<float> l = noise(256, 10u + call), r = noise(256, 20u + call);
        std::vector<float> const l0 = l, r0 = r;
        // Input and output are the same buffers, so comparing against the copies l0 and r0 tests
        // that processing changed nothing.
        host.process(l.data(), r.data(), l.data(), r.data(), 256);
        passedThrough = passedThrough && l == l0 && r == r0;
    }
    log.check(passedThrough, "the first four calls pass through bit for bit");
    std::vector<float> const x = noise(44100, 99);
    std::vector<float> l = x, r = x;
    host.processInBlocks(l, r, {512, 8192});
    bool law = true;
    int moved = 0;
    for (std::size_t k = 0; k < x.size(); ++k) {
        // For example, x = 0.5 gives expected 0.5 and a tolerance of 5e-6 plus 1e-12. The 1e-12
        // keeps the tolerance above zero when x is 0.
        double const expected = 2.0 * double(x[k]) * double(x[k]);
        double const got = double(l[k]) * double(l[k]) + double(r[k]) * double(r[k]);
        law = law && std::fabs(got - expected) <= 1e-5 * expected + 1e-12;
        // An output with l == r == x would also satisfy the law, so at least one frame must have
        // channels more than 0.1% of |x| apart.
        moved += std::fabs(l[k] - r[k]) > 1e-3f * std::fabs(x[k]) ? 1 : 0;
    }
    log.check(law && moved > 0, "processing pans by the pan law", std::to_string(moved) + " frames moved");
}

// A host automating while it processes: values bounded, output finite and
// within the largest gain, and no host write echoed back as an edit.
void checkAutomation(TestHost& host, CheckLog& log)
{
    // This count is taken before any parameter writes and compared after all of them, so any
    // automate call the writes cause shows as a difference.
    int const automateBefore = host.countOf(hx::audioMasterAutomate);
    std::vector<float> l(512), r(512);
    bool finite = true;
    for (int block = 0; block < 64; ++block) {
        // Parameter 4 cycles through 0, 0.5 and 1, and parameter 5 steps in sixths from 0 to 1.
        // The third write reaches ids 24 to 63 in turn, with values in quarters from 0 to 1.
        host.setParameter(4, (block % 3) * 0.5f);
        host.setParameter(5, (block % 7) / 6.0f);
        host.setParameter(24 + block % 40, (block % 5) / 4.0f);
        std::vector<float> const in = noise(512, 300u + block);
        l = in;
        r = in;
        host.process(l.data(), r.data(), l.data(), r.data(), 512);
        for (std::size_t k = 0; k < l.size(); ++k) {
            // The bound is 1.4143 * 0.5, about 0.70715, for both channels.
            finite = finite && std::isfinite(l[k]) && std::isfinite(r[k]) && std::fabs(l[k]) <= 1.4143f * 0.5f &&
                     std::fabs(r[k]) <= 1.4143f * 0.5f;
        }
    }
    log.check(finite, "automation during processing keeps the output finite and bounded");
    log.check(host.countOf(hx::audioMasterAutomate) == automateBefore, "host writes are not echoed as edits");
}

} // namespace

void runHostTable(TestHost& host, CheckLog& log)
{
    if (!log.check(host.effect() != nullptr, "the entry returns an effect")) {
        return;
    }
    checkIdentity(host, log);
    checkParameters(host, log);
    checkPrograms(host, log);
    checkChunks(host, log);
    checkProcessing(host, log);
    checkAutomation(host, log);
}

} // namespace hxtest
