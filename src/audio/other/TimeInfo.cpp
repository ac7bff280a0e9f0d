/*
 * Holds the host's tempo, song position and sync permission in three one-value output ports,
 * written through the setters. process() leaves them untouched, so the last values set stay until
 * the next set.
 */
#include "audio/other/TimeInfo.h"

namespace hx {

TimeInfo::TimeInfo(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_outPortTempo(nullptr)
    , m_outPortPpqPos(nullptr)
    , m_outPortAllowSync(nullptr)
{
    m_outPortTempo = createOutPort(1, 1);
    m_outPortPpqPos = createOutPort(1, 1);
    m_outPortAllowSync = createOutPort(1, 1);
}

TimeInfo::~TimeInfo() = default;

void TimeInfo::setTempoInBpm(float bpm)
{
    m_outPortTempo->setValue(bpm);
}

void TimeInfo::setPpqPos(float ppqPos)
{
    m_outPortPpqPos->setValue(ppqPos);
}

void TimeInfo::setAllowSync(bool allowSync)
{
    // Stored as exactly 1.0 or 0.0, since the oscillator re-locks only on 1.0.
    m_outPortAllowSync->setValue(allowSync ? 1.0f : 0.0f);
}

void TimeInfo::process(int samples)
{
    (void)samples;
}

} // namespace hx
