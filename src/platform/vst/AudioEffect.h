#pragma once

#include "platform/vst/AEffEditor.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/VstString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>

namespace hx {

// Base of an effect as a VST 2.4 host sees it: owns the effect record handed
// to the host, turns the host's dispatcher opcodes into virtual calls and the
// record's function pointers into calls on this object. Everything coming from
// the host is checked here before a virtual sees it: null pointers are
// refused, indexes bounded to the declared counts, texts cut to the
// interface's buffer sizes, parameter values bounded to 0..1.
//
// Subclasses override the virtual operations they answer; the defaults answer
// "nothing" (0, false, "").
class AudioEffect
{
public:
    // Host's loading thread, inside the entry. audioMaster may be null (no
    // host: every host call then answers 0).
    AudioEffect(audioMasterCallback audioMaster, int numPrograms, int numParams);
    virtual ~AudioEffect();

    AudioEffect(AudioEffect const&) = delete;
    AudioEffect& operator=(AudioEffect const&) = delete;

    // The record the entry returns to the host; AEffect::object points back
    // here, the host's own slots (resvd1, resvd2, user) are left to the host.
    AEffect* getAeffect() { return &m_aeffect; }

    // Host dispatcher thread (effProcessEvents: processing thread). Answers 0
    // to every opcode it does not route. effClose deletes this object.
    virtual intptr_t dispatcher(int opcode, int index, intptr_t value, void* ptr, float opt);

    // Host dispatcher thread.
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float sampleRate) { m_sampleRate = sampleRate; }
    virtual void setBlockSize(int blockSize) { m_blockSize = blockSize; }

    // Processing thread. Also called for the deprecated accumulating process
    // entry: no host of this interface generation relies on accumulation.
    virtual void processReplacing(float** inputs, float** outputs, int sampleFrames) = 0;

    // Any host thread; index is within 0..numParams-1 and value within 0..1
    // when the host calls through the record.
    virtual void setParameter(int index, float value);
    virtual float getParameter(int index);
    // Sets the parameter, then tells the host (audioMasterAutomate).
    virtual void setParameterAutomated(int index, float value);

    // Host dispatcher thread. Text outputs get a scratch buffer of at least
    // 256 zeroed bytes; only the interface's size reaches the host.
    virtual int getProgram();
    virtual void setProgram(int program);
    virtual void setProgramName(char* name);
    virtual void getProgramName(char* name);
    virtual void getParameterLabel(int index, char* label);
    virtual void getParameterDisplay(int index, char* text);
    virtual void getParameterName(int index, char* text);
    // *data must stay valid until the next getChunk or close; returns bytes.
    virtual int getChunk(void** data, bool isPreset);
    // data is valid only during the call; returns 1 when accepted.
    virtual int setChunk(void* data, int byteSize, bool isPreset);

    // Declarations, made by the subclass's constructor.
    void setUniqueID(int id) { m_aeffect.uniqueID = id; }
    void setNumInputs(int count) { m_aeffect.numInputs = count; }
    void setNumOutputs(int count) { m_aeffect.numOutputs = count; }
    void setInitialDelay(int frames) { m_aeffect.initialDelay = frames; }
    void canProcessReplacing(bool state = true) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state = true) { setFlag(effFlagsProgramChunks, state); }
    // Takes ownership; a previous editor is deleted. Null removes the editor.
    void setEditor(AEffEditor* editor);
    AEffEditor* getEditor() const { return m_effEditor; }

    float getSampleRate() const { return m_sampleRate; }
    int getBlockSize() const { return m_blockSize; }
    int getNumPrograms() const { return m_aeffect.numPrograms; }
    int getNumParams() const { return m_aeffect.numParams; }

    // Host calls, with this effect's record as first argument; 0 without host,
    // and 0 without calling it once the host has begun to close the effect
    // (see HostCallsWhileClosing for the one exception).
    intptr_t callHost(int opcode, int index, intptr_t value, void* ptr, float opt);
    // The same, and whether the host was called at all: false when there is
    // no host or the close has begun, so the host never heard of it.
    bool callHostIfHeard(int opcode, int index, intptr_t value, void* ptr, float opt, intptr_t* answer);
    int getMasterVersion();                // audioMasterVersion (1)
    void automate(int index, float value); // audioMasterAutomate (0), value normalised

    // Writes value with as many decimals as fit in maxLen characters (the
    // terminator comes on top: text needs maxLen + 1 bytes). Independent of
    // the C locale; "#"s when even the integer part does not fit.
    static void float2string(float value, char* text, int maxLen);

    // While one lives on a thread, that thread may still call the host after
    // the close began: an editor idle running on another thread than the
    // close ends the gestures it began itself, so every begin the host heard
    // has its end.
    // One at a time per effect.
    class HostCallsWhileClosing
    {
    public:
        explicit HostCallsWhileClosing(AudioEffect& effect);
        ~HostCallsWhileClosing();
        HostCallsWhileClosing(HostCallsWhileClosing const&) = delete;
        HostCallsWhileClosing& operator=(HostCallsWhileClosing const&) = delete;

    private:
        AudioEffect& m_effect;
    };

protected:
    // Size of the buffer a text-answering virtual writes into.
    static constexpr std::size_t kTextScratchBytes = 256;

    // Lets write fill a zeroed scratch buffer and copies the text, cut to
    // hostBytes with its terminator, into the host's buffer ptr (non-null).
    // write returns the opcode's answer; the text is copied only when that is
    // non-zero or copyAlways is set, so a refusal leaves the host's buffer as
    // it was.
    template <typename Write>
    static intptr_t answerText(void* ptr, std::size_t hostBytes, bool copyAlways, Write write)
    {
        char scratch[kTextScratchBytes] = {};
        intptr_t const result = write(scratch);
        scratch[kTextScratchBytes - 1] = '\0';
        if (copyAlways || result != 0) {
            vstCopyString(static_cast<char*>(ptr), scratch, hostBytes);
        }
        return result;
    }

    bool isParameterIndex(int index) const { return index >= 0 && index < m_aeffect.numParams; }
    bool isProgramIndex(intptr_t index) const { return index >= 0 && index < m_aeffect.numPrograms; }
    void setFlag(int32_t flag, bool state);

    audioMasterCallback m_audioMaster;
    AEffEditor* m_effEditor; // owned
    float m_sampleRate;
    int m_blockSize;
    int m_curProgram;
    AEffect m_aeffect;

private:
    // Every entry from the host (dispatcher, processing, parameters) counts
    // itself in while it runs. A host may close the effect from inside one of
    // its own callbacks (an automate call made during the editor's idle, the
    // time query made during processing) or on another thread while an entry
    // runs: the close then only marks the effect, and the last entry to leave
    // takes it down, so nothing still on a stack is freed under it and no
    // thread waits for another.
    static constexpr std::uint32_t kClosingBit = 0x80000000u;
    // True when the entry may run; false once the effect is closing.
    bool enterEntry();
    // Takes the effect down when it was the last entry of a closing effect;
    // `this` may be gone afterwards. realTime: the entry was one a host may
    // make on a real-time thread of its own (processing, effProcessEvents,
    // the parameter calls), whichever thread that is.
    void leaveEntry(bool realTime = false);
    // Processing entries (processReplacing, process, effProcessEvents): the
    // calling thread is the one this effect's audio runs on.
    void noteProcessingThread() { m_processingThread.store(std::this_thread::get_id(), std::memory_order_relaxed); }
    // effClose: takes the effect down now, or marks it for the last entry.
    void requestClose();
    void destroy();
    std::atomic<std::uint32_t> m_entryState{0};
    std::atomic<bool> m_closeAnnounced{false};
    std::atomic<std::thread::id> m_closingThread{};
    // The thread a HostCallsWhileClosing lives on, if any.
    std::atomic<std::thread::id> m_hostCallsWhileClosingOn{};
    // The thread of the last processing entry. Relaxed: the only reader that
    // matters is that thread itself, at the teardown, and it sees its own
    // store.
    std::atomic<std::thread::id> m_processingThread{};
    static_assert(std::atomic<std::thread::id>::is_always_lock_free, "stored on the audio thread");
    // Set before the effect is taken down: the teardown runs on the thread
    // that processes this effect's audio, whatever entry it left (a host may
    // make any call there, and close the effect on another thread meanwhile),
    // or it left a real-time entry.
    bool m_destroyedOnProcessingThread = false;

protected:
    // True once the host began to close the effect (effClose), on any
    // thread, even while the close is still running: nothing calls the host
    // any more.
    bool isClosing() const { return m_closeAnnounced.load(std::memory_order_acquire); }
    // True when the close began on the calling thread (the host closed the
    // effect from inside one of its callbacks that this thread made).
    bool isClosingOnThisThread() const
    {
        return isClosing() && m_closingThread.load(std::memory_order_acquire) == std::this_thread::get_id();
    }
    // For the destructor: true when it runs on the thread that processes
    // this effect's audio (or in a real-time entry), which must not wait for
    // anything.
    bool isDestroyedOnProcessingThread() const { return m_destroyedOnProcessingThread; }

private:
    static AudioEffect* instanceOf(AEffect* effect);
    static intptr_t dispatchEffect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                   float opt);
    static void processEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
    static void processReplacingEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames);
    static void setParameterEffect(AEffect* effect, int32_t index, float value);
    static float getParameterEffect(AEffect* effect, int32_t index);

    bool channelsPresent(float** inputs, float** outputs) const;
    intptr_t dispatchEditor(int opcode, intptr_t value, void* ptr);
};

} // namespace hx
