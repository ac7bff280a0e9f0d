#pragma once

namespace hx {

// How one parameter's plain value and the host's normalised value 0..1 turn
// into each other. A value class with no state beyond its kind, so that the
// editor's controls and the shell's table of every parameter id compute with
// the same code and cannot come apart:
//
// - none: a parameter no control shows (the reserved ones); reads and writes 0.
// - continuous: the plain value is its own host value (a knob, a waveform
//   point).
// - steps of n entries: index i is the host value i / n (the last index
//   (n - 1) / n, never 1); a host value v, first bounded to 0..1 with NaN as
//   0, is the index (int)((v + 0.00001) * n), n pulled back to n - 1. The
//   0.00001 absorbs the rounding of i / n, so that index i comes back as i.
//   With no entries both ways read 0.
//
// Any thread: pure functions of the value.
class ParameterConversion
{
public:
    enum Kind
    {
        kNone,
        kContinuous,
        kSteps
    };

    // A parameter without a control.
    ParameterConversion();
    static ParameterConversion none();
    static ParameterConversion continuous();
    // count below 0 counts as 0.
    static ParameterConversion steps(int count);

    // Host value to plain value.
    float rastered(float normalized) const;
    // Plain value to host value.
    float normalized(float plain) const;

    Kind getKind() const { return m_kind; }
    // The number of entries of a steps conversion; 0 for the other kinds.
    int getStepCount() const { return m_stepCount; }

    bool operator==(ParameterConversion const& other) const
    {
        return m_kind == other.m_kind && m_stepCount == other.m_stepCount;
    }
    bool operator!=(ParameterConversion const& other) const { return !(*this == other); }

private:
    ParameterConversion(Kind kind, int stepCount);

    Kind m_kind;
    int m_stepCount;
};

} // namespace hx
