#pragma once

// A stand-in effect for the editor process's channel objects: the shared
// state as the effect writes it, the effect's end of the private socket, and
// the mirror graph with the editor's edit sender and mirror on it, without
// any window.

#include "product/swivelo/product/EditorEditSender.h"
#include "product/swivelo/product/EditorMirror.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "gui/event/WaveControlListener.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace hxtest {

// The effect's side of the values: its graph's mirror stores every value
// in the shared state, as the effect's channel object does.
class SharedStateWriter : public hx::ParameterMirror
{
public:
    explicit SharedStateWriter(hx::SharedEditorState& state)
        : m_state(state)
    {
    }
    void setParameter(int id, float value) override { m_state.storeValue(id, value); }

private:
    hx::SharedEditorState& m_state;
};

class RecordingBypass : public hx::WaveControlListener
{
public:
    void waveDisplayChanged() override { ++displayChanges; }
    void pluginBypassed(bool bypassed) override { bypasses.push_back(bypassed); }
    int displayChanges = 0;
    std::vector<bool> bypasses;
};

struct EditorChannelFixture : ::testing::Test
{
    EditorChannelFixture()
        : state(new hx::SharedEditorState())
        , mirrorGraph(&globals)
    {
        state->initialize();
        int fds[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) != 0) {
            ADD_FAILURE() << "socketpair failed";
        }
        editorEnd = fds[0];
        effectEnd = fds[1];
        globals.setInfoLabelListener(&info);
        mirrorGraph.setAudioEditor(&shown);
        conversions = hx::ParameterConversions(mirrorGraph);
        sender.reset(new hx::EditorEditSender(editorEnd, conversions));
        mirrorGraph.addOpcodeListener(sender.get());
        mirror.reset(new hx::EditorMirror(*state, mirrorGraph, conversions, *sender, &bypass, &text));
    }
    ~EditorChannelFixture() override
    {
        close(editorEnd);
        close(effectEnd);
    }

    static int pointId(int wave, int point, int field)
    {
        return hx::Plugin::FIRST_POINT_PARAMETER + hx::Plugin::PARAMETERS_PER_WAVE * wave + 3 * point + field;
    }
    float mirrorValue(int id) { return mirrorGraph.getParameter(id)->getPort()->getValue(); }

    // Every record waiting on the effect's end, decoded as the effect does.
    std::vector<hx::EditorMessage> receiveAll()
    {
        std::vector<hx::EditorMessage> messages;
        for (;;) {
            unsigned char bytes[64];
            ssize_t const received = recv(effectEnd, bytes, sizeof bytes, MSG_DONTWAIT);
            if (received <= 0) {
                break;
            }
            hx::EditorMessage message;
            hx::EditorMessageError const error =
                hx::decodeFromEditor(bytes, static_cast<std::size_t>(received), message);
            EXPECT_EQ(error, hx::EditorMessageError::kAccepted) << hx::describe(error);
            messages.push_back(message);
        }
        return messages;
    }

    std::unique_ptr<hx::SharedEditorState> state;
    hx::Globals globals;
    RecordingInfoLabel info;
    RecordingMirror shown;
    RecordingBypass bypass;
    RecordingInfoLabel text;
    hx::Plugin mirrorGraph;
    hx::ParameterConversions conversions;
    int editorEnd = -1;
    int effectEnd = -1;
    std::unique_ptr<hx::EditorEditSender> sender;
    std::unique_ptr<hx::EditorMirror> mirror;
};

} // namespace hxtest
