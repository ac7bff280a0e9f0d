/*
 * Builds, runs and frees a chain of CAllPassFilter stages, held as an array of owned pointers with
 * one stage per coefficient.
 */
#include "audio/other/CAllPassFilterCascade.h"

#include "audio/other/CAllPassFilter.h"
#include "shared/HxAssert.h"

CAllPassFilterCascade::CAllPassFilterCascade(double const* coefficients, int count)
    : m_stages(nullptr)
    , m_stageCount(0)
{
    hxassert(coefficients != 0);
    hxassert(count >= 1);
    m_stages = new CAllPassFilter*[count];
    for (int i = 0; i < count; ++i) {
        m_stages[i] = new CAllPassFilter(coefficients[i]);
    }
    // Set only after the loop; the destructor and process both iterate up to this count.
    m_stageCount = count;
}

CAllPassFilterCascade::~CAllPassFilterCascade()
{
    for (int i = 0; i < m_stageCount; ++i) {
        delete m_stages[i];
        m_stages[i] = nullptr;
    }
    delete[] m_stages;
    m_stages = nullptr;
}

double CAllPassFilterCascade::process(double input)
{
    double value = input;
    // Stage 0 receives the input, and each later stage receives the previous stage's output.
    for (int i = 0; i < m_stageCount; ++i) {
        value = m_stages[i]->process(value);
    }
    return value;
}
