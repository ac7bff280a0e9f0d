#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/panel.h>

#include <algorithm>
#include <cmath>

namespace hx {

class AudioEditor;

// Base of every control of the editor: a panel that knows its editor and, for
// a control that shows a parameter, that parameter's id (-1 for a button). Its
// virtual operations are the value protocol with the editor's routing: how a
// value is shown, how host values 0..1 and plain values convert (identity
// unless overridden), and how an edit made with the control is reported. A
// control overrides at least one of each pair getValue()/getValue(int) and
// setValue(float)/setValue(int, float) that it uses; a subclass that overrides
// one form brings the others back into scope with `using AudioControl::setValue;`.
class AudioControl : public GlobalsProvider, public wxPanel
{
public:
    // Toolkit thread. Id -1 (any), the given position, default size (the
    // concrete control sets its own), wxTAB_TRAVERSAL | wxNO_BORDER, "panel".
    AudioControl(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, int parameterId, wxPoint position);
    AudioControl(AudioControl const&) = delete;
    AudioControl& operator=(AudioControl const&) = delete;
    ~AudioControl() override;

    // Toolkit event thread.
    bool ProcessEvent(wxEvent& event) override;
    // Toolkit event thread: moves the screen pointer to (x, y) of the client
    // area, through the toolkit.
    void WarpPointer(int x, int y) override;

    // Toolkit thread: the waveform control's OpenGL view; nothing by default.
    virtual void RefreshOpenGL();
    virtual void ShowOpenGL(bool show);
    virtual void MoveOpenGL(wxPoint position);

    // setValue runs on whichever thread stored the graph parameter: it only
    // stores the value and requests a repaint. getValue runs on the toolkit
    // thread.
    virtual float getValue();
    virtual float getValue(int id);
    virtual void setValue(float value);
    virtual void setValue(int id, float value);

    // Host dispatcher or automation thread: host value 0..1 <-> plain value.
    virtual float getValueRastered(float normalized);
    virtual float getValueRastered(int id, float normalized);
    virtual float getValueNormalized(float value);
    virtual float getValueNormalized(int id, float value);

    // Toolkit thread.
    virtual void setActive(bool active);
    // Toolkit thread: ends a pointer gesture of the control that still runs,
    // as the editor's window leaves the host's: the pointer shows, the
    // capture goes and an edit the gesture opened ends, so the next gesture
    // starts afresh. With `windowsGone` the host has destroyed the control's
    // windows and nothing of the toolkit is touched. Nothing by default.
    virtual void endGesture(bool windowsGone);
    // Toolkit thread: shows a value that setValue stored from another thread
    // (see PendingValue); nothing by default. Controls also do it when the
    // toolkit goes idle; the editor's idle call does it for all of them.
    virtual void applyPendingValue();

    // Toolkit event thread: reports an edit made with the control to the
    // editor. The forms with a value store it in the control first.
    virtual void updateAudioEditor();
    virtual void updateAudioEditor(int id);
    virtual void updateAudioEditor(float value);
    virtual void updateAudioEditor(int id, float value);

    // Requires a parameter id (at least 0).
    int getParameterId() const;
    AudioEditor* getAudioEditor() const { return m_audioEditor; }

    // Toolkit event thread: one edit of the control's own id, or of any id.
    void beginEdit();
    void endEdit();
    void beginEdit(int id);
    void endEdit(int id);

protected:
    // Any thread. A host value bounded to 0..1, NaN as 0: host values are not
    // trusted to lie in range.
    static float boundedHostValue(float value)
    {
        return std::isnan(value) ? 0.0f : std::min(std::max(value, 0.0f), 1.0f);
    }

    AudioEditor* m_audioEditor;
    int m_parameterId;
};

} // namespace hx
