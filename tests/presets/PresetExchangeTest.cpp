/*
 * Tests PresetManager's preset exchange against a local TestHttpServer. Each test queues canned
 * replies, calls downloadPreset or uploadPreset, and checks four things: the returned
 * ExchangeResult, the request targets the server saw, the messages recorded by the user interface,
 * and the presets and data files left in a temporary folder. The fixture points the manager at the
 * server's /db.py script with a five-second timeout. Helpers compute the hash and Base64 text that
 * a correct reply or request has to carry.
 */
#include "presets/Base64.h"
#include "presets/Hash.h"
#include "presets/PresetManager.h"
#include "presets/RecordingPresetUserInterface.h"
#include "presets/TemporaryFolder.h"
#include "presets/WebAccess.h"
#include "shared/Globals.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace hx {
namespace {

using test::TestHttpServer;

// This is the same hash that names a stored preset and is sent with an upload, so the replies
// built here carry either a matching id or one that is deliberately wrong.
int hashOf(std::string const& bytes)
{
    return Hash::hash(bytes.data(), static_cast<int>(bytes.size()));
}

std::string base64Of(std::string const& bytes)
{
    // The casts only adapt std::string to the encoder's unsigned-byte interface; the bytes
    // themselves are unchanged.
    return Base64::base64_encode(reinterpret_cast<unsigned char const*>(bytes.data()),
                                 static_cast<unsigned int>(bytes.size()));
}

// A download reply: hash, name, author, data.
std::string presetReply(int hash, std::string const& name, std::string const& author, std::string const& data)
{
    // The lines are joined with no line end after the data, so the data is the last line; for
    // example hash 5, name N, author A and data QQ== give "5\nN\nA\nQQ==".
    return std::to_string(hash) + "\n" + name + "\n" + author + "\n" + data;
}

std::string percentDecode(std::string const& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when two characters follow it, so "%26" gives '&' while a '%'
        // among the last two characters is copied unchanged. '+' is not turned into a space, so a
        // literal plus has to arrive as %2B.
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

// The fields of a request target "/db.py?k=v&k=v", still encoded.
std::map<std::string, std::string> queryFields(std::string const& target)
{
    std::map<std::string, std::string> fields;
    // Without a '?' the loop never runs and the map is empty.
    std::size_t start = target.find('?');
    while (start != std::string::npos) {
        std::size_t const end = target.find('&', start + 1);
        // After the last field end is npos, which as a substr length takes the rest of the target.
        // Because '&' is the separator, a raw '&' inside a value would split that value, which is
        // why the name test expects %26.
        std::string const field = target.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        std::size_t const equals = field.find('=');
        // A field with no '=' maps to an empty value, and a repeated key keeps its last value;
        // "/db.py?a=1&b" gives a -> "1" and b -> "".
        fields[field.substr(0, equals)] = equals == std::string::npos ? "" : field.substr(equals + 1);
        start = end;
    }
    return fields;
}

class PresetExchange : public testing::Test
{
protected:
    PresetExchange() { reopen(); }

    // Replacing the manager drops all in-memory state but keeps the folder, so a reopened manager
    // sees only what was written to disk.
    void reopen()
    {
        manager = std::make_unique<PresetManager>(&globals, wxString::FromUTF8(folder.path()));
        manager->setUserInterface(&ui);
        manager->setDbScript(wxString::FromUTF8(server.url("/db.py")));
        manager->setTimeoutSeconds(5);
    }

    ExchangeResult upload(std::string bytes, std::string const& name)
    {
        // bytes is taken by value so that its buffer can be handed out as a writable void* without
        // touching the caller's string.
        void* data = &bytes[0];
        return manager->uploadPreset(&data, static_cast<int>(bytes.size()), wxString::FromUTF8(name));
    }

    std::string storedBytes(int id)
    {
        void* data = nullptr;
        // A preset with no stored data gives length 0, so this yields an empty string; the refusal
        // test relies on that. The buffer is released with std::free, matching how it is handed
        // out.
        int const length = manager->loadLocalPreset(id, &data);
        std::string bytes(static_cast<char*>(data), static_cast<std::size_t>(length));
        std::free(data);
        return bytes;
    }

    Globals globals;
    test::TemporaryFolder folder;
    test::RecordingPresetUserInterface ui;
    TestHttpServer server;
    // Declared after the folder and the server, so it is destroyed before either of them.
    std::unique_ptr<PresetManager> manager;
    // Bytes that cover the sign of the hash and both characters past the
    // letters and digits of Base64.
    std::string const presetBytes = std::string("\xFB\xFF\xFE\x00\x01\x80 preset\n;", 16);
};

TEST_F(PresetExchange, NoMorePresets)
{
    server.addReply(TestHttpServer::ok("NoMoreUnknownPresets"));
    // A reply that only says there is nothing new returns NothingNew, with one plain message and
    // nothing stored.
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::NothingNew);
    EXPECT_TRUE(manager->getPresets().empty());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "There are currently no more presets\nthat you do not own yet.");
    EXPECT_EQ(ui.captions[0], "Message");
    ASSERT_EQ(server.requestTargets().size(), 1u);
    // The exact target pins down the order of the query fields and shows that '@' in the address
    // is sent unencoded.
    EXPECT_EQ(server.requestTargets()[0],
              "/db.py?action=download_preset&product=arcwise&version=1.0a1&username=user@example.org");
}

TEST_F(PresetExchange, DownloadIsStoredUnderItsHash)
{
    int const hash = hashOf(presetBytes);
    // The data line here ends in a line end, which the manager accepts; the other replies end
    // right after the data.
    server.addReply(
        TestHttpServer::ok(presetReply(hash, "Warm%20Pad", "someone@example.org", base64Of(presetBytes) + "\n")));
    // On failure the last recorded message is printed, so a refusal explains itself in the test
    // log.
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Stored) << (ui.messages.empty() ? "" : ui.messages.back());
    ASSERT_EQ(manager->getPresets().size(), 1u);
    Preset const preset = manager->getPresets()[0];
    // The preset is kept under the hash from the reply, and the percent-encoded name is stored
    // decoded.
    EXPECT_EQ(preset.getId(), hash);
    EXPECT_EQ(preset.getName(), "Warm Pad");
    EXPECT_EQ(preset.getAuthor(), "someone@example.org");
    // The data file is named after the id, so a negative hash gives a name with a leading minus.
    EXPECT_EQ(folder.read(std::to_string(hash) + ".dat"), presetBytes);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetExchange, DownloadSplitOverTwoWrites)
{
    std::string const body = presetReply(hashOf(presetBytes), "Split", "A", base64Of(presetBytes));
    // Cuts the body five bytes before its end, which falls inside the Base64 data, so the manager
    // has to join both writes before decoding.
    server.addReply(TestHttpServer::okInTwoParts(body, body.size() - 5));
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Stored) << (ui.messages.empty() ? "" : ui.messages.back());
    EXPECT_EQ(storedBytes(hashOf(presetBytes)), presetBytes);
}

TEST_F(PresetExchange, UntrustedDownloadsAreRefused)
{
    // Every case below has to be refused with exactly one message; afterwards the library must be
    // empty both in memory and on disk.
    int const hash = hashOf(presetBytes);
    std::string const data = base64Of(presetBytes);
    struct Case
    {
        char const* label;
        std::string reply;
    } const cases[] = {
        {"wrong hash", presetReply(hash + 1, "N", "A", data)},
        {"three lines", std::to_string(hash) + "\nN\nA"},
        {"one line", "garbage"},
        {"empty reply", ""},
        {"non-numeric hash", presetReply(0, "N", "A", data).replace(0, 1, "12x")},
        {"hash beyond int", presetReply(0, "N", "A", data).replace(0, 1, "4294967296")},
        {"empty data", presetReply(0, "N", "A", "")},
        {"undecodable data", presetReply(hash, "N", "A", data + "!!")},
        {"single trailing character", presetReply(hash, "N", "A", data + "A")},
    };
    // The "non-numeric hash" case swaps the leading "0" for "12x". The "empty data" case uses hash
    // 0, which is the hash of no bytes, so it fails only because its data is empty. Adding a
    // single character leaves a Base64 group with one lone symbol, which encodes no whole byte.
    for (Case const& c : cases) {
        // The messages are cleared for each case, so each case is held to exactly one message of
        // its own.
        ui.messages.clear();
        server.addReply(TestHttpServer::ok(c.reply));
        EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Refused) << c.label;
        EXPECT_EQ(ui.messages.size(), 1u) << c.label;
    }
    EXPECT_TRUE(manager->getPresets().empty());
    // Reopening shows that no refused reply left a list entry or a data file behind.
    reopen();
    EXPECT_TRUE(manager->getPresets().empty());
    EXPECT_EQ(storedBytes(hash), "");
}

TEST_F(PresetExchange, DownloadDoesNotOverwriteADifferentPresetOfTheSameId)
{
    int const hash = hashOf(presetBytes);
    std::string other = "other bytes";
    void* otherData = &other[0];
    // Puts different bytes under the very id the download will carry, as a hash collision would.
    ASSERT_TRUE(manager->addToLocalPresets(hash, "Mine", "Me", &otherData, static_cast<int>(other.size())));

    server.addReply(TestHttpServer::ok(presetReply(hash, "Theirs", "Them", base64Of(presetBytes))));
    // Refused because the stored bytes differ; the existing record and data stay as they were.
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Refused);
    EXPECT_EQ(storedBytes(hash), other);
    EXPECT_EQ(manager->getPresets()[0].getName(), "Mine");

    // The same bytes again may refresh the entry.
    std::string same = presetBytes;
    void* sameData = &same[0];
    // Once the same bytes are stored under that id, the download counts as a refresh and its name
    // replaces the local one.
    ASSERT_TRUE(manager->addToLocalPresets(hash, "Mine", "Me", &sameData, static_cast<int>(same.size())));
    server.addReply(TestHttpServer::ok(presetReply(hash, "Theirs", "Them", base64Of(presetBytes))));
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Stored) << (ui.messages.empty() ? "" : ui.messages.back());
    ASSERT_EQ(manager->getPresets().size(), 1u);
    EXPECT_EQ(manager->getPresets()[0].getName(), "Theirs");
}

TEST_F(PresetExchange, UploadSendsEveryFieldPercentEncoded)
{
    // The prompt's answer becomes the author, and its '+' has to be sent as %2B rather than read
    // as a space.
    ui.answer = "a+b@example.org";
    server.addReply(TestHttpServer::ok("OK"));
    EXPECT_EQ(upload(presetBytes, "Warm Pad & Co=1"), ExchangeResult::Stored);

    ASSERT_EQ(server.requestTargets().size(), 1u);
    std::string const target = server.requestTargets()[0];
    std::string const data = base64Of(presetBytes);
    // Guards that the data really contains both Base64 symbols that need escaping, so the exact
    // comparison below tests their encoding.
    ASSERT_NE(data.find('+'), std::string::npos);
    ASSERT_NE(data.find('/'), std::string::npos);
    std::string encodedData;
    for (char c : data)
        encodedData += c == '+' ? "%2B" : c == '/' ? "%2F" : std::string(1, c);
    // In the name, space becomes %20, '&' becomes %26 and '=' becomes %3D, so none of them can end
    // or split a field.
    EXPECT_EQ(target, "/db.py?action=upload_preset&product=arcwise&version=1.0a1&name=Warm%20Pad%20%26%20Co%3D1"
                      "&author=a%2Bb@example.org&hash=" +
                          std::to_string(hashOf(presetBytes)) + "&preset_data=" + encodedData);

    // Decoding the fields again confirms that the encoding round-trips to the original name,
    // author and bytes.
    std::map<std::string, std::string> fields = queryFields(target);
    EXPECT_EQ(percentDecode(fields["name"]), "Warm Pad & Co=1");
    EXPECT_EQ(percentDecode(fields["author"]), "a+b@example.org");
    EXPECT_EQ(Base64::base64_decode(percentDecode(fields["preset_data"])), presetBytes);

    ASSERT_EQ(manager->getPresets().size(), 1u);
    EXPECT_EQ(manager->getPresets()[0].getId(), hashOf(presetBytes));
    EXPECT_EQ(manager->getPresets()[0].getAuthor(), "a+b@example.org");
    EXPECT_EQ(storedBytes(hashOf(presetBytes)), presetBytes);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetExchange, UploadOfPlainValuesIsSentUnchanged)
{
    // An empty body is enough for an upload to count as stored.
    server.addReply(TestHttpServer::ok(""));
    EXPECT_EQ(upload("foo", "Pad"), ExchangeResult::Stored);
    ASSERT_EQ(server.requestTargets().size(), 1u);
    EXPECT_EQ(server.requestTargets()[0], "/db.py?action=upload_preset&product=arcwise&version=1.0a1&name=Pad"
                                          "&author=user@example.org&hash=" +
                                              std::to_string(hashOf("foo")) + "&preset_data=Zm9v");
}

TEST_F(PresetExchange, UploadAlreadyInTheDatabaseKeepsTheAuthorOnRecord)
{
    // The second line of this reply names the author already on record. The upload still counts as
    // stored, and the local entry takes that author instead of the prompt's answer.
    server.addReply(TestHttpServer::ok("PresetAlreadyInDbError\nAlice Author"));
    EXPECT_EQ(upload(presetBytes, "Pad"), ExchangeResult::Stored);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0],
              "This preset is already in our database.\nThe author is Alice Author.\n\nWe added the preset to your "
              "library.");
    ASSERT_EQ(manager->getPresets().size(), 1u);
    EXPECT_EQ(manager->getPresets()[0].getAuthor(), "Alice Author");
}

TEST_F(PresetExchange, FailedRequestsStoreNothing)
{
    // This is one byte past the reply bound. Sending it in two writes, split at 3000, makes the
    // bound apply to the bytes gathered across reads.
    std::string const overLong(WebAccess::MAX_REPLY_BYTES + 1, 'A');
    struct Case
    {
        char const* label;
        // The 503 body would be a valid answer under status 200, so only the status can make the
        // request fail.
        TestHttpServer::Reply reply;
    } const cases[] = {
        {"over-long reply", TestHttpServer::okInTwoParts(presetReply(hashOf(presetBytes), "N", "A", overLong), 3000)},
        {"error status", {{TestHttpServer::response(503, "NoMoreUnknownPresets")}, 0, 0}},
    };
    // Each case is tried for both download and upload; each request consumes one queued reply, so
    // the reply is queued again before the upload.
    for (Case const& c : cases) {
        ui.messages.clear();
        server.addReply(c.reply);
        EXPECT_EQ(manager->downloadPreset(), ExchangeResult::RequestFailed) << c.label;
        EXPECT_EQ(ui.messages.size(), 1u) << c.label;
        server.addReply(c.reply);
        EXPECT_EQ(upload(presetBytes, "Pad"), ExchangeResult::RequestFailed) << c.label;
        // The messages accumulate, so the upload's own failure is the second message.
        EXPECT_EQ(ui.messages.size(), 2u) << c.label;
    }
    EXPECT_TRUE(manager->getPresets().empty());
}

TEST_F(PresetExchange, ClosedPortIsReported)
{
    // With nothing listening on the port, the connection itself fails, and both operations report
    // it as RequestFailed with a message.
    manager->setDbScript(wxString::Format("http://127.0.0.1:%d/db.py", TestHttpServer::closedPort()));
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::RequestFailed);
    EXPECT_EQ(upload(presetBytes, "Pad"), ExchangeResult::RequestFailed);
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_TRUE(manager->getPresets().empty());
}

// The library would not read such a preset back, so it is not sent either.
TEST_F(PresetExchange, UploadPastTheDataBoundIsRefusedBeforeAnything)
{
    // A preset past the data bound is refused before the email prompt and before any request, with
    // a single message.
    EXPECT_EQ(upload(std::string(PresetManager::MAX_DATA_FILE_BYTES + 1, 'x'), "Huge"), ExchangeResult::Refused);
    EXPECT_EQ(ui.asked, 0);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(manager->getPresets().empty());
}

TEST_F(PresetExchange, CancellingTheEmailPromptCancelsTheRequest)
{
    // Cancelling stores no address, so the upload asks again, and neither call sends a request.
    ui.cancel = true;
    EXPECT_EQ(manager->downloadPreset(), ExchangeResult::Cancelled);
    EXPECT_EQ(upload(presetBytes, "Pad"), ExchangeResult::Cancelled);
    EXPECT_EQ(ui.asked, 2);
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(manager->getPresets().empty());
}

} // namespace
} // namespace hx
