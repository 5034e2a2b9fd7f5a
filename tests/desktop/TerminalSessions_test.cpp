// The terminal's sessions on a real desktop, switched and closed with real
// keys: closing the current session brings the one used before it to the
// front, also after a dialog was open and closed, and the keys typed next
// reach that session's peer.
#include "../support/Desktop.h"

#include <gtest/gtest.h>

namespace {

using desk::TDesktopTest;
using desk::TRecordingPeer;

class TerminalSessions : public TDesktopTest {
protected:
    // The program on a session to the first peer, its window active; then
    // one more session on each further peer, typed into the host and port
    // boxes (Alt+H, Alt+P) and connected with Enter.
    bool StartOn(std::vector<std::unique_ptr<TRecordingPeer>>& peers, const std::string& extra) {
        Box.CopyProgram("BrannocPro");
        Box.Write("bin/Brannoc.ini",
                  "[Windows]\r\nAsk=1\r\nReConnect=0\r\n" + extra + "[Hosts]\r\nh0=127.0.0.1\r\n");
        auto& p = StartProgram("BrannocPro", {"127.0.0.1", peers[0]->PortStr()});
        if (!peers[0]->WaitAccepted()) return false;
        Main = Display->WaitWindow(p.Pid, "Brannoc");
        if (Main.empty()) return false;
        Display->Activate(Main);
        if (!desk::WaitFor([&] { return Display->ActiveWindow() == Main; })) return false;
        for (std::size_t i = 1; i < peers.size(); ++i) {
            Display->Key("alt+h");
            Display->Type("127.0.0.1");
            Display->Key("alt+p");
            Display->Type(peers[i]->PortStr());
            Display->Key("Return");
            if (!peers[i]->WaitAccepted()) return false;
        }
        return true;
    }
    // Types `word` and Enter; true when it reached peers[to] and no other.
    bool Reaches(std::vector<std::unique_ptr<TRecordingPeer>>& peers, std::size_t to,
                 const std::string& word) {
        Display->Type(word);
        Display->Key("Return");
        const bool there = peers[to]->WaitReceived(word + "\r");
        for (std::size_t i = 0; i < peers.size(); ++i)
            if (i != to && peers[i]->Has(word)) {
                ADD_FAILURE() << word << " reached the peer of session " << i + 1;
                return false;
            }
        return there;
    }
    static std::vector<std::unique_ptr<TRecordingPeer>> Peers(int n) {
        std::vector<std::unique_ptr<TRecordingPeer>> peers;
        for (int i = 0; i < n; ++i)
            peers.push_back(std::make_unique<TRecordingPeer>());
        return peers;
    }
    std::string Main;
};

// Used in the order 1, 2, 3; Alt+D twice (disconnect, then close) on 3.
TEST_F(TerminalSessions, ClosingTheCurrentSessionShowsTheOneUsedBeforeIt) {
    auto peers = Peers(3);
    ASSERT_TRUE(StartOn(peers, ""));
    Display->Key("alt+1 alt+2 alt+3");
    ASSERT_TRUE(Reaches(peers, 2, "three"));
    Display->Key("alt+d");
    Display->Key("alt+d");
    EXPECT_TRUE(Reaches(peers, 1, "two"));
}

// A dialog opened and closed in between: coming back to the main window is
// no use of the sessions in it.
TEST_F(TerminalSessions, AfterADialogClosingTheCurrentSessionShowsTheOneUsedBeforeIt) {
    auto peers = Peers(4);
    ASSERT_TRUE(StartOn(peers, "Remove=1\r\n"));
    Display->Key("alt+1 alt+3 alt+2 alt+4");
    ASSERT_TRUE(Reaches(peers, 3, "four"));
    Display->Key("alt+d"); // 4 closes, 2 is shown
    ASSERT_TRUE(Reaches(peers, 1, "two"));
    Display->Key("alt+o"); // the preferences
    ASSERT_TRUE(desk::WaitFor([&] { return Display->ActiveWindow() != Main; }, 10000))
        << "no dialog";
    Display->Key("Escape");
    ASSERT_TRUE(desk::WaitFor([&] { return Display->ActiveWindow() == Main; }, 10000));
    Display->Key("alt+d"); // 2 closes
    EXPECT_TRUE(Reaches(peers, 2, "three"));
}

} // namespace
