/*
 * Builds a stage with its coefficient and all history at zero, as if it had been fed silence.
 */
#include "audio/other/CAllPassFilter.h"

CAllPassFilter::CAllPassFilter(double coefficient)
    : m_coefficient(coefficient)
    , m_x0(0.0)
    , m_x1(0.0)
    , m_x2(0.0)
    , m_y0(0.0)
    , m_y1(0.0)
    , m_y2(0.0)
{
}

CAllPassFilter::~CAllPassFilter() {}
