/*
 * Turns a control value 0..1 into the text a value display shows for each kind of parameter.
 * Linear ranges are formatted directly. Frequencies come from an exponential curve and times from
 * a quadratic one; both then go through a formatter that picks the unit and the number of decimals
 * by magnitude. Exact checks at the centre or at an end return fixed text such as "C", "0", "off"
 * or an empty cell.
 */
#include "gui/control/StringConverter.h"

#include "product/swivelo/product/GlobalConstants.h"

#include <cmath>

namespace hx {

namespace {

// The "Fixed" speed spans this many octaves above OSC_FIXED_TYPE_MIN_SPEED.
constexpr float kLfoSpeedOctaves = 18.0f;

// minimum * 2^(octaves * v): the exponent in single precision, the power and
// the product in double, as the engine computes the value it uses.
float exponentialHz(float value, float octaves, double minimumHz)
{
    float exponent = octaves * value;
    return static_cast<float>(std::pow(2.0, static_cast<double>(exponent)) * minimumHz);
}

} // namespace

wxString convert0To1(float value)
{
    return wxString::Format("%04.2f", value);
}

wxString convertMinus1To1(float value)
{
    // Without this, 0.5 would print with a sign, as "+0.00".
    if (value == 0.5f) {
        return "0.00";
    }
    return wxString::Format("%+05.2f", (value + value) - 1.0f);
}

wxString convert0To100Percent(float value)
{
    return wxString::Format("%d%%", static_cast<int>(value * 100.0f));
}

wxString convert0To100ModulationCell(float value)
{
    int n = static_cast<int>(100.0f * value);
    if (n == 0) {
        return wxString();
    }
    return wxString::Format("%d", n);
}

wxString convertMinus100To100ModulationCell(float value)
{
    // Maps 0..1 to 0..200 before the centre is taken off: 0.5 gives 100, shown as an empty cell,
    // and 0.25 gives 50, shown as -50.
    int n = static_cast<int>(200.0f * value);
    if (n == 100) {
        return wxString();
    }
    return wxString::Format("%d", n - 100);
}

wxString convertPan(float value)
{
    if (value == 0.5f) {
        return "C";
    }
    if (value < 0.5f) {
        // Within 0.005 of either end only the letter shows; in between, 0.25 gives 50 and shows
        // "50L", and 0.75 likewise shows "50R".
        if (value < 0.005f) {
            return "L";
        }
        return wxString::Format("%02.fL", value * -200.0f + 100.0f);
    }
    if (value > 0.995f) {
        return "R";
    }
    return wxString::Format("%02.0fR", value * 200.0f - 100.0f);
}

wxString convertPitch(float value)
{
    if (value == 0.5f) {
        return "0";
    }
    // 0.75 gives 0.5 * 36 = 18, shown as "+18"; the cast truncates toward zero.
    return wxString::Format("%+2d", static_cast<int>(((value + value) - 1.0f) * 36.0f));
}

wxString convertVolume(float value)
{
    if (value == 0.0f) {
        return "off";
    }
    // 6 + 6 log2(v): +6 dB at 1, 0 dB at 0.5, -6 dB per halving below.
    float inverse = 1.0f / value;
    // Worked: v = 0.25 gives 1/v = 4, and log2 of 4 is 2, so 6 - 12 = -6 dB.
    float dB = static_cast<float>(std::log(static_cast<double>(inverse)) * -6.0 / std::log(2.0) + 6.0);
    if (dB > -10.0f) {
        return wxString::Format("%.2fdB", dB);
    }
    return wxString::Format("%.1fdB", dB);
}

wxString formatFrequency(float hz)
{
    // Decimals shrink as the number grows: 440 Hz shows "440Hz", 1500 Hz "1.50kHz" and 12000 Hz
    // "12.0kHz".
    if (hz >= 10000.0f) {
        return wxString::Format("%.1fkHz", hz / 1000.0f);
    }
    if (hz >= 1000.0f) {
        return wxString::Format("%.2fkHz", hz / 1000.0f);
    }
    if (hz >= 100.0f) {
        return wxString::Format("%dHz", static_cast<int>(hz));
    }
    if (hz >= 10.0f) {
        return wxString::Format("%.1fHz", hz);
    }
    if (hz >= 1.0f) {
        return wxString::Format("%.2fHz", hz);
    }
    return wxString::Format("%.3fHz", hz);
}

wxString convertLfoSpeed(float value)
{
    return formatFrequency(exponentialHz(value, kLfoSpeedOctaves, GlobalConstants::OSC_FIXED_TYPE_MIN_SPEED));
}

wxString convertCutoff(float value)
{
    return formatFrequency(
        exponentialHz(value, static_cast<float>(GlobalConstants::FILTER_OCTAVES), GlobalConstants::MIN_FILTER_CUTOFF));
}

wxString formatTime(float seconds)
{
    if (seconds >= 1.0f) {
        return wxString::Format("%.2fs", seconds);
    }
    if (seconds >= 0.1f) {
        return wxString::Format("%dms", static_cast<int>(seconds * 1000.0f));
    }
    if (seconds >= 0.01f) {
        return wxString::Format("%.1fms", seconds * 1000.0f);
    }
    return wxString::Format("%.2fms", seconds * 1000.0f);
}

wxString convertRelease(float value)
{
    // v = 0.5 gives 0.25 * 24 = 6 s, shown as "6.00s".
    return formatTime(value * (value * 24.0f));
}

wxString convertDecay(float value)
{
    // v = 0.5 gives 0.5 s, which formatTime shows as "500ms".
    return formatTime(value * (value + value));
}

wxString convertHold(float value)
{
    return convertDecay(value);
}

wxString convertAttack(float value)
{
    return convertDecay(value);
}

} // namespace hx
