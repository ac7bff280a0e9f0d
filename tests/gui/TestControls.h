#pragma once

#include "gui/AudioEditor.h"
#include "gui/control/AudioControl.h"

#include <string>
#include <vector>

namespace hxtest {

// One log that controls, graph listeners and tests append to, so the order of
// calls across objects can be checked.
typedef std::vector<std::string> CallLog;

inline std::string entry(std::string const& tag, char const* what, int id, float value)
{
    return tag + ":" + what + "(" + std::to_string(id) + "," + std::to_string(value) + ")";
}

// A control with one parameter, as the knob: overrides the own-id forms. Its
// conversions scale by `scale`, so a test can tell which control converted.
class OneValueControl : public hx::AudioControl
{
public:
    OneValueControl(hx::Globals* globals, hx::AudioEditor* editor, wxWindow* parent, int parameterId, CallLog* log,
                    std::string tag, float scale = 1.0f, int* deleted = nullptr)
        : hx::AudioControl(globals, editor, parent, parameterId, wxPoint(0, 0))
        , m_log(log)
        , m_tag(std::move(tag))
        , m_scale(scale)
        , m_deleted(deleted)
    {
    }
    ~OneValueControl() override
    {
        if (m_deleted != nullptr) {
            ++*m_deleted;
        }
    }
    using hx::AudioControl::getValue;
    using hx::AudioControl::getValueNormalized;
    using hx::AudioControl::getValueRastered;
    using hx::AudioControl::setValue;
    void setValue(float value) override
    {
        m_value = value;
        m_log->push_back(entry(m_tag, "set", m_parameterId, value));
    }
    float getValue() override { return m_value; }
    float getValueRastered(float normalized) override { return normalized * m_scale; }
    float getValueNormalized(float value) override { return value / m_scale; }
    void setActive(bool active) override
    {
        m_active = active;
        m_log->push_back(m_tag + (active ? ":active" : ":inactive"));
    }

    float m_value = -1.0f;
    bool m_active = true;

private:
    CallLog* m_log;
    std::string m_tag;
    float m_scale;
    int* m_deleted;
};

// A control that stands for many parameters, as the waveform control:
// overrides the forms with an id.
class ManyValueControl : public hx::AudioControl
{
public:
    ManyValueControl(hx::Globals* globals, hx::AudioEditor* editor, wxWindow* parent, int parameterId, CallLog* log,
                     std::string tag, int* deleted = nullptr)
        : hx::AudioControl(globals, editor, parent, parameterId, wxPoint(0, 0))
        , m_log(log)
        , m_tag(std::move(tag))
        , m_deleted(deleted)
    {
    }
    ~ManyValueControl() override
    {
        if (m_deleted != nullptr) {
            ++*m_deleted;
        }
    }
    using hx::AudioControl::getValue;
    using hx::AudioControl::setValue;
    void setValue(int id, float value) override
    {
        m_last = value;
        m_log->push_back(entry(m_tag, "setId", id, value));
    }
    float getValue(int) override { return m_last; }

    float m_last = -1.0f;

private:
    CallLog* m_log;
    std::string m_tag;
    int* m_deleted;
};

// A control that overrides nothing of the value protocol, as a button.
class PlainControl : public hx::AudioControl
{
public:
    PlainControl(hx::Globals* globals, hx::AudioEditor* editor, wxWindow* parent, int parameterId)
        : hx::AudioControl(globals, editor, parent, parameterId, wxPoint(3, 4))
    {
    }
};

} // namespace hxtest
