/*
 * Microbenchmarks of three audio nodes: an envelope generator and a three-input mixer, each over
 * 512-sample blocks, and a half-band filter sample by sample. Every benchmark reports items
 * processed as samples, so its rate reads as samples per second.
 */
#include "audio/other/CHalfBandFilter.h"
#include "audio/other/Eg.h"
#include "audio/other/Mixer.h"
#include "shared/Globals.h"

#include <benchmark/benchmark.h>

namespace {

// One 512-sample block of an envelope in its attack, decay and release.
void BM_EgBlock(benchmark::State& state)
{
    hx::Globals globals;
    hx::Eg eg(&globals, nullptr);
    eg.m_inPortAttack->setValue(0.2f);
    eg.m_inPortHold->setValue(0.1f);
    eg.m_inPortDecay->setValue(0.3f);
    eg.m_inPortSustain->setValue(0.5f);
    eg.m_inPortRelease->setValue(0.3f);
    int block = 0;
    for (auto _ : state) {
        // The notes repeat every 200 blocks: a note starts at block 0 and is released at block
        // 120, so the timed blocks include both held and released stretches.
        if (block % 200 == 0) {
            eg.noteOn(1.0f, 0);
        } else if (block % 200 == 120) {
            eg.noteOff(0);
        }
        eg.process(512);
        // Reading the last output sample keeps the block's work from being optimised away.
        benchmark::DoNotOptimize(eg.m_outPort->getChannel(0)[511]);
        ++block;
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_EgBlock);

// Three inputs mixed to stereo.
void BM_MixerBlock(benchmark::State& state)
{
    hx::Globals globals;
    hx::Mixer mixer(&globals, nullptr);
    // Each audio input gets a first sample of 0.5 and is marked modulated.
    for (hx::Port<float>* audio : {mixer.m_inPortAudio1, mixer.m_inPortAudio2, mixer.m_inPortAudio3}) {
        audio->getChannel(0)[0] = 0.5f;
        audio->setModulated(true);
    }
    for (hx::Port<float>* gain : {mixer.m_inPortGain1, mixer.m_inPortGain2, mixer.m_inPortGain3}) {
        gain->setValue(0.7f);
    }
    for (auto _ : state) {
        mixer.process(512);
        // Channel 1 is read, the right side of the stereo output.
        benchmark::DoNotOptimize(mixer.m_outPort->getChannel(1)[511]);
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixerBlock);

// Samples through a half-band filter of the given order.
void BM_HalfBand(benchmark::State& state)
{
    // The filter order comes from the benchmark argument, 4 or 12.
    CHalfBandFilter filter(static_cast<int>(state.range(0)), true);
    double x = 1.0;
    for (auto _ : state) {
        // The input flips between 1 and -1 on every sample.
        x = -x;
        benchmark::DoNotOptimize(filter.process(x));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HalfBand)->Arg(4)->Arg(12);

} // namespace
