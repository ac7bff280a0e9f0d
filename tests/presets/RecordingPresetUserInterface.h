#pragma once

#include "presets/PresetUserInterface.h"

#include <string>
#include <vector>

namespace hx {
namespace test {

// Answers the e-mail prompt with a fixed text (or cancels) and records every
// message shown.
class RecordingPresetUserInterface : public PresetUserInterface
{
public:
    bool askText(wxString const& message, wxString const& caption, wxString& answer) override
    {
        ++asked;
        lastQuestion = (caption + ": " + message).utf8_string();
        answer = wxString::FromUTF8(this->answer);
        return !cancel;
    }
    void showMessage(wxString const& message, wxString const& caption) override
    {
        captions.push_back(caption.utf8_string());
        messages.push_back(message.utf8_string());
    }

    std::string answer = "user@example.org";
    bool cancel = false;
    int asked = 0;
    std::string lastQuestion;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
};

} // namespace test
} // namespace hx
