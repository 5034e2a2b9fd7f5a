// What the browser gets for an address: a host without a scheme is a web
// address, not a file; the address is one argument whatever it holds.
#include "session/core/UrlLaunch.h"

#include <gtest/gtest.h>

TEST(UrlForOpener, HostsWithoutSchemeBecomeWebAddresses) {
    EXPECT_EQ(UrlForOpener("www.host.test"), "http://www.host.test");
    EXPECT_EQ(UrlForOpener("  www.host.test/a?b=1 "), "http://www.host.test/a?b=1");
    EXPECT_EQ(UrlForOpener("localhost:8080/x"), "http://localhost:8080/x");
    EXPECT_EQ(UrlForOpener("host.test:80"), "http://host.test:80");
}

TEST(UrlForOpener, SchemesPathsAndMailStayAsTheyAre) {
    EXPECT_EQ(UrlForOpener("https://host.test/"), "https://host.test/");
    EXPECT_EQ(UrlForOpener("https://www.bank.test/login?id=1"), "https://www.bank.test/login?id=1");
    EXPECT_EQ(UrlForOpener("ftp://host.test/pub"), "ftp://host.test/pub");
    EXPECT_EQ(UrlForOpener("mailto:someone@host.test"), "mailto:someone@host.test");
    EXPECT_EQ(UrlForOpener("someone@host.test"), "someone@host.test");
    EXPECT_EQ(UrlForOpener("/home/u/page.html"), "/home/u/page.html");
    EXPECT_EQ(UrlForOpener(""), "");
}

TEST(UrlOpenCommand, OpenerFirstThenBrowserEntry) {
    EXPECT_EQ(UrlOpenCommand("http://h/$(id)", "/usr/bin/xdg-open", "web %u"),
              (std::vector<std::string>{"/usr/bin/xdg-open", "http://h/$(id)"}));
    // No opener: the browser's entry, the address in place of its code.
    EXPECT_EQ(UrlOpenCommand("http://h/a b", "", "\"/opt/w b/run\" --new %u"),
              (std::vector<std::string>{"/opt/w b/run", "--new", "http://h/a b"}));
    // No address: the browser on its own (xdg-open needs an address).
    EXPECT_EQ(UrlOpenCommand("", "/usr/bin/xdg-open", "web %u"), (std::vector<std::string>{"web"}));
    EXPECT_TRUE(UrlOpenCommand("http://h/", "", "").empty());
    EXPECT_TRUE(UrlOpenCommand("http://h/", "", "broken \"%u").empty());
}
