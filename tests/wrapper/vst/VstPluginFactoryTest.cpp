// The factory that builds an instance for a host's entry: what it made is
// not left behind when a constructor throws.

#include "wrapper/vst/VstPluginFactory.h"
#include "product/swivelo/product/Plugin.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <malloc.h>
#include <stdexcept>
#include <string>

namespace {

using hxtest::FakeHost;

// The heap in use: the sanitizer's count where one runs (it owns the heap
// then), the C library's otherwise.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));
long long heapBytesInUse()
{
    if (&__sanitizer_get_current_allocated_bytes != nullptr) {
        return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
    }
    struct mallinfo2 const info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// A constructor that throws while the factory builds an instance (here the
// effect's, after the Globals and the graph were made) leaves neither
// behind: the heap holds as much afterwards as before.
TEST(VstPluginFactoryTest, AConstructorThatThrowsLeavesNothingBehind)
{
    static bool s_asked = false;
    hx::EffectMaker const throwing = [](hx::Globals*, hx::Plugin*, hx::audioMasterCallback,
                                        std::string) -> hx::AudioEffect* {
        s_asked = true;
        throw std::runtime_error("the effect's constructor failed");
    };
    auto const attempt = [throwing]() {
        try {
            hx::createEffectInstanceForTesting(FakeHost::callback(), throwing);
        } catch (std::runtime_error const&) {
            return true;
        }
        return false;
    };
    // Once before measuring: what a first instance makes for every later one
    // stays.
    ASSERT_TRUE(attempt());
    long long const before = heapBytesInUse();
    bool const thrown = attempt();
    long long const after = heapBytesInUse();
    ASSERT_TRUE(thrown && s_asked);
    // A graph left behind would keep at least its own object (and megabytes
    // of port storage with it); the C library's caches of freed blocks move
    // the count by a few hundred bytes.
    EXPECT_LT(after - before, static_cast<long long>(sizeof(hx::Plugin)));
}

} // namespace
