#pragma once

class CAllPassFilter;

// A chain of all-pass stages, each stage's output feeding the next. Owns its
// stages. Plain class, not a node.
class CAllPassFilterCascade
{
public:
    // count >= 1; stage i gets coefficients[i].
    CAllPassFilterCascade(double const* coefficients, int count);
    ~CAllPassFilterCascade();
    CAllPassFilterCascade(CAllPassFilterCascade const&) = delete;
    CAllPassFilterCascade& operator=(CAllPassFilterCascade const&) = delete;

    // Audio thread: one sample in, one sample out.
    double process(double input);

private:
    CAllPassFilter** m_stages;
    int m_stageCount;
};
