#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace hxtest {

// A test signal for hosts to process: seeded uniform noise in -0.5..0.5, the
// same for the same seed.
inline std::vector<float> seededNoise(std::size_t frames, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-0.5f, 0.5f);
    std::vector<float> out(frames);
    for (float& x : out) {
        x = dist(rng);
    }
    return out;
}

} // namespace hxtest
