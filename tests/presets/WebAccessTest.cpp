#include "presets/WebAccess.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <string>

namespace hx {
namespace {

using test::TestHttpServer;

struct ReplyCase
{
    char const* label;
    TestHttpServer::Reply reply;
    bool ok;
    std::string text;
};

TEST(WebAccess, ReadsTheWholeReplyOrFails)
{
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
        {"not HTTP at all", {{"hello\r\n\r\n"}, 0, 0}, false, ""},
        {"closed before the announced length",
         {{"HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nshort"}, 0, 0},
         false,
         ""},
        {"announced length met", {{"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nfull"}, 0, 0}, true, "full"},
        {"connection closed without a byte", {{""}, 0, 0}, false, ""},
    };
    for (ReplyCase const& c : cases) {
        TestHttpServer server;
        server.addReply(c.reply);
        WebAccess::Reply const reply = WebAccess::callDb(server.url("/db.py"), "?action=test", 5);
        EXPECT_EQ(reply.ok, c.ok) << c.label;
        EXPECT_EQ(reply.text.utf8_string(), c.text) << c.label;
        EXPECT_EQ(reply.error.empty(), c.ok) << c.label;
        ASSERT_EQ(server.requestTargets().size(), 1u) << c.label;
        EXPECT_EQ(server.requestTargets()[0], "/db.py?action=test") << c.label;
    }
}

TEST(WebAccess, UnreachableOrInvalidAddressesFail)
{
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
    silent.silentForMs = 5000;
    // Each piece comes within the timeout, the whole reply does not.
    TestHttpServer::Reply trickling;
    trickling.parts = {TestHttpServer::response(200, "a"), "b", "c", "d", "e"};
    trickling.pauseBetweenPartsMs = 400;
    for (TestHttpServer::Reply const& slow : {silent, trickling}) {
        TestHttpServer server;
        server.addReply(slow);
        WebAccess::Reply const reply = WebAccess::callDb(server.url("/db.py"), "?action=test", 1);
        EXPECT_FALSE(reply.ok) << reply.text;
        EXPECT_FALSE(reply.error.empty());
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
    for (Case const& c : cases)
        EXPECT_EQ(WebAccess::encodeQueryValue(wxString::FromUTF8(c.value)).utf8_string(), c.encoded) << c.value;
}

TEST(WebAccess, DefaultScriptIsOnTheMakersHost)
{
    EXPECT_EQ(WebAccess::DB_SCRIPT, "http://www.norvantis.example/db.py");
}

} // namespace
} // namespace hx
