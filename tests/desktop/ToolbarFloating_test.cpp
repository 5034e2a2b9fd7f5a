// Floating toolbars on a real desktop: they go and come back with their
// main window, show after the first-start question, float under their own
// names, keep no button hot that a resize moved away from the pointer, and
// a click on one leaves the keyboard with the session unless it lands in a
// text box.
#include "ToolbarDesktop.h"

#include <algorithm>

namespace {

using desk::TRecordingPeer;

class ToolbarFloating : public tbdesk::TToolbarDesktop {
protected:
    bool Iconic(const std::string& id) const {
        return Display->WmState(id).find("Iconic") != std::string::npos;
    }
    bool NormalState(const std::string& id) const {
        return Display->WmState(id).find("window state: Normal") != std::string::npos;
    }
    // Minimises the main window, asks for it back once, and checks that it
    // comes back with its floating toolbar and stays.
    void MinimiseAndRestore(pid_t pid, const std::string& main, const std::string& request) {
        Display->Run("xdotool windowminimize --sync " + main);
        ASSERT_TRUE(desk::WaitFor([&] { return Iconic(main); })) << "the window did not minimise";
        EXPECT_TRUE(desk::WaitFor([&] { return Others(pid, main).empty(); }))
            << "the floating toolbar stayed on the screen";

        Display->Run(request + " " + main);
        ASSERT_TRUE(desk::WaitFor([&] {
            return NormalState(main) && Others(pid, main).size() == 1;
        })) << "the window and its floating toolbar did not come back";
        // Restored for good: the window manager does not take it away again.
        bool stayed = true;
        desk::WaitFor(
            [&] {
                stayed = stayed && NormalState(main);
                return !stayed;
            },
            1500, 20);
        EXPECT_TRUE(stayed) << "the window was minimised again after its restore";
        EXPECT_EQ(Others(pid, main).size(), 1u);
    }
};

TEST_F(ToolbarFloating, TerminalMinimisedWithAFloatingToolbarIsRestoredByOneRequest) {
    TerminalSettings("[ToolBar]\r\nConnection.Dock=0\r\nConnection.Left=300\r\n"
                     "Connection.Top=400\r\n");
    auto& program = StartProgram("BrannocPro");
    const std::string main = MainWindow(program.Pid, "Brannoc Pro");
    ASSERT_FALSE(main.empty()) << "no main window";
    ASSERT_TRUE(desk::WaitFor([&] { return Others(program.Pid, main).size() == 1; }))
        << "the floating toolbar does not show";
    MinimiseAndRestore(program.Pid, main, "wmctrl -i -a");
    MinimiseAndRestore(program.Pid, main, "xdotool windowactivate");
}

TEST_F(ToolbarFloating, SiteListMinimisedWithAFloatingToolbarIsRestoredByOneRequest) {
    SiteListSettings("Dock=0\r\nLeft=300\r\nTop=400\r\n");
    auto& program = StartProgram("Quillon");
    const std::string main = MainWindow(program.Pid, "站台列表");
    ASSERT_FALSE(main.empty()) << "no site-list window";
    ASSERT_TRUE(desk::WaitFor([&] { return Others(program.Pid, main).size() == 1; }))
        << "the floating toolbar does not show";
    MinimiseAndRestore(program.Pid, main, "wmctrl -i -a");
}

// Without "Ask=1" the terminal first asks whether it should open telnet
// links; answered with a key, the main window comes up with its floating
// toolbar, without the user having to switch away and back.
TEST_F(ToolbarFloating, TerminalFloatingToolbarShowsAfterTheFirstStartQuestion) {
    TerminalSettings("[ToolBar]\r\nConnection.Dock=0\r\nConnection.Left=300\r\n"
                     "Connection.Top=400\r\n",
                     true);
    auto& program = StartProgram("BrannocPro");
    const std::string question = Display->WaitWindow(program.Pid, "^Brannoc$");
    ASSERT_FALSE(question.empty()) << "the first-start question did not show";
    Display->Activate(question);
    Display->Key("Escape");
    const std::string main = MainWindow(program.Pid, "Brannoc Pro");
    ASSERT_FALSE(main.empty()) << "no main window after the question";
    EXPECT_TRUE(desk::WaitFor([&] { return Others(program.Pid, main).size() == 1; }, 5000))
        << "the floating toolbar is missing";
}

// The speed-key bar, in a row of its own, dragged off its dock by its
// handle: its floating window is titled with the bar's name, as the View
// menu names it, not with the prefix its place is stored under.
TEST_F(ToolbarFloating, TerminalSpeedKeyBarFloatsUnderItsName) {
    TerminalSettings("[ToolBar]\r\nSpeedBtn.DockRow=2\r\nSpeedBtn.DockPos=0\r\n");
    auto& program = StartProgram("BrannocPro");
    const std::string main = MainWindow(program.Pid, "Brannoc Pro");
    ASSERT_FALSE(main.empty()) << "no main window";
    const desk::TRect client = Display->Client(main);
    std::vector<tbdesk::TRun> handles;
    ASSERT_TRUE(WaitHandles(client, 3, 1, &handles))
        << "expected three rows above (the speed-key bar alone in the third), one below";
    Display->Drag(client.X + 6, handles[2].Middle(), client.X + client.W / 2,
                  client.Y + client.H / 2, 16);
    std::vector<std::string> floating;
    ASSERT_TRUE(desk::WaitFor([&] {
        floating = Others(program.Pid, main);
        return floating.size() == 1;
    })) << "the bar did not float";
    EXPECT_EQ(Display->Title(floating[0]), "快速鍵工具列");
}

// The pixels in which two shots of one window differ, in its rows above
// `rows` (all by default); the first at `first`.
int Differ(const desk::TShot& a, const desk::TShot& b, std::pair<int, int>* first = nullptr,
           int rows = -1) {
    if (a.W != b.W || a.H != b.H) return a.W * a.H + 1;
    const int h = rows < 0 ? a.H : std::min(rows, a.H);
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < a.W; ++i)
            if (a.At(i, j) != b.At(i, j) && n++ == 0 && first) *first = {i, j};
    return n;
}

// A window's picture once it has stopped changing (a grown window paints
// its new part a moment after the server shows it).
desk::TShot SteadyShot(const desk::TDisplay& display, const std::string& id) {
    desk::TShot last = display.WindowShot(id);
    desk::WaitFor(
        [&] {
            desk::TShot now = display.WindowShot(id);
            const bool same = Differ(now, last) == 0;
            last = std::move(now);
            return same;
        },
        5000, 150);
    return last;
}

// The floating speed-key bar (every button enabled) narrowed by its left
// edge with the real pointer, from one row to two, let go just inside the
// new edge over a button: that button moves with the new layout while the
// pointer rests inside the bar. What the bar shows then must be what it
// shows when the pointer arrives there afresh: the button that moved keeps
// no hot look at its new place.
TEST_F(ToolbarFloating, TerminalButtonsMovedByAResizeDoNotStayHot) {
    std::string labels = "[SpeedButton1]\r\n";
    for (int i = 0; i < 12; ++i)
        labels += "Label" + std::to_string(i) + "=Key" + std::to_string(i + 1) + "\r\n";
    TerminalSettings("[ToolBar]\r\nSpeedBtn.Dock=0\r\nSpeedBtn.Left=60\r\n"
                     "SpeedBtn.Top=300\r\n" +
                     labels);
    auto& program = StartProgram("BrannocPro");
    const std::string main = MainWindow(program.Pid, "Brannoc Pro");
    ASSERT_FALSE(main.empty()) << "no main window";
    const std::string bar = Display->WaitWindow(program.Pid, "^快速鍵工具列$|^SpeedBtn$");
    ASSERT_FALSE(bar.empty()) << "the speed-key bar does not float";
    desk::TRect one;
    ASSERT_TRUE(desk::WaitFor([&] {
        one = Display->Client(bar);
        return one.W > 300;
    }));
    desk::WaitFor([] { return false; }, 500, 100);
    // The bar's place once `done` holds for it and a moment has passed
    // (a resize and a move reach the server one after the other).
    auto settled = [&](auto done) {
        if (!desk::WaitFor([&] { return done(Display->Client(bar)); })) return desk::TRect{};
        desk::WaitFor([] { return false; }, 300, 100);
        return Display->Client(bar);
    };
    const int y = one.Bottom() - 14; // the row of buttons
    const int farX = Display->Width() - 4, farY = Display->Height() - 4;

    // The width of two rows, found by the right edge, and back to one row.
    Display->Drag(one.Right() - 2, y, one.X + one.W * 55 / 100, y, 16);
    const desk::TRect two = settled([&](const desk::TRect& r) { return r.H > one.H; });
    ASSERT_GT(two.H, one.H) << "the bar did not take a second row";
    Display->Drag(two.Right() - 2, y, one.Right() + 8, y, 16);
    ASSERT_EQ(settled([&](const desk::TRect& r) { return r.W == one.W; }).H, one.H)
        << "the bar did not go back to one row";

    // A place a little inside the two-row edge where the pointer makes a
    // button hot: the left edge let go there gives two rows, the pointer
    // just inside them.
    Display->MoveTo(farX, farY);
    desk::WaitFor([] { return false; }, 200, 100);
    const desk::TShot plain = Display->WindowShot(bar);
    const int shift = one.W - two.W;
    int at = -1;
    for (int dx = shift + 6; dx < shift + 24 && at < 0; dx += 3) {
        Display->MoveTo(one.X + dx, y);
        desk::WaitFor([] { return false; }, 120, 40);
        if (Differ(Display->WindowShot(bar), plain) > 0) at = one.X + dx;
    }
    ASSERT_GE(at, 0) << "no button just inside where the left edge would give two rows";
    Display->Drag(one.X + 1, y, at, y, 16);
    const desk::TRect after =
        settled([&](const desk::TRect& r) { return r.H > one.H && r.X != one.X; });
    ASSERT_GT(after.H, one.H) << "the left edge did not give two rows";

    const desk::TShot resting = SteadyShot(*Display, bar);
    Display->MoveTo(farX, farY);
    desk::WaitFor([] { return false; }, 300, 100);
    Display->MoveTo(at, y);
    desk::WaitFor([] { return false; }, 150, 50);
    // A tooltip may open below the resting pointer, over the bar's lower
    // part; what lies above it is compared (the moved button's old row).
    std::pair<int, int> first{-1, -1};
    EXPECT_EQ(Differ(resting, SteadyShot(*Display, bar), &first, y - after.Y + 12), 0)
        << "the resting pointer left another look than a fresh one, from " << first.first << ","
        << first.second << " (pointer at " << at - after.X << "," << y - after.Y << " in the bar)";
}

// Both toolbars floating, the terminal set to connect to the peer.
class ToolbarFloatingKeys : public ToolbarFloating {
protected:
    void Start(TRecordingPeer& peer, std::vector<std::string> args) {
        TerminalSettings("[ToolBar]\r\nFunction.Dock=0\r\nFunction.Left=100\r\n"
                         "Function.Top=300\r\nConnection.Dock=0\r\nConnection.Left=100\r\n"
                         "Connection.Top=500\r\n",
                         false, peer.Port());
        auto& program = StartProgram("BrannocPro", std::move(args));
        Main = MainWindow(program.Pid, "Brannoc Pro");
        Function = Display->WaitWindow(program.Pid, "^功能工具列$");
        Connection = Display->WaitWindow(program.Pid, "^連線工具列$");
    }
    std::string Main, Function, Connection;
};

// A click on a floating toolbar's button runs it and leaves the keyboard
// with the current session.
TEST_F(ToolbarFloatingKeys, TerminalKeysAfterAClickOnAFloatingButtonReachTheSession) {
    TRecordingPeer peer;
    Start(peer, {"127.0.0.1", peer.PortStr()});
    ASSERT_TRUE(peer.WaitAccepted()) << "the session did not connect";
    ASSERT_FALSE(Main.empty() || Function.empty()) << "no main window or floating toolbar";
    Display->Activate(Main);
    ASSERT_TRUE(desk::WaitFor([&] { return Display->ActiveWindow() == Main; }));

    // Copy, the first button after the first separator of the Function bar.
    const desk::TRect bar = Display->Client(Function);
    const desk::TShot shot = Display->WindowShot(Function);
    const int row = shot.H * 2 / 3;
    const auto separators = tbdesk::SeparatorsOnRow(shot, row);
    ASSERT_GE(separators.size(), 1u) << "no separators found on the Function toolbar";
    Display->Click(bar.X + separators[0] + 14, bar.Y + row);
    EXPECT_TRUE(desk::WaitFor([&] { return Display->ActiveWindow() == Main; }, 5000))
        << "the floating toolbar kept the activation";
    Display->Type("hello");
    EXPECT_TRUE(peer.WaitReceived("hello")) << "peer got: " << peer.Received();
}

// A click in a floating text box (the host box) keeps the keys there, Enter
// included: the address typed opens the session.
TEST_F(ToolbarFloatingKeys, TerminalFloatingHostBoxKeepsTheKeys) {
    TRecordingPeer peer;
    Start(peer, {});
    ASSERT_FALSE(Main.empty() || Connection.empty()) << "no main window or floating toolbar";
    // The host box: the first long white field of the Connection toolbar.
    const desk::TRect bar = Display->Client(Connection);
    const desk::TShot shot = Display->WindowShot(Connection);
    const int row = shot.H * 2 / 3;
    int field = -1;
    for (int x = 8, run = 0; x < shot.W && field < 0; ++x) {
        run = shot.At(x, row) == 0xffffff ? run + 1 : 0;
        if (run == 40) field = x;
    }
    ASSERT_GE(field, 0) << "no host box found on the Connection toolbar";
    Display->Click(bar.X + field, bar.Y + row);
    ASSERT_TRUE(desk::WaitFor([&] { return Display->ActiveWindow() == Connection; }, 5000))
        << "the host box did not get the keyboard";
    Display->Key("ctrl+a");
    Display->Type("127.0.0.1");
    Display->Key("Return");
    EXPECT_TRUE(peer.WaitAccepted()) << "the address typed did not reach the host box";
}

} // namespace
