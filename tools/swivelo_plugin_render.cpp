// The main job through the plug-in itself: loads the built Swivelo.so with the
// offline test host as a host would (entry, open, sample rate, block size,
// resume), plays a generated stereo signal through every factory program in
// turn with a running transport, and writes a WAV file.
//
//   swivelo-plugin-render OUTPUT.wav [--module PATH] [--seconds-per-program S]
//                         [--tempo BPM] [--program N]
//
// The factory builds the editor, so it needs an X11 display (scripts/run.sh
// starts one when there is none).

#include "support/TestHost.h"
#include "support/VstModule.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kSampleRate = 44100;
constexpr int kHostBlockFrames = 1024;
constexpr int kProgramCount = 16;

struct Options
{
    std::string output;
    std::string module = SWIVELO_DEFAULT_PLUGIN_MODULE;
    double secondsPerProgram = 4.0;
    double tempo = 120.0;
    int program = -1;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        bool const hasValue = i + 1 < argc;
        if (arg == "--module" && hasValue) {
            options.module = argv[++i];
        } else if (arg == "--seconds-per-program" && hasValue) {
            options.secondsPerProgram = std::atof(argv[++i]);
        } else if (arg == "--tempo" && hasValue) {
            options.tempo = std::atof(argv[++i]);
        } else if (arg == "--program" && hasValue) {
            options.program = std::atoi(argv[++i]);
        } else if (!arg.empty() && arg[0] != '-' && options.output.empty()) {
            options.output = arg;
        } else {
            return false;
        }
    }
    bool const secondsOk = options.secondsPerProgram > 0.0 && options.secondsPerProgram <= 600.0;
    bool const tempoOk = options.tempo >= 20.0 && options.tempo <= 999.0;
    bool const programOk = options.program >= -1 && options.program < kProgramCount;
    return !options.output.empty() && secondsOk && tempoOk && programOk;
}

// A steady, centred test signal that makes the panning easy to hear: a soft
// chord on both channels with a short click on every beat.
void generate(std::vector<float>& left, std::vector<float>& right, double tempo)
{
    double const framesPerBeat = kSampleRate * 60.0 / tempo;
    double const chord[] = {220.0, 277.18, 329.63};
    for (size_t i = 0; i < left.size(); ++i) {
        double const t = static_cast<double>(i) / kSampleRate;
        double value = 0.0;
        for (double f : chord) {
            value += 0.12 * std::sin(2.0 * M_PI * f * t);
        }
        double const beatPhase = std::fmod(static_cast<double>(i), framesPerBeat);
        if (beatPhase < 400.0) {
            value += 0.25 * std::exp(-beatPhase / 60.0) * std::sin(2.0 * M_PI * 1500.0 * t);
        }
        left[i] = static_cast<float>(value);
        right[i] = static_cast<float>(value);
    }
}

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

// 32-bit float WAV (format 3), little-endian fields.
bool writeWav(std::string const& path, std::vector<float> const& left, std::vector<float> const& right)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    uint32_t const frames = static_cast<uint32_t>(left.size());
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
        float const pair[2] = {left[i], right[i]};
        unsigned char bytes[8];
        std::memcpy(bytes, pair, sizeof bytes); // the machine is little-endian (x86_64)
        std::fwrite(bytes, 1, sizeof bytes, f);
    }
    return std::fclose(f) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: %s OUTPUT.wav [--module PATH] [--seconds-per-program S (0..600)] [--tempo BPM "
                     "(20..999)] [--program N (0..15)]\n",
                     argv[0]);
        return 2;
    }
    hxtest::VstModule module(options.module);
    if (!module.isLoaded()) {
        std::fprintf(stderr, "cannot load %s: %s\n", options.module.c_str(), module.error().c_str());
        return 1;
    }
    hxtest::TestHost host(module);
    if (host.effect() == nullptr) {
        std::fprintf(stderr, "%s gave no effect (an X11 display is needed)\n", options.module.c_str());
        return 1;
    }
    host.start(static_cast<float>(kSampleRate), kHostBlockFrames);
    host.setTempo(options.tempo);
    host.setPlaying(true);

    int const first = options.program < 0 ? 0 : options.program;
    int const last = options.program < 0 ? kProgramCount - 1 : options.program;
    size_t const framesPerProgram = static_cast<size_t>(options.secondsPerProgram * kSampleRate);
    size_t const total = framesPerProgram * static_cast<size_t>(last - first + 1);
    std::vector<float> left(total);
    std::vector<float> right(total);
    generate(left, right, options.tempo);

    size_t frame = 0;
    for (int program = first; program <= last; ++program) {
        host.dispatch(hx::effSetProgram, 0, program);
        std::string const name = host.text(hx::effGetProgramName);
        std::printf("%5.1f s  program %2d  %s\n", static_cast<double>(frame) / kSampleRate, program, name.c_str());
        size_t const end = frame + framesPerProgram;
        while (frame < end) {
            int const n = static_cast<int>(std::min<size_t>(kHostBlockFrames, end - frame));
            host.process(&left[frame], &right[frame], &left[frame], &right[frame], n);
            frame += static_cast<size_t>(n);
        }
    }
    host.close();

    if (!writeWav(options.output, left, right)) {
        std::fprintf(stderr, "could not write %s\n", options.output.c_str());
        return 1;
    }
    std::printf("wrote %s through %s: %.1f s of stereo at %d Hz\n", options.output.c_str(), options.module.c_str(),
                static_cast<double>(total) / kSampleRate, kSampleRate);
    return 0;
}
