/*
 * Drives a test effect only through its record's dispatcher, as a host would, and checks what each
 * opcode answers and which bytes of the host's buffers it writes. The fixture fills buffers with
 * 'x' first, so untouchedFrom shows exactly where a written string ended. The last test builds a
 * bare AudioEffectX subclass without the fixture to pin down the base class's default answers.
 */
#include "platform/vst/AudioEffectX.h"
#include "platform/vst/VstDispatchFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

using hxtest::TestEffect;
using VstRecordX = hxtest::VstDispatchFixture;

TEST_F(VstRecordX, EventListsReachTheEffect)
{
    hx::VstMidiEvent noteOn = {};
    noteOn.type = hx::kVstMidiType;
    noteOn.byteSize = sizeof noteOn;
    noteOn.midiData[0] = static_cast<char>(0x90);
    hx::VstMidiEvent noteOff = noteOn;
    noteOff.midiData[0] = static_cast<char>(0x80);
    hx::VstMidiSysexEvent sysex = {};
    sysex.type = hx::kVstSysExType;
    sysex.byteSize = sizeof sysex;

    // Room for three pointers behind the header, as hosts allocate it.
    struct
    {
        hx::VstEvents header;
        hx::VstEvent* more[1];
    } list = {};
    // The third pointer lies past the header's own events array, so events[2] must alias more[0],
    // as the assertion checks before the list is sent.
    list.header.numEvents = 3;
    list.header.events[0] = reinterpret_cast<hx::VstEvent*>(&noteOn);
    list.header.events[1] = reinterpret_cast<hx::VstEvent*>(&sysex);
    list.more[0] = reinterpret_cast<hx::VstEvent*>(&noteOff);
    ASSERT_EQ(&list.header.events[2], &list.more[0]);

    EXPECT_EQ(dispatch(hx::effProcessEvents, 0, 0, &list.header), 1);
    // Only the two MIDI events are counted; the sysex event between them is not.
    EXPECT_EQ(effect->midiEvents, 2);

    // A negative count is refused with 0, while an empty list is accepted with 1 and counts
    // nothing more.
    list.header.numEvents = -1;
    EXPECT_EQ(dispatch(hx::effProcessEvents, 0, 0, &list.header), 0);
    list.header.numEvents = 0;
    EXPECT_EQ(dispatch(hx::effProcessEvents, 0, 0, &list.header), 1);
    EXPECT_EQ(effect->midiEvents, 2);
}

TEST_F(VstRecordX, AutomationIsAnsweredForDeclaredParametersOnly)
{
    struct Case
    {
        int32_t index;
        intptr_t answer;
    };
    // 623 answered and 624 refused put the edge right after index 623; -1 and INT_MAX check both
    // ends outside the range.
    Case const cases[] = {{0, 1}, {623, 1}, {624, 0}, {-1, 0}, {INT_MAX, 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(dispatch(hx::effCanBeAutomated, c.index), c.answer) << c.index;
    }
}

TEST_F(VstRecordX, IndexedProgramNames)
{
    std::strcpy(effect->programNames[15], "Last one");
    char name[64];
    fill(name);
    EXPECT_EQ(dispatch(hx::effGetProgramNameIndexed, 15, -1, name), 1);
    EXPECT_STREQ(name, "Last one");
    // "Last one" has 8 characters, so its terminator is byte 8 and everything from byte 9 keeps
    // the fill.
    EXPECT_TRUE(untouchedFrom(name, 9, sizeof name));

    // A name of 23 characters puts the terminator at byte 23, so bytes from 24 on stay untouched;
    // the value argument, -1 or 0, makes no difference.
    std::memset(effect->programNames[2], 'q', 23);
    fill(name);
    EXPECT_EQ(dispatch(hx::effGetProgramNameIndexed, 2, 0, name), 1);
    EXPECT_EQ(std::string(name), std::string(23, 'q'));
    EXPECT_TRUE(untouchedFrom(name, 24, sizeof name));

    // Index 15 is the last answered; 16 and -1 are refused without writing a byte.
    for (int32_t index : {16, -1}) {
        fill(name);
        EXPECT_EQ(dispatch(hx::effGetProgramNameIndexed, index, -1, name), 0);
        EXPECT_TRUE(untouchedFrom(name, 0, sizeof name)) << index;
    }
}

TEST_F(VstRecordX, PinPropertiesKeepWhatTheEffectLeaves)
{
    hx::VstPinProperties pin;
    // Filling with 'x' leaves shortLabel without a terminator, and arrangementType is then set to
    // a value that must survive the call.
    std::memset(&pin, 'x', sizeof pin);
    pin.arrangementType = 1;
    EXPECT_EQ(dispatch(hx::effGetOutputProperties, 1, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Test 2");
    EXPECT_EQ(pin.flags, hx::kVstPinIsActive | hx::kVstPinIsStereo);
    EXPECT_EQ(pin.arrangementType, 1);
    // The host's short label had no terminator: it gets one, nothing else.
    EXPECT_EQ(std::string(pin.shortLabel), std::string(7, 'x'));

    hx::VstPinProperties untouched;
    std::memset(&untouched, 'x', sizeof untouched);
    hx::VstPinProperties other = untouched;
    // Output 2 and input 0 are refused, and a refused call leaves every byte of the struct as it
    // was.
    EXPECT_EQ(dispatch(hx::effGetOutputProperties, 2, 0, &other), 0);
    EXPECT_EQ(std::memcmp(&other, &untouched, sizeof other), 0);
    EXPECT_EQ(dispatch(hx::effGetInputProperties, 0, 0, &other), 0);
    EXPECT_EQ(std::memcmp(&other, &untouched, sizeof other), 0);
}

TEST_F(VstRecordX, IdentityStringsKeepToTheirBufferSizes)
{
    struct Case
    {
        int32_t opcode;
        std::size_t bytes;
        std::string expected;
    };
    // The effect name is cut to 31 characters plus terminator in 32 bytes, the product string to
    // 63 characters plus terminator in 64.
    Case const cases[] = {
        {hx::effGetEffectName, 32, "An effect name longer than the "},
        {hx::effGetVendorString, 64, "Vendor"},
        {hx::effGetProductString, 64, std::string(63, 'p')},
    };
    for (Case const& c : cases) {
        char text[256];
        fill(text);
        EXPECT_EQ(dispatch(c.opcode, 0, 0, text), 1) << c.opcode;
        EXPECT_EQ(std::string(text), c.expected) << c.opcode;
        // The written span is the shorter of the buffer size and the string with its terminator:
        // for "Vendor", min(64, 7) = 7.
        EXPECT_TRUE(untouchedFrom(text, std::min(c.bytes, c.expected.size() + 1), sizeof text)) << c.opcode;
    }
    EXPECT_EQ(dispatch(hx::effGetVendorVersion), 2);
    EXPECT_EQ(dispatch(hx::effGetPlugCategory), hx::kPlugCategEffect);
    EXPECT_EQ(dispatch(hx::effGetVstVersion), 2400);
}

TEST_F(VstRecordX, CapabilitiesAnswerOneZeroOrMinusOne)
{
    struct Case
    {
        char const* text;
        intptr_t answer;
    };
    // Matches are exact and case-sensitive, so a prefix or a different capital answers 0, as does
    // the empty text.
    Case const cases[] = {{"receiveVstEvents", 1},
                          {"receiveVstMidiEvent", 1},
                          {"receiveVstTimeInfo", 1},
                          {"midiProgramNames", -1},
                          {"receiveVstEvent", 0},
                          {"ReceiveVstEvents", 0},
                          {"shout", 1},
                          {"", 0}};
    for (Case const& c : cases) {
        EXPECT_EQ(dispatch(hx::effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;
    }
    // A host text without terminator is read no further than the name size.
    char unterminated[64];
    std::memset(unterminated, 'a', sizeof unterminated);
    EXPECT_EQ(dispatch(hx::effCanDo, 0, 0, unterminated), 0);
}

TEST(VstAudioEffectXDefaults, AnswerNothingBeyondTheInterfaceVersion)
{
    // Only processReplacing is overridden, so every other answer comes from the base class.
    class Bare : public hx::AudioEffectX
    {
    public:
        Bare()
            : AudioEffectX(nullptr, 1, 0)
        {
        }
        void processReplacing(float**, float**, int) override {}
    };
    Bare* bare = new Bare;
    hx::AEffect* record = bare->getAeffect();
    char text[64] = "untouched";
    auto call = [record](int32_t opcode, int32_t index, void* ptr) {
        return record->dispatcher(record, opcode, index, 0, ptr, 0.0f);
    };
    EXPECT_EQ(call(hx::effGetEffectName, 0, text), 0);
    EXPECT_EQ(call(hx::effGetVendorString, 0, text), 0);
    EXPECT_EQ(call(hx::effGetProductString, 0, text), 0);
    EXPECT_EQ(call(hx::effGetProgramNameIndexed, 0, text), 0);
    EXPECT_STREQ(text, "untouched");
    // Unlike the indexed query, the plain program name query writes an empty string even though it
    // answers 0.
    EXPECT_EQ(call(hx::effGetProgramName, 0, text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(call(hx::effCanDo, 0, const_cast<char*>("receiveVstEvents")), 0);
    EXPECT_EQ(call(hx::effGetVstVersion, 0, nullptr), 2400);
    EXPECT_EQ(call(hx::effGetPlugCategory, 0, nullptr), hx::kPlugCategEffect);
    EXPECT_EQ(record->getParameter(record, 0), 0.0f);
    void* chunk = nullptr;
    // With no chunk to give, the host's pointer is left null.
    EXPECT_EQ(call(hx::effGetChunk, 0, &chunk), 0);
    EXPECT_EQ(chunk, nullptr);
    EXPECT_EQ(record->flags, 0);
    // The effect is ended only through effClose, as the fixture's TearDown does, with no delete of
    // bare.
    call(hx::effClose, 0, nullptr);
}

} // namespace
