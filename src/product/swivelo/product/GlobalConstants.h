#pragma once

#include "shared/EngineConstants.h"

#include <string>

// Product constants. Internal linkage on purpose: every source file that
// includes this header builds its own copy of the texts at load time.
namespace hx {
namespace GlobalConstants {

// The engine's numbers under their product names; the engine itself reads
// them from EngineConstants and so includes nothing of the product.
constexpr double FILTER_OCTAVES = EngineConstants::FILTER_OCTAVES;
constexpr double MIN_FILTER_CUTOFF = EngineConstants::MIN_FILTER_CUTOFF;
constexpr double OSC_FIXED_TYPE_MIN_SPEED = EngineConstants::OSC_FIXED_TYPE_MIN_SPEED;

// Octave tables per waveform: octave o holds 8192 >> o samples.
constexpr int WAVE_OCTAVES_COUNT = EngineConstants::WAVE_OCTAVES_COUNT;

const char* const DEFAULT_VST_BANK_FILE = "VstBank.fxb";

// The maker's web site, named in the welcome text and the update link.
const char* const WEB_HOST = "www.norvantis.example";
const char* const VERSION_STRING = "1.0.2";

static const std::string WELCOME_TEXT = std::string("Visit ") + WEB_HOST + " for updates and other VST plugins.\n" +
                                        "Current version is " + VERSION_STRING + ".";

} // namespace GlobalConstants
} // namespace hx
