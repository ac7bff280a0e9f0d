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

// 32-bit float WAV (format 3), little-endian fields.
bool RenderJob::writeWav() const
{
    std::FILE* f = std::fopen(m_output.c_str(), "wb");
    if (f == nullptr) {
        std::fprintf(stderr, "could not write %s\n", m_output.c_str());
        return false;
    }
    uint32_t const frames = static_cast<uint32_t>(m_left.size());
    uint32_t const dataBytes = frames * 2 * 4;
    std::fwrite("RIFF", 1, 4, f);
    put32(f, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    put32(f, 16);
    put16(f, 3);
    put16(f, 2);
    put32(f, kSampleRate);
    put32(f, kSampleRate * 2 * 4);
    put16(f, 2 * 4);
    put16(f, 32);
    std::fwrite("data", 1, 4, f);
    put32(f, dataBytes);
    for (uint32_t i = 0; i < frames; ++i) {
        float const pair[2] = {m_left[i], m_right[i]};
        unsigned char bytes[8];
        std::memcpy(bytes, pair, sizeof bytes); // the machine is little-endian (x86_64)
        std::fwrite(bytes, 1, sizeof bytes, f);
    }
    if (std::fclose(f) != 0) {
        std::fprintf(stderr, "could not write %s\n", m_output.c_str());
        return false;
    }
    return true;
}

} // namespace hxtools
