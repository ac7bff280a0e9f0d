#pragma once

namespace hx {

// The graph's view of the editor: the one operation it needs to mirror a
// stored parameter value to every control registered for the id. The editor
// (AudioEditor) implements it; engine tests use a recording stand-in, so the
// engine never links the GUI toolkit. No virtual destructor: never deleted
// through it.
class ParameterMirror
{
public:
    // Any thread that writes a graph parameter: the host dispatcher thread
    // (program changes, chunks), the host's automation thread (which may be
    // the audio thread) or the toolkit thread (editor edits). Only store the
    // value and flag it for the toolkit thread; no window is touched here.
    virtual void setParameter(int id, float value) = 0;
};

} // namespace hx
