#pragma once

namespace hx {

// Where the editor process keeps its own look in SharedEditorState's
// editorState words, so that an editor process started again for the same
// instance (after a crash) shows what the user left. The effect never reads
// them. A word of 0 is what a fresh instance holds: "never stored".
enum EditorStateWord
{
    // 1 once the about screen was dismissed: it shows once per instance.
    kEditorStateAboutScreenDismissed = 0,
    // The waveform view's zoom margin plus one (0: the default zoom).
    kEditorStateZoomMargin = 1,
};

} // namespace hx
