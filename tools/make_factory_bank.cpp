// Writes the factory bank VstBank.fxb that the plug-in bundle ships: a
// 160-byte bank-file header, then a version 2 bank chunk of 16 programs.
//
// Usage: swivelo_make_factory_bank <output file>
//
// The output depends on nothing but this file: no clock, no random numbers,
// no transcendental functions whose last bits could differ between C
// libraries. Every value lies in the range the editor's control for it
// offers: menu indices as integers, the speed knob 0..1, point positions on
// the editor's grid of 8192 steps (at most 8191/8192), levels 0..1, point
// types 1..3 (stored as 0.25 x type) and 0 for a free slot.

#include "audio/base/VstChunkLayout.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

namespace Layout = hx::VstChunkLayout;

// Parameter ids of the product graph.
int const kIdLoopLength = 0;
int const kIdUsedWave = 1;
int const kIdVisibleWave = 2;
int const kIdInterpolation = 3;
int const kIdLfoType = 4;
int const kIdSpeed = 5;
int const kIdFirstPoint = 24;
int const kIdsPerWave = 60;
int const kIdsPerPoint = 3;
int const kWaveCount = 10;
int const kPointsPerWave = 20;

// "Loop Length" menu indices (note values of one LFO period).
int const k1_16 = 3;
int const k1_8 = 4;
int const k1_4 = 6;
int const k1_4Dotted = 7;
int const k1_2 = 8;
int const k1Bar = 10;
int const k2Bars = 12;
int const k4Bars = 14;

int const kNoInterpolation = 0;
int const kLinear = 1;
int const kCubic = 2;

int const kBeat = 0;
int const kFixed = 1;

// The editor's position grid: X = step / 8192, step 0..8191.
int const kGridSteps = 8192;
int const kLastStep = kGridSteps - 1;

// Point types: 1 smooth, 2 rounder corner, 3 sharp corner.
int const kSmooth = 1;
int const kRound = 2;
int const kSharp = 3;

struct Point
{
    int step;    // 0..8191
    float level; // 0 right .. 0.5 centre .. 1 left
    int type;    // 1..3
};

typedef std::vector<Point> Shape;

// The ten waveforms every program carries, in "Used Wave" order.
std::vector<Shape> const& waveLibrary()
{
    static std::vector<Shape> const library = {
        // 1 Sine: eight smooth points on a sine; the spline's peaks reach 0.9.
        {{0, 0.5f, kSmooth},
         {1024, 0.85f, kSmooth},
         {2048, 1.0f, kSmooth},
         {3072, 0.85f, kSmooth},
         {4096, 0.5f, kSmooth},
         {5120, 0.15f, kSmooth},
         {6144, 0.0f, kSmooth},
         {7168, 0.15f, kSmooth}},
        // 2 Triangle: straight sweeps between two corners.
        {{2048, 1.0f, kSharp}, {6144, 0.0f, kSharp}},
        // 3 Square: hard left, hard right.
        {{0, 1.0f, kSharp}, {4095, 1.0f, kSharp}, {4096, 0.0f, kSharp}, {kLastStep, 0.0f, kSharp}},
        // 4 Ramp down: left to right, then a jump back.
        {{0, 1.0f, kSharp}, {kLastStep, 0.0f, kSharp}},
        // 5 Ramp up: right to left, then a jump back.
        {{0, 0.0f, kSharp}, {kLastStep, 1.0f, kSharp}},
        // 6 Ping-pong steps: eight steps jumping between the sides, the
        // second of each pair a little narrower.
        {{0, 1.0f, kSharp},
         {1023, 1.0f, kSharp},
         {1024, 0.0f, kSharp},
         {2047, 0.0f, kSharp},
         {2048, 0.8f, kSharp},
         {3071, 0.8f, kSharp},
         {3072, 0.2f, kSharp},
         {4095, 0.2f, kSharp},
         {4096, 1.0f, kSharp},
         {5119, 1.0f, kSharp},
         {5120, 0.0f, kSharp},
         {6143, 0.0f, kSharp},
         {6144, 0.8f, kSharp},
         {7167, 0.8f, kSharp},
         {7168, 0.2f, kSharp},
         {kLastStep, 0.2f, kSharp}},
        // 7 Stairs: a sine in eight hard steps.
        {{0, 0.5f, kSharp},
         {1023, 0.5f, kSharp},
         {1024, 0.75f, kSharp},
         {2047, 0.75f, kSharp},
         {2048, 1.0f, kSharp},
         {3071, 1.0f, kSharp},
         {3072, 0.75f, kSharp},
         {4095, 0.75f, kSharp},
         {4096, 0.5f, kSharp},
         {5119, 0.5f, kSharp},
         {5120, 0.25f, kSharp},
         {6143, 0.25f, kSharp},
         {6144, 0.0f, kSharp},
         {7167, 0.0f, kSharp},
         {7168, 0.25f, kSharp},
         {kLastStep, 0.25f, kSharp}},
        // 8 Soft square: the square with rounded edges.
        {{0, 1.0f, kRound}, {4095, 1.0f, kRound}, {4096, 0.0f, kRound}, {kLastStep, 0.0f, kRound}},
        // 9 Pulse: a short push to the left, then right.
        {{0, 1.0f, kSharp}, {819, 1.0f, kSharp}, {820, 0.0f, kSharp}, {kLastStep, 0.0f, kSharp}},
        // 10 Wander: an irregular smooth drift.
        {{0, 0.5f, kSmooth},
         {700, 0.9f, kSmooth},
         {1500, 0.7f, kSmooth},
         {2600, 1.0f, kSmooth},
         {3500, 0.35f, kSmooth},
         {4300, 0.55f, kSmooth},
         {5200, 0.05f, kSmooth},
         {6100, 0.3f, kSmooth},
         {7000, 0.0f, kSmooth},
         {7700, 0.4f, kSmooth}},
    };
    return library;
}

// Library indices, for the program table.
int const kSine = 0;
int const kTriangle = 1;
int const kSquare = 2;
int const kRampDown = 3;
int const kRampUp = 4;
int const kPingPong = 5;
int const kStairs = 6;
int const kSoftSquare = 7;
int const kPulse = 8;
int const kWander = 9;

struct FactoryProgram
{
    char const* name; // at most 23 characters
    int usedWave;
    int lfoType;
    int loopLength; // "Beat" note value; kept sensible for "Fixed" too
    float speed;    // "Fixed" rate 0.02 x 2^(18 speed) Hz; kept sensible for "Beat" too
    int interpolation;
    float width; // levels scaled towards the centre by this factor, 1 = full
};

// Fixed speeds: 0.2 is 0.24 Hz, 0.3 is 0.85 Hz, 0.3135 is 1.00 Hz, 0.425 is 4.01 Hz.
FactoryProgram const kPrograms[] = {
    {"Smooth Sine 1/4", kSine, kBeat, k1_4, 0.3f, kCubic, 1.0f},
    {"Slow Sine Drift", kSine, kFixed, k1_4, 0.2f, kCubic, 1.0f},
    {"Triangle 1 Bar", kTriangle, kBeat, k1Bar, 0.3f, kLinear, 1.0f},
    {"Hard Square 1/8", kSquare, kBeat, k1_8, 0.3f, kNoInterpolation, 1.0f},
    {"Ramp Down 1/2", kRampDown, kBeat, k1_2, 0.3f, kLinear, 1.0f},
    {"Ramp Up 2 Bars", kRampUp, kBeat, k2Bars, 0.3f, kLinear, 1.0f},
    {"Ping-Pong 1/16 Steps", kPingPong, kBeat, k1_2, 0.3f, kNoInterpolation, 1.0f},
    {"Ping-Pong 1/8 Steps", kPingPong, kBeat, k1Bar, 0.3f, kNoInterpolation, 1.0f},
    {"Stairs 1 Bar", kStairs, kBeat, k1Bar, 0.3f, kNoInterpolation, 1.0f},
    {"Soft Square 1/4", kSoftSquare, kBeat, k1_4, 0.3f, kCubic, 1.0f},
    {"Pulse Left 1/4 Dotted", kPulse, kBeat, k1_4Dotted, 0.3f, kLinear, 1.0f},
    {"Wander 4 Bars", kWander, kBeat, k4Bars, 0.3f, kCubic, 1.0f},
    {"Free Tremolo 4 Hz", kSine, kFixed, k1_16, 0.425f, kCubic, 1.0f},
    {"Free Square 1 Hz", kSquare, kFixed, k1_4, 0.3135f, kNoInterpolation, 1.0f},
    {"Gentle Sine 1 Bar", kSine, kBeat, k1Bar, 0.3f, kCubic, 0.6f},
    {"Rapid Triangle 1/16", kTriangle, kBeat, k1_16, 0.3f, kLinear, 1.0f},
};

static_assert(sizeof kPrograms / sizeof kPrograms[0] == Layout::PROGRAM_COUNT, "one entry per program slot");

void putInt32(std::vector<unsigned char>& out, std::size_t offset, std::int32_t value)
{
    std::memcpy(out.data() + offset, &value, sizeof value);
}

void putFloat(std::vector<unsigned char>& out, std::size_t offset, float value)
{
    std::memcpy(out.data() + offset, &value, sizeof value);
}

// Bank-file header fields are big-endian whatever the machine.
void putBigEndian32(std::vector<unsigned char>& out, std::size_t offset, std::uint32_t value)
{
    out[offset] = static_cast<unsigned char>(value >> 24);
    out[offset + 1] = static_cast<unsigned char>(value >> 16);
    out[offset + 2] = static_cast<unsigned char>(value >> 8);
    out[offset + 3] = static_cast<unsigned char>(value);
}

std::uint32_t fourCharCode(char const (&code)[5])
{
    return (std::uint32_t(static_cast<unsigned char>(code[0])) << 24) |
           (std::uint32_t(static_cast<unsigned char>(code[1])) << 16) |
           (std::uint32_t(static_cast<unsigned char>(code[2])) << 8) |
           std::uint32_t(static_cast<unsigned char>(code[3]));
}

// Header of a bank file holding one opaque chunk.
namespace header {
std::size_t const kChunkMagic = 0; // 'CcnK'
std::size_t const kByteSize = 4;   // bytes after this field
std::size_t const kFxMagic = 8;    // 'FBCh': a bank as one opaque chunk
std::size_t const kVersion = 12;   // 1
std::size_t const kFxId = 16;      // the plug-in's unique identifier
std::size_t const kFxVersion = 20; // the plug-in's version
std::size_t const kNumPrograms = 24;
std::size_t const kFuture = 28; // 128 reserved bytes, zero
std::size_t const kFutureSize = 128;
std::size_t const kChunkSize = kFuture + kFutureSize;
std::size_t const kSize = kChunkSize + 4;
static_assert(kSize == 160, "the bank-file header is 160 bytes");
} // namespace header

std::uint32_t const kFormatVersion = 1;
std::uint32_t const kPluginVersion = 1002; // 1.0.2

void writeProgram(std::vector<unsigned char>& bank, std::size_t at, FactoryProgram const& program)
{
    putInt32(bank, at + Layout::VERSION_OFFSET, Layout::VERSION);
    std::size_t const nameLength = std::strlen(program.name);
    std::memcpy(bank.data() + at + Layout::NAME_OFFSET, program.name, nameLength); // the rest stays zero

    std::size_t const values = at + Layout::VALUES_OFFSET;
    putFloat(bank, values + 4 * kIdLoopLength, float(program.loopLength));
    putFloat(bank, values + 4 * kIdUsedWave, float(program.usedWave));
    putFloat(bank, values + 4 * kIdVisibleWave, float(program.usedWave));
    putFloat(bank, values + 4 * kIdInterpolation, float(program.interpolation));
    putFloat(bank, values + 4 * kIdLfoType, float(program.lfoType));
    putFloat(bank, values + 4 * kIdSpeed, program.speed);

    std::vector<Shape> const& library = waveLibrary();
    for (int w = 0; w < kWaveCount; ++w) {
        Shape const& shape = library[w];
        for (int p = 0; p < kPointsPerWave; ++p) {
            std::size_t const x = values + 4 * (kIdFirstPoint + kIdsPerWave * w + kIdsPerPoint * p);
            if (p >= static_cast<int>(shape.size())) {
                continue; // a free slot: X, Y and Type 0
            }
            Point const& point = shape[p];
            float const level = 0.5f + (point.level - 0.5f) * program.width;
            putFloat(bank, x, float(point.step) * (1.0f / kGridSteps));
            putFloat(bank, x + 4, level);
            putFloat(bank, x + 8, 0.25f * float(point.type));
        }
    }
}

bool checkTables()
{
    for (FactoryProgram const& program : kPrograms) {
        if (std::strlen(program.name) == 0 || std::strlen(program.name) > std::size_t(Layout::MAX_NAME_LENGTH)) {
            std::fprintf(stderr, "bad program name \"%s\"\n", program.name);
            return false;
        }
    }
    for (Shape const& shape : waveLibrary()) {
        if (shape.size() > std::size_t(kPointsPerWave)) {
            std::fprintf(stderr, "a waveform has more than %d points\n", kPointsPerWave);
            return false;
        }
        for (Point const& point : shape) {
            if (point.step < 0 || point.step > kLastStep || point.level < 0.0f || point.level > 1.0f ||
                point.type < kSmooth || point.type > kSharp) {
                std::fprintf(stderr, "point out of range\n");
                return false;
            }
        }
    }
    return waveLibrary().size() == std::size_t(kWaveCount);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output VstBank.fxb>\n", argv[0]);
        return 2;
    }
    if (!checkTables()) {
        return 1;
    }

    std::vector<unsigned char> file(header::kSize + Layout::BANK_CHUNK_SIZE, 0);
    putBigEndian32(file, header::kChunkMagic, fourCharCode("CcnK"));
    putBigEndian32(file, header::kByteSize, std::uint32_t(file.size() - 8));
    putBigEndian32(file, header::kFxMagic, fourCharCode("FBCh"));
    putBigEndian32(file, header::kVersion, kFormatVersion);
    putBigEndian32(file, header::kFxId, fourCharCode("NVS1"));
    putBigEndian32(file, header::kFxVersion, kPluginVersion);
    putBigEndian32(file, header::kNumPrograms, Layout::PROGRAM_COUNT);
    putBigEndian32(file, header::kChunkSize, Layout::BANK_CHUNK_SIZE);

    // The chunk itself is in the machine's own byte order, as the plug-in keeps it.
    putInt32(file, header::kSize + Layout::VERSION_OFFSET, Layout::VERSION);
    for (int k = 0; k < Layout::PROGRAM_COUNT; ++k) {
        writeProgram(file, header::kSize + Layout::BANK_PROGRAMS_OFFSET + std::size_t(k) * Layout::PROGRAM_CHUNK_SIZE,
                     kPrograms[k]);
    }

    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    bool const written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "%s: write failed\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
