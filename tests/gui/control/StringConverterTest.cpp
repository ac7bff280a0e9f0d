/*
 * Checks the text converters and the frequency and time formatters against hand-worked tables.
 * Each row pairs a function with an input, the exact text it must give and a label. One test per
 * table loops over its rows, so a failing row is named by its label.
 */
#include "gui/control/StringConverter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of the converter table. The value is the normalised control value from 0 to 1, and the
// expected text is compared as a whole, so precision and unit (Hz or kHz, ms or s) are checked
// along with the number.
struct ConverterCase
{
    hx::StringConverter convert;
    float value;
    char const* expected;
    char const* label;
};

// Every row is a worked value of its converter: the expected texts follow from
// the formula and the printf format by hand, e.g. convertLfoSpeed(0.5) =
// 0.02 * 2^9 = 10.24 Hz -> "%.1fHz" -> "10.2Hz"; convertVolume(0.1) = 6 +
// 6 log2(0.1) = -13.93 dB -> "%.1fdB" -> "-13.9dB".
ConverterCase const kCases[] = {
    {hx::convertLfoSpeed, 0.0f, "0.020Hz", "speed 0"},
    {hx::convertLfoSpeed, 0.1f, "0.070Hz", "speed 0.1"},
    {hx::convertLfoSpeed, 0.25f, "0.453Hz", "speed 0.25"},
    {hx::convertLfoSpeed, 0.5f, "10.2Hz", "speed 0.5"},
    {hx::convertLfoSpeed, 0.75f, "231Hz", "speed 0.75"},
    {hx::convertLfoSpeed, 0.9f, "1.51kHz", "speed 0.9"},
    {hx::convertLfoSpeed, 1.0f, "5.24kHz", "speed 1"},
    {hx::convertCutoff, 0.0f, "50.0Hz", "cutoff 0"},
    {hx::convertCutoff, 0.5f, "951Hz", "cutoff 0.5"},
    {hx::convertCutoff, 1.0f, "18.1kHz", "cutoff 1"},
    {hx::convertPan, 0.0f, "L", "pan 0"},
    {hx::convertPan, 0.004f, "L", "pan 0.004"},
    {hx::convertPan, 0.005f, "99L", "pan 0.005"},
    {hx::convertPan, 0.25f, "50L", "pan 0.25"},
    {hx::convertPan, 0.4999f, "00L", "pan 0.4999"},
    {hx::convertPan, 0.5f, "C", "pan 0.5"},
    {hx::convertPan, 0.5001f, "00R", "pan 0.5001"},
    {hx::convertPan, 0.75f, "50R", "pan 0.75"},
    {hx::convertPan, 0.995f, "99R", "pan 0.995"},
    {hx::convertPan, 0.996f, "R", "pan 0.996"},
    {hx::convertPan, 1.0f, "R", "pan 1"},
    {hx::convertPitch, 0.0f, "-36", "pitch 0"},
    {hx::convertPitch, 0.25f, "-18", "pitch 0.25"},
    {hx::convertPitch, 0.5f, "0", "pitch 0.5"},
    {hx::convertPitch, 0.49f, "+0", "pitch 0.49"},
    {hx::convertPitch, 0.51f, "+0", "pitch 0.51"},
    {hx::convertPitch, 1.0f, "+36", "pitch 1"},
    {hx::convertVolume, 0.0f, "off", "volume 0"},
    {hx::convertVolume, 1.0f, "6.00dB", "volume 1"},
    {hx::convertVolume, 0.5f, "0.00dB", "volume 0.5"},
    {hx::convertVolume, 0.25f, "-6.00dB", "volume 0.25"},
    {hx::convertVolume, 0.125f, "-12.0dB", "volume 0.125"},
    {hx::convertVolume, 0.1f, "-13.9dB", "volume 0.1"},
    {hx::convertAttack, 1.0f, "2.00s", "attack 1"},
    {hx::convertAttack, 0.5f, "500ms", "attack 0.5"},
    {hx::convertAttack, 0.1f, "20.0ms", "attack 0.1"},
    {hx::convertAttack, 0.05f, "5.00ms", "attack 0.05"},
    {hx::convertAttack, 0.0f, "0.00ms", "attack 0"},
    {hx::convertDecay, 0.5f, "500ms", "decay 0.5"},
    {hx::convertHold, 0.5f, "500ms", "hold 0.5"},
    {hx::convertRelease, 1.0f, "24.00s", "release 1"},
    {hx::convertRelease, 0.5f, "6.00s", "release 0.5"},
    {hx::convertRelease, 0.1f, "240ms", "release 0.1"},
    {hx::convert0To1, 0.5f, "0.50", "0..1 0.5"},
    {hx::convertMinus1To1, 1.0f, "+1.00", "-1..1 1"},
    {hx::convertMinus1To1, 0.0f, "-1.00", "-1..1 0"},
    {hx::convertMinus1To1, 0.5f, "0.00", "-1..1 centre"},
    {hx::convertMinus1To1, 0.5001f, "+0.00", "-1..1 just above centre"},
    {hx::convertMinus1To1, 0.4999f, "-0.00", "-1..1 just below centre"},
    {hx::convert0To100Percent, 0.5f, "50%", "percent 0.5"},
    {hx::convert0To100ModulationCell, 0.009f, "", "cell below 0.01"},
    {hx::convert0To100ModulationCell, 0.5f, "50", "cell 0.5"},
    {hx::convertMinus100To100ModulationCell, 0.5f, "", "bipolar cell 0.5"},
    {hx::convertMinus100To100ModulationCell, 0.504f, "", "bipolar cell just below 0.505"},
    {hx::convertMinus100To100ModulationCell, 0.4999f, "-1", "bipolar cell 0.4999"},
    {hx::convertMinus100To100ModulationCell, 1.0f, "100", "bipolar cell 1"},
};

// The attack, decay and hold rows fit 2 v² seconds and the release rows fit 24 v². For example,
// attack 0.1 gives 0.02 s, shown as "20.0ms", and release 0.5 gives 6 s, shown as "6.00s". Volume
// 0 gives "off", where 6 + 6 log2(0) would be minus infinity.
TEST(StringConverter, EveryConverterGivesItsWorkedValues)
{
    // The pan, -1..1 and modulation-cell rows sit on both sides of the points where the text
    // changes. Pan 0.004 gives "L" while 0.005 gives "99L". The -1..1 converter gives the unsigned
    // "0.00" only at exactly 0.5.
    for (ConverterCase const& c : kCases) {
        // utf8_str() is copied into a std::string so that EXPECT_EQ compares text, not pointers.
        // The label names the failing row, since every row runs inside this one test.
        EXPECT_EQ(std::string(c.convert(c.value).utf8_str()), c.expected) << c.label;
    }
}

// One row of the formatter table. Unlike the converters, the formatters take a value already in Hz
// or seconds.
struct FormatCase
{
    hx::StringConverter format;
    float value;
    char const* expected;
    char const* label;
};

// The row boundaries of the frequency and time formats, each side of each.
FormatCase const kFormatCases[] = {
    {hx::formatFrequency, 10000.0f, "10.0kHz", "10 kHz"},
    {hx::formatFrequency, 9999.0f, "10.00kHz", "just under 10 kHz rounds in its own row"},
    {hx::formatFrequency, 1000.0f, "1.00kHz", "1 kHz"},
    {hx::formatFrequency, 999.9f, "999Hz", "just under 1 kHz truncates"},
    {hx::formatFrequency, 100.0f, "100Hz", "100 Hz"},
    {hx::formatFrequency, 99.0f, "99.0Hz", "99 Hz"},
    {hx::formatFrequency, 10.0f, "10.0Hz", "10 Hz"},
    {hx::formatFrequency, 9.5f, "9.50Hz", "9.5 Hz"},
    {hx::formatFrequency, 1.0f, "1.00Hz", "1 Hz"},
    {hx::formatFrequency, 0.5f, "0.500Hz", "0.5 Hz"},
    {hx::formatTime, 1.0f, "1.00s", "1 s"},
    {hx::formatTime, 0.5f, "500ms", "0.5 s"},
    {hx::formatTime, 0.1f, "100ms", "0.1 s"},
    {hx::formatTime, 0.05f, "50.0ms", "50 ms"},
    {hx::formatTime, 0.01f, "10.0ms", "10 ms"},
    {hx::formatTime, 0.005f, "5.00ms", "5 ms"},
};

// Each threshold is checked on both sides. 9999 Hz gives "10.00kHz" because 9.999 rounds to two
// decimals in the row below 10 kHz. 999.9 Hz stays "999Hz" instead of rounding up to 1000.
TEST(StringConverter, FormatsSwitchRowsAtTheirThresholds)
{
    for (FormatCase const& c : kFormatCases) {
        EXPECT_EQ(std::string(c.format(c.value).utf8_str()), c.expected) << c.label;
    }
}

} // namespace
