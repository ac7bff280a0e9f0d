#include "gui/base/PendingValue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// One value in a sequence: set on the toolkit thread (the test's main
// thread, where the toolkit was started) or on another, or the idle turn
// that applies what is pending.
struct Step
{
    enum Kind
    {
        kToolkit,
        kOther,
        kIdle
    } kind;
    float value;
};

// The newest value wins, whichever thread set it: what the window shows after
// the last idle, and every value the window was given on the way.
TEST(PendingValue, TheNewestValueWinsAfterIdle)
{
    struct Row
    {
        char const* name;
        std::vector<Step> steps;
        std::vector<float> applied;
    };
    Step::Kind const toolkit = Step::kToolkit;
    Step::Kind const other = Step::kOther;
    Step::Kind const idle = Step::kIdle;
    std::vector<Row> const rows = {
        {"other, then toolkit: the older pending one is dropped",
         {{other, 0.8f}, {toolkit, 0.3f}, {idle, 0.0f}},
         {0.3f}},
        {"toolkit, then other: the other is newer", {{toolkit, 0.3f}, {other, 0.8f}, {idle, 0.0f}}, {0.3f, 0.8f}},
        {"two from others: the later one", {{other, 0.1f}, {other, 0.2f}, {idle, 0.0f}}, {0.2f}},
        {"other, toolkit, other", {{other, 0.1f}, {toolkit, 0.2f}, {other, 0.3f}, {idle, 0.0f}}, {0.2f, 0.3f}},
        {"idle with nothing pending applies nothing", {{idle, 0.0f}, {toolkit, 0.5f}, {idle, 0.0f}}, {0.5f}},
    };
    for (Row const& row : rows) {
        SCOPED_TRACE(row.name);
        hx::PendingValue pending;
        std::vector<float> applied;
        auto apply = [&applied](float v) { applied.push_back(v); };
        for (Step const& step : row.steps) {
            switch (step.kind) {
            case Step::kToolkit:
                pending.applyOrStore(step.value, apply);
                break;
            case Step::kOther:
                std::thread([&] { pending.applyOrStore(step.value, apply); }).join();
                break;
            case Step::kIdle:
                pending.applyPending(apply);
                break;
            }
        }
        EXPECT_EQ(applied, row.applied);
        EXPECT_FALSE(pending.isPending());
    }
}

} // namespace
