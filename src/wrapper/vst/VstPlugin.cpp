#include "wrapper/vst/VstPlugin.h"

#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "audio/base/VstDocument.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstGlobalConstants.h"
#include "shared/Globals.h"
#include "utility/BundleLookup.h"
#include "wrapper/channel/SharedEditorState.h"
#include "wrapper/vst/EditorStateWriter.h"
#include "wrapper/vst/VstEditor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace hx {

namespace {

// Parameter ids of the product graph's settings, in registration order.
enum SettingId
{
    kIdLoopLength = 0,
    kIdUsedWave = 1,
    kIdVisibleWave = 2,
    kIdInterpolation = 3,
    kIdLfoType = 4,
    kIdSpeed = 5
};

// Last entries of the settings' menus: 18 loop lengths, ten waveforms, three
// interpolations, two LFO types.
constexpr float kLastLoopLength = 17.0f;
constexpr float kLastWave = static_cast<float>(Plugin::WAVE_COUNT - 1);
constexpr float kLastInterpolation = 2.0f;
constexpr float kLastLfoType = 1.0f;
// A point's type is stored as 0.25 times the type (0 empty, 1..3).
constexpr float kPointTypeStep = 0.25f;
constexpr float kLastPointType = 3.0f;

// MIDI status nibbles (channel and top bit masked off with 0x70).
constexpr int kMidiNoteOff = 0x00;
constexpr int kMidiNoteOn = 0x10;
constexpr int kMidiControlChange = 0x30;
constexpr int kMidiAllSoundOff = 123;
constexpr int kMidiMonoModeOn = 126;

float clampFinite(float value, float low, float high)
{
    if (std::isnan(value)) {
        return 0.0f;
    }
    return std::min(std::max(value, low), high);
}

// Copies one channel for the warm-up sub-blocks; in == out is a no-op.
void copyChannel(float const* in, float* out, int frames)
{
    if (in != out) {
        std::memmove(out, in, static_cast<std::size_t>(frames) * sizeof(float));
    }
}

} // namespace

VstPlugin::VstPlugin(Globals* globals, Plugin* audioGraph, audioMasterCallback audioMaster, std::string editorProgram)
    : GlobalsProvider(globals)
    , AudioEffectX(audioMaster, PROGRAM_COUNT, PARAMETER_COUNT)
    , m_audioGraph(audioGraph)
    , m_document(nullptr)
    , m_vstTimeInfo(nullptr)
    , m_currentProgram(0)
    , m_setProgramMutex(false)
    , m_resumeCount(0)
    , m_processCount(0)
    , m_tempoInBpm(DEFAULT_TEMPO_BPM)
    , m_ppqPos(0.0f)
    , m_blockSyncs(false)
    , m_blockReachedGraph(false)
    , m_editorState(nullptr)
    , m_editorBeginHeard(false)
{
    hxassert(audioGraph != 0);
    hxassert(audioMaster != 0);
    m_conversions = ParameterConversions(*m_audioGraph);

    InitMachOLibrary();
    m_audioGraph->addOpcodeListener(this);

    int channels = 0;
    m_audioGraph->getProperty(AudioGraph::kPropertyNumInputs, &channels);
    setNumInputs(channels);
    m_audioGraph->getProperty(AudioGraph::kPropertyNumOutputs, &channels);
    setNumOutputs(channels);

    canProcessReplacing(true);
    isSynth(false);
    programsAreChunks(true);
    int uniqueId = 0;
    m_audioGraph->getProperty(AudioGraph::kPropertyUniqueId, &uniqueId);
    setUniqueID(uniqueId);
    m_aeffect.version = VENDOR_VERSION;

    // The editor process shows what lands in the shared state: the graph's
    // values, the information line's texts and the suspended look.
    m_editorState = new EditorStateWriter();
    globals->setInfoLabelListener(m_editorState);
    m_audioGraph->setWaveControlListener(m_editorState);
    suspend();

    setEditor(new VstEditor(this, m_editorState, std::move(editorProgram)));
    m_document = new VstDocument(globals, m_audioGraph);
    hxassert(m_audioGraph->getParameterCount() == m_document->getParameterCount());

    // Selecting program 0 writes every value, so the shared state holds them
    // all before any editor process can start.
    m_audioGraph->setAudioEditor(m_editorState);
    setProgram(0);
}

VstPlugin::~VstPlugin()
{
    // The editor goes first: nothing of it may outlive the instance, and
    // nothing it still sends is applied any more. On the audio thread it is
    // told to leave the host's window, and nothing waits for it.
    if (m_effEditor != nullptr) {
        static_cast<VstEditor*>(m_effEditor)->setMayWaitAtTheEnd(!isDestroyedOnProcessingThread());
    }
    delete m_effEditor;
    m_effEditor = nullptr;
    delete m_document;
    m_document = nullptr;
    delete m_audioGraph;
    m_audioGraph = nullptr;
    delete m_editorState;
    m_editorState = nullptr;
    delete getGlobals();
    ExitMachOLibrary();
}

// ---- identity and lifecycle ----

void VstPlugin::suspend()
{
    m_audioGraph->suspend();
}

void VstPlugin::resume()
{
    AudioEffectX::resume();
    if (m_resumeCount < 2) {
        infoLabelChanged(GlobalConstants::WELCOME_TEXT);
        ++m_resumeCount;
    } else {
        infoLabelChanged("Plugin is activated.");
    }
    m_audioGraph->resume();
}

void VstPlugin::setSampleRate(float sampleRate)
{
    // A rate that is not finite or not above 0 would poison every frequency
    // computed from it: the previous rate stays.
    if (!std::isfinite(sampleRate) || sampleRate <= 0.0f) {
        return;
    }
    AudioEffectX::setSampleRate(sampleRate);
    m_audioGraph->setProperty(AudioGraph::kPropertySampleRate, &sampleRate);
}

bool VstPlugin::getVendorString(char* text)
{
    std::strcpy(text, "Norvantis");
    return true;
}

bool VstPlugin::getProductString(char* text)
{
    std::snprintf(text, kTextScratchBytes, "Norvantis %s", VstGlobalConstants::productName.c_str());
    return true;
}

bool VstPlugin::getEffectName(char* name)
{
    std::snprintf(name, kTextScratchBytes, "%s", VstGlobalConstants::productName.c_str());
    return true;
}

int VstPlugin::getVendorVersion()
{
    return VENDOR_VERSION;
}

int VstPlugin::getPlugCategory()
{
    return kPlugCategEffect;
}

bool VstPlugin::getOutputProperties(int index, VstPinProperties* properties)
{
    if (index < 0 || index > 1 || properties == nullptr) {
        return false;
    }
    std::snprintf(properties->label, sizeof properties->label, "%s %d", VstGlobalConstants::productName.c_str(),
                  index + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

int VstPlugin::canDo(char* text)
{
    if (text == nullptr) {
        return 0;
    }
    if (std::strcmp(text, "receiveVstEvents") == 0 || std::strcmp(text, "receiveVstMidiEvent") == 0 ||
        std::strcmp(text, "receiveVstTimeInfo") == 0) {
        return 1;
    }
    if (std::strcmp(text, "midiProgramNames") == 0) {
        return -1;
    }
    return 0;
}

void VstPlugin::getParameterLabel(int, char* label)
{
    std::strcpy(label, "[value]");
}

void VstPlugin::getParameterDisplay(int index, char* text)
{
    constexpr int kDisplayCharacters = 4;
    float2string(getParameter(index), text, kDisplayCharacters);
}

void VstPlugin::getParameterName(int index, char* text)
{
    // An unknown index reads nothing from the registry: its name is empty.
    if (index < 0 || index >= m_audioGraph->getParameterCount()) {
        text[0] = '\0';
        return;
    }
    // The dispatcher hands a scratch buffer and cuts to the host's size.
    std::snprintf(text, kTextScratchBytes, "%s", m_audioGraph->getParameter(index)->getPort()->getName().c_str());
}

// ---- processing, parameters and MIDI ----

void VstPlugin::passTimingToGraph()
{
    m_vstTimeInfo = getTimeInfo(TIME_INFO_REQUEST);
    m_blockReachedGraph = false;
    m_blockSyncs = false;
    if (m_vstTimeInfo != nullptr) {
        int32_t const flags = m_vstTimeInfo->flags;
        double const tempo = m_vstTimeInfo->tempo;
        if ((flags & kVstTempoValid) != 0 && std::isfinite(tempo) && tempo >= MIN_TEMPO_BPM && tempo <= MAX_TEMPO_BPM) {
            m_tempoInBpm = static_cast<float>(tempo);
        }
        // A position the host marks invalid (one host reports 0 on every
        // block with the flag off) or one we cannot hold is absent: the
        // oscillator then runs on from its own phase rather than restart.
        double const ppq = m_vstTimeInfo->ppqPos;
        float const ppqFloat = static_cast<float>(ppq);
        if ((flags & kVstPpqPosValid) != 0 && std::isfinite(ppq) && std::isfinite(ppqFloat)) {
            m_ppqPos = ppqFloat;
            m_blockSyncs = (flags & kVstTransportPlaying) != 0;
        }
    }
    // No answer, or no usable position: the last good timing stays, and
    // nothing re-locks the phase to a position we do not know.
    m_audioGraph->setTempoInBpm(m_tempoInBpm);
    m_audioGraph->setPpqPos(m_ppqPos);
    m_audioGraph->setAllowSync(m_blockSyncs);
}

void VstPlugin::processReplacing(float** inputs, float** outputs, int sampleFrames)
{
    passTimingToGraph();
    m_audioGraph->preProcess();

    // Cut into sub-blocks of at most SUB_BLOCK_FRAMES: the graph's port size,
    // and the unit the warm-up counts in. The warm-up gives the graph time to
    // build the used waveform's tables (two preProcess steps): each of its
    // sub-blocks, and the first one processed after it, follows a preProcess
    // of its own, also inside one long host block.
    bool preProcessed = true;
    int offset = 0;
    while (offset < sampleFrames) {
        int const frames = std::min(SUB_BLOCK_FRAMES, sampleFrames - offset);
        if (!preProcessed) {
            m_audioGraph->preProcess();
        }
        preProcessed = !processSubBlock(inputs, outputs, offset, frames);
        if (frames == SUB_BLOCK_FRAMES) {
            // Only the first sub-block of a host block may re-lock to the
            // host's position; a shorter last one leaves the state as it is.
            m_audioGraph->setAllowSync(false);
        }
        offset += frames;
    }
}

bool VstPlugin::processSubBlock(float** inputs, float** outputs, int offset, int frames)
{
    std::size_t const at = static_cast<std::size_t>(offset);
    if (m_processCount < PASS_THROUGH_SUB_BLOCKS) {
        ++m_processCount;
        copyChannel(inputs[0] + at, outputs[0] + at, frames);
        copyChannel(inputs[1] + at, outputs[1] + at, frames);
        return true;
    }
    if (!m_blockReachedGraph && offset > 0 && m_blockSyncs) {
        // The warm-up ended inside this host block: lock to the position of
        // the first frame the graph processes, not of the block's start.
        double const quarters = static_cast<double>(offset) * static_cast<double>(m_tempoInBpm) /
                                (60.0 * static_cast<double>(getSampleRate()));
        m_audioGraph->setPpqPos(static_cast<float>(static_cast<double>(m_ppqPos) + quarters));
        m_audioGraph->setAllowSync(true);
    }
    m_blockReachedGraph = true;
    m_audioGraph->processInnerLoop(inputs[0] + at, inputs[1] + at, outputs[0] + at, outputs[1] + at, frames);
    return false;
}

void VstPlugin::process(float** inputs, float** outputs, int sampleFrames)
{
    processReplacing(inputs, outputs, sampleFrames);
}

int VstPlugin::processEvents(VstEvents* events)
{
    if (events == nullptr || events->numEvents <= 0) {
        return 1;
    }
    // The list is declared with two entries but holds numEvents of them: walk
    // it through a pointer to its first entry, not through the declared array.
    VstEvent* const* const list =
        reinterpret_cast<VstEvent* const*>(reinterpret_cast<char const*>(events) + offsetof(VstEvents, events));
    for (int32_t i = 0; i < events->numEvents; ++i) {
        VstEvent const* const event = list[i];
        if (event == nullptr || event->type != kVstMidiType) {
            continue;
        }
        VstMidiEvent const* const midi = reinterpret_cast<VstMidiEvent const*>(event);
        int const status = static_cast<unsigned char>(midi->midiData[0]) & 0x70;
        int const note = static_cast<unsigned char>(midi->midiData[1]) & 0x7F;
        int const data2 = static_cast<unsigned char>(midi->midiData[2]) & 0x7F;
        long const delta = midi->deltaFrames;
        if (status == kMidiNoteOn && data2 > 0) {
            m_audioGraph->noteOn(note, data2, delta);
        } else if (status == kMidiNoteOn || status == kMidiNoteOff) {
            m_audioGraph->noteOff(note, delta);
        } else if (status == kMidiControlChange && (note == kMidiAllSoundOff || note == kMidiMonoModeOn)) {
            m_audioGraph->allNotesOff(delta);
        }
    }
    return 1;
}

bool VstPlugin::isHostParameter(int index) const
{
    if (index < 0 || index >= m_audioGraph->getParameterCount()) {
        return false;
    }
    return m_audioGraph->getParameter(index)->isHostSettable();
}

void VstPlugin::setParameter(int index, float value)
{
    if (!isHostParameter(index)) {
        return;
    }
    float const normalized = clampFinite(value, 0.0f, 1.0f);
    float const plain = m_conversions.getRastered(index, normalized);
    m_audioGraph->setParameter(index, boundPlainValue(index, plain));
}

float VstPlugin::getParameter(int index)
{
    if (index < 0 || index >= m_audioGraph->getParameterCount()) {
        return 0.0f;
    }
    float const plain = m_audioGraph->getParameter(index)->getPort()->getValue();
    return clampFinite(m_conversions.getNormalized(index, plain), 0.0f, 1.0f);
}

bool VstPlugin::canParameterBeAutomated(int index)
{
    return index >= 0 && index < m_audioGraph->getParameterCount();
}

void VstPlugin::setParameterForcedAndRastered(int index, float value)
{
    if (index < 0 || index >= m_audioGraph->getParameterCount()) {
        return;
    }
    m_audioGraph->setParameter(index, boundPlainValue(index, value));
}

VstPlugin::EditResult VstPlugin::applyEditorMessage(EditorMessage const& message)
{
    if (!isHostParameter(message.id)) {
        return EditResult::kNotEditable;
    }
    switch (message.type) {
    case EditorMessage::kBeginEdit:
        if (!m_editorGestures.begin(message.id)) {
            return EditResult::kUnbalanced;
        }
        m_editorBeginHeard = false;
        m_audioGraph->beginEdit(message.id);
        if (!m_editorBeginHeard) {
            // The close began on another thread: the set holds only what
            // the host was told, so no lone end can follow.
            m_editorGestures.end(message.id);
            return EditResult::kNotHeard;
        }
        break;
    case EditorMessage::kSetValue: {
        float const plain = m_conversions.getRastered(message.id, clampFinite(message.value, 0.0f, 1.0f));
        m_audioGraph->setParameterAutomated(message.id, boundPlainValue(message.id, plain));
        break;
    }
    case EditorMessage::kEndEdit:
        if (!m_editorGestures.end(message.id)) {
            return EditResult::kUnbalanced;
        }
        m_audioGraph->endEdit(message.id);
        break;
    default:
        break;
    }
    return EditResult::kApplied;
}

void VstPlugin::endEditorGestures()
{
    if (isClosing()) {
        return;
    }
    m_editorGestures.endAll([this](int id) { m_audioGraph->endEdit(id); });
}

void VstPlugin::endGesturesBegunWhileClosing(std::vector<int> const& ids)
{
    HostCallsWhileClosing const allowed(*this);
    for (int const id : ids) {
        if (m_editorGestures.end(id)) {
            m_audioGraph->endEdit(id);
        }
    }
}

void VstPlugin::onOpcode(OpcodeEvent& event)
{
    switch (event.opcode) {
    case kEventOpcode_SetParameterAutomated:
        // The host is only ever told a value within 0..1.
        automate(event.index, clampFinite(m_conversions.getNormalized(event.index, event.value), 0.0f, 1.0f));
        break;
    case kEventOpcode_BeginEdit: {
        intptr_t answer = 0;
        m_editorBeginHeard = callHostIfHeard(audioMasterBeginEdit, event.index, 0, nullptr, 0.0f, &answer);
        break;
    }
    case kEventOpcode_EndEdit:
        endEdit(event.index);
        break;
    default:
        break;
    }
}

// ---- programs and chunks ----

float VstPlugin::boundPlainValue(int id, float value)
{
    switch (id) {
    case kIdLoopLength:
        return clampFinite(value, 0.0f, kLastLoopLength);
    case kIdUsedWave:
    case kIdVisibleWave:
        return clampFinite(value, 0.0f, kLastWave);
    case kIdInterpolation:
        return clampFinite(value, 0.0f, kLastInterpolation);
    case kIdLfoType:
        return clampFinite(value, 0.0f, kLastLfoType);
    case kIdSpeed:
        return clampFinite(value, 0.0f, 1.0f);
    default:
        break;
    }
    if (id < Plugin::FIRST_POINT_PARAMETER) {
        // The reserved parameters: nothing reads them, NaN still goes.
        return std::isnan(value) ? 0.0f : value;
    }
    int const component = (id - Plugin::FIRST_POINT_PARAMETER) % 3; // X, Y, Type
    if (component < 2) {
        return clampFinite(value, 0.0f, 1.0f);
    }
    float const type = std::round(clampFinite(value, 0.0f, kLastPointType * kPointTypeStep) / kPointTypeStep);
    return type * kPointTypeStep;
}

int VstPlugin::getProgram()
{
    return m_currentProgram;
}

void VstPlugin::setProgram(int index)
{
    bool expected = false;
    if (!m_setProgramMutex.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) {
        return;
    }
    if (index >= 0 && index < PROGRAM_COUNT) {
        if (index != m_currentProgram) {
            copyCurrentProgramToDocument();
        }
        m_currentProgram = index;
        m_curProgram = index;
        int const count = m_document->getParameterCount();
        for (int id = 0; id < count; ++id) {
            m_audioGraph->setParameter(id, boundPlainValue(id, m_document->getParameter(index, id)));
        }
    }
    m_setProgramMutex.store(false, std::memory_order_release);
}

void VstPlugin::copyCurrentProgramToDocument()
{
    m_document->copyGraphToProgram(m_currentProgram);
}

bool VstPlugin::copyProgram(int)
{
    return false;
}

void VstPlugin::setProgramName(char* name)
{
    m_document->setProgramName(m_currentProgram, name);
}

void VstPlugin::getProgramName(char* name)
{
    m_document->getProgramName(m_currentProgram, name);
}

bool VstPlugin::getProgramNameIndexed(int, int index, char* text)
{
    if (index < 0 || index >= PROGRAM_COUNT) {
        return false;
    }
    m_document->getProgramName(index, text);
    return true;
}

int VstPlugin::getChunk(void** data, bool isPreset)
{
    copyCurrentProgramToDocument();
    if (isPreset) {
        return m_document->getProgramChunk(data, m_currentProgram);
    }
    return m_document->getBankChunk(data);
}

int VstPlugin::setChunk(void* data, int byteSize, bool isPreset)
{
    bool loaded;
    if (isPreset) {
        loaded = m_document->setProgramChunk(data, byteSize, m_currentProgram);
        if (!loaded) {
            infoLabelChanged("Could not load preset. It was made with a newer version.");
        }
    } else {
        loaded = m_document->setBankChunk(data, byteSize);
        if (!loaded) {
            infoLabelChanged("Could not load bank. It was made with a newer version.");
        }
    }
    // Loaded or not, the graph and the editor show the stored current program.
    setProgram(m_currentProgram);
    return loaded ? 1 : 0;
}

} // namespace hx
