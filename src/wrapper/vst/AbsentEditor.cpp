/*
 * Empty implementations that drop every mirrored value and label text.
 */
#include "wrapper/vst/AbsentEditor.h"

namespace hx {

AbsentEditor* AbsentEditor::get()
{
    // Built on the first call; later calls return the same object.
    static AbsentEditor s_absentEditor;
    return &s_absentEditor;
}

void AbsentEditor::setParameter(int, float) {}

void AbsentEditor::infoLabelChanged(wxString) {}

void AbsentEditor::infoLabelShowTempText(wxString) {}

void AbsentEditor::infoLabelRevertTempText() {}

} // namespace hx
