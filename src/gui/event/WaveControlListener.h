#pragma once

namespace hx {

// Receiver of the waveform display notices, implemented by the product editor.
// No virtual destructor: objects are never deleted through it.
class WaveControlListener
{
public:
    // At the end of a waveform recomputation, on the thread that ran it (the
    // audio thread, or the toolkit thread in the plug-in's idle
    // recomputation): the display table was rewritten. Only request a
    // repaint here.
    virtual void waveDisplayChanged() = 0;
    // Host dispatcher thread, with suspend (true) and resume (false).
    virtual void pluginBypassed(bool bypassed) = 0;
};

} // namespace hx
