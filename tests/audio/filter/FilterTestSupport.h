#pragma once

#include "audio/base/AudioNode.h"
#include "audio/base/Port.h"
#include "shared/Globals.h"

#include <cmath>
#include <complex>
#include <vector>

namespace hxtest {

constexpr double kSampleRate = 44100.0;
constexpr double kPi = 3.141592653589793;
constexpr int kBlock = 512;

// A root node and the instance services that filters under test hang from.
struct FilterRig
{
    hx::Globals globals;
    hx::AudioNode root{&globals, nullptr};
};

// fc of a normalised cutoff: 50 Hz * 2^(8.5 x).
inline double cutoffHz(double x)
{
    return 50.0 * std::pow(2.0, 8.5 * x);
}

// Coefficients of the state-variable filter as its design defines them.
inline double svfQ(float resonance)
{
    return resonance > 0.99f ? static_cast<double>(0.01f) : static_cast<double>(1.0f - resonance);
}

inline double svfF(float cutoff, double q, double sampleRate = kSampleRate)
{
    double const f = 2.0 * std::sin(kPi * cutoffHz(cutoff) / sampleRate);
    return f >= 2.0 - q ? (2.0 - q) - static_cast<double>(0.01f) : f;
}

enum class Svf
{
    Low,
    Band,
    High,
    Notch,
    Peak
};

// Transfer function of the discrete recursion
//   low += f band; high = x - low - q band; band += f high
// at omega (radians per sample).
inline std::complex<double> svfResponse(Svf output, double f, double q, double omega)
{
    std::complex<double> const z1 = std::polar(1.0, -omega);
    std::complex<double> const d = 1.0 + (f * f + q * f - 2.0) * z1 + (1.0 - q * f) * z1 * z1;
    std::complex<double> const low = f * f * z1 / d;
    std::complex<double> const high = (1.0 - z1) * (1.0 - z1) / d;
    switch (output) {
    case Svf::Low:
        return low;
    case Svf::Band:
        return f * (1.0 - z1) / d;
    case Svf::High:
        return high;
    case Svf::Notch:
        return high + low;
    case Svf::Peak:
        return low - high;
    }
    return 0.0;
}

inline double onePoleA(float cutoff, double sampleRate = kSampleRate)
{
    return std::exp(-2.0 * kPi * cutoffHz(cutoff) / sampleRate);
}

// y = x (1 - a) + a y[-1].
inline std::complex<double> onePoleLowResponse(double a, double omega)
{
    return (1.0 - a) / (1.0 - a * std::polar(1.0, -omega));
}

struct StereoGain
{
    double left;
    double right;
};

// Steady-state gain of a stereo node at an integer frequency: a sine on the
// left and a cosine of half the amplitude on the right (so a channel mix-up
// shows), one second to let the transient die, then the RMS ratio over the
// next second, which holds a whole number of periods.
template <class Node>
StereoGain measureGain(Node& node, hx::Port<float>* in, hx::Port<float>* out, int frequencyHz)
{
    int const settle = static_cast<int>(kSampleRate);
    int const window = static_cast<int>(kSampleRate);
    int const total = settle + window;
    double const omega = 2.0 * kPi * frequencyHz / kSampleRate;
    double sumInL = 0.0, sumInR = 0.0, sumOutL = 0.0, sumOutR = 0.0;
    for (int start = 0; start < total; start += kBlock) {
        float* inL = in->getChannel(0);
        float* inR = in->getChannel(1);
        for (int i = 0; i < kBlock; ++i) {
            double const phase = omega * (start + i);
            inL[i] = static_cast<float>(0.5 * std::sin(phase));
            inR[i] = static_cast<float>(0.25 * std::cos(phase));
        }
        in->setModulated(true);
        node.process(kBlock);
        float const* outL = out->getChannel(0);
        float const* outR = out->getChannel(1);
        for (int i = 0; i < kBlock; ++i) {
            int const t = start + i;
            if (t < settle || t >= total) {
                continue;
            }
            double const phase = omega * t;
            double const xl = static_cast<float>(0.5 * std::sin(phase));
            double const xr = static_cast<float>(0.25 * std::cos(phase));
            sumInL += xl * xl;
            sumInR += xr * xr;
            sumOutL += static_cast<double>(outL[i]) * outL[i];
            sumOutR += static_cast<double>(outR[i]) * outR[i];
        }
    }
    return {std::sqrt(sumOutL / sumInL), std::sqrt(sumOutR / sumInR)};
}

} // namespace hxtest
