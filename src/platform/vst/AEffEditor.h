#pragma once

#include "platform/vst/ERect.h"

namespace hx {

class AudioEffect;

// Base of an effect's editor. The effect owns it (AudioEffect::setEditor) and
// routes the host's editor requests to it. All operations come from the host's
// user-interface thread.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* effect = nullptr);
    virtual ~AEffEditor();

    AEffEditor(AEffEditor const&) = delete;
    AEffEditor& operator=(AEffEditor const&) = delete;

    virtual AudioEffect* getEffect();
    // Stores in *rect a rectangle the editor owns; the base has none. The
    // answer to the host depends on whether a rectangle was stored, not on the
    // return value (see AudioEffect's dispatcher).
    virtual bool getRect(ERect** rect);
    // ptr is the host's window (an X11 Window id on Linux).
    virtual bool open(void* ptr);
    virtual void close();
    virtual bool isOpen();
    virtual void idle();

protected:
    AudioEffect* m_effect;
    void* m_systemWindow; // host's window while open, null while closed
};

} // namespace hx
