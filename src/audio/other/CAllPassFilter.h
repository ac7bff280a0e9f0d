#pragma once

// One second-order all-pass stage in z^-2:
//   H(z) = (a + z^-2) / (1 + a z^-2),   y[n] = x[n-2] + a (x[n] - y[n-2]).
// Building block of the polyphase half-band filter; plain class, not a node.
class CAllPassFilter
{
public:
    explicit CAllPassFilter(double coefficient);
    ~CAllPassFilter();
    CAllPassFilter(CAllPassFilter const&) = delete;
    CAllPassFilter& operator=(CAllPassFilter const&) = delete;

    // Audio thread: one sample in, one sample out.
    double process(double input)
    {
        m_x2 = m_x1;
        m_x1 = m_x0;
        m_x0 = input;
        m_y2 = m_y1;
        m_y1 = m_y0;
        m_y0 = (input - m_y2) * m_coefficient + m_x2;
        return m_y0;
    }

private:
    double m_coefficient;
    // Newest first.
    double m_x0;
    double m_x1;
    double m_x2;
    double m_y0;
    double m_y1;
    double m_y2;
};
