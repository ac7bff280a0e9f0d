// Loads the test module as a host does and checks what the host sees: the
// exported names, the entry, and the effect reached only through its record.

#include "platform/vst/AEffect.h"
#include "platform/vst/ERect.h"
#include "platform/vst/VstEvents.h"
#include "platform/vst/VstPinProperties.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace {

using hxtest::FakeHost;

// This matches both entry functions: they take the host callback and return the effect's record.
typedef hx::AEffect* (*EntryFunction)(hx::audioMasterCallback);

class VstModule : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // RTLD_NOW makes an unresolved symbol fail the load here. RTLD_LOCAL keeps the module's
        // symbols out of the global scope, so dlsym on the handle finds only what the module
        // exports.
        m_handle = dlopen(SWIVELO_VSTABI_TEST_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(m_handle, nullptr) << dlerror();
    }
    void TearDown() override
    {
        if (m_handle != nullptr) {
            dlclose(m_handle);
        }
    }
    EntryFunction entry(char const* name) { return reinterpret_cast<EntryFunction>(dlsym(m_handle, name)); }

    void* m_handle = nullptr;
};

// Defined symbols of the module: the dynamic ones, as the host's loader sees
// them, or all of them.
std::set<std::string> definedSymbols(char const* path, bool dynamicOnly)
{
    // nm with -D reads only the dynamic symbol table, as the loader sees it, and --defined-only
    // drops the names the module imports.
    std::string const command =
        std::string(SWIVELO_NM) + (dynamicOnly ? " -D" : "") + " --defined-only \"" + path + "\"";
    std::set<std::string> names;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        // If nm cannot be started, the set comes back empty and the export check fails instead of
        // crashing.
        return names;
    }
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address;
        std::string type;
        std::string name;
        // Only lines with address, type and name are kept; shorter lines are skipped.
        if (fields >> address >> type >> name) {
            names.insert(name);
        }
    }
    pclose(pipe);
    return names;
}

TEST(VstModuleExports, OnlyTheTwoEntryNames)
{
    // The sets must match exactly, so any extra exported name fails the test.
    EXPECT_EQ(definedSymbols(SWIVELO_VSTABI_TEST_MODULE, true), (std::set<std::string>{"VSTPluginMain", "main"}));
}

TEST_F(VstModule, InternalSymbolsStayHidden)
{
    EXPECT_NE(entry("VSTPluginMain"), nullptr);
    EXPECT_NE(entry("main"), nullptr);
    // Declared with default visibility in the source; the version script
    // still keeps it local.
    // Both are in the module, so their absence below is the version script's.
    char const* const internal[] = {"vstabiInternalProbe",
                                    "_ZN2hx11runVstEntryEPFlPNS_7AEffectEiilPvfEPFPNS_11AudioEffectES4_E"};
    std::set<std::string> const all = definedSymbols(SWIVELO_VSTABI_TEST_MODULE, false);
    for (char const* name : internal) {
        // The name is in the full symbol table, so the null from dlsym below shows it is hidden,
        // not absent.
        EXPECT_EQ(all.count(name), 1u) << name;
        EXPECT_EQ(dlsym(m_handle, name), nullptr) << name;
    }
}

TEST_F(VstModule, EntryAsksTheVersionFirstAndRefusesAnOldHost)
{
    for (char const* name : {"VSTPluginMain", "main"}) {
        FakeHost host;
        // A host version of 0 makes the entry refuse. Its one call must be the version query with
        // all-zero arguments and no record, since none exists yet.
        host.version = 0;
        EXPECT_EQ(entry(name)(FakeHost::callback()), nullptr) << name;
        ASSERT_EQ(host.calls.size(), 1u);
        EXPECT_EQ(host.calls[0].effect, nullptr);
        EXPECT_EQ(host.calls[0].opcode, hx::audioMasterVersion);
        EXPECT_EQ(host.calls[0].index, 0);
        EXPECT_EQ(host.calls[0].value, 0);
        EXPECT_EQ(host.calls[0].ptr, nullptr);
        EXPECT_EQ(host.calls[0].opt, 0.0f);
    }
}

TEST_F(VstModule, EntryRefusesACallbackThatIsNoAddress)
{
    // As when the legacy name is run as a program's main(argc).
    for (char const* name : {"VSTPluginMain", "main"}) {
        EXPECT_EQ(entry(name)(nullptr), nullptr);
        // The address 3 can't be a function, so the entry must refuse it without calling it.
        EXPECT_EQ(entry(name)(reinterpret_cast<hx::audioMasterCallback>(uintptr_t(3))), nullptr);
    }
}

TEST_F(VstModule, BothEntriesBuildAnEffect)
{
    FakeHost host;
    for (char const* name : {"VSTPluginMain", "main"}) {
        hx::AEffect* record = entry(name)(FakeHost::callback());
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->magic, hx::kEffectMagic);
        // 16 and 624 are the effect's kPrograms and kParams.
        EXPECT_EQ(record->numPrograms, 16);
        EXPECT_EQ(record->numParams, 624);
        EXPECT_NE(record->object, nullptr);
        EXPECT_EQ(record->resvd1, 0);
        EXPECT_EQ(record->user, nullptr);
        // effClose takes each effect down, so each loop pass ends with nothing left open.
        record->dispatcher(record, hx::effClose, 0, 0, nullptr, 0.0f);
    }
}

// Every opcode the effect answers, first with null pointers (and odd
// numbers), then as a host drives a session.
TEST_F(VstModule, DispatcherAcrossASession)
{
    FakeHost host;
    hx::AEffect* record = entry("VSTPluginMain")(FakeHost::callback());
    ASSERT_NE(record, nullptr);
    // Any argument left out is zero or null, as a host passes for unused slots.
    auto call = [record](int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    };

    // Calls before effOpen, as some hosts make them.
    call(hx::effSetSampleRate, 0, 0, nullptr, 48000.0f);
    call(hx::effSetBlockSize, 0, 512);
    EXPECT_EQ(call(hx::effIdentify), 0);

    // Every opcode from 0 to 79 is sent. effClose is skipped because it would end the record.
    // effMainsChanged is skipped because the session below switches it on and off itself.
    for (int32_t opcode = 0; opcode < 80; ++opcode) {
        if (opcode == hx::effClose || opcode == hx::effMainsChanged) {
            continue;
        }
        // Each opcode is sent twice, once with negative numbers and once with huge ones, always
        // with a null pointer. Getting through the loop without a crash is the check.
        call(opcode, -1, -1, nullptr, -1.0f);
        call(opcode, 100000, 100000, nullptr, 1e9f);
    }

    call(hx::effOpen);
    call(hx::effMainsChanged, 0, 1);
    // Switching on resumes the effect, and the host then sees exactly one audioMasterWantMidi
    // request.
    EXPECT_EQ(host.countOf(hx::audioMasterWantMidi), 1);

    char text[256] = {};
    EXPECT_EQ(call(hx::effGetEffectName, 0, 0, text), 1);
    // The effect's name of more than 50 characters reaches the host cut to 31.
    EXPECT_EQ(std::strlen(text), 31u);
    EXPECT_EQ(call(hx::effGetVendorString, 0, 0, text), 1);
    EXPECT_STREQ(text, "Vendor");
    EXPECT_EQ(call(hx::effGetProductString, 0, 0, text), 1);
    EXPECT_EQ(call(hx::effGetVendorVersion), 2);
    // The effect doesn't answer this opcode, so 2400 comes from the layer.
    EXPECT_EQ(call(hx::effGetVstVersion), 2400);
    EXPECT_EQ(call(hx::effGetPlugCategory), hx::kPlugCategEffect);
    EXPECT_EQ(call(hx::effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent")), 1);
    EXPECT_EQ(call(hx::effCanDo, 0, 0, const_cast<char*>("midiProgramNames")), -1);
    EXPECT_EQ(call(hx::effCanBeAutomated, 623), 1);
    EXPECT_EQ(call(hx::effCanBeAutomated, 624), 0);

    // The program number travels in value, not in index.
    call(hx::effSetProgram, 0, 2);
    EXPECT_EQ(call(hx::effGetProgram), 2);
    call(hx::effSetProgramName, 0, 0, const_cast<char*>("Mine"));
    // Here the program number travels in index. The value -1 goes to the effect as the category,
    // which it ignores.
    EXPECT_EQ(call(hx::effGetProgramNameIndexed, 2, -1, text), 1);
    EXPECT_STREQ(text, "Mine");
    call(hx::effGetProgramName, 0, 0, text);
    EXPECT_STREQ(text, "Mine");
    // 623 is the last parameter, which has the longest name.
    call(hx::effGetParamName, 623, 0, text);
    EXPECT_STREQ(text, "Wave10.20 Type");
    call(hx::effGetParamLabel, 623, 0, text);
    EXPECT_STREQ(text, "[value]");

    hx::VstPinProperties pin = {};
    EXPECT_EQ(call(hx::effGetOutputProperties, 0, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Test 1");
    // The effect defines no input properties, so the answer is 0.
    EXPECT_EQ(call(hx::effGetInputProperties, 0, 0, &pin), 0);

    hx::ERect* rect = nullptr;
    // The editor's getRect returns false, yet the host must get 1 along with the rect.
    EXPECT_EQ(call(hx::effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 499);
    EXPECT_EQ(rect->bottom - rect->top, 669);
    int window = 0;
    EXPECT_EQ(call(hx::effEditOpen, 0, 0, &window), 1);
    call(hx::effEditIdle);
    call(hx::effEditClose);

    void* chunk = nullptr;
    // Not a preset, so the bank size of 64 bytes comes back.
    intptr_t const bankBytes = call(hx::effGetChunk, 0, 0, &chunk);
    EXPECT_GT(bankBytes, 0);
    ASSERT_NE(chunk, nullptr);
    // The bytes are copied out first because the pointer leads into the effect's own buffer, which
    // setChunk writes into.
    std::string const saved(static_cast<char*>(chunk), static_cast<std::size_t>(bankBytes));
    EXPECT_EQ(call(hx::effSetChunk, 0, bankBytes, const_cast<char*>(saved.data())), 1);

    hx::VstMidiEvent note = {};
    note.type = hx::kVstMidiType;
    note.byteSize = sizeof note;
    hx::VstEvents events = {};
    events.numEvents = 1;
    events.events[0] = reinterpret_cast<hx::VstEvent*>(&note);
    EXPECT_EQ(call(hx::effProcessEvents, 0, 0, &events), 1);

    // These calls use the record's function pointers directly, not the dispatcher.
    record->setParameter(record, 0, 0.25f);
    EXPECT_EQ(record->getParameter(record, 0), 0.25f);
    float left[3] = {4.0f, -8.0f, 1.0f};
    float right[3] = {2.0f, 0.0f, -4.0f};
    float outLeft[3];
    float outRight[3];
    float* inputs[] = {left, right};
    float* outputs[] = {outLeft, outRight};
    record->processReplacing(record, inputs, outputs, 3);
    // -8 × 0.25 gives -2, and -4 × 0.25 gives -1.
    EXPECT_EQ(outLeft[1], -2.0f);
    EXPECT_EQ(outRight[2], -1.0f);
    record->process(record, inputs, outputs, 3);
    // 4 × 0.25 gives 1.
    EXPECT_EQ(outLeft[0], 1.0f);

    // The session ends as a host ends it: mains off first, then close.
    call(hx::effMainsChanged, 0, 0);
    call(hx::effClose);
}

} // namespace
