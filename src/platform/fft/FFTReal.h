#pragma once

// The FFTW plan type, kept out of our headers.
struct fftwf_plan_s;

namespace hx {

// Real-valued FFT of one power-of-two length N (4 .. 32768), single precision,
// over FFTW. Plans and work buffers are made by the constructor (never call it
// on the audio thread); the transforms allocate nothing and lock nothing.
// Instances may be built and destroyed on several threads at once: FFTW's
// planner is made thread-safe for the whole process before the first plan.
//
// Packed spectrum of N floats: element k (0 <= k <= N/2) is Re X[k], element
// N/2 + k (0 < k < N/2) is Im X[k], with X[k] = sum_j x[j] e^(-2 pi i j k / N).
// Bin k is the k-th harmonic (k periods in N samples).
class FFTReal
{
public:
    static constexpr int MIN_LENGTH = 4;
    static constexpr int MAX_LENGTH = 32768;

    // Host thread. The length is a power of two within MIN_LENGTH..MAX_LENGTH.
    explicit FFTReal(int length);
    ~FFTReal();
    FFTReal(FFTReal const&) = delete;
    FFTReal& operator=(FFTReal const&) = delete;

    int getLength() const { return m_length; }

    // N samples to the packed spectrum. Input and output may be the same array.
    void forward(float const* samples, float* spectrum);
    // Packed spectrum to N samples, not normalised: the result is N times the
    // signal (rescale() undoes that). Input and output may be the same array.
    void inverse(float const* spectrum, float* samples);
    // Divides N samples by N.
    void rescale(float* samples) const;

private:
    int m_length;
    float* m_workIn;
    float* m_workOut;
    fftwf_plan_s* m_forwardPlan;
    fftwf_plan_s* m_inversePlan;
};

} // namespace hx
