#pragma once

#include "platform/vst/AEffEditor.h"

#include <functional>
#include <string>
#include <vector>

namespace hxtest {

// An editor the size of the product's panel that logs what the host asks of
// it. Like the product's bridge, getRect answers false although it fills the
// pointer, and open refuses a null window.
class TestEditor : public hx::AEffEditor
{
public:
    static constexpr short kWidth = 499;
    static constexpr short kHeight = 669;

    explicit TestEditor(std::vector<std::string>* log);

    bool getRect(hx::ERect** rect) override;
    bool open(void* ptr) override;
    void close() override;
    void idle() override;

    void* window() const { return m_systemWindow; }
    // Runs inside idle, as the product's editor bridge calls the host there.
    std::function<void()> duringIdle;

private:
    hx::ERect m_rect;
    std::vector<std::string>* m_log;
};

} // namespace hxtest
