// The opener and the browser against stand-in programs on a private PATH and
// private XDG folders.
#include "session/UrlOpener.h"

#include "support/DesktopStandIns.h"

#include <gtest/gtest.h>

TEST(UrlOpener, OpenerGetsTheAddressAsOneArgument) {
    TStandIns s;
    s.Program("xdg-open");
    TUrlOpener o;
    // The blank, $(id) and backticks must reach the opener as one unchanged argument, with no
    // splitting and no substitution.
    o.Url = "http://127.0.0.1/a b?x=$(id)&y=`id`";
    o.Execute();
    ASSERT_TRUE(s.WaitForEnds("xdg-open", 1));
    EXPECT_EQ(TStandIns::FirstArgs(s.Log("xdg-open")), std::vector<std::string>{o.Url});
}

TEST(UrlOpener, HostWithoutSchemeIsAWebAddress) {
    TStandIns s;
    s.Program("xdg-open");
    TUrlOpener o;
    o.Url = "www.host.test";
    o.Execute();
    ASSERT_TRUE(s.WaitForEnds("xdg-open", 1));
    EXPECT_EQ(TStandIns::FirstArgs(s.Log("xdg-open")),
              std::vector<std::string>{"http://www.host.test"});
}

TEST(UrlOpener, WithoutOpenerTheDefaultBrowserEntryRuns) {
    TStandIns s;
    std::string browser = s.Program("web browser", "", "system/");
    TScratchFolder::Write(s.Dir.File("config/mimeapps.list"),
                          "[Default Applications]\nx-scheme-handler/http=web.desktop\n");
    TScratchFolder::Write(s.Dir.File("system/applications/web.desktop"),
                          "[Desktop Entry]\nType=Application\nExec=\"" + browser +
                              "\" --new-window %u\n");
    TUrlOpener o;
    o.Url = "http://127.0.0.1/page";
    o.Execute();
    ASSERT_TRUE(s.WaitForEnds("web browser", 1));
    // The %u field becomes the address, and --new-window is passed through before it.
    EXPECT_EQ(TStandIns::FirstArgs(s.Log("web browser")),
              (std::vector<std::string>{"--new-window", "http://127.0.0.1/page"}));
}

// Without an address the browser is started directly even though an opener exists. It comes from
// the text/html entry, its %U expands to nothing, and the opener's log stays empty.
TEST(UrlOpener, NoAddressStartsTheBrowserAloneEvenWithAnOpener) {
    TStandIns s;
    s.Program("xdg-open");
    std::string browser = s.Program("browser", "", "system/");
    TScratchFolder::Write(s.Dir.File("config/mimeapps.list"),
                          "[Default Applications]\ntext/html=b.desktop\n");
    TScratchFolder::Write(s.Dir.File("data/applications/b.desktop"),
                          "[Desktop Entry]\nExec=" + browser + " %U\n");
    TUrlOpener o;
    o.Execute();
    ASSERT_TRUE(s.WaitForEnds("browser", 1));
    EXPECT_TRUE(TStandIns::FirstArgs(s.Log("browser")).empty());
    EXPECT_EQ(s.Log("xdg-open"), "");
}

TEST(UrlOpener, NoBrowserIsSilentAndAMissingOneRaises) {
    TStandIns s;
    TUrlOpener o;
    o.Url = "http://127.0.0.1/";
    // With no opener and no default browser entry, Execute does nothing and does not raise.
    EXPECT_NO_THROW(o.Execute());
    TScratchFolder::Write(s.Dir.File("config/mimeapps.list"),
                          "[Default Applications]\nx-scheme-handler/http=gone.desktop\n");
    TScratchFolder::Write(s.Dir.File("data/applications/gone.desktop"),
                          "[Desktop Entry]\nExec=/nonexistent/browser %u\n");
    // An entry whose program does not exist raises EUrlOpener with this exact message.
    try {
        o.Execute();
        FAIL() << "no exception";
    } catch (const EUrlOpener& e) {
        EXPECT_STREQ(e.what(), "Couldn't launch default browser");
    }
}

TEST(UrlOpener, ShowCommandsMapAsTheWindowShowCommands) {
    // The values match the window show commands 1, 6 and 10, and both maximize forms share one
    // value.
    EXPECT_EQ(UrlShowCommandValue(TUrlShowCmd::ssShowNormal), 1);
    EXPECT_EQ(UrlShowCommandValue(TUrlShowCmd::ssMinimize), 6);
    EXPECT_EQ(UrlShowCommandValue(TUrlShowCmd::ssShowDefault), 10);
    EXPECT_EQ(UrlShowCommandValue(TUrlShowCmd::ssShowMaximized),
              UrlShowCommandValue(TUrlShowCmd::ssMaximize));
}
