#include "platform/vst/AudioEffect.h"

#include "shared/HxAssert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace hx {

namespace {

constexpr float kDefaultSampleRate = 44100.0f;
constexpr int kDefaultBlockSize = 1024;

} // namespace

AudioEffect::HostCallsWhileClosing::HostCallsWhileClosing(AudioEffect& effect)
    : m_effect(effect)
{
    m_effect.m_hostCallsWhileClosingOn.store(std::this_thread::get_id(), std::memory_order_release);
}

AudioEffect::HostCallsWhileClosing::~HostCallsWhileClosing()
{
    m_effect.m_hostCallsWhileClosingOn.store(std::thread::id(), std::memory_order_release);
}

AudioEffect::AudioEffect(audioMasterCallback audioMaster, int numPrograms, int numParams)
    : m_audioMaster(audioMaster)
    , m_effEditor(nullptr)
    , m_sampleRate(kDefaultSampleRate)
    , m_blockSize(kDefaultBlockSize)
    , m_curProgram(0)
{
    hxassert(numPrograms >= 1);
    hxassert(numParams >= 0);
    std::memset(&m_aeffect, 0, sizeof m_aeffect);
    m_aeffect.magic = kEffectMagic;
    m_aeffect.dispatcher = &AudioEffect::dispatchEffect;
    // Never null: some hosts call it without looking at the flags.
    m_aeffect.process = &AudioEffect::processEffect;
    m_aeffect.setParameter = &AudioEffect::setParameterEffect;
    m_aeffect.getParameter = &AudioEffect::getParameterEffect;
    m_aeffect.numPrograms = numPrograms;
    m_aeffect.numParams = numParams;
    m_aeffect.numInputs = 2;
    m_aeffect.numOutputs = 2;
    m_aeffect.ioRatio = 1.0f;
    m_aeffect.object = this;
    m_aeffect.version = 1;
    m_aeffect.processReplacing = &AudioEffect::processReplacingEffect;
}

AudioEffect::~AudioEffect()
{
    delete m_effEditor;
    m_effEditor = nullptr;
    // The record is a member of this object and is freed with it: a host that
    // calls through it after closing reads freed memory, whatever is written
    // here. Clearing the back-pointer only makes such a call easier to spot
    // while the memory has not been reused.
    m_aeffect.object = nullptr;
}

void AudioEffect::setFlag(int32_t flag, bool state)
{
    if (state) {
        m_aeffect.flags |= flag;
    } else {
        m_aeffect.flags &= ~flag;
    }
}

void AudioEffect::setEditor(AEffEditor* editor)
{
    if (editor != m_effEditor) {
        delete m_effEditor;
        m_effEditor = editor;
    }
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setParameter(int, float) {}

float AudioEffect::getParameter(int)
{
    return 0.0f;
}

void AudioEffect::setParameterAutomated(int index, float value)
{
    setParameter(index, value);
    automate(index, value);
}

int AudioEffect::getProgram()
{
    return m_curProgram;
}

void AudioEffect::setProgram(int program)
{
    if (isProgramIndex(program)) {
        m_curProgram = program;
    }
}

void AudioEffect::setProgramName(char*) {}

void AudioEffect::getProgramName(char* name)
{
    name[0] = '\0';
}

void AudioEffect::getParameterLabel(int, char* label)
{
    label[0] = '\0';
}

void AudioEffect::getParameterDisplay(int, char* text)
{
    text[0] = '\0';
}

void AudioEffect::getParameterName(int, char* text)
{
    text[0] = '\0';
}

int AudioEffect::getChunk(void**, bool)
{
    return 0;
}

int AudioEffect::setChunk(void*, int, bool)
{
    return 0;
}

intptr_t AudioEffect::callHost(int opcode, int index, intptr_t value, void* ptr, float opt)
{
    intptr_t answer = 0;
    callHostIfHeard(opcode, index, value, ptr, opt, &answer);
    return answer;
}

bool AudioEffect::callHostIfHeard(int opcode, int index, intptr_t value, void* ptr, float opt, intptr_t* answer)
{
    *answer = 0;
    if (m_audioMaster == nullptr) {
        return false;
    }
    // A host closing the effect may hold its own locks around the close, or
    // have forgotten the effect once effClose returned: from now on it hears
    // nothing of it.
    if (isClosing() && m_hostCallsWhileClosingOn.load(std::memory_order_acquire) != std::this_thread::get_id()) {
        return false;
    }
    *answer = m_audioMaster(&m_aeffect, opcode, index, value, ptr, opt);
    return true;
}

int AudioEffect::getMasterVersion()
{
    return static_cast<int>(callHost(audioMasterVersion, 0, 0, nullptr, 0.0f));
}

void AudioEffect::automate(int index, float value)
{
    callHost(audioMasterAutomate, index, 0, nullptr, value);
}

void AudioEffect::float2string(float value, char* text, int maxLen)
{
    if (text == nullptr) {
        return;
    }
    if (maxLen <= 0) {
        text[0] = '\0';
        return;
    }
    std::size_t const bytes = static_cast<std::size_t>(maxLen) + 1;
    if (std::isnan(value)) {
        vstCopyString(text, "nan", bytes);
        return;
    }
    if (std::isinf(value)) {
        vstCopyString(text, value > 0.0f ? "inf" : "-inf", bytes);
        return;
    }
    // Beyond 15 digits a double no longer holds the scaled value exactly.
    constexpr int kMaxDigits = 15;
    double const magnitude = std::fabs(static_cast<double>(value));
    for (int decimals = std::min(maxLen - 1, kMaxDigits); decimals >= 0; --decimals) {
        double scale = 1.0;
        for (int i = 0; i < decimals; ++i) {
            scale *= 10.0;
        }
        double const scaled = std::floor(magnitude * scale + 0.5);
        if (scaled >= 1e15) {
            continue;
        }
        unsigned long long const digits = static_cast<unsigned long long>(scaled);
        // Digits of the rounded magnitude, least significant first; at least
        // one digit before the point.
        char reversed[32];
        int count = 0;
        unsigned long long rest = digits;
        do {
            reversed[count++] = static_cast<char>('0' + rest % 10);
            rest /= 10;
        } while (rest != 0 || count <= decimals);
        bool const negative = value < 0.0f && digits != 0;
        int const length = (negative ? 1 : 0) + count + (decimals > 0 ? 1 : 0);
        if (length > maxLen) {
            continue;
        }
        char* out = text;
        if (negative) {
            *out++ = '-';
        }
        for (int i = count - 1; i >= 0; --i) {
            *out++ = reversed[i];
            if (i == decimals && decimals > 0) {
                *out++ = '.';
            }
        }
        *out = '\0';
        return;
    }
    std::memset(text, '#', static_cast<std::size_t>(maxLen));
    text[maxLen] = '\0';
}

intptr_t AudioEffect::dispatcher(int opcode, int index, intptr_t value, void* ptr, float opt)
{
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        requestClose();
        return 0;
    case effSetProgram:
        if (isProgramIndex(value)) {
            setProgram(static_cast<int>(value));
        }
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName: {
        if (ptr == nullptr) {
            return 0;
        }
        // The host's text may lack a terminator within the name's size.
        char name[kVstProgramNameBytes];
        vstCopyString(name, static_cast<char const*>(ptr), sizeof name);
        setProgramName(name);
        return 0;
    }
    case effGetProgramName:
        if (ptr == nullptr) {
            return 0;
        }
        return answerText(ptr, kVstProgramNameBytes, true, [this](char* text) {
            getProgramName(text);
            return intptr_t(0);
        });
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
        if (ptr == nullptr) {
            return 0;
        }
        return answerText(ptr, opcode == effGetParamName ? kVstParamNameBytes : kVstParamStringBytes, true,
                          [this, opcode, index](char* text) {
                              // The display of an unknown index is the effect's to answer (it
                              // shows the value getParameter gives, 0); label and name of an
                              // unknown index stay empty, so nothing looks one up.
                              if (opcode == effGetParamDisplay) {
                                  getParameterDisplay(index, text);
                              } else if (isParameterIndex(index)) {
                                  if (opcode == effGetParamLabel) {
                                      getParameterLabel(index, text);
                                  } else {
                                      getParameterName(index, text);
                                  }
                              }
                              return intptr_t(0);
                          });
    case effSetSampleRate:
        // A rate of 0, a negative or a non-finite one would poison every
        // frequency computed from it; the previous rate stays.
        if (std::isfinite(opt) && opt > 0.0f) {
            setSampleRate(opt);
        }
        return 0;
    case effSetBlockSize:
        if (value > 0 && value <= INT_MAX) {
            setBlockSize(static_cast<int>(value));
        }
        return 0;
    case effMainsChanged:
        if (value != 0) {
            resume();
        } else {
            suspend();
        }
        return 0;
    case effEditGetRect:
    case effEditOpen:
    case effEditClose:
    case effEditIdle:
        return dispatchEditor(opcode, value, ptr);
    case effGetChunk: {
        if (ptr == nullptr) {
            return 0;
        }
        void** out = static_cast<void**>(ptr);
        *out = nullptr;
        void* data = nullptr;
        int const size = getChunk(&data, index != 0);
        if (size <= 0 || data == nullptr) {
            return 0;
        }
        *out = data;
        return size;
    }
    case effSetChunk: {
        // A missing or empty chunk still reaches the effect, which refuses it
        // in its own way (a message, the current program shown again); it
        // arrives as zero bytes, so nothing can be read from it.
        bool const usable = ptr != nullptr && value > 0 && value <= INT_MAX;
        return setChunk(usable ? ptr : nullptr, usable ? static_cast<int>(value) : 0, index != 0);
    }
    default:
        return 0;
    }
}

intptr_t AudioEffect::dispatchEditor(int opcode, intptr_t, void* ptr)
{
    if (m_effEditor == nullptr) {
        return 0;
    }
    switch (opcode) {
    case effEditGetRect: {
        if (ptr == nullptr) {
            return 0;
        }
        // Editors report their rectangle through the pointer; some answer
        // false all the same, so the pointer alone decides.
        ERect* rect = nullptr;
        m_effEditor->getRect(&rect);
        *static_cast<ERect**>(ptr) = rect;
        return rect != nullptr ? 1 : 0;
    }
    case effEditOpen:
        if (ptr == nullptr) {
            return 0;
        }
        // A second open without close moves the editor to the new window.
        if (m_effEditor->isOpen()) {
            m_effEditor->close();
        }
        return m_effEditor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (m_effEditor->isOpen()) {
            m_effEditor->close();
        }
        return 0;
    case effEditIdle:
        if (m_effEditor->isOpen()) {
            m_effEditor->idle();
        }
        return 0;
    default:
        return 0;
    }
}

AudioEffect* AudioEffect::instanceOf(AEffect* effect)
{
    return effect != nullptr ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

intptr_t AudioEffect::dispatchEffect(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                     float opt)
{
    AudioEffect* const instance = instanceOf(effect);
    if (instance == nullptr) {
        return 0;
    }
    if (opcode == effClose) {
        instance->requestClose();
        return 0;
    }
    if (!instance->enterEntry()) {
        return 0;
    }
    bool const processing = opcode == effProcessEvents;
    if (processing) {
        instance->noteProcessingThread();
    }
    intptr_t result = 0;
    // Nothing may unwind into the host's C frames.
    try {
        result = instance->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        result = 0;
    }
    instance->leaveEntry(processing);
    return result;
}

bool AudioEffect::enterEntry()
{
    std::uint32_t state = m_entryState.load(std::memory_order_acquire);
    do {
        if ((state & kClosingBit) != 0) {
            return false;
        }
    } while (!m_entryState.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel));
    return true;
}

void AudioEffect::leaveEntry(bool realTime)
{
    std::uint32_t const state = m_entryState.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (state == kClosingBit) {
        m_destroyedOnProcessingThread =
            realTime || m_processingThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
        destroy();
    }
}

void AudioEffect::requestClose()
{
    // The close counts as an entry of its own: a close asked for again finds
    // the effect closing and does nothing, and whichever entry leaves last,
    // this one included, takes the effect down.
    if (!enterEntry()) {
        return;
    }
    // The thread first, so that whoever sees the close begun sees where.
    std::thread::id const none{};
    std::thread::id expected = none;
    m_closingThread.compare_exchange_strong(expected, std::this_thread::get_id(), std::memory_order_acq_rel);
    m_closeAnnounced.store(true, std::memory_order_release);
    m_entryState.fetch_or(kClosingBit, std::memory_order_acq_rel);
    leaveEntry();
}

void AudioEffect::destroy()
{
    try {
        close();
    } catch (...) {
    }
    delete this;
}

bool AudioEffect::channelsPresent(float** inputs, float** outputs) const
{
    if (inputs == nullptr || outputs == nullptr) {
        return false;
    }
    for (int32_t c = 0; c < m_aeffect.numInputs; ++c) {
        if (inputs[c] == nullptr) {
            return false;
        }
    }
    for (int32_t c = 0; c < m_aeffect.numOutputs; ++c) {
        if (outputs[c] == nullptr) {
            return false;
        }
    }
    return true;
}

void AudioEffect::processEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames)
{
    // The accumulating form is served by the replacing routine: hosts of this
    // interface generation call processReplacing, and accumulating would need
    // a scratch buffer of unknown size on the processing thread.
    processReplacingEffect(effect, inputs, outputs, sampleFrames);
}

void AudioEffect::processReplacingEffect(AEffect* effect, float** inputs, float** outputs, int32_t sampleFrames)
{
    AudioEffect* const instance = instanceOf(effect);
    if (instance == nullptr || !instance->channelsPresent(inputs, outputs)) {
        return;
    }
    if (!instance->enterEntry()) {
        return;
    }
    instance->noteProcessingThread();
    instance->processReplacing(inputs, outputs, sampleFrames);
    instance->leaveEntry(true);
}

void AudioEffect::setParameterEffect(AEffect* effect, int32_t index, float value)
{
    AudioEffect* const instance = instanceOf(effect);
    if (instance == nullptr || !instance->isParameterIndex(index) || !instance->enterEntry()) {
        return;
    }
    // A host's NaN is a write of its own all the same: it lands at 0, as a
    // value below the range does, so the parameter and what the host shows
    // agree afterwards.
    instance->setParameter(index, std::isnan(value) ? 0.0f : std::min(std::max(value, 0.0f), 1.0f));
    instance->leaveEntry(true);
}

float AudioEffect::getParameterEffect(AEffect* effect, int32_t index)
{
    AudioEffect* const instance = instanceOf(effect);
    if (instance == nullptr || !instance->isParameterIndex(index) || !instance->enterEntry()) {
        return 0.0f;
    }
    float const value = instance->getParameter(index);
    instance->leaveEntry(true);
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::min(std::max(value, 0.0f), 1.0f);
}

} // namespace hx
