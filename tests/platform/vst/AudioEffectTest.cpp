/*
 * Drives the effect adapter through the raw record a host sees, using the fixture's effect, its
 * record, a FakeHost that logs each callback and a dispatch helper that sends opcodes. The tests
 * check the record's fields and flags, and how each opcode reaches the effect or is refused. They
 * check the bounds put on programs, parameters, rates, block sizes and text buffers. They also
 * cover closing: a close made from inside an entry, or from another thread during one, is deferred
 * until the running entry leaves. Free-standing tests cover float2string and the constructor's
 * assertions.
 */
#include "platform/vst/AudioEffect.h"
#include "platform/vst/VstDispatchFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using hxtest::FakeHost;
using hxtest::TestEffect;
using VstRecord = hxtest::VstDispatchFixture;

TEST_F(VstRecord, DescribesTheEffectAtCreation)
{
    // The record's identity and counts are as TestEffect declares them; the reserved slots and the
    // future bytes start zeroed, and there is no double-precision entry.
    EXPECT_EQ(record->magic, 0x56737450);
    EXPECT_EQ(record->numPrograms, 16);
    EXPECT_EQ(record->numParams, 624);
    EXPECT_EQ(record->numInputs, 2);
    EXPECT_EQ(record->numOutputs, 2);
    EXPECT_EQ(record->flags, hx::effFlagsHasEditor | hx::effFlagsCanReplacing | hx::effFlagsProgramChunks);
    EXPECT_EQ(record->uniqueID, TestEffect::kUniqueId);
    EXPECT_EQ(record->object, static_cast<void*>(effect));
    EXPECT_EQ(record->resvd1, 0);
    EXPECT_EQ(record->resvd2, 0);
    EXPECT_EQ(record->user, nullptr);
    EXPECT_EQ(record->ioRatio, 1.0f);
    EXPECT_EQ(record->initialDelay, 0);
    EXPECT_NE(record->dispatcher, nullptr);
    EXPECT_NE(record->process, nullptr);
    EXPECT_NE(record->processReplacing, nullptr);
    EXPECT_NE(record->setParameter, nullptr);
    EXPECT_NE(record->getParameter, nullptr);
    EXPECT_EQ(record->processDoubleReplacing, nullptr);
    for (char c : record->future) {
        EXPECT_EQ(c, 0);
    }
}

TEST_F(VstRecord, FlagsFollowTheDeclarations)
{
    // Each declaration updates the record's flag bits at once, with no separate refresh: turning
    // chunks off drops effFlagsProgramChunks, and removing the editor drops effFlagsHasEditor.
    effect->isSynth(true);
    effect->programsAreChunks(false);
    EXPECT_EQ(record->flags, hx::effFlagsHasEditor | hx::effFlagsCanReplacing | hx::effFlagsIsSynth);
    effect->setEditor(nullptr);
    effect->canProcessReplacing(false);
    EXPECT_EQ(record->flags, hx::effFlagsIsSynth);
    EXPECT_EQ(effect->getEditor(), nullptr);
}

TEST_F(VstRecord, HostSlotsAreNeverUsedToFindTheInstance)
{
    // Hosts keep their own pointers there; the instance must still be found.
    record->resvd1 = 0x1234;
    record->resvd2 = 0x5678;
    record->user = &host;
    // With resvd1, resvd2 and user overwritten, the dispatcher and parameter entries still reach
    // the effect, and afterwards the slots keep the host's values.
    EXPECT_EQ(dispatch(hx::effGetProgram), 0);
    record->setParameter(record, 5, 0.25f);
    EXPECT_EQ(record->getParameter(record, 5), 0.25f);
    EXPECT_EQ(record->resvd1, 0x1234);
    EXPECT_EQ(record->user, static_cast<void*>(&host));
}

TEST_F(VstRecord, LifecycleOpcodesReachTheirOperations)
{
    // Each lifecycle opcode reaches its own operation in the order sent; effMainsChanged maps
    // value 1 to resume and 0 to suspend.
    dispatch(hx::effOpen);
    dispatch(hx::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    dispatch(hx::effSetBlockSize, 0, 256);
    dispatch(hx::effMainsChanged, 0, 1);
    dispatch(hx::effMainsChanged, 0, 0);
    EXPECT_EQ(effect->log, (std::vector<std::string>{"open", "sampleRate", "blockSize", "resume", "suspend"}));
    EXPECT_EQ(effect->getSampleRate(), 48000.0f);
    EXPECT_EQ(effect->getBlockSize(), 256);

    int const destroyedBefore = TestEffect::s_destroyed;
    // effClose returns 0 and the effect is destroyed within the call, so the record is not used
    // again.
    EXPECT_EQ(dispatch(hx::effClose), 0);
    record = nullptr;
    EXPECT_EQ(TestEffect::s_destroyed, destroyedBefore + 1);
}

// A host may close the effect from inside one of its own callbacks (here
// the automate call that an editor's idle makes): the close only marks the
// effect, which is taken down, close() included, once that entry returned;
// entries the host makes meanwhile reach nothing.
TEST_F(VstRecord, ClosedFromInsideAnEntryTheEffectGoesWhenTheEntryReturns)
{
    int window = 0;
    // An open editor is what lets effEditIdle reach the editor's idle, and through duringIdle the
    // automate call that triggers the host callback below.
    ASSERT_EQ(dispatch(hx::effEditOpen, 0, 0, &window), 1);
    dispatch(hx::effSetProgram, 0, 5);
    effect->values[2] = 0.75f;
    // The counters are static and count across all instances, so the test compares them against
    // these baselines.
    int const destroyedBefore = TestEffect::s_destroyed;
    int const closedBefore = TestEffect::s_closed;
    // Each field starts at -1, so a callback that never ran shows as a mismatch.
    struct Seen
    {
        int destroyed = -1;
        int closed = -1;
        intptr_t program = -1;
        float parameter = -1.0f;
        float storedParameter = -1.0f;
        int processCalls = -1;
    } seen;
    // Kept apart from record and effect, which are cleared once the effect is gone.
    hx::AEffect* const closing = record;
    TestEffect* const instance = effect;
    // Only the automate callback acts: from inside that entry it closes the effect, then makes
    // further entries, each of which must be refused while the effect still exists.
    host.onCall = [&](FakeHost::Call const& call) {
        if (call.opcode != hx::audioMasterAutomate) {
            return;
        }
        EXPECT_EQ(closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f), 0);
        seen.destroyed = TestEffect::s_destroyed;
        seen.closed = TestEffect::s_closed;
        // Reads 0 rather than program 5, which shows that the entry was refused and did not reach
        // the still-living effect.
        seen.program = closing->dispatcher(closing, hx::effGetProgram, 0, 0, nullptr, 0.0f);
        closing->setParameter(closing, 2, 0.25f);
        seen.parameter = closing->getParameter(closing, 2);
        // Read straight from the instance, which is still alive here, to show that the write did
        // not land.
        seen.storedParameter = instance->values[2];
        float samples[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        float* channels[2] = {samples, samples + 2};
        closing->processReplacing(closing, channels, channels, 2);
        seen.processCalls = instance->processCalls;
    };
    // The editor's idle calls automate, which calls the host, which runs onCall above; so the
    // close happens two levels deep inside effEditIdle.
    effect->testEditor()->duringIdle = [instance]() { instance->automate(2, 0.5f); };
    dispatch(hx::effEditIdle);
    // effEditIdle has returned and the deferred teardown has run, so the record must not be
    // touched again.
    record = nullptr;
    host.onCall = nullptr;
    EXPECT_EQ(seen.destroyed, destroyedBefore) << "taken down under the running entry";
    EXPECT_EQ(seen.closed, closedBefore);
    EXPECT_EQ(seen.program, 0) << "an entry after the close reached the effect (its program is 5)";
    EXPECT_EQ(seen.parameter, 0.0f);
    EXPECT_EQ(seen.storedParameter, 0.75f) << "a parameter write after the close reached the effect";
    EXPECT_EQ(seen.processCalls, 0);
    // Exactly one close() and one destruction, although effClose was issued from inside an entry.
    EXPECT_EQ(TestEffect::s_destroyed, destroyedBefore + 1) << "once";
    EXPECT_EQ(TestEffect::s_closed, closedBefore + 1) << "once";
}

// A host closing on another thread while the processing thread is inside
// the effect, waiting in a host callback for that close: effClose returns at
// once (waiting for the entry would deadlock), and the processing thread's
// entry takes the effect down as it leaves. Bounded: a deadlock fails the
// test and ends the run instead of hanging it.
TEST_F(VstRecord, ClosedOnAnotherThreadDuringProcessingTheLastEntryTakesItDown)
{
    int const destroyedBefore = TestEffect::s_destroyed;
    hx::AEffect* const closing = record;
    // Cleared at once: the effect is taken down inside this test.
    record = nullptr;
    std::promise<void> entered;
    std::promise<void> closeReturned;
    std::future<void> closed = closeReturned.get_future();
    int destroyedWhileInside = -1;
    // Runs inside processReplacing: it signals the closer thread, then waits for effClose to
    // return; if effClose waited for this entry instead, neither thread could move.
    effect->duringProcess = [&]() {
        entered.set_value();
        // Ten seconds bounds the wait; _Exit ends the process without running destructors or the
        // pending join, either of which could hang too.
        if (closed.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "effClose waited for the processing entry";
            std::fflush(nullptr);
            std::_Exit(1);
        }
        // Taken after effClose returned: the count must not have grown yet, because the effect has
        // to live until this entry leaves.
        destroyedWhileInside = TestEffect::s_destroyed;
    };
    // The closer waits until processing is inside the effect, so the close lands during that
    // entry.
    std::thread closer([&]() {
        entered.get_future().wait();
        closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f);
        closeReturned.set_value();
    });
    float samples[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float* channels[2] = {samples, samples + 2};
    // This thread processes; when processReplacing returns, its entry is the last to leave and
    // takes the effect down.
    closing->processReplacing(closing, channels, channels, 2);
    closer.join();
    EXPECT_EQ(destroyedWhileInside, destroyedBefore);
    EXPECT_EQ(TestEffect::s_destroyed, destroyedBefore + 1);
}

// The destructor learns whether it runs on the thread that processes the
// effect's audio (which must not wait for anything), by the thread and not
// by the call it leaves: a host may make any call there, and close the
// effect on another thread while it runs. The processing thread is the one
// of processReplacing or effProcessEvents.
TEST_F(VstRecord, TheTeardownKnowsWhetherItRunsOnTheProcessingThread)
{
    // How the effect processed audio before the close: on this thread by either processing entry,
    // or only on a separate thread.
    enum class Processed
    {
        kHereByProcessReplacing,
        kHereByProcessEvents,
        kOnAnotherThread,
    };
    // How the close arrives: effClose on this thread, or effClose on another thread while this
    // thread is inside the resume of effMainsChanged.
    enum class Closed
    {
        kHere,
        kElsewhereDuringAResumeHere,
    };
    struct Case
    {
        char const* label;
        Processed processed;
        Closed closed;
        bool onProcessingThread;
    };
    // The flag is true exactly when the destructor runs on a thread that ran processReplacing or
    // effProcessEvents, whether the entry it leaves is resume or effClose.
    Case const cases[] = {
        {"resume on the processing thread", Processed::kHereByProcessReplacing, Closed::kElsewhereDuringAResumeHere,
         true},
        {"resume on the thread of effProcessEvents", Processed::kHereByProcessEvents,
         Closed::kElsewhereDuringAResumeHere, true},
        {"effClose on the processing thread", Processed::kHereByProcessReplacing, Closed::kHere, true},
        {"resume on a thread that never processed", Processed::kOnAnotherThread, Closed::kElsewhereDuringAResumeHere,
         false},
        {"effClose on a thread that never processed", Processed::kOnAnotherThread, Closed::kHere, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case destroys its effect, so from the second case on a fresh one is made with the
        // same host callback.
        if (record == nullptr) {
            effect = new TestEffect(FakeHost::callback());
            record = effect->getAeffect();
        }
        hx::AEffect* const closing = record;
        // Cleared before the close, so nothing later uses an effect this case destroys.
        record = nullptr;
        effect = nullptr;
        auto const process = [closing]() {
            float samples[4] = {};
            float* channels[2] = {samples, samples + 2};
            closing->processReplacing(closing, channels, channels, 2);
        };
        if (c.processed == Processed::kHereByProcessEvents) {
            hx::VstEvents none = {};
            // An empty event list is enough to mark this thread as the processing one.
            closing->dispatcher(closing, hx::effProcessEvents, 0, 0, &none, 0.0f);
        } else if (c.processed == Processed::kHereByProcessReplacing) {
            process();
        } else {
            // Processes on a thread that ends at once, so this thread never processed.
            std::thread(process).join();
        }
        int const destroyedBefore = TestEffect::s_destroyed;
        auto const close = [closing]() { closing->dispatcher(closing, hx::effClose, 0, 0, nullptr, 0.0f); };
        if (c.closed == Closed::kHere) {
            close();
        } else {
            // Resume asks the host for MIDI; from inside that callback another thread closes the
            // effect and is joined. effClose must therefore return without waiting for the resume
            // entry, and the teardown runs when resume leaves on this thread.
            host.onCall = [&](FakeHost::Call const& call) {
                if (call.opcode == hx::audioMasterWantMidi) {
                    std::thread(close).join();
                }
            };
            closing->dispatcher(closing, hx::effMainsChanged, 0, 1, nullptr, 0.0f);
            host.onCall = nullptr;
        }
        // One destruction per case, by the time the close or the resume has returned.
        ASSERT_EQ(TestEffect::s_destroyed, destroyedBefore + 1);
        EXPECT_EQ(TestEffect::s_destroyedOnProcessingThread, c.onProcessingThread);
    }
}

// Each refused value leaves the defaults of 44100 and 1024 in place, and none reaches the effect's
// own operations, so the log stays empty; a size one above INT_MAX is refused as well.
TEST_F(VstRecord, UnusableRatesAndBlockSizesAreRefused)
{
    float const badRates[] = {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity()};
    for (float rate : badRates) {
        dispatch(hx::effSetSampleRate, 0, 0, nullptr, rate);
        EXPECT_EQ(effect->getSampleRate(), 44100.0f) << rate;
    }
    intptr_t const badSizes[] = {0, -512, intptr_t(INT_MAX) + 1};
    for (intptr_t size : badSizes) {
        dispatch(hx::effSetBlockSize, 0, size);
        EXPECT_EQ(effect->getBlockSize(), 1024) << size;
    }
    EXPECT_TRUE(effect->log.empty());
}

TEST_F(VstRecord, ResumeAsksTheHostForMidiOnlyWhenTheEffectTakesIt)
{
    // Resume sends audioMasterWantMidi with value 1 and the record as its effect; once
    // receivesMidi is false, a second resume sends nothing more.
    dispatch(hx::effMainsChanged, 0, 1);
    ASSERT_EQ(host.countOf(hx::audioMasterWantMidi), 1);
    EXPECT_EQ(host.calls.back().effect, record);
    EXPECT_EQ(host.calls.back().value, 1);

    effect->receivesMidi = false;
    dispatch(hx::effMainsChanged, 0, 1);
    EXPECT_EQ(host.countOf(hx::audioMasterWantMidi), 1);
}

TEST_F(VstRecord, ProgramSelectionIsBoundedToTheDeclaredPrograms)
{
    // Programs 0 to 15 are valid (16 declared). 16, -1 and a value beyond 32 bits leave the
    // current program unchanged and reach nothing, so the log holds only the two accepted changes.
    dispatch(hx::effSetProgram, 0, 3);
    EXPECT_EQ(dispatch(hx::effGetProgram), 3);
    intptr_t const outside[] = {16, -1, intptr_t(1) << 40};
    for (intptr_t program : outside) {
        dispatch(hx::effSetProgram, 0, program);
        EXPECT_EQ(dispatch(hx::effGetProgram), 3) << program;
    }
    dispatch(hx::effSetProgram, 0, 15);
    EXPECT_EQ(dispatch(hx::effGetProgram), 15);
    EXPECT_EQ(effect->log, (std::vector<std::string>{"program 3", "program 15"}));
}

TEST_F(VstRecord, ProgramNamesKeepToTheirBufferSize)
{
    // 30 characters and no terminator: only 23 may be read.
    char incoming[30];
    std::memset(incoming, 'n', sizeof incoming);
    // The incoming name is read up to 23 characters without needing a terminator, so 30 'n's are
    // stored as 23.
    dispatch(hx::effSetProgramName, 0, 0, incoming);
    EXPECT_EQ(std::string(effect->programNames[0]), std::string(23, 'n'));

    std::strcpy(effect->programNames[0], "Short");
    char name[64];
    fill(name);
    dispatch(hx::effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Short");
    // From byte 6 on, past "Short" and its terminator, the buffer must still hold its fill.
    EXPECT_TRUE(untouchedFrom(name, 6, sizeof name));

    // A full 23-character name comes back whole, with its terminator at index 23 and nothing after
    // it.
    std::memset(effect->programNames[0], 'l', 23);
    fill(name);
    dispatch(hx::effGetProgramName, 0, 0, name);
    EXPECT_EQ(std::string(name), std::string(23, 'l'));
    EXPECT_TRUE(untouchedFrom(name, 24, sizeof name));
}

TEST_F(VstRecord, ParameterNamesAreWholeAndOtherTextsCutToEightBytes)
{
    char text[64];
    fill(text);
    // Parameter names come back whole even past eight bytes: 14 and 15 characters here, with
    // nothing written after the terminator.
    dispatch(hx::effGetParamName, 623, 0, text);
    EXPECT_STREQ(text, "Wave10.20 Type");
    EXPECT_TRUE(untouchedFrom(text, 15, sizeof text));
    fill(text);
    dispatch(hx::effGetParamName, 622, 0, text);
    EXPECT_STREQ(text, "A name far long");
    EXPECT_TRUE(untouchedFrom(text, 16, sizeof text));

    fill(text);
    dispatch(hx::effGetParamLabel, 0, 0, text);
    EXPECT_STREQ(text, "[value]");

    effect->values[4] = 0.5f;
    fill(text);
    // The value 0.5 is shown as "0.50": four characters and a terminator, with the rest of the
    // buffer untouched.
    dispatch(hx::effGetParamDisplay, 4, 0, text);
    EXPECT_STREQ(text, "0.50");
    EXPECT_TRUE(untouchedFrom(text, 5, sizeof text));
}

TEST_F(VstRecord, ParameterTextsOfUnknownIndexes)
{
    // Label and name are empty; the display shows the value such an index
    // reads as, 0.
    struct Case
    {
        int32_t opcode;
        char const* text;
    };
    for (Case const& c :
         {Case{hx::effGetParamLabel, ""}, Case{hx::effGetParamName, ""}, Case{hx::effGetParamDisplay, "0.00"}}) {
        // Indexes below 0 and from 624 (numParams) up are unknown; each returns 0 and still writes
        // its text over the fill.
        for (int32_t index : {-1, 624, INT_MAX}) {
            char text[16];
            fill(text);
            EXPECT_EQ(dispatch(c.opcode, index, 0, text), 0);
            EXPECT_STREQ(text, c.text) << c.opcode << " " << index;
        }
    }
}

TEST_F(VstRecord, ChunksPassTheEffectsOwnMemory)
{
    // data starts at an unrelated address so the test can see it replaced by the effect's own
    // chunk pointer; index 0 asks for the bank, 1 for a single program.
    void* data = &host;
    EXPECT_EQ(dispatch(hx::effGetChunk, 0, 0, &data), TestEffect::kBankChunkBytes);
    EXPECT_EQ(data, static_cast<void*>(effect->chunk));
    EXPECT_FALSE(effect->lastGetChunkIsPreset);
    EXPECT_EQ(dispatch(hx::effGetChunk, 1, 0, &data), TestEffect::kProgramChunkBytes);
    EXPECT_TRUE(effect->lastGetChunkIsPreset);

    unsigned char incoming[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    // The size comes from value and the bytes are passed as they are; the call returns 1 when the
    // effect accepts them.
    EXPECT_EQ(dispatch(hx::effSetChunk, 1, sizeof incoming, incoming), 1);
    EXPECT_EQ(effect->lastSetChunkBytes, 8);
    EXPECT_TRUE(effect->lastSetChunkIsPreset);
    EXPECT_EQ(effect->chunk[0], 9);
    EXPECT_EQ(dispatch(hx::effSetChunk, 0, sizeof incoming, incoming), 1);
    EXPECT_FALSE(effect->lastSetChunkIsPreset);
}

TEST_F(VstRecord, ChunksWithoutMemoryOrSizeReachTheEffectEmpty)
{
    // With no place to store the pointer, effGetChunk gives 0.
    EXPECT_EQ(dispatch(hx::effGetChunk, 0, 0, nullptr), 0);
    unsigned char incoming[4] = {};
    struct Case
    {
        void* data;
        intptr_t bytes;
    };
    Case const cases[] = {{nullptr, 4}, {incoming, 0}, {incoming, -4}, {incoming, intptr_t(INT_MAX) + 1}};
    // They still reach the effect, as zero bytes at no address, so that it can
    // refuse them with its own message.
    for (Case const& c : cases) {
        // Set to -1 first, so the check shows that the effect really was called, with 0 bytes.
        effect->lastSetChunkBytes = -1;
        EXPECT_EQ(dispatch(hx::effSetChunk, 0, c.bytes, c.data), 0) << c.bytes;
        EXPECT_EQ(effect->lastSetChunkBytes, 0) << c.bytes;
    }
}

TEST_F(VstRecord, EveryPointerOpcodeRefusesNull)
{
    // Every opcode that reads or writes through ptr returns 0 when ptr is null. Afterwards the
    // editor stays closed and no MIDI events were counted, so effEditOpen and effProcessEvents
    // reached nothing.
    int32_t const opcodes[] = {hx::effSetProgramName,
                               hx::effGetProgramName,
                               hx::effGetParamLabel,
                               hx::effGetParamDisplay,
                               hx::effGetParamName,
                               hx::effEditGetRect,
                               hx::effEditOpen,
                               hx::effGetChunk,
                               hx::effSetChunk,
                               hx::effProcessEvents,
                               hx::effGetProgramNameIndexed,
                               hx::effGetInputProperties,
                               hx::effGetOutputProperties,
                               hx::effGetEffectName,
                               hx::effGetVendorString,
                               hx::effGetProductString,
                               hx::effCanDo};
    for (int32_t opcode : opcodes) {
        EXPECT_EQ(dispatch(opcode, 0, 1, nullptr), 0) << opcode;
    }
    EXPECT_FALSE(effect->testEditor()->isOpen());
    EXPECT_EQ(effect->midiEvents, 0);
}

TEST_F(VstRecord, OpcodesNobodyAnswersGiveZero)
{
    char buffer[256] = {};
    // Bare numbers and the named opcodes the adapter leaves unanswered all return 0 and reach no
    // logged operation, even with a valid buffer and a nonzero index and value.
    int32_t const opcodes[] = {9,
                               hx::effIdentify,
                               hx::effString2Parameter,
                               28,
                               43,
                               hx::effSetBypass,
                               46,
                               hx::effVendorSpecific,
                               hx::effGetTailSize,
                               hx::effIdle,
                               hx::effGetParameterProperties,
                               hx::effEditKeyDown,
                               hx::effBeginSetProgram,
                               hx::effStartProcess,
                               hx::effStopProcess,
                               hx::effBeginLoadBank,
                               hx::effSetProcessPrecision,
                               79,
                               1000,
                               -1};
    for (int32_t opcode : opcodes) {
        EXPECT_EQ(dispatch(opcode, 1, 1, buffer), 0) << opcode;
    }
    EXPECT_TRUE(effect->log.empty());
}

TEST_F(VstRecord, AnExceptionDoesNotReachTheHost)
{
    // An exception thrown by open is caught before it reaches the host and turned into 0; the next
    // opcode shows that the effect still answers.
    effect->throwOnOpen = true;
    EXPECT_EQ(dispatch(hx::effOpen), 0);
    EXPECT_EQ(dispatch(hx::effGetVstVersion), 2400);
}

TEST_F(VstRecord, EditorRequestsReachTheEditor)
{
    hx::ERect* rect = nullptr;
    // Before any open, and although the editor answers false.
    EXPECT_EQ(dispatch(hx::effEditGetRect, 0, 0, &rect), 1);
    // The editor's rectangle runs from 0,0 to a bottom of 669 and a right of 499.
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 669);
    EXPECT_EQ(rect->right, 499);

    // Idle and close before open reach nothing.
    dispatch(hx::effEditIdle);
    dispatch(hx::effEditClose);
    EXPECT_TRUE(effect->log.empty());

    int window1 = 0;
    int window2 = 0;
    // Open hands the host's window pointer to the editor as it is.
    EXPECT_EQ(dispatch(hx::effEditOpen, 0, 0, &window1), 1);
    EXPECT_EQ(effect->testEditor()->window(), &window1);
    dispatch(hx::effEditIdle);
    // A second open moves the editor to the new window.
    EXPECT_EQ(dispatch(hx::effEditOpen, 0, 0, &window2), 1);
    EXPECT_EQ(effect->testEditor()->window(), &window2);
    // After close, idle is ignored again, so the log has no second idle entry.
    dispatch(hx::effEditClose);
    dispatch(hx::effEditIdle);
    EXPECT_FALSE(effect->testEditor()->isOpen());
    EXPECT_EQ(effect->log,
              (std::vector<std::string>{"editor open", "editor idle", "editor close", "editor open", "editor close"}));
}

TEST_F(VstRecord, WithoutEditorTheEditorOpcodesGiveZero)
{
    // With no editor, the rect pointer stays null and every editor opcode returns 0.
    effect->setEditor(nullptr);
    hx::ERect* rect = nullptr;
    int window = 0;
    EXPECT_EQ(dispatch(hx::effEditGetRect, 0, 0, &rect), 0);
    EXPECT_EQ(rect, nullptr);
    EXPECT_EQ(dispatch(hx::effEditOpen, 0, 0, &window), 0);
    EXPECT_EQ(dispatch(hx::effEditIdle), 0);
    EXPECT_EQ(dispatch(hx::effEditClose), 0);
}

// Both processing entries replace the output with input times parameter 0,
// in place as well as apart.
TEST_F(VstRecord, ProcessingEntriesReplaceTheOutput)
{
    std::array<float, 5> inL = {1.0f, -2.0f, 0.5f, 4.0f, 0.0f};
    std::array<float, 5> inR = {3.0f, 1.0f, -1.0f, 0.25f, 8.0f};
    // Parameter 0 at 0.5 halves every sample; the outputs start at 100, so a missed write would
    // show.
    record->setParameter(record, 0, 0.5f);
    for (auto proc : {record->processReplacing, record->process}) {
        std::array<float, 5> outL;
        std::array<float, 5> outR;
        outL.fill(100.0f);
        outR.fill(100.0f);
        float* inputs[] = {inL.data(), inR.data()};
        float* outputs[] = {outL.data(), outR.data()};
        proc(record, inputs, outputs, 5);
        for (std::size_t i = 0; i < 5; ++i) {
            EXPECT_EQ(outL[i], inL[i] * 0.5f);
            EXPECT_EQ(outR[i], inR[i] * 0.5f);
        }
    }
    std::array<float, 5> l = inL;
    std::array<float, 5> r = inR;
    float* inPlace[] = {l.data(), r.data()};
    // The same buffers serve as input and output: l[1] goes from -2 to -1, and r[4] from 8 to 4.
    record->processReplacing(record, inPlace, inPlace, 5);
    EXPECT_EQ(l[1], -1.0f);
    EXPECT_EQ(r[4], 4.0f);
    // Two calls on separate buffers plus one in place make three, and the last had 5 frames.
    EXPECT_EQ(effect->processCalls, 3);
    EXPECT_EQ(effect->lastFrames, 5);
}

TEST_F(VstRecord, ProcessingWithMissingBuffersReachesNothing)
{
    float a[4] = {};
    float b[4] = {};
    float* both[] = {a, b};
    float* oneMissing[] = {a, nullptr};
    // Null arrays, a null channel on either side, or a null record each return before reaching the
    // effect.
    record->processReplacing(record, nullptr, both, 4);
    record->processReplacing(record, both, nullptr, 4);
    record->processReplacing(record, oneMissing, both, 4);
    record->process(record, both, oneMissing, 4);
    record->processReplacing(nullptr, both, both, 4);
    EXPECT_EQ(effect->processCalls, 0);
    // A non-positive length is the effect's to handle.
    record->processReplacing(record, both, both, 0);
    EXPECT_EQ(effect->processCalls, 1);
}

TEST_F(VstRecord, HostParameterValuesAreBounded)
{
    struct Case
    {
        float written;
        float stored;
    };
    // Values above 1, infinity included, store as 1 and values below 0 store as 0; the read
    // returns what was stored.
    Case const cases[] = {{0.25f, 0.25f}, {1.5f, 1.0f}, {-1.0f, 0.0f}, {std::numeric_limits<float>::infinity(), 1.0f}};
    for (Case const& c : cases) {
        record->setParameter(record, 7, c.written);
        EXPECT_EQ(effect->values[7], c.stored) << c.written;
        EXPECT_EQ(record->getParameter(record, 7), c.stored);
    }
    // NaN compares false against both bounds, yet it still stores as 0.
    record->setParameter(record, 7, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(effect->values[7], 0.0f);

    // Writes and reads outside the parameters reach nothing.
    record->setParameter(record, 624, 0.5f);
    record->setParameter(record, -1, 0.5f);
    EXPECT_EQ(record->getParameter(record, 624), 0.0f);
    EXPECT_EQ(record->getParameter(record, -1), 0.0f);

    // A value the effect holds outside 0..1 reads as the nearer end.
    effect->values[8] = 3.0f;
    effect->values[9] = -2.0f;
    effect->values[10] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(record->getParameter(record, 8), 1.0f);
    EXPECT_EQ(record->getParameter(record, 9), 0.0f);
    // A NaN held by the effect reads as 0.
    EXPECT_EQ(record->getParameter(record, 10), 0.0f);
}

TEST_F(VstRecord, HostHelpersCallTheHostWithTheRecord)
{
    // Each helper makes one host call carrying the record, which gives five calls in all.
    // setParameterAutomated both stores the value and sends audioMasterAutomate with it in opt.
    // Only the version query uses index 0.
    EXPECT_EQ(effect->getMasterVersion(), 2400);
    effect->setParameterAutomated(5, 0.75f);
    EXPECT_EQ(effect->values[5], 0.75f);
    EXPECT_TRUE(effect->beginEdit(5));
    effect->automate(5, 0.5f);
    EXPECT_TRUE(effect->endEdit(5));
    ASSERT_EQ(host.calls.size(), 5u);
    int32_t const opcodes[] = {hx::audioMasterVersion, hx::audioMasterAutomate, hx::audioMasterBeginEdit,
                               hx::audioMasterAutomate, hx::audioMasterEndEdit};
    float const opts[] = {0.0f, 0.75f, 0.0f, 0.5f, 0.0f};
    for (std::size_t i = 0; i < host.calls.size(); ++i) {
        EXPECT_EQ(host.calls[i].effect, record);
        EXPECT_EQ(host.calls[i].opcode, opcodes[i]);
        EXPECT_EQ(host.calls[i].index, i == 0 ? 0 : 5);
        EXPECT_EQ(host.calls[i].value, 0);
        EXPECT_EQ(host.calls[i].ptr, nullptr);
        EXPECT_EQ(host.calls[i].opt, opts[i]);
    }
}

TEST_F(VstRecord, TimeInfoIsTheHostsRecord)
{
    host.setTempo(98.5);
    host.setPpqPos(12.25);
    host.setPlaying(true);
    hx::VstTimeInfo* info = effect->getTimeInfo(hx::kVstPpqPosValid | hx::kVstTempoValid);
    ASSERT_EQ(info, &host.timeInfo);
    // getTimeInfo returns the host's own struct, not a copy, and passes the mask on as given: the
    // two flags together make 1536.
    EXPECT_EQ(host.lastTimeInfoMask, 1536);
    EXPECT_EQ(info->tempo, 98.5);
    EXPECT_EQ(info->ppqPos, 12.25);
    EXPECT_NE(info->flags & hx::kVstTransportPlaying, 0);

    // When the host has no time info the result is null; these requests are counted apart from
    // calls, so calls stays empty.
    host.timeInfoAvailable = false;
    EXPECT_EQ(effect->getTimeInfo(1536), nullptr);
    EXPECT_EQ(host.timeInfoRequests, 2);
    EXPECT_TRUE(host.calls.empty());
}

TEST(VstNoHost, HostCallsAnswerNothing)
{
    // With a null host callback, every host helper answers 0, null or false, and
    // setParameterAutomated still stores the value; resume runs without a host.
    TestEffect effect(nullptr);
    EXPECT_EQ(effect.getMasterVersion(), 0);
    EXPECT_EQ(effect.getTimeInfo(1536), nullptr);
    EXPECT_FALSE(effect.beginEdit(1));
    effect.setParameterAutomated(1, 0.5f);
    effect.resume();
    EXPECT_EQ(effect.values[1], 0.5f);
}

struct Float2StringCase
{
    float value;
    int maxLen;
    char const* text;
};

TEST(VstFloat2String, FormatsWithTheDecimalsThatFit)
{
    // Decimals shrink to stay within maxLen characters: 123.4 in 4 keeps none, 12345 does not fit
    // and fills with '#', and maxLen 0 gives an empty string. Halves round up, so 0.125 gives
    // 0.13, and -0.001 gives 0.00 with no sign; -infinity in 2 is cut to "-i".
    Float2StringCase const cases[] = {
        {0.5f, 4, "0.50"},
        {1.0f, 4, "1.00"},
        {0.0f, 4, "0.00"},
        {0.999f, 4, "1.00"},
        {0.12345f, 4, "0.12"},
        {0.125f, 4, "0.13"},
        {-0.5f, 4, "-0.5"},
        {-0.001f, 4, "0.00"},
        {123.4f, 4, "123"},
        {9999.0f, 4, "9999"},
        {12345.0f, 4, "####"},
        {0.25f, 8, "0.250000"},
        {7.0f, 1, "7"},
        {0.5f, 1, "1"},
        {0.5f, 0, ""},
        {std::numeric_limits<float>::quiet_NaN(), 4, "nan"},
        {-std::numeric_limits<float>::infinity(), 2, "-i"},
    };
    for (Float2StringCase const& c : cases) {
        char text[32];
        std::memset(text, 'x', sizeof text);
        hx::AudioEffect::float2string(c.value, text, c.maxLen);
        EXPECT_STREQ(text, c.text) << c.value << " in " << c.maxLen;
        // The terminator may sit at index maxLen, so index maxLen + 1 must still hold the fill.
        EXPECT_EQ(text[c.maxLen + 1], 'x') << "wrote past maxLen + 1 bytes";
    }
}

// A minimal concrete effect, so that the base constructor's checks can be reached with chosen
// counts.
class CountedEffect : public hx::AudioEffect
{
public:
    CountedEffect(int programs, int params)
        : AudioEffect(nullptr, programs, params)
    {
    }
    void processReplacing(float**, float**, int) override {}
};

TEST(VstAudioEffectDeathTest, AnEffectHasAtLeastOneProgram)
{
    // Zero programs or a negative parameter count each end the process through an assertion naming
    // the failed condition.
    EXPECT_DEATH(CountedEffect(0, 624), "failed assertion `numPrograms >= 1'");
    EXPECT_DEATH(CountedEffect(16, -1), "failed assertion `numParams >= 0'");
}

} // namespace
