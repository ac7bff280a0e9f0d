#pragma once

#include "audio/base/VstChunkLayout.h"
#include "gui/event/OpcodeListener.h"
#include "platform/vst/AudioEffectX.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "shared/EngineConstants.h"
#include "shared/GlobalsProvider.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/vst/EditGestures.h"

#include <atomic>
#include <string>
#include <vector>

namespace hx {

class EditorStateWriter;
class Globals;
class Plugin;
class VstDocument;

// The effect the host talks to. It owns one plug-in instance (the Globals, the
// product graph, the program store and the editor bridge), wires them
// together, and translates the host's calls into calls on them. It holds no
// signal processing of its own.
//
// The editor runs in a process of its own (VstEditor starts it). What it
// shows reaches it through shared memory that the graph mirrors every value
// into (EditorStateWriter); its edits come back as messages that the editor
// bridge applies here on the host's editor idle. Host values convert through
// a table built from the editor's layout, never through the editor's windows.
//
// Everything a host hands in is bounded here once, before the graph or the
// editor sees it: parameter values, tempo, song position, block lengths,
// event lists, chunk contents.
class VstPlugin : public GlobalsProvider, public AudioEffectX, public OpcodeListener
{
public:
    static constexpr int PROGRAM_COUNT = VstChunkLayout::PROGRAM_COUNT;
    static constexpr int PARAMETER_COUNT = VstChunkLayout::PARAMETER_COUNT;
    static_assert(PARAMETER_COUNT == EditorMessage::PARAMETER_COUNT, "the editor channel carries every parameter");
    static constexpr int VENDOR_VERSION = 2;
    // Longest run the graph takes at once (its port buffers).
    static constexpr int SUB_BLOCK_FRAMES = EngineConstants::SUB_BLOCK_FRAMES;
    // The time-information flags for a valid song position (512) and tempo
    // (1024). The answer's own flags say which of the two it holds: a value
    // whose flag is off counts as absent.
    static constexpr int TIME_INFO_REQUEST = kVstPpqPosValid | kVstTempoValid;
    static constexpr float DEFAULT_TEMPO_BPM = 120.0f;
    static constexpr float MIN_TEMPO_BPM = 1.0f;
    static constexpr float MAX_TEMPO_BPM = 999.0f;
    // Sub-blocks (of at most SUB_BLOCK_FRAMES) at the start of an instance's
    // life that pass the input through: at most 2048 frames, 46 ms at
    // 44.1 kHz, whatever the host's block length.
    static constexpr int PASS_THROUGH_SUB_BLOCKS = 4;

    // Host loading thread, inside the factory only, which passes a non-null
    // Globals, graph and callback. Takes ownership of globals and audioGraph.
    // editorProgram is the editor executable's path.
    VstPlugin(Globals* globals, Plugin* audioGraph, audioMasterCallback audioMaster, std::string editorProgram);
    // Whichever thread the host closes from, once no entry of the host's is
    // still running in this effect: the audio thread when the last entry to
    // leave ran on the thread that processes. There it waits for no editor
    // (a shown one is told to leave), and the one lock it takes is the
    // bundle lookup's, which another instance holds only while it looks up
    // or lets go of the bundle's folder. Ends the instance's editor.
    ~VstPlugin() override;

    // Host dispatcher thread.
    void suspend() override;
    void resume() override;
    void setSampleRate(float sampleRate) override;

    // Processing thread.
    void processReplacing(float** inputs, float** outputs, int sampleFrames) override;
    int processEvents(VstEvents* events) override;

    // Any host thread that automates or reads.
    void setParameter(int index, float value) override;
    float getParameter(int index) override;

    // Host dispatcher thread.
    int getProgram() override;
    void setProgram(int index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(int index, char* label) override;
    void getParameterDisplay(int index, char* text) override;
    void getParameterName(int index, char* text) override;
    int getChunk(void** data, bool isPreset) override;
    int setChunk(void* data, int byteSize, bool isPreset) override;
    bool canParameterBeAutomated(int index) override;
    bool getProgramNameIndexed(int category, int index, char* text) override;
    bool getOutputProperties(int index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    int getVendorVersion() override;
    int canDo(char* text) override;
    int getPlugCategory() override;

    // Host user-interface thread, inside an edit the editor bridge applies.
    void onOpcode(OpcodeEvent& event) override;
    // What became of an edit from the editor process.
    enum class EditResult
    {
        kApplied,
        // A parameter the host may not set.
        kNotEditable,
        // A begin for a parameter whose gesture is open, or an end for one
        // whose gesture is not: the host never hears an unbalanced gesture.
        kUnbalanced,
        // A begin the host did not hear, as its close had begun: no gesture
        // is open, and no end may follow.
        kNotHeard,
    };
    // Host user-interface thread (the editor bridge's idle): one edit from the
    // editor process, already checked by the decoder.
    EditResult applyEditorMessage(EditorMessage const& message);
    // Host user-interface thread: ends every gesture the editor opened and
    // did not end (it closed, ended or stopped answering). Nothing once the
    // host has begun to close the effect: it hears nothing more.
    void endEditorGestures();
    // Host user-interface thread, in an editor idle that ran while the host
    // began to close the effect on another thread: ends the gestures of ids
    // that this idle began, so the host heard no begin without its end.
    void endGesturesBegunWhileClosing(std::vector<int> const& ids);
    bool isEditorGestureOpen(int id) const { return m_editorGestures.isOpen(id); }
    // True once the host has begun to close the effect (effClose, on any
    // thread): the editor bridge stops calling the host.
    bool isClosingForEditor() const { return isClosing(); }
    bool isClosingOnThisThreadForEditor() const { return isClosingOnThisThread(); }

    // Processing thread: the accumulating form does what processReplacing does.
    void process(float** inputs, float** outputs, int sampleFrames);
    // Host dispatcher thread: programs are not copied.
    bool copyProgram(int destination);
    // Host dispatcher thread: stores the graph's values into the current program.
    void copyCurrentProgramToDocument();
    // Host dispatcher thread: a plain value straight into the graph, unchecked
    // against the host-settable flag and unconverted (bounded all the same).
    void setParameterForcedAndRastered(int index, float value);

    // A plain value from a program or bank chunk, bounded to what parameter id
    // takes: NaN is 0, menu indices lie within their lists, the speed
    // and point positions lie within 0..1, point types are 0, 0.25, 0.5 or 0.75.
    static float boundPlainValue(int id, float value);

    // For tests and the editor bridge.
    Plugin* getAudioGraph() const { return m_audioGraph; }
    ParameterConversions const& getParameterConversions() const { return m_conversions; }
    VstDocument* getDocument() const { return m_document; }
    EditorStateWriter* getEditorState() const { return m_editorState; }
    int getProcessCount() const { return m_processCount; }

private:
    bool isHostParameter(int index) const;
    void passTimingToGraph();
    // Processing thread: one sub-block of at most SUB_BLOCK_FRAMES frames
    // starting at offset, passed through during the warm-up (true), else
    // processed (false).
    bool processSubBlock(float** inputs, float** outputs, int offset, int frames);

    Plugin* m_audioGraph;
    VstDocument* m_document;
    VstTimeInfo* m_vstTimeInfo;
    int m_currentProgram;
    // Set while a selection runs; a selection that arrives meanwhile (from a
    // second host thread) is dropped.
    std::atomic<bool> m_setProgramMutex;
    int m_resumeCount;
    // Sub-blocks passed through so far; stops at PASS_THROUGH_SUB_BLOCKS.
    int m_processCount;

    // The last good timing from the host, kept when a block brings none.
    float m_tempoInBpm;
    float m_ppqPos;
    // Processing thread: whether the current host block may re-lock the
    // oscillator to the host's position, and whether a sub-block of it has
    // reached the graph yet.
    bool m_blockSyncs;
    bool m_blockReachedGraph;
    // Host value <-> plain value for every parameter id, with or without the
    // editor; built once with the instance.
    ParameterConversions m_conversions;
    // What the editor process shows: the graph's values, the information
    // line's texts and the suspended state, in memory shared with it.
    EditorStateWriter* m_editorState;
    // The gestures from the editor that the host was told of.
    EditGestures m_editorGestures;
    // Whether the host heard the begin of the edit being applied.
    bool m_editorBeginHeard;
};

} // namespace hx
