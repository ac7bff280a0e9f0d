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
    virtual void setParameter(int id, float value) = 0;
};

} // namespace hx
