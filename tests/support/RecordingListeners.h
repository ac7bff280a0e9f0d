#pragma once

#include "audio/base/ParameterMirror.h"
#include "gui/event/InfoLabelListener.h"
#include "gui/event/OpcodeListener.h"

#include <string>
#include <utility>
#include <vector>

namespace hxtest {

// Stands in for the editor: records every mirrored value in order.
class RecordingMirror : public hx::ParameterMirror
{
public:
    void setParameter(int id, float value) override { values.emplace_back(id, value); }
    std::vector<std::pair<int, float>> values;
};

// Records opcode events, and their order across several listeners through a
// shared log.
class RecordingOpcodeListener : public hx::OpcodeListener
{
public:
    explicit RecordingOpcodeListener(int tag = 0, std::vector<int>* order = nullptr)
        : tag(tag)
        , order(order)
    {
    }
    void onOpcode(hx::OpcodeEvent& event) override
    {
        events.push_back(event);
        if (order != nullptr) {
            order->push_back(tag);
        }
    }
    int tag;
    std::vector<int>* order;
    std::vector<hx::OpcodeEvent> events;
};

class RecordingInfoLabel : public hx::InfoLabelListener
{
public:
    void infoLabelChanged(std::string const& text) override { log.push_back("set:" + text); }
    void infoLabelShowTempText(std::string const& text) override { log.push_back("temp:" + text); }
    void infoLabelRevertTempText() override { log.push_back("revert"); }
    std::vector<std::string> log;
};

} // namespace hxtest
