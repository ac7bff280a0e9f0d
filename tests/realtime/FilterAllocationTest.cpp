/*
 * Checks that filter nodes allocate nothing while processing. The nodes covered are a
 * single-filter wrapper across type values 0 to 10, a one-pole lowpass, a parameter smoother and a
 * two-slot filter group, each built and fed from hxtest::FilterRig before counting starts. The
 * local AllocationCounter arms the process-wide counter on construction and disarms it in count,
 * so every allocation in between, on any thread, counts. A last test checks that the counter does
 * see a single new.
 */
#include "audio/filter/Chamberlin12DbPeak.h"
#include "audio/filter/FilterTestSupport.h"
#include "audio/filter/FilterWrapper.h"
#include "audio/filter/OnePoleLp.h"
#include "audio/filter/ParameterSmoother.h"

#include "audio/filter/FilterGroup.h"

#include <gtest/gtest.h>

#include "realtime/AllocationCounter.h"

namespace {

// Counts the allocations made from construction until count().
class AllocationCounter
{
public:
    AllocationCounter() { hxtest::AllocationCounter::arm(); }
    int count() const { return static_cast<int>(hxtest::AllocationCounter::disarm()); }
};

} // namespace

namespace {

using hxtest::kBlock;

void fillAudio(hx::Port<float>* port)
{
    for (int c = 0; c < 2; ++c) {
        float* in = port->getChannel(c);
        for (int i = 0; i < kBlock; ++i) {
            // Values step from -1 at i = 0 through 0 at i = 8 to 1 at i = 16, repeating every 17
            // samples, so both channels carry a nonzero signal.
            in[i] = static_cast<float>((i % 17) - 8) / 8.0f;
        }
    }
    port->setModulated(true);
}

// From the very first block on, processing allocates nothing, for every type
// and for block-rate and per-sample controls alike.
TEST(FilterRealtime, ProcessingAllocatesNothing)
{
    hxtest::FilterRig rig;
    hx::FilterWrapper wrapper(&rig.globals, &rig.root);
    hx::Port<float>* resonance = rig.root.createInPort(1, kBlock);
    resonance->connect(wrapper.m_inPortResonance, true);
    hx::OnePoleLp onePole(&rig.globals, &rig.root);
    hx::ParameterSmoother smoother(&rig.globals, &rig.root, 0.3f);
    fillAudio(wrapper.m_inPortAudio);
    fillAudio(onePole.m_inPortAudio);
    smoother.m_inPort->setModulated(true);

    AllocationCounter counter;
    // The same loop runs first with block-rate controls (false) and then per-sample controls
    // (true), so both paths run inside the counted window.
    for (bool modulated : {false, true}) {
        wrapper.m_inPortCutoff->setModulated(modulated);
        resonance->setModulated(modulated);
        onePole.m_inPortCutoff->setModulated(modulated);
        // Eleven type values, each processed for one block, including the switch from one type to
        // the next.
        for (int type = 0; type <= 10; ++type) {
            wrapper.m_inPortType->setValue(static_cast<float>(type));
            wrapper.process(kBlock);
        }
        onePole.process(kBlock);
        smoother.m_inPort->setModulated(modulated);
        smoother.process(kBlock);
    }
    EXPECT_EQ(counter.count(), 0);
}

TEST(FilterRealtime, FilterGroupAllocatesNothing)
{
    hxtest::FilterRig rig;
    hx::FilterGroup group(&rig.globals, &rig.root);
    hx::Port<float>* audio = rig.root.createInPort(2, kBlock);
    hx::Port<float>* routing = rig.root.createInPort(1, 1);
    hx::Port<float>* out = rig.root.createOutPort(2, kBlock);
    audio->connect(group.m_inPortAudio, true);
    routing->connect(group.m_inPortRouting, true);
    group.m_outPort->connect(out, true);
    for (int slot = 0; slot < 2; ++slot) {
        group.m_inPortType[slot]->setValue(8.0f);
        group.m_inPortVolume[slot]->setValue(0.5f);
        group.m_inPortPan[slot]->setValue(0.5f);
    }
    fillAudio(audio);

    AllocationCounter counter;
    // Routing goes 0, then 1, then back to 0, so both routings and a switch in each direction
    // happen while counting.
    for (float route : {0.0f, 1.0f, 0.0f}) {
        routing->setValue(route);
        group.process(kBlock);
    }
    EXPECT_EQ(counter.count(), 0);
}

// Guards the guard: the counter must see an allocation when there is one.
TEST(FilterRealtime, CounterSeesAllocations)
{
    AllocationCounter counter;
    // The volatile pointer keeps the compiler from dropping the allocation. The expected count is
    // 1 because operator new counts itself and rawAllocate bypasses the counted malloc.
    int* volatile p = new int(3);
    delete p;
    EXPECT_EQ(counter.count(), 1);
}

} // namespace
