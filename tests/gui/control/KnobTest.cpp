/*
 * Checks how the knob turns a value into a frame of its bitmap strip, and how host parameter
 * changes made off the toolkit thread reach the knob, a value display and a menu. The fixture
 * builds one knob over the test strip and registers it with the editor. Every test uses that knob,
 * and some add a ParamDisplay and a Menu that share or follow its parameter id. Values set from
 * another thread are expected to leave every window untouched until the application's idle
 * processing runs.
 */
#include "gui/control/Knob.h"

#include "gui/control/ControlTestFixture.h"
#include "gui/control/Menu.h"
#include "gui/control/ParamDisplay.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <limits>
#include <thread>

namespace {

constexpr int kParameterId = 2;
constexpr int kFrameHeight = hxtest::kKnobFrameHeight;

hxtest::TestImage const& plainBackground()
{
    // Single-colour 320 x 240 image in which every pixel uses colour index 0; it serves as the
    // display's background.
    static hxtest::TestImage const image(320, 240, {wxColour(0, 0, 0)}, [](int, int) { return 0; });
    return image;
}

wxString percent(float value)
{
    // Rounds to the nearest whole percent: 0.8 gives 80.5, which truncates to "80%", and 0.1 gives
    // 10.5, which truncates to "10%".
    return wxString::Format("%d%%", static_cast<int>(value * 100.0f + 0.5f));
}

class KnobTest : public hxtest::ControlTest
{
protected:
    KnobTest()
    {
        strip = new wxBitmap(hxtest::knobStrip().xpm());
        knob = new hx::Knob(&globals, editor.get(), frame, kParameterId, 10, 10, kFrameHeight, strip, nullptr);
        editor->registerAudioControl(knob);
    }
    ~KnobTest() override
    {
        // The knob was given the raw strip pointer, so the editor is reset first and the strip is
        // deleted only after that.
        editor.reset();
        delete strip;
    }
    wxBitmap* strip = nullptr;
    hx::Knob* knob = nullptr;
};

TEST_F(KnobTest, TakesTheSizeOfOneFrame)
{
    EXPECT_EQ(knob->GetSize(), wxSize(33, kFrameHeight));
}

TEST_F(KnobTest, FrameTable)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    struct Row
    {
        float value;
        int frame;
    };
    // Frame = value x 100, truncated; outside 0..1 and NaN bounded.
    std::vector<Row> const rows = {{0.0f, 0},   {0.005f, 0}, {0.01f, 1},  {0.5f, 50},  {0.999f, 99},
                                   {1.0f, 100}, {-0.5f, 0},  {1.5f, 100}, {nan, 0},    {inf, 100},
                                   {-inf, 0},   {0.25f, 25}, {0.75f, 75}, {0.333f, 33}};
    for (Row const& row : rows) {
        SCOPED_TRACE(row.value);
        knob->setValue(row.value);
        // The offset is the frame index times the frame height: 0.5 gives frame 50, and 0.005
        // gives 0.5, which truncates to frame 0.
        EXPECT_EQ(knob->getFrameOffset(), row.frame * kFrameHeight);
        // The stored value is what was given, not the bounded one.
        if (std::isnan(row.value)) {
            EXPECT_TRUE(std::isnan(knob->getValue()));
        } else {
            EXPECT_EQ(knob->getValue(), row.value);
        }
        EXPECT_EQ(hxtest::pixelAt(knob, 16, 16, hxtest::frameColour(row.frame)), hxtest::frameColour(row.frame));
    }
}

TEST_F(KnobTest, ValuesFromAnotherThreadWaitForTheToolkitThread)
{
    // 0.1 puts the knob on frame 10, the starting point for the checks after the other thread
    // runs.
    knob->setValue(0.1f);
    auto* display =
        new hx::ParamDisplay(&globals, editor.get(), frame, kParameterId, 60, 10, 60, 16, plainBackground().xpm(), 11,
                             static_cast<wxAlignment>(0), *wxWHITE, wxNullColour, wxNullColour, wxNullColour);
    display->setStringConverter(percent);
    editor->registerAudioControl(display);
    static hxtest::TestImage const menuImage(40, 28, {wxColour(1, 2, 3), wxColour(4, 5, 6)},
                                             [](int, int y) { return y / 14; });
    auto* menu = new hx::Menu(&globals, editor.get(), frame, kParameterId + 1, 130, 10, 11, menuImage.xpm(), 2, 2, 1,
                              *wxWHITE, wxNullColour, wxNullColour, wxNullColour);
    for (char const* text : {"a", "b", "c"}) {
        menu->addEntry(text);
    }
    editor->registerAudioControl(menu);
    // Values for the menu are entry indexes, so 0.0 shows "a" and 2.0 later shows "c".
    editor->setParameter(kParameterId, 0.1f);
    editor->setParameter(kParameterId + 1, 0.0f);
    ASSERT_EQ(display->GetLabel(), "10%");
    ASSERT_EQ(menu->GetLabel(), "a");

    // Plays the host's audio thread: it sets both parameters and ends before any check runs.
    std::thread host([this] {
        editor->setParameter(kParameterId, 0.8f);
        editor->setParameter(kParameterId + 1, 2.0f);
    });
    host.join();
    // Nothing of the windows changed on the other thread.
    EXPECT_EQ(knob->getFrameOffset(), 10 * kFrameHeight);
    EXPECT_EQ(display->GetLabel(), "10%");
    EXPECT_EQ(menu->GetLabel(), "a");

    // The toolkit thread applies them when it goes idle.
    wxTheApp->ProcessIdle();
    // After idle, 0.8 puts the knob on frame 80, the display reads "80%" and the menu shows entry
    // 2, "c".
    EXPECT_EQ(knob->getFrameOffset(), 80 * kFrameHeight);
    EXPECT_FLOAT_EQ(knob->getValue(), 0.8f);
    EXPECT_EQ(display->GetLabel(), "80%");
    EXPECT_EQ(menu->GetLabel(), "c");
    EXPECT_EQ(hxtest::pixelAt(knob, 16, 16, hxtest::frameColour(80)), hxtest::frameColour(80));
}

TEST_F(KnobTest, DisplayShowsOutOfRangeValuesBounded)
{
    auto* display =
        new hx::ParamDisplay(&globals, editor.get(), frame, kParameterId, 60, 10, 60, 16, plainBackground().xpm(), 11,
                             static_cast<wxAlignment>(0), *wxWHITE, wxNullColour, wxNullColour, wxNullColour);
    display->setStringConverter(percent);
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        float value;
        char const* text;
    };
    std::vector<Row> const rows = {{0.0f, "0%"},  {1.0f, "100%"}, {2.5f, "100%"},
                                   {-1.0f, "0%"}, {nan, "0%"},    {0.42f, "42%"}};
    for (Row const& row : rows) {
        display->setValue(row.value);
        EXPECT_EQ(display->GetLabel(), row.text) << row.value;
    }
    // This display is not registered with the editor, and the test deletes it itself.
    delete display;
}

TEST_F(KnobTest, DisplayShowsItsFirstValueEvenZero)
{
    auto* display =
        new hx::ParamDisplay(&globals, editor.get(), frame, kParameterId, 60, 10, 60, 16, plainBackground().xpm(), 11,
                             static_cast<wxAlignment>(0), *wxWHITE, wxNullColour, wxNullColour, wxNullColour);
    display->setStringConverter(percent);
    // "--" is shown before any value, so a first value of zero still changes the label.
    EXPECT_EQ(display->GetLabel(), "--");
    display->setValue(0.0f);
    EXPECT_EQ(display->GetLabel(), "0%");
    delete display;
}

} // namespace
