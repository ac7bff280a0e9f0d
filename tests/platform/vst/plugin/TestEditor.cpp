/*
 * Implements the logging test editor: each request from the host adds an entry to the effect's
 * shared log, and idle also runs the test's hook.
 */
#include "TestEditor.h"

namespace hxtest {

TestEditor::TestEditor(std::vector<std::string>* log)
    : m_rect{0, 0, 0, 0}
    , m_log(log)
{
}

bool TestEditor::getRect(hx::ERect** rect)
{
    // The fields run top, left, bottom, right, so the rect comes out 499 wide and 669 tall.
    m_rect = hx::ERect{0, 0, kHeight, kWidth};
    *rect = &m_rect;
    return false;
}

bool TestEditor::open(void* ptr)
{
    if (ptr == nullptr) {
        return false;
    }
    AEffEditor::open(ptr);
    m_log->push_back("editor open");
    return true;
}

void TestEditor::close()
{
    AEffEditor::close();
    m_log->push_back("editor close");
}

void TestEditor::idle()
{
    m_log->push_back("editor idle");
    if (duringIdle) {
        duringIdle();
    }
}

} // namespace hxtest
