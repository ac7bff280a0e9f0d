#pragma once

#include <string>

typedef struct _GtkWidget GtkWidget;

namespace hx {
namespace test {

// Real input on the toolkit's X display through XTest: the pointer moves and
// clicks, keys are pressed, as a user's would be. No window manager runs on
// the test's Xvfb, so focus() does what one does when a window comes up.
class XTestInput
{
public:
    // Toolkit thread. Gives the keyboard to the top-level window of widget
    // (a realised, mapped window); false when the X server refused.
    static bool focus(GtkWidget* widget);
    // Toolkit thread. Moves the pointer to the middle of widget.
    static void pointTo(GtkWidget* widget);
    // Toolkit thread. Presses and releases the left button where the pointer is.
    static void click();
    // Toolkit thread. Types printable ASCII text, with Shift where the
    // keyboard map needs it.
    static void type(std::string const& text);
};

} // namespace test
} // namespace hx
