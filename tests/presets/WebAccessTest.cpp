/*
 * Tests the preset database client's single request call against a local HTTP server that plays
 * back scripted replies. Each case sets one reply, makes one request, and checks the ok flag, the
 * text and the error message. The cases cover replies split across writes, the length caps, status
 * codes, strict UTF-8, malformed or slow headers, unusable addresses and percent-encoding of query
 * values. Requests that could hang run on a detached thread that is waited on with a bound, so a
 * hang fails the case instead of stalling the suite.
 */
#include "presets/WebAccess.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace hx {
namespace {

using test::TestHttpServer;
using namespace std::string_literals;

// One scripted reply and the expected outcome. A failing case always expects empty text.
struct ReplyCase
{
    char const* label;
    TestHttpServer::Reply reply;
    bool ok;
    std::string text;
};

TEST(WebAccess, ReadsTheWholeReplyOrFails)
{
    // The body is exactly MAX_REPLY_BYTES long and the next case adds one byte, so together the
    // two cases pin the cap as inclusive.
    std::string const atCap(WebAccess::MAX_REPLY_BYTES, 'x');
    ReplyCase const cases[] = {
        {"plain reply", TestHttpServer::ok("NoMoreUnknownPresets"), true, "NoMoreUnknownPresets"},
        {"empty reply is a reply", TestHttpServer::ok(""), true, ""},
        {"reply in two writes", TestHttpServer::okInTwoParts("first half|second half", 11), true,
         "first half|second half"},
        {"reply split inside the headers",
         {{"HTTP/1.0 200 OK\r\nConte", "nt-Type: text/plain\r\n\r\nbody"}, 150, 0},
         true,
         "body"},
        {"UTF-8 text", TestHttpServer::ok("Caf\xC3\xA9"), true, "Caf\xC3\xA9"},
        {"exactly at the cap", TestHttpServer::okInTwoParts(atCap, 4000), true, atCap},
        {"one byte over the cap", TestHttpServer::okInTwoParts(atCap + "x", 4000), false, ""},
        {"error status", {{TestHttpServer::response(500, "oops")}, 0, 0}, false, ""},
        {"not found", {{TestHttpServer::response(404, "")}, 0, 0}, false, ""},
        {"redirect is not the reply", {{TestHttpServer::response(302, "elsewhere")}, 0, 0}, false, ""},
        {"not UTF-8", TestHttpServer::ok("Caf\xE9"), false, ""},
        // Forms the toolkit's own decoder lets through.
        {"UTF-8 of a surrogate", TestHttpServer::ok("a\xED\xA0\x80"), false, ""},
        {"UTF-8 past U+10FFFF", TestHttpServer::ok("a\xF4\x90\x80\x80"), false, ""},
        {"overlong UTF-8", TestHttpServer::ok("a\xE0\x80\x80"), false, ""},
        {"headers ended by bare line feeds", {{"HTTP/1.0 200 OK\nX: a\n\nbody"}, 0, 0}, true, "body"},
        {"not HTTP at all", {{"hello\r\n\r\n"}, 0, 0}, false, ""},
        {"closed before the announced length",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort"}, 0, 0},
         false,
         ""},
        {"announced length met", {{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nfull"}, 0, 0}, true, "full"},
        {"connection closed without a byte", {{""}, 0, 0}, false, ""},
    };
    // Each case gets a fresh server, so replies and recorded request targets never carry over from
    // one case to the next.
    for (ReplyCase const& c : cases) {
        TestHttpServer server;
        server.addReply(c.reply);
        // The query is appended to the script path as given. The last two checks confirm that the
        // server saw exactly one request, with that target.
        WebAccess::Reply const reply = WebAccess::callDb(server.url("/db.py"), "?action=test", 5);
        EXPECT_EQ(reply.ok, c.ok) << c.label;
        EXPECT_EQ(reply.text.utf8_string(), c.text) << c.label;
        // The error text must be empty exactly when the call succeeds, so every failure carries a
        // message.
        EXPECT_EQ(reply.error.empty(), c.ok) << c.label;
        ASSERT_EQ(server.requestTargets().size(), 1u) << c.label;
        EXPECT_EQ(server.requestTargets()[0], "/db.py?action=test") << c.label;
    }
}

TEST(WebAccess, UnreachableOrInvalidAddressesFail)
{
    // Besides a port the test server reports as closed, the addresses use another scheme or no
    // scheme at all. Each must fail with a message rather than a reply.
    std::string const closed = "http://127.0.0.1:" + std::to_string(TestHttpServer::closedPort()) + "/db.py";
    for (std::string const& address : {closed, std::string("ftp://127.0.0.1/db.py"), std::string("not an address"),
                                       std::string("file:///etc/passwd")}) {
        WebAccess::Reply const reply = WebAccess::callDb(address, "?action=test", 5);
        EXPECT_FALSE(reply.ok) << address;
        EXPECT_FALSE(reply.error.empty()) << address;
    }
}

TEST(WebAccess, SlowServersTimeOut)
{
    TestHttpServer::Reply silent;
    // At 5000 ms, the silence is five times the one-second timeout passed below.
    silent.silentForMs = 5000;
    // Each piece comes within the timeout, the whole reply does not.
    TestHttpServer::Reply trickling;
    trickling.parts = {TestHttpServer::response(200, "a"), "b", "c", "d", "e"};
    // Four pauses of 400 ms add up to 1600 ms, which is past the 1 s timeout, while each single
    // gap stays under it. The timeout must therefore bound the whole call, not each read.
    trickling.pauseBetweenPartsMs = 400;
    for (TestHttpServer::Reply const& slow : {silent, trickling}) {
        TestHttpServer server;
        server.addReply(slow);
        WebAccess::Reply const reply = WebAccess::callDb(server.url("/db.py"), "?action=test", 1);
        EXPECT_FALSE(reply.ok) << reply.text;
        EXPECT_FALSE(reply.error.empty());
    }
}

// The request on a thread of its own, so that a client that hangs fails the
// test at the bound instead of holding it up (its thread is left behind).
std::optional<WebAccess::Reply> callDbWithin(std::string const& address, long timeoutSeconds,
                                             std::chrono::milliseconds bound)
{
    // The task is held by a shared_ptr so that the detached thread keeps it alive after this
    // function returns on timeout. The address and timeout are copied into the lambda for the same
    // reason.
    auto request = std::make_shared<std::packaged_task<WebAccess::Reply()>>([address, timeoutSeconds] {
        return WebAccess::callDb(wxString::FromUTF8(address), "?action=test", timeoutSeconds);
    });
    std::future<WebAccess::Reply> reply = request->get_future();
    // The thread is never joined. If the bound passes, it keeps running and its result is dropped
    // with the future.
    std::thread([request] { (*request)(); }).detach();
    // Returning nullopt here is what the caller reports as a hang.
    if (reply.wait_for(bound) != std::future_status::ready)
        return std::nullopt;
    return reply.get();
}

// Replies that end in the middle of the headers, or break them, made the
// toolkit's HTTP client spin for ever; every request now ends within its
// timeout, whatever the server does.
TEST(WebAccess, BrokenHeadersEndWithinTheTimeout)
{
    // The bound used below is this timeout plus one second, so 3 s.
    long const timeoutSeconds = 2;
    TestHttpServer::Reply trickling;
    // Seven pieces 500 ms apart make 3 s of trickling, past the 2 s timeout, and the blank line
    // that ends the headers is never sent.
    trickling.parts = {"HTTP/1.0 200 OK\r\n", "X: 1\r\n", "X: 2\r\n", "X: 3\r\n", "X: 4\r\n", "X: 5\r\n", "X: 6\r\n"};
    trickling.pauseBetweenPartsMs = 500;
    TestHttpServer::Reply heldOpen;
    // The second, empty part comes 4 s later, well after the 2 s timeout. Until then the client
    // holds only an unfinished header line.
    heldOpen.parts = {"HTTP/1.0 200 OK\r\nX: a", ""};
    heldOpen.pauseBetweenPartsMs = 4000;
    ReplyCase const cases[] = {
        {"closed inside a header line", {{"HTTP/1.0 200 OK\r\nX: a"}, 0, 0}, false, ""},
        {"NUL inside a header", {{"HTTP/1.0 200 OK\r\nX: a\0b\r\n\r\nbody"s}, 0, 0}, false, ""},
        // A single line feed may end a line (RFC 9112, 2.2): an empty line.
        {"bare line feed after the status", {{"HTTP/1.0 200 OK\r\n\nbody"}, 0, 0}, true, "body"},
        {"headers trickling past the timeout", trickling, false, ""},
        {"held open inside a header line", heldOpen, false, ""},
    };
    for (ReplyCase const& c : cases) {
        TestHttpServer server;
        server.addReply(c.reply);
        std::optional<WebAccess::Reply> const reply =
            callDbWithin(server.url("/db.py"), timeoutSeconds, std::chrono::seconds(timeoutSeconds + 1));
        // ASSERT stops the case here, so a hung request never leads to dereferencing an empty
        // optional.
        ASSERT_TRUE(reply) << c.label << ": still waiting after the timeout and one second";
        EXPECT_EQ(reply->ok, c.ok) << c.label << ": " << reply->error.utf8_string();
        EXPECT_EQ(reply->text.utf8_string(), c.text) << c.label;
    }
}

TEST(WebAccess, FailuresSayWhy)
{
    std::string const cutShort = "The reply of the preset database was cut short.";
    std::string const notHttp = "The reply of the preset database is not valid HTTP.";
    std::string const longHeaders = "The headers of the preset database's reply are too long.";
    // A single header line that alone is longer than MAX_HEADER_BYTES.
    std::string const oneLongHeader = "X: " + std::string(WebAccess::MAX_HEADER_BYTES, 'a') + "\r\n";
    std::string manyHeaders;
    // Each line is 102 bytes (10 for the name and colon, 90 filler, 2 for CRLF). Lines are added
    // until the total exceeds MAX_HEADER_BYTES, so no line is long but together they pass the
    // bound.
    while (manyHeaders.size() <= WebAccess::MAX_HEADER_BYTES)
        manyHeaders += "X-Filler: " + std::string(90, 'b') + "\r\n";
    // Messages are compared exactly, so changing a message in the client breaks these cases. A 503
    // with complete headers is reported by its status, but a 503 whose headers never end is
    // reported as cut short. An announced length one above MAX_REPLY_BYTES is reported as too long
    // even though only one body byte follows.
    struct Case
    {
        char const* label;
        std::string reply;
        std::string error;
    } const cases[] = {
        {"status line alone", "HTTP/1.0 200 OK\r\n", cutShort},
        {"header without the blank line", "HTTP/1.0 200 OK\r\nX: a\r\n", cutShort},
        {"closed inside a header line", "HTTP/1.0 200 OK\r\nX: a", cutShort},
        {"blank line cut after its CR", "HTTP/1.0 200 OK\r\nX: a\r\n\r", cutShort},
        {"closed before the announced length", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort", cutShort},
        {"nothing at all", "", "The preset database closed the connection without a reply."},
        {"NUL inside a header", "HTTP/1.0 200 OK\r\nX: a\0b\r\n\r\nbody"s, notHttp},
        {"not HTTP", "hello\r\n\r\n", notHttp},
        {"one header over the bound", "HTTP/1.0 200 OK\r\n" + oneLongHeader + "\r\nbody", longHeaders},
        {"many headers over the bound", "HTTP/1.0 200 OK\r\n" + manyHeaders + "\r\nbody", longHeaders},
        {"announced length over the bound",
         "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(WebAccess::MAX_REPLY_BYTES + 1) + "\r\n\r\nx",
         "The reply of the preset database is too long."},
        {"error status", TestHttpServer::response(503, "busy"), "The preset database answered with status 503."},
        {"error status cut short", "HTTP/1.0 503 Busy\r\n", cutShort},
    };
    for (Case const& c : cases) {
        TestHttpServer server;
        // The reply is sent whole, as one part with no pause and no silence.
        server.addReply({{c.reply}, 0, 0});
        WebAccess::Reply const reply = WebAccess::callDb(server.url("/db.py"), "?action=test", 5);
        EXPECT_FALSE(reply.ok) << c.label;
        EXPECT_EQ(reply.error.utf8_string(), c.error) << c.label;
    }
}

TEST(WebAccess, QueryValuesArePercentEncoded)
{
    struct Case
    {
        std::string value;
        std::string encoded;
    } const cases[] = {
        {"plain-Value_1.2~", "plain-Value_1.2~"},
        {"user@example.org", "user@example.org"},
        {"-1955585181", "-1955585181"},
        {"Warm Pad", "Warm%20Pad"},
        {"a&b=c+d/e?f#g%h;i", "a%26b%3Dc%2Bd%2Fe%3Ff%23g%25h%3Bi"},
        {"\r\n\t", "%0D%0A%09"},
        {"Caf\xC3\xA9", "Caf%C3%A9"},
        {"", ""},
    };
    // These cases show the rules. Letters, digits, the characters -_.~ and, in these cases, @ pass
    // unchanged. Spaces, the delimiters &=+/?#%; and control characters become %XX with uppercase
    // hex. Non-ASCII text goes out as its UTF-8 bytes.
    for (Case const& c : cases)
        EXPECT_EQ(WebAccess::encodeQueryValue(wxString::FromUTF8(c.value)).utf8_string(), c.encoded) << c.value;
    // Code points that UTF-8 cannot hold go as U+FFFD.
    wxString unencodable = "a";
    // 0x110000 lies above the last Unicode code point and 0xDC00 is a lone low surrogate. Each is
    // expected to come out as the three encoded bytes of U+FFFD.
    unencodable += wxUniChar(0x110000);
    unencodable += wxUniChar(0xDC00);
    EXPECT_EQ(WebAccess::encodeQueryValue(unencodable).utf8_string(), "a%EF%BF%BD%EF%BF%BD");
}

TEST(WebAccess, DefaultScriptIsOnTheMakersHost)
{
    EXPECT_EQ(WebAccess::DB_SCRIPT, "http://www.norvantis.example/db.py");
}

} // namespace
} // namespace hx
