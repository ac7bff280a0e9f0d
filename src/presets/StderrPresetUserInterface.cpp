/*
 * Stands in for a display: captions and messages go to the standard error stream as UTF-8, and
 * each question is logged and answered as cancelled, with an empty answer.
 */
#include "presets/StderrPresetUserInterface.h"

#include <cstdio>

namespace hx {

bool StderrPresetUserInterface::askText(wxString const& message, wxString const& caption, wxString& answer)
{
    std::fprintf(stderr, "%s: %s (no prompt without a display: cancelled)\n", caption.utf8_str().data(),
                 message.utf8_str().data());
    answer.clear();
    return false;
}

void StderrPresetUserInterface::showMessage(wxString const& message, wxString const& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), message.utf8_str().data());
}

} // namespace hx
