#pragma once

#include "platform/vst/AudioEffect.h"
#include "platform/vst/VstEvents.h"
#include "platform/vst/VstPinProperties.h"
#include "platform/vst/VstTimeInfo.h"

namespace hx {

// The interface's 2.x additions on top of AudioEffect: MIDI events, host time,
// edit gestures, pin descriptions, identity strings and capabilities.
class AudioEffectX : public AudioEffect
{
public:
    // Host's loading thread, inside the entry.
    AudioEffectX(audioMasterCallback audioMaster, int numPrograms, int numParams);
    ~AudioEffectX() override;

    // Host dispatcher thread; falls back to AudioEffect for the 1.x opcodes.
    intptr_t dispatcher(int opcode, int index, intptr_t value, void* ptr, float opt) override;

    // Host dispatcher thread. Asks the host for MIDI (audioMasterWantMidi)
    // when the effect says it receives MIDI events.
    void resume() override;

    // Processing thread; events is non-null with numEvents >= 0 when the host
    // calls through the dispatcher. Entries are the host's: test them.
    virtual int processEvents(VstEvents* events);

    // Host dispatcher thread. Text outputs as in AudioEffect; a false answer
    // leaves the host's buffer untouched.
    virtual bool canParameterBeAutomated(int index);
    virtual bool getProgramNameIndexed(int category, int index, char* text);
    // properties is a copy of the host's record; it is copied back (labels
    // terminated) only on true.
    virtual bool getInputProperties(int index, VstPinProperties* properties);
    virtual bool getOutputProperties(int index, VstPinProperties* properties);
    virtual bool getEffectName(char* name);
    virtual bool getVendorString(char* text);
    virtual bool getProductString(char* text);
    virtual int getVendorVersion();
    // 1 yes, -1 no, 0 don't know; text is a terminated copy of the host's.
    virtual int canDo(char* text);
    virtual int getPlugCategory();
    virtual int getVstVersion();

    // Declaration, made by the subclass's constructor.
    void isSynth(bool state = true) { setFlag(effFlagsIsSynth, state); }

    // Host calls. getTimeInfo runs on the processing thread: filter is the
    // mask of *Valid flags wanted; null when the host gives none.
    VstTimeInfo* getTimeInfo(int filter);
    bool wantEvents(int filter = 1); // audioMasterWantMidi (6)
    bool beginEdit(int index);       // audioMasterBeginEdit (43)
    bool endEdit(int index);         // audioMasterEndEdit (44)
};

} // namespace hx
