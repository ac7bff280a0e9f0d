#include "platform/fft/FFTReal.h"

#include <gtest/gtest.h>

#include <fftw3.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

namespace {

using hx::FFTReal;

double const kPi = 3.141592653589793;

std::vector<float> randomSignal(int n, unsigned seed)
{
    std::mt19937 rng{seed};
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v) {
        x = value(rng);
    }
    return v;
}

// Direct DFT in double, packed as the adapter promises.
std::vector<double> directForward(std::vector<float> const& x)
{
    int const n = static_cast<int>(x.size());
    std::vector<double> packed(static_cast<size_t>(n), 0.0);
    for (int k = 0; k <= n / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        for (int j = 0; j < n; ++j) {
            double const angle = 2.0 * kPi * j * k / n;
            re += x[static_cast<size_t>(j)] * std::cos(angle);
            im -= x[static_cast<size_t>(j)] * std::sin(angle);
        }
        packed[static_cast<size_t>(k)] = re;
        if (k > 0 && k < n / 2) {
            packed[static_cast<size_t>(n / 2 + k)] = im;
        }
    }
    return packed;
}

// x[j] = sum over all N bins of X[k] e^(+i...), bins above N/2 the conjugates.
std::vector<double> directInverse(std::vector<float> const& packed)
{
    int const n = static_cast<int>(packed.size());
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
        double sum = packed[0] + packed[static_cast<size_t>(n / 2)] * ((j % 2) ? -1.0 : 1.0);
        for (int k = 1; k < n / 2; ++k) {
            double const angle = 2.0 * kPi * j * k / n;
            sum += 2.0 * (packed[static_cast<size_t>(k)] * std::cos(angle) -
                          packed[static_cast<size_t>(n / 2 + k)] * std::sin(angle));
        }
        x[static_cast<size_t>(j)] = sum;
    }
    return x;
}

// Tolerance: float rounding grows with the sum of N terms of magnitude <= 1
// (about N x 1e-7 at worst, times log N in the butterflies); 1e-5 x N is loose
// enough for that and tight against any wrong bin, sign or scale.
TEST(FFTReal, MatchesDirectTransformsOnSmallSizes)
{
    for (int n : {4, 8, 16, 32, 64, 256}) {
        FFTReal fft(n);
        EXPECT_EQ(fft.getLength(), n);
        double const tolerance = 1e-5 * n;

        std::vector<float> const x = randomSignal(n, static_cast<unsigned>(n));
        std::vector<float> spectrum(static_cast<size_t>(n), 99.0f);
        fft.forward(x.data(), spectrum.data());
        std::vector<double> const expected = directForward(x);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(spectrum[static_cast<size_t>(k)], expected[static_cast<size_t>(k)], tolerance)
                << "forward N " << n << " element " << k;
        }

        std::vector<float> const packed = randomSignal(n, static_cast<unsigned>(n + 1));
        std::vector<float> samples(static_cast<size_t>(n), 99.0f);
        fft.inverse(packed.data(), samples.data());
        std::vector<double> const expectedSamples = directInverse(packed);
        for (int j = 0; j < n; ++j) {
            EXPECT_NEAR(samples[static_cast<size_t>(j)], expectedSamples[static_cast<size_t>(j)], tolerance)
                << "inverse N " << n << " sample " << j;
        }
    }
}

TEST(FFTReal, RoundTripInPlaceAcrossAllSizes)
{
    for (int n = FFTReal::MIN_LENGTH; n <= FFTReal::MAX_LENGTH; n *= 2) {
        FFTReal fft(n);
        std::vector<float> const x = randomSignal(n, 7u);
        std::vector<float> buffer = x;
        fft.forward(buffer.data(), buffer.data());
        fft.inverse(buffer.data(), buffer.data());
        fft.rescale(buffer.data());
        for (int j = 0; j < n; ++j) {
            ASSERT_NEAR(buffer[static_cast<size_t>(j)], x[static_cast<size_t>(j)], 1e-5) << "N " << n << " j " << j;
        }
    }
}

// A cosine of amplitude a and harmonic h lands in bin h with a N/2; a sine
// in the imaginary part with -a N/2.
TEST(FFTReal, HarmonicLandsInItsBin)
{
    int const n = 32768;
    int const h = 1234;
    FFTReal fft(n);
    std::vector<float> x(n);
    for (int j = 0; j < n; ++j) {
        double const angle = 2.0 * kPi * h * j / n;
        x[static_cast<size_t>(j)] = static_cast<float>(0.5 * std::cos(angle) + 0.25 * std::sin(angle));
    }
    std::vector<float> spectrum(n);
    fft.forward(x.data(), spectrum.data());
    for (int k = 0; k < n; ++k) {
        double expected = 0.0;
        if (k == h) {
            expected = 0.5 * n / 2;
        } else if (k == n / 2 + h) {
            expected = -0.25 * n / 2;
        }
        ASSERT_NEAR(spectrum[static_cast<size_t>(k)], expected, 0.05) << k;
    }
}

// Plug-in instances (ours and other FFTW users in the same host) make and
// destroy plans on several threads at once. Each thread here builds
// transforms of every size, alternating with plans made straight through
// FFTW as another library in the process would, and checks that a cosine of
// harmonic 1 lands in bin 1 with N/2 (tolerance 1e-3 x N in float).
TEST(FFTReal, PlansAreMadeOnSeveralThreadsAtOnce)
{
    std::atomic<int> wrong{0};
    auto work = [&wrong]() {
        for (int round = 0; round < 8; ++round) {
            for (int n = FFTReal::MIN_LENGTH; n <= 4096; n *= 2) {
                FFTReal fft(n);
                std::vector<float> x(static_cast<size_t>(n));
                for (int j = 0; j < n; ++j) {
                    x[static_cast<size_t>(j)] = static_cast<float>(std::cos(2.0 * kPi * j / n));
                }
                std::vector<float> spectrum(static_cast<size_t>(n));
                fft.forward(x.data(), spectrum.data());
                if (std::fabs(spectrum[1] - n / 2.0) > 1e-3 * n) {
                    ++wrong;
                }
                // Another FFTW user's plan, made and destroyed meanwhile.
                float* buffer = fftwf_alloc_real(static_cast<size_t>(n));
                fftwf_plan other = fftwf_plan_r2r_1d(n, buffer, buffer, FFTW_R2HC, FFTW_ESTIMATE);
                if (other == nullptr) {
                    ++wrong;
                } else {
                    fftwf_destroy_plan(other);
                }
                fftwf_free(buffer);
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(work);
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

TEST(FFTRealDeathTest, LengthMustBeAPowerOfTwoInRange)
{
    for (int bad : {0, 2, 100, 65536}) {
        EXPECT_DEATH(FFTReal fft(bad), "failed assertion `length >= MIN_LENGTH && length <= MAX_LENGTH && "
                                       "\\(length & \\(length - 1\\)\\) == 0'");
    }
}

} // namespace
