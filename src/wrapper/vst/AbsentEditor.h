#pragma once

#include "audio/base/ParameterMirror.h"
#include "gui/event/InfoLabelListener.h"

namespace hx {

// Takes the editor's place in an instance built without one (the toolkit
// cannot start in the host's process): the graph's mirrored values and the
// information line's texts arrive here and are dropped. It holds nothing, so
// one object serves every instance, from any thread.
class AbsentEditor : public ParameterMirror, public InfoLabelListener
{
public:
    // The one shared object.
    static AbsentEditor* get();

    void setParameter(int id, float value) override;
    void infoLabelChanged(wxString text) override;
    void infoLabelShowTempText(wxString text) override;
    void infoLabelRevertTempText() override;
};

} // namespace hx
