#include "render/RenderJob.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace hxtools {

namespace {

void put16(std::FILE* f, uint16_t v)
{
    unsigned char const b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    std::fwrite(b, 1, 2, f);
}

void put32(std::FILE* f, uint32_t v)
{
    unsigned char const b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                                static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
    std::fwrite(b, 1, 4, f);
}

} // namespace

RenderJob::RenderJob(char const* sourceOption, char const* sourceValueName, std::string defaultSource)
    : m_sourceOption(sourceOption)
    , m_sourceValueName(sourceValueName)
    , m_source(std::move(defaultSource))
{
}

bool RenderJob::parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        bool const hasValue = i + 1 < argc;
        if (arg == m_sourceOption && hasValue) {
            m_source = argv[++i];
        } else if (arg == "--seconds-per-program" && hasValue) {
            m_secondsPerProgram = std::atof(argv[++i]);
        } else if (arg == "--tempo" && hasValue) {
            m_tempo = std::atof(argv[++i]);
        } else if (arg == "--program" && hasValue) {
            m_program = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && m_output.empty()) {
            m_output = arg;
        } else {
            return false;
        }
    }
    bool const secondsOk = m_secondsPerProgram > 0.0 && m_secondsPerProgram <= 600.0;
    bool const tempoOk = m_tempo >= 20.0 && m_tempo <= 999.0;
    bool const programOk = m_program >= -1 && m_program < kProgramCount;
    return !m_output.empty() && secondsOk && tempoOk && programOk;
}

void RenderJob::printUsage(char const* programName) const
{
    std::fprintf(stderr,
                 "usage: %s OUTPUT.wav [%s %s] [--seconds-per-program S (0..600)] [--tempo BPM (20..999)] "
                 "[--program N (0..15)]\n",
                 programName, m_sourceOption, m_sourceValueName);
}

int RenderJob::firstProgram() const
{
    return m_program < 0 ? 0 : m_program;
}

int RenderJob::lastProgram() const
{
    return m_program < 0 ? kProgramCount - 1 : m_program;
}

size_t RenderJob::framesPerProgram() const
{
    return static_cast<size_t>(m_secondsPerProgram * kSampleRate);
}

size_t RenderJob::totalFrames() const
{
    return framesPerProgram() * static_cast<size_t>(lastProgram() - firstProgram() + 1);
}

// A steady, centred test signal that makes the panning easy to hear: a soft
// chord on both channels with a short click on every beat.
void RenderJob::generate()
{
    m_left.assign(totalFrames(), 0.0f);
    m_right.assign(totalFrames(), 0.0f);
    double const framesPerBeat = kSampleRate * 60.0 / m_tempo;
    double const chord[] = {220.0, 277.18, 329.63};
    for (size_t i = 0; i < m_left.size(); ++i) {
        double const t = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        for (double f : chord) {
            value += 0.12 * std::sin(2.0 * M_PI * f * t);
        }
        double const beatPhase = std::fmod(static_cast<double>(i), framesPerBeat);
        if (beatPhase < 400.0) {
            value += 0.25 * std::exp(-beatPhase / 60.0) * std::sin(2.0 * M_PI * 1500.0 * t);
        }
        m_left[i] = static_cast<float>(value);
        m_right[i] = static_cast<float>(value);
    }
}

// 32-bit float WAV in the form readers take without a word: a `fmt ` chunk of
// 18 bytes (IEEE float, format 3, with its extension size of 0) and the `fact`
// chunk that every format other than integer PCM carries. A 16-byte `fmt `
// chunk or a missing `fact` chunk makes sox and libsndfile warn; sox also
// warns on the extensible form. Fields are little-endian.
bool RenderJob::writeWav() const
{
    constexpr uint16_t kFormatIeeeFloat = 3;
    constexpr uint16_t kChannels = 2;
    constexpr uint16_t kBytesPerSample = 4;
    constexpr uint32_t kFmtBytes = 18;
    constexpr uint32_t kFactBytes = 4;
    constexpr uint32_t kHeaderBytesAfterRiffSize = 4 + (8 + kFmtBytes) + (8 + kFactBytes) + 8;
    constexpr uint64_t kFrameBytes = uint64_t{kChannels} * kBytesPerSample;

    // The RIFF sizes are 32 bits: a longer file would wrap them.
    uint64_t const frames = m_left.size();
    if (frames * kFrameBytes + kHeaderBytesAfterRiffSize > UINT32_MAX) {
        std::fprintf(stderr, "%s: %zu frames do not fit in a WAV file\n", m_output.c_str(), m_left.size());
        return false;
    }
    std::FILE* f = std::fopen(m_output.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "could not write %s\n", m_output.c_str());
        return false;
    }
    uint32_t const dataBytes = static_cast<uint32_t>(frames * kFrameBytes);
    std::fwrite("RIFF", 1, 4, f);
    put32(f, kHeaderBytesAfterRiffSize + dataBytes);
    std::fwrite("WAVE", 1, 4, f);

    std::fwrite("fmt ", 1, 4, f);
    put32(f, kFmtBytes);
    put16(f, kFormatIeeeFloat);
    put16(f, kChannels);
    put32(f, kSampleRate);
    put32(f, static_cast<uint32_t>(kSampleRate * kFrameBytes));
    put16(f, static_cast<uint16_t>(kFrameBytes));
    put16(f, static_cast<uint16_t>(kBytesPerSample * 8));
    put16(f, 0); // no extension bytes follow

    std::fwrite("fact", 1, 4, f);
    put32(f, kFactBytes);
    put32(f, static_cast<uint32_t>(frames)); // frames per channel

    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (size_t i = 0; i < frames; ++i) {
        float const pair[2] = {m_left[i], m_right[i]};
        unsigned char bytes[8];
        std::memcpy(bytes, pair, sizeof bytes); // the machine is little-endian (x86_64)
        std::fwrite(bytes, 1, sizeof bytes, f);
    }
    bool const written = std::ferror(f) == 0;
    if (std::fclose(f) != 0 || !written) {
        std::fprintf(stderr, "could not write %s\n", m_output.c_str());
        return false;
    }
    return true;
}

} // namespace hxtools
