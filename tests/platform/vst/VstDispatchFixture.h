#pragma once

#include "platform/vst/plugin/TestEditor.h"
#include "platform/vst/plugin/TestEffect.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace hxtest {

// A test effect on a fake host, reached only through its effect record, as a
// host reaches it.
class VstDispatchFixture : public ::testing::Test
{
protected:
    static constexpr char kUntouched = 'x';

    void SetUp() override
    {
        effect = new TestEffect(FakeHost::callback());
        record = effect->getAeffect();
    }
    void TearDown() override
    {
        if (record != nullptr) {
            dispatch(hx::effClose);
        }
    }

    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return record->dispatcher(record, opcode, index, value, ptr, opt);
    }

    // True when no byte from `from` on was written since fill().
    static bool untouchedFrom(char const* buffer, std::size_t from, std::size_t size)
    {
        return std::all_of(buffer + from, buffer + size, [](char c) { return c == kUntouched; });
    }
    template <std::size_t N>
    static void fill(char (&buffer)[N])
    {
        std::memset(buffer, kUntouched, N);
    }

    FakeHost host;
    TestEffect* effect = nullptr;
    hx::AEffect* record = nullptr;
};

} // namespace hxtest
