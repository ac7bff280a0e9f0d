/*
 * Test helper that checks whether the plugin's oscillator is wired to one waveform by comparing
 * storage sharing between the oscillator's inputs and that waveform's outputs, octave by octave.
 */
#pragma once

#include "audio/base/Port.h"
#include "audio/other/Osc.h"
#include "audio/other/Wave.h"
#include "product/swivelo/product/Plugin.h"

namespace hxtest {

// Whether all sixty table inputs of the graph's oscillator read waveform w's
// tables.
inline bool oscillatorReadsWave(hx::Plugin const& plugin, int w)
{
    hx::Osc* osc = plugin.getOsc();
    hx::Wave* wave = plugin.getWave(w);
    for (int k = 0; k < hx::Wave::OCTAVE_COUNT; ++k) {
        // Each octave has five input-output pairs, and the first pair that does not share storage
        // ends the check with false.
        if (!osc->m_inPortWave[k]->sharesStorageWith(wave->m_outPortWave[k]) ||
            !osc->m_inPortWaveD0[k]->sharesStorageWith(wave->m_outPortWaveD0[k]) ||
            !osc->m_inPortWaveD1[k]->sharesStorageWith(wave->m_outPortWaveD1[k]) ||
            !osc->m_inPortWaveD2[k]->sharesStorageWith(wave->m_outPortWaveD2[k]) ||
            !osc->m_inPortWaveD3[k]->sharesStorageWith(wave->m_outPortWaveD3[k])) {
            return false;
        }
    }
    return true;
}

} // namespace hxtest
