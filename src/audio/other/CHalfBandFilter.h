#pragma once

class CAllPassFilterCascade;

// Polyphase IIR half-band low-pass for single samples:
//   H(z) = ( A(z^2) + z^-1 B(z^2) ) / 2
// with A and B cascades of all-pass stages. Passes below a quarter of the
// sample rate, is -3 dB exactly at a quarter and cancels the Nyquist
// frequency. Plain class, not a node.
class CHalfBandFilter
{
public:
    // order 12, 10, 8, 6 or 4 gives order / 2 stages per branch, from the steep
    // or the soft coefficient set; any other order gives one stage per branch.
    CHalfBandFilter(int order, bool steep);
    ~CHalfBandFilter();
    CHalfBandFilter(CHalfBandFilter const&) = delete;
    CHalfBandFilter& operator=(CHalfBandFilter const&) = delete;

    // Audio thread: one sample in, one sample out.
    double process(double input);

private:
    CAllPassFilterCascade* m_cascadeA;
    CAllPassFilterCascade* m_cascadeB;
    // Branch B's output for the previous input: its z^-1.
    double m_delayedB;
};
