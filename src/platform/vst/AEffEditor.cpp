/*
 * Default editor that draws nothing: open only records the host window, so isOpen holds from open
 * until close, while getRect and open report failure.
 */
#include "platform/vst/AEffEditor.h"

namespace hx {

AEffEditor::AEffEditor(AudioEffect* effect)
    : m_effect(effect)
    , m_systemWindow(nullptr)
{
}

AEffEditor::~AEffEditor() {}

AudioEffect* AEffEditor::getEffect()
{
    return m_effect;
}

bool AEffEditor::getRect(ERect** rect)
{
    if (rect != nullptr) {
        *rect = nullptr;
    }
    return false;
}

bool AEffEditor::open(void* ptr)
{
    m_systemWindow = ptr;
    return false;
}

void AEffEditor::close()
{
    m_systemWindow = nullptr;
}

bool AEffEditor::isOpen()
{
    return m_systemWindow != nullptr;
}

void AEffEditor::idle() {}

} // namespace hx
