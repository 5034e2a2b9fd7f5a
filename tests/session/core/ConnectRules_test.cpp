// Decisions of the connect road: the reused session's site test, the failure
// lines and the browser address rule.
#include "session/core/ConnectRules.h"

#include "platform/core/Big5.h"

#include <gtest/gtest.h>

namespace {

using session::TSiteQuery;

// For a book site, the session host must match the text exactly, case included, while the
// differing ports ("23" against "9999") do not count.
TEST(SiteChanged, DirectorySiteComparesTheHostText) {
    TSiteQuery q{true, "MyBBS", "", "", "23", "MyBBS", "9999"};
    EXPECT_FALSE(session::SiteChanged(q)) << "the port is not compared for a book site";
    q.SessionHost = "mybbs";
    EXPECT_TRUE(session::SiteChanged(q)) << "comparisons are case-sensitive";
}

// With no pending host, both the host hint and the port text must match the session for the site
// to count as unchanged.
TEST(SiteChanged, WithoutPendingHostTheHintAndPortCount) {
    TSiteQuery q{false, "Alias", "10.0.0.1", "", "23", "10.0.0.1", "23"};
    EXPECT_FALSE(session::SiteChanged(q));
    q.PortText = "2323";
    EXPECT_TRUE(session::SiteChanged(q));
    q.PortText = "23";
    q.HostHint = "other";
    EXPECT_TRUE(session::SiteChanged(q));
}

// A pending host replaces the hint. The stale hint is ignored while the session host equals the
// pending host, and a session host equal to the stale hint counts as changed.
TEST(SiteChanged, PendingHostTakesThePlaceOfTheHint) {
    TSiteQuery q{false, "Alias", "stale", "host.one", "23", "host.one", "23"};
    EXPECT_FALSE(session::SiteChanged(q));
    q.SessionHost = "stale";
    EXPECT_TRUE(session::SiteChanged(q));
}

// Socket texts that contain a known phrase map to their own Big5 lines. A text with no known
// phrase comes back unchanged.
TEST(ConnectErrorLine, KnownSocketTextsGetTheirOwnLines) {
    EXPECT_EQ(session::ConnectErrorLine("Error 10065 in function Connect\r\nNo route to host"),
              win::Utf8ToBig5("無路徑至此位址!"));
    const std::string resolve =
        "connect: SocketResolveHost: Cannot convert host address 'x.invalid', Error #11001";
    EXPECT_EQ(resolve.find("Cannot convert host address"), 28u) << "character 29, 1-based";
    EXPECT_EQ(session::ConnectErrorLine(resolve), win::Utf8ToBig5("無法轉換為實際位址!"));
    EXPECT_EQ(session::ConnectErrorLine("Connect: No Port Specified"),
              "Connect: No Port Specified");
}

TEST(BrowserUrl, OnlyWebAddressesReachTheBrowser) {
    EXPECT_EQ(session::BrowserUrl("bbs.example.org"), "http://bbs.example.org");
    EXPECT_EQ(session::BrowserUrl("  host:8080/x "), "http://host:8080/x");
    EXPECT_EQ(session::BrowserUrl("HTTPS://h/p?q=1"), "HTTPS://h/p?q=1");
    EXPECT_EQ(session::BrowserUrl("http://h"), "http://h");
    EXPECT_EQ(session::BrowserUrl(""), "");
    // A leading dash cannot become an option of the browser.
    EXPECT_EQ(session::BrowserUrl("--remote x"), "http://--remote x");
    EXPECT_FALSE(session::BrowserUrl("file:///etc/passwd"));
    EXPECT_FALSE(session::BrowserUrl("javascript:alert(1)"));
    EXPECT_FALSE(session::BrowserUrl("mailto:a@b"));
    EXPECT_FALSE(session::BrowserUrl("http://"));
    EXPECT_FALSE(session::BrowserUrl("http://a\nb"));
}

// IsWebPort accepts "80" and "www" in any case. Other numbers, 8080 included, are not web ports.
TEST(BrowserUrl, WebPortTest) {
    EXPECT_TRUE(session::IsWebPort("80"));
    EXPECT_TRUE(session::IsWebPort("wWw"));
    EXPECT_FALSE(session::IsWebPort("8080"));
    EXPECT_FALSE(session::IsWebPort("23"));
}

} // namespace
