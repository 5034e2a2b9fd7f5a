// Keys of the main window on real sessions: speed keys, shortcuts, the line
// input bar and the colour composer against a recording peer on loopback
// (the bytes it receives are the test's evidence), talk screens played by
// peers, the speed-key dialog on a hand-edited settings file, the View
// toggles and the small boxes and dialogs.
#include "QuietEnvironment.h"
#include "SessionPeers.h"
#include "support/ChildProcess.h"
#include "support/ClickButton.h"
#include "support/ModalScript.h"
#include "support/SandboxHome.h"
#include "support/ScriptedServer.h"

#include "controls/AddOnDock.h"
#include "controls/DockCtls.h"
#include "controls/DockTlbr.h"
#include "controls/HotBitBtn.h"
#include "controls/LblEffct.h"
#include "dialogs/AnsiColorDialog.h"
#include "dialogs/MoveToDialog.h"
#include "dialogs/PreferenceDialog.h"
#include "dialogs/SpeedKeyDialog.h"
#include "platform/CodePage.h"
#include "platform/QtMessageLoop.h"
#include "platform/core/Beep.h"
#include "platform/core/Big5.h"
#include "platform/core/Files.h"
#include "platform/core/IniFile.h"
#include "platform/core/WriteError.h"
#include "session/Connection.h"
#include "session/core/NetworkUp.h"
#include "session/kvMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <poll.h>

using sessiontest::ScreenHas;
using sessiontest::WaitFor;

namespace {

using sessiontest::Dir;
using sessiontest::Home;
using TTestEnvironment = sessiontest::TSandboxEnvironment;

// A peer that shows a screen and records every byte it receives, one
// connection at a time.
class TRecorder {
public:
    // The scripted server calls Serve once per accepted connection with its socket, and the
    // callback captures this. An empty screen means nothing is sent before the recorder starts
    // listening.
    explicit TRecorder(std::string screen = "") : FScreen(std::move(screen)) {
        FServer = std::make_unique<bptest::TScriptedServer>([this](int fd, int) { Serve(fd); });
    }
    // FStop is raised before the server is destroyed, so a running Serve loop sees it at its next
    // poll wake-up, at most 50 ms later. The server goes while FScreen, FGot and FMutex still
    // exist.
    ~TRecorder() {
        FStop = true;
        FServer.reset();
    }
    // The listening port as text, which Open puts into the form's port edit.
    std::string Port() const { return FServer->PortStr(); }
    // Takes the lock that Serve appends under and returns a copy, so a caller never reads the
    // buffer halfway through an append.
    std::string Got() const {
        std::lock_guard<std::mutex> g(FMutex);
        return FGot;
    }
    // Searches everything received so far, not one recv chunk, so a marker that arrived split over
    // two reads still matches.
    bool Has(const std::string& bytes) const { return Got().find(bytes) != std::string::npos; }
    // Tests record this before a step and pass it to Since, so they check only the bytes that step
    // caused.
    std::size_t Size() const { return Got().size(); }
    // What arrived after `from` bytes.
    std::string Since(std::size_t from) const {
        // Example: with "abc#1" received, Since(3) gives "#1". A `from` at or past the end gives
        // an empty string, and substr is never called out of range.
        const std::string g = Got();
        return from < g.size() ? g.substr(from) : std::string();
    }

private:
    // Sends the screen first, then collects input until stopped or the peer closes. Bytes from
    // every connection go into the same FGot.
    void Serve(int fd) {
        if (!FScreen.empty()) bptest::SendAll(fd, FScreen);
        char buf[4096];
        while (!FStop) {
            pollfd p{fd, POLLIN, 0};
            // Poll timeout (50 ms) or error: loop back so FStop is checked again even when no data
            // comes.
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            // Zero means the peer closed and a negative value is an error. Either one ends this
            // connection's loop.
            if (n <= 0) return;
            std::lock_guard<std::mutex> g(FMutex);
            FGot.append(buf, static_cast<std::size_t>(n));
        }
    }
    // Sent to each new connection before anything is read; the talk-screen tests use it to paint
    // rows.
    std::string FScreen;
    // Mutable so the const Got can lock it.
    mutable std::mutex FMutex;
    std::string FGot;
    // Atomic because Serve reads it in its loop while the destructor sets it.
    std::atomic<bool> FStop{false};
    // Declared after the fields Serve uses. The destructor resets it explicitly after setting
    // FStop.
    std::unique_ptr<bptest::TScriptedServer> FServer;
};

// Tests write literals in UTF-8, but the session puts Big5 bytes on the wire. This gives the byte
// string that settings and expectations must contain.
std::string B5(const char* utf8) {
    return win::Utf8ToBig5(utf8);
}

// Raw bytes of a file, used to parse the settings file with TIniText after the form has written
// it.
std::string FileText(const std::string& path) {
    std::string bytes;
    win::ReadWholeFile(path, bytes);
    return bytes;
}

// Each test builds its form from a settings file it writes itself. It talks to TRecorder peers on
// loopback and judges the form by the bytes those peers receive.
struct MainFormKeys : ::testing::Test {
    // Runs once for the suite: sandbox home, Qt-driven message loop, a network probe that always
    // reports the network up, and a beep handler that counts instead of sounding.
    static void SetUpTestSuite() {
        Home();
        win::InstallQtMessageLoop();
        session::SetNetworkProbe([] { return true; });
        win::SetBeepHandler([](unsigned) { ++Beeps; });
    }
    // Inline static so the captureless beep lambda can reach it; SetUp sets it back to zero.
    static inline int Beeps = 0;

    // The form's settings file in the sandbox "prog" folder; SetUp removes it, and each test
    // writes its own before Start.
    std::string SettingsFile() const { return Dir("prog") + "Brannoc.ini"; }

    // The settings file the next form starts from ([Windows] Ask=1: no
    // telnet-link question).
    void WriteSettings(const std::string& extra) {
        // Written atomically with CR LF line ends; `extra` follows the [Windows] section, so it
        // may add keys there or start new sections.
        win::WriteFileAtomic(SettingsFile(), "[Windows]\r\nAsk=1\r\n" + extra);
    }

    // Builds the form with no command-line arguments. WriteSettings must come first because the
    // form starts from the file on disk.
    void Start() {
        Form = std::make_unique<TkvMainForm>(std::vector<std::string>{},
                                             std::make_unique<TTestEnvironment>());
        Form->show();
        QApplication::setActiveWindow(Form.get());
        // A display server without a window manager activates nothing.
        const bool active = QTest::qWaitForWindowActive(Form.get());
        if (QGuiApplication::platformName() == QStringLiteral("offscreen")) {
            ASSERT_TRUE(active);
        }
        // The flash timer is stopped and Remove, ReConnect and Max are turned off after
        // construction, so every test runs with them off whatever its file said. CloseAll checks
        // that the timer runs again.
        Form->FlashTimer->stop();
        Form->Settings.Remove = false;
        Form->Settings.ReConnect = false;
        Form->Settings.Max = false;
    }
    // Each test starts with no settings file and no counted beeps.
    void SetUp() override {
        std::filesystem::remove(SettingsFile());
        Beeps = 0;
    }
    // The form and its sessions go before the recorders they are connected to.
    void TearDown() override {
        Form.reset();
        Peers.clear();
    }

    // Peers holds unique_ptrs, so the returned reference stays valid when the vector grows.
    TRecorder& Peer(const std::string& screen = "") {
        Peers.push_back(std::make_unique<TRecorder>(screen));
        return *Peers.back();
    }
    // Opens a session on the peer and waits until it is connected and has
    // the focus.
    TConnection& Open(TRecorder& peer) {
        // Open waits for ConnectCount to grow by exactly one, so it works with sessions that are
        // already open.
        const int before = Form->ConnectCount;
        Form->HostNameComboBox->setCurrentText(QStringLiteral("127.0.0.1"));
        Form->PortEdit->setText(QString::fromStdString(peer.Port()));
        Form->ConnectClick(nullptr);
        EXPECT_TRUE(WaitFor([&] { return Form->ConnectCount == before + 1; }));
        // The new session is taken as the last one in Sessions.
        TConnection& s = *Form->Sessions.back();
        // The window is activated again before the focus is set. The focus arrives through events,
        // hence the wait.
        QApplication::setActiveWindow(Form.get());
        s.setFocus();
        EXPECT_TRUE(WaitFor([&] { return QApplication::focusWidget() == &s; }));
        return s;
    }
    // A form from `settings` with one session on a new peer, focused; the
    // peer is Peers.back().
    TConnection& StartConnected(const std::string& settings = "") {
        // The session's peer is the last one Peer created; callers get it back through
        // Peers.back().
        WriteSettings(settings);
        Start();
        return Open(Peer());
    }
    // at() throws on a bad index instead of reading past the list.
    TConnection& S(int i) { return *Form->Sessions.at(static_cast<std::size_t>(i)); }
    QWidget* Focus() const { return QApplication::focusWidget(); }
    // Events are processed after the click, so the sends and focus moves the key queued have run
    // before the test checks anything.
    void Key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(w, k, m);
        QApplication::processEvents();
    }
    // One key click per character, all with the same modifiers, then one pass of the event loop.
    void Type(QWidget* w, const char* ascii, Qt::KeyboardModifiers m = Qt::NoModifier) {
        for (const char* c = ascii; *c; ++c)
            QTest::keyClick(w, *c, m);
        QApplication::processEvents();
    }
    // Sends a marker from the line box and waits until it arrived: whatever
    // a step before it sent has arrived too.
    void Mark(TRecorder& peer, const char* marker) {
        // The marker goes through the line box's send button. Bytes on one connection arrive in
        // order, so seeing it proves that everything sent before it has arrived. An ASSERT failure
        // here ends only this helper.
        Form->LineComboBox->setEditText(QString::fromLatin1(marker));
        Form->SendHotBitBtnClick(Form->SendHotBitBtn);
        ASSERT_TRUE(WaitFor([&] { return peer.Has(marker); })) << marker;
    }

    std::unique_ptr<TkvMainForm> Form;
    std::vector<std::unique_ptr<TRecorder>> Peers;
};

// ---- Speed keys through the real key path -------------------------------------------

std::string SpeedSections() {
    // Five groups of twelve keys. Labels read "G<g>K<i>" and keys send "<g:i>", e.g. group 2, key
    // 3 has Label3=G2K3 and Key3=<2:3>, so every byte received names its group and key.
    std::string s;
    for (int g = 1; g <= 5; ++g) {
        s += "[SpeedButton" + std::to_string(g) + "]\r\n";
        for (int i = 0; i < 12; ++i) {
            s += "Label" + std::to_string(i) + "=G" + std::to_string(g) + "K" + std::to_string(i) +
                 "\r\n";
            s += "Key" + std::to_string(i) + "=<" + std::to_string(g) + ":" + std::to_string(i) +
                 ">\r\n";
        }
    }
    return s;
}

// F1, F12 and Ctrl+F5 in group 1 send keys 0, 11 and 4. Shift+F2..F5 then select groups 2..5, and
// F3 after each sends that group's key 2. Shift with PageUp, PageDown, Home and End steps, wraps
// and jumps between groups 1 and 5.
TEST_F(MainFormKeys, FunctionKeysSendTheirGroupsKeysAndShiftSwitchesGroups) {
    WriteSettings(SpeedSections());
    Start();
    TRecorder& peer = Peer();
    TConnection& s = Open(peer);
    EXPECT_EQ(Form->SpeedButtons[0]->text(), QStringLiteral("G1K0"));
    // The tooltip is the function key's name followed by the key string; index 4 is F5.
    EXPECT_EQ(Form->SpeedButtons[4]->toolTip(), QStringLiteral("F5:<1:4>"));
    Key(&s, Qt::Key_F1);
    Key(&s, Qt::Key_F12);
    Key(&s, Qt::Key_F5, Qt::ControlModifier); // Ctrl does not matter
    ASSERT_TRUE(WaitFor([&] { return peer.Has("<1:0><1:11><1:4>"); })) << peer.Got();
    for (int g = 2; g <= 5; ++g) {
        // Relies on Key_F1..Key_F5 being consecutive Qt values: g=2 gives F2, and so on up to F5
        // for g=5.
        Key(Focus(), static_cast<Qt::Key>(Qt::Key_F1 + g - 1), Qt::ShiftModifier);
        EXPECT_EQ(Form->KeyGroup, g);
        // The edit-speed-keys action's caption ends with the current group's number.
        EXPECT_TRUE(Form->Action("EditSpeedBtn")->text().endsWith(QString::number(g)));
        Key(Focus(), Qt::Key_F3);
    }
    ASSERT_TRUE(WaitFor([&] { return peer.Has("<2:2><3:2><4:2><5:2>"); })) << peer.Got();
    Key(Focus(), Qt::Key_PageUp, Qt::ShiftModifier);
    EXPECT_EQ(Form->KeyGroup, 1) << "5 wraps to 1";
    Key(Focus(), Qt::Key_PageDown, Qt::ShiftModifier);
    EXPECT_EQ(Form->KeyGroup, 5) << "1 wraps to 5";
    Key(Focus(), Qt::Key_Home, Qt::ShiftModifier);
    EXPECT_EQ(Form->KeyGroup, 1);
    Key(Focus(), Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(Form->KeyGroup, 5);
    EXPECT_EQ(Form->SpeedButtons[2]->text(), QStringLiteral("G5K2"));
    // Shift+F5 in the host box is no group key.
    Form->HostNameComboBox->setFocus();
    // The key is Shift+F2 in the host box, and the group stays 5.
    Key(Form->HostNameComboBox, Qt::Key_F2, Qt::ShiftModifier);
    EXPECT_EQ(Form->KeyGroup, 5);
}

// The speed buttons are as wide as their captions, at start and after the
// group is switched with a click on the spin: no caption is cut or runs
// under the next button.
TEST_F(MainFormKeys, SpeedButtonsFitTheirCaptionsInEveryGroup) {
    // Group 1 gets short labels "K1".."K12" and group 2 long ones, so switching groups has to
    // widen the buttons.
    std::string groups;
    for (int g = 1; g <= 2; ++g) {
        groups += "[SpeedButton" + std::to_string(g) + "]\r\n";
        for (int i = 0; i < 12; ++i)
            groups += "Label" + std::to_string(i) + "=" + (g == 1 ? "K" : "A longer label ") +
                      std::to_string(i + 1) + "\r\n";
    }
    WriteSettings(groups);
    Start();
    // The never-true WaitFor is a 50 ms pause for the layout. Each button must be at least its
    // size-hint width. Where two neighbours share a row, geometry().right() is x+width-1, so the
    // +1 lets the next button start exactly at the previous edge, with no overlap.
    const auto expectFit = [&](const char* when) {
        WaitFor([] { return false; }, 50);
        for (int i = 0; i < 12; ++i) {
            QToolButton* b = Form->SpeedButtons[i];
            EXPECT_GE(b->width(), b->sizeHint().width())
                << when << ": button " << i << " \"" << b->text().toStdString() << "\"";
            if (i > 0) {
                const QToolButton* before = Form->SpeedButtons[i - 1];
                if (before->y() == b->y()) {
                    EXPECT_GE(b->x(), before->geometry().right() + 1) << when << ": button " << i;
                }
            }
        }
    };
    expectFit("at start");
    // A click on the spin's up arrow moves from group 1 to group 2.
    QTest::mouseClick(Form->Spin->UpButton(), Qt::LeftButton);
    ASSERT_EQ(Form->KeyGroup, 2);
    expectFit("in group 2");
}

TEST_F(MainFormKeys, KeyStringsDecodeByCharacters) {
    // "^^" sends a caret and "^M" a CR. A lone trailing "^" goes as itself. A caret before a Big5
    // character is not joined with the character's lead byte. "^[" sends ESC.
    WriteSettings("[SpeedButton1]\r\nKey0=a^^b^Mc\r\nKey1=" + B5("乞") +
                  "^M\r\nKey2=^\r\n"
                  "Key3=^" +
                  B5("中") + "\r\nKey4=^[[0m\r\n");
    Start();
    TRecorder& peer = Peer();
    Open(peer);
    // F1..F5 press Key0..Key4 in that order.
    for (Qt::Key k : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5})
        Key(Focus(), k);
    Mark(peer, "#end");
    // Key0 gives "a^b\rc", Key1 the character and "\r", Key2 "^", Key3 "^" and its character, Key4
    // ESC "[0m", and the marker closes the run.
    const std::string expect = "a^b\rc" + B5("乞") + "\r^^" + B5("中") + "\x1b[0m#end";
    // On failure both sides are printed in hex, since they hold Big5 and control bytes.
    EXPECT_NE(peer.Got().find(expect), std::string::npos)
        << QByteArray::fromStdString(peer.Got()).toHex().toStdString() << " vs "
        << QByteArray::fromStdString(expect).toHex().toStdString();
}

TEST_F(MainFormKeys, HandEditedSpeedKeysNeverSendBeyondTheRules) {
    // A 2000-byte key and a key made of one byte go out unchanged, and a stored group of 9 is read
    // as group 1.
    const std::string big(2000, 'x');
    WriteSettings("[SpeedButton]\r\nKeyGroup=9\r\n[SpeedButton1]\r\nKey0=" + big +
                  "\r\nKey1=\xA4\r\n");
    Start();
    EXPECT_EQ(Form->KeyGroup, 1) << "a group out of range reads as group 1";
    TRecorder& peer = Peer();
    Open(peer);
    Key(Focus(), Qt::Key_F1);
    Key(Focus(), Qt::Key_F2); // a lone lead byte goes as it is
    Mark(peer, "#end");
    EXPECT_NE(peer.Got().find(big + "\xA4#end"), std::string::npos);
}

TEST_F(MainFormKeys, EmptyButtonOpensTheDialogAndNoSessionSendsNothing) {
    WriteSettings("[SpeedButton1]\r\nKey0=hello\r\n");
    // A filled button clicked with no session open sends nothing and opens no dialog.
    Start();
    // No session: a filled button sends nothing and nothing breaks.
    Form->SpeedBtnClick(Form->SpeedButtons[0]);
    testsupport::TModalScript modal;
    // -2 stays if no dialog ever appears, so the final check fails.
    int row = -2;
    // TModalScript runs this on the next modal dialog: the dialog must be the speed-key editor,
    // focused on the clicked row's label.
    modal.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TSpeedKeyDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        row = dlg->FocusRowOnShow;
        EXPECT_EQ(dlg->focusWidget(), dlg->LabelEdits[3]);
        d->reject();
    });
    // Button 3 has no key in the file (only Key0 is set), so the click opens the editor at row 3.
    Form->SpeedBtnClick(Form->SpeedButtons[3]);
    EXPECT_EQ(row, 3);
}

// ---- Shortcut keys -------------------------------------------------------------------

TEST_F(MainFormKeys, ShiftedTextStillTypesAndCtrlPunctuationIsFullWidth) {
    WriteSettings("");
    Start();
    TRecorder& peer = Peer();
    TConnection& s = Open(peer);
    // Shift with a printable key still types it. Ctrl with ; , . sends their full-width Big5 pairs
    // while Punctuation is on.
    Type(&s, "!", Qt::ShiftModifier);
    Key(&s, Qt::Key_Semicolon, Qt::ControlModifier);
    Key(&s, Qt::Key_Comma, Qt::ControlModifier);
    Key(&s, Qt::Key_Period, Qt::ControlModifier);
    Mark(peer, "#1");
    EXPECT_NE(peer.Got().find("!\xA1\x46\xA1\x41\xA1\x43#1"), std::string::npos) << peer.Got();
    // Off: the keys pass on and type nothing full-width.
    Form->Settings.Punctuation = false;
    // Only the bytes after this point are checked for the lead byte of those pairs.
    const std::size_t at = peer.Size();
    // The focus is put back on the session before the next key.
    s.setFocus();
    Key(&s, Qt::Key_Period, Qt::ControlModifier);
    Mark(peer, "#2");
    EXPECT_EQ(peer.Since(at).find('\xA1'), std::string::npos);
}

// With Punctuation off, or with a key that has no full-width character, Ctrl
// types only what makes a control character: Ctrl+. is not ".".
TEST_F(MainFormKeys, CtrlTypesControlCharactersOrNothing) {
    // With Punctuation=0 in the file, Ctrl+. ; , send nothing, Ctrl+A sends 0x01 and Ctrl+[ sends
    // ESC. Nothing else arrives before the marker.
    TConnection& s = StartConnected("Punctuation=0\r\n");
    TRecorder& peer = *Peers.back();
    ASSERT_FALSE(Form->Settings.Punctuation);
    std::size_t at = peer.Size();
    for (Qt::Key k :
         {Qt::Key_Period, Qt::Key_Semicolon, Qt::Key_Comma, Qt::Key_A, Qt::Key_BracketLeft})
        Key(&s, k, Qt::ControlModifier);
    Mark(peer, "#1");
    EXPECT_EQ(peer.Since(at), "\x01\x1b#1");

    Form->Settings.Punctuation = true;
    at = peer.Size();
    s.setFocus();
    // With Punctuation back on, Ctrl+1, = and ' have no full-width character and send nothing;
    // only Ctrl+. sends its pair.
    for (Qt::Key k : {Qt::Key_1, Qt::Key_Equal, Qt::Key_Apostrophe, Qt::Key_Period})
        Key(&s, k, Qt::ControlModifier);
    Mark(peer, "#2");
    EXPECT_EQ(peer.Since(at), "\xA1\x43#2") << "only the period has a full-width character";
}

// Shift+Tab comes from the desktop without text: it still sends TAB, as
// Tab does, unless the key map has a string of its own for it.
TEST_F(MainFormKeys, ShiftTabSendsTabUnlessTheKeyMapSaysOtherwise) {
    TConnection& s = StartConnected();
    TRecorder& peer = *Peers.back();
    // As the desktop delivers it (no text), and as the test tool does.
    auto shiftTab = [&] {
        // An empty text, as the desktop sends it for Shift+Tab.
        QTest::sendKeyEvent(QTest::Click, &s, Qt::Key_Backtab, QString(), Qt::ShiftModifier);
        QApplication::processEvents();
    };
    std::size_t at = peer.Size();
    // Tab, the text-less Shift+Tab and QTest's own Backtab click each send one TAB.
    Key(&s, Qt::Key_Tab);
    shiftTab();
    Key(&s, Qt::Key_Backtab, Qt::ShiftModifier);
    Mark(peer, "#1");
    EXPECT_EQ(peer.Since(at), "\t\t\t#1");
    EXPECT_EQ(Focus(), &s) << "Shift+Tab is a key for the host, not a focus move";

    // A key-map entry for the Tab scan code with Shift, put in the first slot of the session's
    // table, makes Shift+Tab send ESC [ Z while plain Tab still sends TAB.
    TKeyMapEntry back;
    back.ScanCode = 0x0F; // Tab
    back.Shift = ssShift;
    back.SetText("\x1b[Z");
    s.KeyTable[0] = back;
    s.setFocus();
    at = peer.Size();
    shiftTab();
    Key(&s, Qt::Key_Tab);
    Mark(peer, "#2");
    EXPECT_EQ(peer.Since(at), "\x1b[Z\t#2");
}

// Alt with a letter that has no command of its own, and Alt pressed and
// released alone, reach the menu bar; the key types nothing either way.
TEST_F(MainFormKeys, AltLettersWithoutCommandsAndAltAloneOpenTheMenus) {
    TConnection& s = StartConnected();
    TRecorder& peer = *Peers.back();
    const std::size_t at = peer.Size();
    // Esc until the menus let the focus go back to the session.
    auto closeMenus = [&] {
        for (int i = 0; i < 4 && Focus() != &s; ++i)
            Key(QApplication::activePopupWidget() ? QApplication::activePopupWidget() : Focus(),
                Qt::Key_Escape);
    };
    // Each Alt+letter must open the popup whose title carries that accelerator.
    const std::pair<Qt::Key, const char*> menus[] = {{Qt::Key_F, "檔案(&F)"},
                                                     {Qt::Key_E, "編輯(&E)"},
                                                     {Qt::Key_V, "檢視(&V)"},
                                                     {Qt::Key_W, "視窗(&W)"}};
    for (const auto& [k, title] : menus) {
        Key(Focus(), k, Qt::AltModifier);
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(popup, nullptr) << title;
        EXPECT_EQ(popup->title(), QString::fromUtf8(title));
        closeMenus();
        ASSERT_EQ(Focus(), &s) << title;
    }
    // A letter no menu has: nothing opens, the focus stays.
    Key(&s, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Focus(), &s);
    // A letter with a command runs it and opens no menu.
    Key(&s, Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(Focus(), Form->HostNameComboBox);
    s.setFocus();
    ASSERT_TRUE(WaitFor([&] { return Focus() == &s; }));
    // Alt alone: the menu bar takes the keyboard, Down opens its first menu.
    QTest::keyPress(&s, Qt::Key_Alt);
    QTest::keyRelease(&s, Qt::Key_Alt);
    QApplication::processEvents();
    EXPECT_NE(Form->menuBar()->activeAction(), nullptr);
    Key(Focus(), Qt::Key_Down);
    auto* first = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->title(), QString::fromUtf8("檔案(&F)"));
    closeMenus();
    EXPECT_EQ(Focus(), &s);
    // `at` was taken before the first Alt key, so only the marker may follow it.
    Mark(peer, "#m");
    EXPECT_EQ(peer.Since(at), "#m") << "no Alt key types";
}

TEST_F(MainFormKeys, AltPAndAltHMoveBetweenTheBoxes) {
    WriteSettings("");
    Start();
    // The host box is emptied first, so any letter an Alt key typed would show in it.
    Form->HostNameComboBox->setEditText(QString());
    Form->HostNameComboBox->setFocus();
    // Alt+P goes to the port box and Alt+H back, with the accelerator set.
    Key(Focus(), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(Focus(), Form->PortEdit);
    // The accelerator button's caption follows the last Alt shortcut used.
    EXPECT_EQ(Form->ShortcutBtn->text(), QStringLiteral("&P"));
    Key(Focus(), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(Focus(), Form->HostNameComboBox);
    EXPECT_EQ(Form->HostNameComboBox->currentText(), QString()) << "no Alt key types";
    // With the bar hidden, Alt+P is consumed and the focus stays.
    Form->ConnectionToolBarClick(nullptr);
    EXPECT_FALSE(Form->Action("ConnectionToolBar")->isChecked());
    Form->LineComboBox->setFocus();
    Key(Form->LineComboBox, Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(Focus(), Form->LineComboBox);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MainFormKeys, AltDigitsPickSessionsAndUnusedNumbersBeep) {
    WriteSettings("");
    Start();
    TRecorder& a = Peer();
    TRecorder& b = Peer();
    Open(a);
    Open(b);
    // Sessions are numbered in opening order, and the last opened is current.
    ASSERT_EQ(Form->CurrentSession, 1);
    // Alt+1 selects session 0, puts it at the front of the activation order and focuses it.
    Key(Focus(), Qt::Key_1, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 0);
    EXPECT_EQ(Form->ActivationOrder().front(), 0);
    EXPECT_EQ(Focus(), &S(0));
    Beeps = 0;
    // No session has number 7.
    Key(Focus(), Qt::Key_7, Qt::AltModifier);
    EXPECT_EQ(Beeps, 1) << "one key, one dispatch, one beep";
    EXPECT_EQ(Form->CurrentSession, 0);
    // Alt+period / Alt+comma walk tabs.
    Key(Focus(), Qt::Key_Period, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 1);
    Key(Focus(), Qt::Key_Comma, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 0);
    EXPECT_EQ(Form->ActivationOrder().front(), 0);
    Mark(a, "#a");
    // The marker proves that session 0's peer has received everything sent before it.
    EXPECT_EQ(a.Got().find('7'), std::string::npos) << "Alt+7 types nothing";
}

// ---- Line input ----------------------------------------------------------------------

TEST_F(MainFormKeys, LineBoxSendsLinesAndControlBytes) {
    WriteSettings("");
    Start();
    TRecorder& peer = Peer();
    Open(peer);
    QComboBox* box = Form->LineComboBox;
    box->setFocus();
    ASSERT_EQ(Focus(), box);
    // Typing enables the send button; Return sends the line with CR LF, empties the box, disables
    // the button and keeps the line in the history.
    Type(box, "abc");
    EXPECT_TRUE(Form->SendHotBitBtn->isEnabled());
    Key(box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return peer.Has("abc\r\n"); }));
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_FALSE(Form->SendHotBitBtn->isEnabled());
    EXPECT_EQ(box->count(), 1);

    std::size_t at = peer.Size();
    box->setFocus();
    // Ctrl+C in the box sends 0x03 to the session at once.
    Key(box, Qt::Key_C, Qt::ControlModifier);
    Type(box, "x"); // the key after a Ctrl key is typed, not dropped
    EXPECT_EQ(box->currentText(), QStringLiteral("x"));
    // Ctrl with an editing or digit key sends nothing, so only 0x03, "x" and the line end arrive.
    Key(box, Qt::Key_Home, Qt::ControlModifier); // editing keys send nothing
    Key(box, Qt::Key_3, Qt::ControlModifier);
    Key(box, Qt::Key_Insert, Qt::ControlModifier);
    Key(box, Qt::Key_Up, Qt::ControlModifier);
    Key(box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return peer.Has("x\r\n"); }));
    EXPECT_EQ(peer.Since(at), "\x03x\r\n");
    // "x" was sent but the history still holds only "abc".
    EXPECT_EQ(box->count(), 1) << "one character is not kept";

    // Enter on an empty box sends the line end alone.
    at = peer.Size();
    box->setFocus();
    Key(box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return peer.Since(at) == "\r\n"; }));

    // One Big5 character is kept; Ctrl+Delete removes the shown entry.
    box->setFocus();
    // This single character is kept, at the top of the history.
    box->setEditText(QString::fromUtf8("中"));
    Key(box, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return peer.Has(B5("中") + "\r\n"); }));
    ASSERT_EQ(box->count(), 2);
    EXPECT_EQ(box->itemText(0), QString::fromUtf8("中"));
    box->setFocus();
    // Ctrl+Delete on text that matches an entry removes that entry and shows the entry left.
    box->setEditText(QStringLiteral("abc"));
    Key(box, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(box->count(), 1);
    EXPECT_EQ(box->currentText(), QString::fromUtf8("中"));
    // No entry matches, so the key only disappears.
    box->setEditText(QStringLiteral("nothing"));
    Key(box, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(box->currentText(), QStringLiteral("nothing")) << "not an entry: only swallowed";
    EXPECT_EQ(box->count(), 1);
}

TEST_F(MainFormKeys, LongLineAndDisconnectedSessionKeepTheText) {
    WriteSettings("");
    Start();
    TRecorder& peer = Peer();
    TConnection& s = Open(peer);
    const QString longLine(10000, QLatin1Char('y'));
    Form->LineComboBox->setEditText(longLine);
    // The 10,000-character line arrives whole, followed by the line end.
    Form->SendHotBitBtnClick(Form->SendLnHotBitBtn);
    ASSERT_TRUE(WaitFor([&] { return peer.Has(std::string(10000, 'y') + "\r\n"); }));
    s.Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !s.IsConnected(); }));
    // With the only session disconnected the send does nothing, and the text stays in the box for
    // later.
    Form->LineComboBox->setEditText(QStringLiteral("kept"));
    Form->SendHotBitBtnClick(Form->SendLnHotBitBtn);
    EXPECT_EQ(Form->LineComboBox->currentText(), QStringLiteral("kept"));
}

TEST_F(MainFormKeys, AltATogglesTheLineEditor) {
    WriteSettings("");
    Start();
    TRecorder& peer = Peer();
    TConnection& s = Open(peer);
    // Starts with the line bar hidden.
    Form->LineToolBarClick(nullptr); // hidden
    ASSERT_FALSE(Form->LineBar->isVisible());
    // Alt+A from the session shows the bar, checks its View item, focuses the line box and locks
    // it.
    Key(&s, Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(Form->LineBar->isVisible());
    EXPECT_TRUE(Form->Action("LineToolBar")->isChecked());
    EXPECT_EQ(Focus(), Form->LineComboBox);
    EXPECT_TRUE(Form->LineLockCheckBox->isChecked());
    // Alt+A in the box unlocks it and gives the focus back to the session.
    Key(Form->LineComboBox, Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(Form->LineLockCheckBox->isChecked());
    EXPECT_EQ(Focus(), &s);
    // Esc in the box unlocks and goes to the session.
    Key(&s, Qt::Key_A, Qt::AltModifier);
    Key(Form->LineComboBox, Qt::Key_Escape);
    EXPECT_FALSE(Form->LineLockCheckBox->isChecked());
    EXPECT_EQ(Focus(), &s);
}

// ---- Colour composer -----------------------------------------------------------------

TEST_F(MainFormKeys, ComposerTypesItsCodesAndFollowsTheMenus) {
    WriteSettings("");
    Start();
    TRecorder& peer = Peer();
    Open(peer);
    // Defaults: head key index 0, control-key mask "U", eight colour swatches.
    Form->Action("AnsiColor")->trigger();
    TAnsiColorDlg* dlg = Form->AnsiColorDlg;
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->HeadKeyRadioGroup->ItemIndex(), 0);
    EXPECT_EQ(dlg->AnsiCtrlMaskEdit->text(), QStringLiteral("U"));
    EXPECT_EQ(dlg->Swatches.size(), 8u);

    // The View menu's no-head item selects radio index 2.
    Form->Action("AnsiNone")->trigger();
    EXPECT_EQ(dlg->HeadKeyRadioGroup->ItemIndex(), 2);
    // Bold and inverse with text colour 7 and background 4 give 1;7, then 30+7=37 and 40+4=44. The
    // composer has it sent to the session.
    dlg->HighLightCheckBox->setChecked(true);
    dlg->InverseCheckBox->setChecked(true);
    dlg->TextRadioGroup->Item(7)->click();
    dlg->BackRadioGroup->Item(4)->click();
    dlg->AllButton->click();
    ASSERT_TRUE(WaitFor([&] { return peer.Has("[1;7;37;44m"); })) << peer.Got();

    // Head key 0 follows the Esc menu item. Text colour 2 gives 30+2=32, and the text button sends
    // ESC before the sequence, which itself starts with ESC.
    dlg->HeadKeyRadioGroup->Item(0)->click();
    EXPECT_TRUE(Form->Action("AnsiEsc")->isChecked());
    dlg->HighLightCheckBox->setChecked(false);
    dlg->InverseCheckBox->setChecked(false);
    dlg->TextRadioGroup->Item(2)->click();
    dlg->TextButton->click();
    ASSERT_TRUE(WaitFor([&] { return peer.Has("\x1b\x1b[32m"); })) << peer.Got();

    // Head key 1 is the Ctrl item. The mask box refuses digits, and an empty box falls back to U,
    // which is 0x15.
    dlg->HeadKeyRadioGroup->Item(1)->click();
    EXPECT_TRUE(Form->Action("AnsiCtrl")->isChecked());
    dlg->AnsiCtrlMaskEdit->clear();
    QTest::keyClicks(dlg->AnsiCtrlMaskEdit, QStringLiteral("9")); // refused
    EXPECT_EQ(dlg->AnsiCtrlMaskEdit->text(), QString());
    dlg->NormalButton->click();
    ASSERT_TRUE(WaitFor([&] { return peer.Has("\x15[0m"); })) << "an empty box uses U";
    // A lower-case letter is shown as a capital, and both Ctrl menu captions follow the mask.
    // Ctrl+B gives 0x02.
    QTest::keyClicks(dlg->AnsiCtrlMaskEdit, QStringLiteral("b"));
    EXPECT_EQ(dlg->AnsiCtrlMaskEdit->text(), QStringLiteral("B"));
    EXPECT_EQ(Form->Action("AnsiCtrl")->text(), QStringLiteral("&Ctrl + B"));
    EXPECT_EQ(Form->Action("AnsiCtrlU2")->text(), QStringLiteral("&Ctrl + B"));
    dlg->NormalButton->click();
    ASSERT_TRUE(WaitFor([&] { return peer.Has("\x02[0m"); }));

    // Its close box frees it and unchecks the item; a second one can open.
    QPointer<TAnsiColorDlg> gone(dlg);
    dlg->close();
    EXPECT_FALSE(Form->Action("AnsiColor")->isChecked());
    EXPECT_TRUE(Form->AnsiColorDlg.isNull());
    EXPECT_TRUE(WaitFor([&] { return gone.isNull(); }));
    // A new dialog shows the mask and the head key chosen before.
    Form->Action("AnsiColor")->trigger();
    ASSERT_NE(Form->AnsiColorDlg, nullptr);
    EXPECT_EQ(Form->AnsiColorDlg->AnsiCtrlMaskEdit->text(), QStringLiteral("B"));
    EXPECT_EQ(Form->AnsiColorDlg->HeadKeyRadioGroup->ItemIndex(), 1);
    // Triggering the checked item closes the dialog and drops the form's pointer.
    Form->Action("AnsiColor")->trigger();
    EXPECT_TRUE(Form->AnsiColorDlg.isNull()) << "unchecking frees it";
}

TEST_F(MainFormKeys, ComposerSendsNothingWithoutAConnectedSession) {
    WriteSettings("");
    Start();
    Form->Action("AnsiColor")->trigger();
    ASSERT_NE(Form->AnsiColorDlg, nullptr);
    // No session at all.
    Form->AnsiColorDlg->AllButton->click(); // no session: nothing, no crash
    TRecorder& peer = Peer();
    TConnection& s = Open(peer);
    // A session that is disconnected must get no sequence either.
    s.Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !s.IsConnected(); }));
    Form->AnsiColorDlg->AllButton->click();
    EXPECT_EQ(peer.Got().find('['), std::string::npos);
}

// ---- Talk screens --------------------------------------------------------------------

std::string RowAt(int row, const std::string& text) {
    // Moves the cursor to 0-based `row`, i.e. 1-based row+1, column 1. RowAt(9, "x") is
    // "\x1b[10;1Hx".
    return "\x1b[" + std::to_string(row + 1) + ";1H" + text;
}

TEST_F(MainFormKeys, TalkKeysPickTalkScreensOfConnectedSessionsOnly) {
    WriteSettings("");
    Start();
    // A band with blue background over rows 9 to 13, with a two-cell black gap at the start of row
    // 11.
    const std::string band = RowAt(9, "\x1b[44m" + std::string(80, ' ')) +
                             RowAt(10, std::string(80, ' ')) + RowAt(11, "\x1b[40m  \x1b[44m") +
                             RowAt(12, std::string(80, ' ')) + RowAt(13, std::string(80, ' ')) +
                             "\x1b[0m";
    // Five sessions: no divider, the colour band, a "====" line, a "=-=-" line, and a "----" line
    // whose session is then disconnected.
    TRecorder& plain = Peer("\x1b[2Jplain screen\r\n");
    TRecorder& banded = Peer("\x1b[2J" + band);
    TRecorder& equal = Peer("\x1b[2J" + RowAt(10, " ==== chat ===="));
    TRecorder& dashes = Peer("\x1b[2J" + RowAt(12, " =-=-=-"));
    TRecorder& gone = Peer("\x1b[2J" + RowAt(9, " ----"));
    for (TRecorder* p : {&plain, &banded, &equal, &dashes, &gone})
        Open(*p);
    // Waits until the screens painted by the peers have reached sessions 2 and 4 before the
    // search.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas(S(2), "chat"); }));
    ASSERT_TRUE(WaitFor([&] { return ScreenHas(S(4), "----"); }));
    S(4).Disconnect();
    ASSERT_TRUE(WaitFor([&] { return !S(4).IsConnected(); }));
    ASSERT_EQ(Form->Sessions.size(), 5u);

    // Makes session 0 current and puts it first in the activation order.
    Form->ActivateSession(Form->CurrentSession, 0, true);
    Form->MoveCurrentToFront();
    S(0).setFocus();
    // Alt+K searches forward for a talk screen: from 0 to 1 (band), to 2 ("=="), then past 3 and
    // the disconnected 4 back round to 1.
    Key(&S(0), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 1) << "the colour band";
    Key(Focus(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 2) << "the == divider";
    Key(Focus(), Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 1) << "=- is none and the disconnected one never counts";
    EXPECT_EQ(Form->ActivationOrder().front(), 1);
    // Alt+J goes backwards from 1: 0, then 4 (disconnected) and 3, landing on 2.
    Key(Focus(), Qt::Key_J, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 2) << "backwards wraps past 0 to the end";
}

TEST_F(MainFormKeys, ATenRowScreenIsNoTalkScreen) {
    WriteSettings("");
    Start();
    TRecorder& a = Peer("start");
    // The "====" line sits on 0-based row 9, the tenth row.
    TRecorder& b = Peer(RowAt(9, " ===="));
    Open(a);
    TConnection& s = Open(b);
    ASSERT_TRUE(WaitFor([&] { return ScreenHas(s, "===="); }));
    // Cut to ten rows, the screen with the divider on its tenth row is not found as a talk screen.
    s.Screen().SetRows(10);
    Form->ActivateSession(Form->CurrentSession, 0, true);
    // The next-talk search from session 0 finds nothing and stays.
    Form->NextTalkClick(nullptr);
    EXPECT_EQ(Form->CurrentSession, 0);
}

// ---- Previous / next, close all ------------------------------------------------------

TEST_F(MainFormKeys, PreviousAndNextWalkTheActivationOrder) {
    WriteSettings("");
    Start();
    for (int i = 0; i < 3; ++i)
        Open(Peer());
    // The activation order lists the most recent first, so three opens give {2,1,0}.
    ASSERT_EQ(Form->ActivationOrder(), (std::vector<int>{2, 1, 0}));
    // Previous makes the second entry current and moves the old front to the back: {2,1,0} becomes
    // {1,0,2}.
    Form->PreviousClick(nullptr);
    EXPECT_EQ(Form->CurrentSession, 1);
    EXPECT_EQ(Form->ActivationOrder(), (std::vector<int>{1, 0, 2}));
    Form->PreviousClick(nullptr);
    EXPECT_EQ(Form->CurrentSession, 0);
    EXPECT_EQ(Form->ActivationOrder(), (std::vector<int>{0, 2, 1}));
    // Next undoes one Previous step: {0,2,1} becomes {1,0,2}.
    Form->NextClick(nullptr); // walks back the other way
    EXPECT_EQ(Form->CurrentSession, 1);
    EXPECT_EQ(Form->ActivationOrder(), (std::vector<int>{1, 0, 2}));
    Form->NextClick(nullptr);
    EXPECT_EQ(Form->CurrentSession, 2);
    EXPECT_TRUE(Form->Action("Previous")->isEnabled()) << "enabled again afterwards";
    // Alt+Z / Alt+X press the same buttons.
    TConnection* from = &S(Form->CurrentSession);
    // Alt+Z presses Previous from the session's own window.
    Key(Focus(), Qt::Key_Z, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, Form->ActivationOrder().front());
    // The accelerator caption is set on the form that holds the session, and the main form's stays
    // empty.
    EXPECT_EQ(Form->FormOf(from)->ShortcutBtn->text(), QStringLiteral("&Z"))
        << "the session window's own accelerator button";
    EXPECT_EQ(Form->ShortcutBtn->text(), QString());
}

TEST_F(MainFormKeys, CloseAllEmptiesTheListAndRestoresTheQuestion) {
    WriteSettings("");
    Start();
    for (int i = 0; i < 3; ++i)
        Open(Peer());
    // With the question on and OK scripted, exactly one question is shown and every session
    // closes.
    Form->Settings.DisconnectQuery = true;
    testsupport::TModalScript modal;
    modal.Ok();
    Form->DisconnectAllClick(nullptr);
    ASSERT_EQ(modal.Texts.size(), 1u);
    EXPECT_EQ(modal.Texts[0], "你確定要中斷所有的連線嗎?");
    EXPECT_TRUE(Form->Sessions.empty());
    // The question setting is still on, the flash timer stopped in Start is running again, and the
    // count and status pane 1 read 0.
    EXPECT_TRUE(Form->Settings.DisconnectQuery);
    EXPECT_TRUE(Form->FlashTimer->isActive());
    EXPECT_EQ(Form->ConnectCount, 0);
    EXPECT_EQ(Form->StatusText(1), QString::fromUtf8("連線數目: 0"));
    // Called with no session left, it must leave the list empty.
    Form->CloseAllSessions(); // nothing left: nothing happens
    EXPECT_TRUE(Form->Sessions.empty());
}

// ---- Boxes ---------------------------------------------------------------------------

TEST_F(MainFormKeys, HostBoxHistoryEditsAndEsc) {
    // Three history entries are read from [Hosts] as h0..h2.
    WriteSettings("[Hosts]\r\nh0=one\r\nh1=two\r\nh2=three\r\n");
    Start();
    QComboBox* host = Form->HostNameComboBox;
    ASSERT_EQ(host->count(), 3);
    // A copy of the file is kept to show that the box's Ctrl+Delete writes nothing.
    std::string before;
    win::ReadWholeFile(SettingsFile(), before);
    host->setFocus();
    host->setEditText(QStringLiteral("one"));
    // The entry shown goes, and the next entry is shown.
    Key(host, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(host->count(), 2);
    EXPECT_EQ(host->currentText(), QStringLiteral("two"));
    host->setEditText(QStringLiteral("elsewhere"));
    Key(host, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(host->currentText(), QStringLiteral("elsewhere"));
    std::string after;
    win::ReadWholeFile(SettingsFile(), after);
    EXPECT_EQ(after, before) << "the box's Ctrl+Delete leaves the file alone";

    // The host label removes the entry from the file as well.
    host->setEditText(QStringLiteral("three"));
    QTest::mouseClick(Form->HostLabelEffect, Qt::LeftButton);
    EXPECT_EQ(host->count(), 1);
    win::TIniText ini(FileText(SettingsFile()));
    std::string v;
    EXPECT_FALSE(ini.Find("Hosts", "h2", &v));
    EXPECT_TRUE(ini.Find("Hosts", "h1", &v));

    // Esc: back to the text it had when it got the focus, then to the session.
    Form->PortEdit->setFocus();
    host->setEditText(QStringLiteral("start"));
    host->setFocus();
    Type(host, "xyz");
    // One Escape brings back the text the box had at focus-in, and the focus stays in the box.
    Key(host, Qt::Key_Escape);
    EXPECT_EQ(host->currentText(), QStringLiteral("start"));
    EXPECT_EQ(Focus(), host);
}

TEST_F(MainFormKeys, HistoryWritesThatFailShowTheMessageOnce) {
    WriteSettings("[Hosts]\r\nh0=one\r\nh1=two\r\n");
    Start();
    // The settings file turns into a folder: neither read nor written.
    std::filesystem::remove(SettingsFile());
    std::filesystem::create_directory(SettingsFile());
    std::vector<std::string> shown;
    // Rearms the one-time message and collects it in `shown`; the old handler is put back before
    // the checks.
    win::RearmWriteError();
    auto old = win::SetWriteErrorHandler([&](const std::string& text) { shown.push_back(text); });
    Form->HostNameComboBox->setEditText(QStringLiteral("one"));
    // Two failing writes, from the label click and the history clear, show one message between
    // them.
    Form->HostLabelEffectClick();
    Form->ClearHostHistory();
    win::SetWriteErrorHandler(old);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], win::WriteErrorText(SettingsFile()));
    EXPECT_EQ(Form->HostNameComboBox->count(), 0) << "the box is cleared all the same";
    // The folder is empty, so remove deletes it, and the next SetUp starts from a missing file.
    std::filesystem::remove(SettingsFile());
}

TEST_F(MainFormKeys, SessionNumberBoxAsksBeforeTakingANumber) {
    WriteSettings("");
    Start();
    Open(Peer());
    Open(Peer());
    Open(Peer());
    // Numbers start at 1, so the second session has number 2 and the box shows the current one's
    // 3.
    ASSERT_EQ(S(1).Tag, 2);
    QLineEdit* box = Form->ShortcutEdit;
    box->setFocus();
    testsupport::TModalScript modal;
    modal.Ok();
    // A letter is refused with a message, and the box keeps "3".
    Type(box, "a");
    EXPECT_EQ(box->text(), QStringLiteral("3")) << "letters are refused";
    ASSERT_EQ(modal.Texts.size(), 1u);
    modal.Texts.clear();
    // The message box took the activation, so window and focus are set again before each key.
    QApplication::setActiveWindow(Form.get());
    box->setFocus();
    // With the question cancelled, "2" renumbers nothing.
    modal.Cancel();
    Type(box, "2");
    EXPECT_EQ(S(1).Tag, 2) << "Cancel changes nothing";
    EXPECT_EQ(S(2).Tag, 3);
    // Confirmed, "2" takes number 2 from session 1, which is left with 0, and frees number 3.
    modal.Ok();
    QApplication::setActiveWindow(Form.get());
    box->setFocus();
    Type(box, "2");
    ASSERT_EQ(modal.Texts.size(), 1u);
    EXPECT_NE(modal.Texts[0].find("第 2 個連線"), std::string::npos) << modal.Texts[0];
    EXPECT_EQ(S(1).Tag, 0);
    EXPECT_EQ(S(2).Tag, 2);
    EXPECT_FALSE(Form->NumberUsed[3]);
    EXPECT_EQ(box->text(), QStringLiteral("2"));
    QApplication::setActiveWindow(Form.get());
    box->setFocus();
    // The 0 key gives number 10.
    Type(box, "0");
    EXPECT_EQ(S(2).Tag, 10);
    EXPECT_EQ(box->text(), QStringLiteral("0"));
    Key(&S(2), Qt::Key_2, Qt::AltModifier);
    EXPECT_EQ(Form->CurrentSession, 2) << "number 2 is free now";
}

// Chooses the line end captioned `caption` on the first tab of the
// preferences with the mouse, after checking that `shownBefore` is shown.
static void Pick(QDialog* d, const char* caption, const char* shownBefore) {
    auto* dlg = qobject_cast<TPreferenceDlg*>(d);
    ASSERT_NE(dlg, nullptr);
    QTabBar* tabs = dlg->PageControl->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
    QAbstractButton *pick = nullptr, *shown = nullptr;
    for (QRadioButton* r : dlg->CRLFRadioGroup->findChildren<QRadioButton*>()) {
        if (r->text() == QString::fromLatin1(caption)) pick = r;
        if (r->isChecked()) shown = r;
    }
    ASSERT_NE(pick, nullptr) << caption;
    ASSERT_NE(shown, nullptr) << "the stored value is shown";
    EXPECT_EQ(shown->text(), QString::fromLatin1(shownBefore));
    // The click lands on the radio's indicator, as a mouse click would.
    testsupport::ClickIndicator(pick);
    auto* ok = dlg->findChild<QPushButton*>("OKBtn");
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
}

TEST_F(MainFormKeys, SessionNumberBoxGivesTheFocusBackOnEscAndRefusesOtherKeys) {
    TConnection& s = StartConnected();
    TRecorder& peer = *Peers.back();
    QLineEdit* box = Form->ShortcutEdit;
    // Alt+L puts the focus in the session-number box.
    Key(&s, Qt::Key_L, Qt::AltModifier);
    ASSERT_EQ(Focus(), box);
    {
        testsupport::TModalScript modal;
        modal.Ok();
        // X is no digit: a message appears and the key is not typed.
        Key(box, Qt::Key_X);
        ASSERT_EQ(modal.Texts.size(), 1u);
        EXPECT_EQ(modal.Texts[0], "輸入的值必須介於0到9!");
    }
    EXPECT_EQ(box->text(), QStringLiteral("1")) << "the key is swallowed";
    QApplication::setActiveWindow(Form.get());
    box->setFocus();
    ASSERT_TRUE(WaitFor([&] { return Focus() == box; }));
    // Escape gives the focus back to the session, and the next keys go to the host.
    Key(box, Qt::Key_Escape);
    EXPECT_EQ(Focus(), &s);
    const std::size_t at = peer.Size();
    Type(Focus(), "ok");
    Mark(peer, "#n");
    EXPECT_EQ(peer.Since(at), "ok#n") << "the keys after Esc reach the session";
}

// Enter sends what the preferences name: CR, LF or CR LF, each chosen and
// shown as itself.
TEST_F(MainFormKeys, EnterSendsTheLineEndChosenInThePreferences) {
    TConnection& s = StartConnected();
    TRecorder& peer = *Peers.back();
    // Opens the preferences with Alt+O, scripts the choice, then makes sure the focus is back on
    // the session for the typing.
    auto choose = [&](const char* caption, const char* shownBefore) {
        testsupport::TModalScript modal;
        modal.Then([&](QDialog* d) {
            [&] { Pick(d, caption, shownBefore); }();
            // If Pick stopped early, the dialog is still open; rejecting it lets the test go on.
            if (d->isVisible()) d->reject(); // a failed step never leaves it open
        });
        QApplication::setActiveWindow(Form.get());
        s.setFocus();
        Key(&s, Qt::Key_O, Qt::AltModifier);
        QApplication::setActiveWindow(Form.get());
        s.setFocus();
        EXPECT_TRUE(WaitFor([&] { return Focus() == &s; }));
    };
    // Each row: the choice, what was shown before it, the stored value and
    // what Enter then sends.
    const struct {
        const char *Caption, *Before;
        int Stored;
        const char* Sent;
    } rows[] = {{"CR LF", "CR", 2, "\r\n"}, {"LF", "CR LF", 1, "\n"}, {"CR", "LF", 0, "\r"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.Caption);
        choose(r.Caption, r.Before);
        EXPECT_EQ(Form->Settings.CRLF, r.Stored);
        const std::size_t at = peer.Size();
        Type(&s, "a");
        Key(&s, Qt::Key_Return);
        // Ends with "." so no row's mark is found inside an earlier one
        // ("#CR" is in "#CR LF"), and the wait for it is a real one.
        const std::string mark = std::string("#") + r.Caption + ".";
        Mark(peer, mark.c_str());
        std::string want = "a";
        want.append(r.Sent).append(mark);
        EXPECT_EQ(peer.Since(at), want);
    }
}

// ---- View toggles --------------------------------------------------------------------

TEST_F(MainFormKeys, ViewMarksFollowTheirBars) {
    WriteSettings("");
    Start();
    // Every View item with the bar it toggles, the status bar included.
    const std::pair<const char*, QWidget*> items[] = {{"ConnectionToolBar", Form->ConnectionBar},
                                                      {"FunctionToolBar", Form->FunctionBar},
                                                      {"SpeedBtnToolBar", Form->SpeedBtnBar},
                                                      {"ShortcutToolBar", Form->ShortcutBar},
                                                      {"LineToolBar", Form->LineBar},
                                                      {"StatusBarMenuItem", Form->statusBar()}};
    // Each item starts checked; one trigger hides its bar and unchecks it, a second shows and
    // checks again.
    for (auto [name, bar] : items) {
        QAction* a = Form->Action(name);
        ASSERT_TRUE(a->isChecked()) << name;
        a->trigger();
        EXPECT_FALSE(bar->isVisible()) << name;
        EXPECT_FALSE(a->isChecked()) << name;
        a->trigger();
        EXPECT_TRUE(bar->isVisible()) << name;
        EXPECT_TRUE(a->isChecked()) << name;
    }
    // A call without the item flips both as well.
    Form->FunctionToolBarClick(nullptr);
    EXPECT_EQ(Form->FunctionBar->isVisible(), Form->Action("FunctionToolBar")->isChecked());
    Form->FunctionToolBarClick(nullptr);
    EXPECT_TRUE(Form->Action("FunctionToolBar")->isChecked());
}

// ---- Dialogs -------------------------------------------------------------------------

// Two full instances show group 1. The second one's editor changes key 1
// and writes it at OK; closing either instance afterwards keeps that key.
TEST_F(MainFormKeys, ClosingKeepsTheSpeedKeysAnotherInstanceWrote) {
    // Both forms start from this file, so both hold "old^M" as key 0 of group 1.
    WriteSettings("[SpeedButton]\r\nKeyGroup=1\r\n[SpeedButton1]\r\nLabel0=old\r\nKey0=old^M\r\n");
    Start();
    ASSERT_EQ(Form->SpeedKeys[0], "old^M");
    auto second = std::make_unique<TkvMainForm>(std::vector<std::string>{},
                                                std::make_unique<TTestEnvironment>());
    second->show();
    testsupport::TModalScript modal;
    // The second form's editor replaces key 0 and confirms with OK, which writes the file at once.
    modal.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TSpeedKeyDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->KeyEdits[0]->setFocus();
        dlg->KeyEdits[0]->selectAll();
        QTest::keyClicks(dlg->KeyEdits[0], "new^M");
        QTest::mouseClick(dlg->OKBtn, Qt::LeftButton);
    });
    second->Action("EditSpeedBtn")->trigger();
    const auto key = [&] {
        std::string v;
        return win::TIniText(FileText(SettingsFile())).Find("SpeedButton1", "Key0", &v) ? v
                                                                                        : "<none>";
    };
    ASSERT_EQ(key(), "new^M") << "the editor wrote the key at OK";
    second->close();
    second.reset();
    EXPECT_EQ(key(), "new^M");
    // Closing the first form, which still holds "old^M", must not write it back over the other
    // form's edit.
    Form->close();
    EXPECT_EQ(key(), "new^M") << "the first instance's close kept the other's edit";
}

TEST_F(MainFormKeys, SpeedKeyDialogEditsAllGroupsAndWritesThemOnce) {
    // Group 3 gets a Big5 label, a key and a raw two-byte label; an unrelated [Other] section must
    // survive the write.
    WriteSettings("[SpeedButton3]\r\nLabel1=" + B5("測試") +
                  "\r\nKey1=^[[1m\r\nLabel2=\x81\x40\r\n"
                  "[Other]\r\nkeep=1\r\n");
    Start();
    // The editor opens on the current group, tab index 2 for group 3.
    Form->SelectSpeedKeyGroup(3);
    testsupport::TModalScript modal;
    modal.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TSpeedKeyDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("快速鍵編輯"));
        EXPECT_EQ(dlg->KeyGroupTabControl->currentIndex(), 2);
        EXPECT_EQ(dlg->LabelEdits[1]->text(), QString::fromUtf8("測試"));
        // F5 in a label edit moves to label row 4, and Ctrl+F6 to key row 5.
        QTest::keyClick(dlg->LabelEdits[0], Qt::Key_F5);
        EXPECT_EQ(dlg->focusWidget(), dlg->LabelEdits[4]);
        QTest::keyClick(dlg->LabelEdits[4], Qt::Key_F6, Qt::ControlModifier);
        EXPECT_EQ(dlg->focusWidget(), dlg->KeyEdits[5]);
        dlg->KeyEdits[5]->setText(QStringLiteral("six^M"));
        // Alt+5 switches to group 5's tab. The twelve rows serve every tab, so the text typed next
        // is group 5's key 0, and Alt+3 brings back group 3's edit.
        QTest::keyClick(dlg->KeyEdits[5], Qt::Key_5, Qt::AltModifier);
        EXPECT_EQ(dlg->KeyGroupTabControl->currentIndex(), 4);
        dlg->KeyEdits[0]->setText(QStringLiteral("five"));
        QTest::keyClick(dlg->KeyEdits[0], Qt::Key_3, Qt::AltModifier);
        EXPECT_EQ(dlg->KeyEdits[5]->text(), QStringLiteral("six^M")) << "tabs keep their edits";
        dlg->OKBtn->click();
    });
    Form->EditSpeedBtnClick(nullptr);
    // The current group is 3, so its key 5 reaches the speed keys and F6's tooltip.
    EXPECT_EQ(Form->SpeedKeys[5], "six^M");
    EXPECT_EQ(Form->SpeedButtons[5]->toolTip(), QStringLiteral("F6:six^M"));
    win::TIniText ini(FileText(SettingsFile()));
    std::string v;
    ASSERT_TRUE(ini.Find("SpeedButton5", "Key0", &v));
    EXPECT_EQ(v, "five");
    ASSERT_TRUE(ini.Find("SpeedButton3", "Label2", &v));
    EXPECT_EQ(v, "\x81\x40") << "a pair without a character is kept byte for byte";
    // All five groups are written, even group 1, which the file never had.
    EXPECT_TRUE(ini.Find("SpeedButton1", "Label11", &v)) << "all five groups are written";
    EXPECT_TRUE(ini.Find("Other", "keep", &v));

    // Clear labels and Cancel: nothing changes.
    modal.Then([&](QDialog* d) {
        auto* dlg = qobject_cast<TSpeedKeyDlg*>(d);
        dlg->ClearKeyLabelClick();
        EXPECT_EQ(dlg->KeyEdits[5]->text(), QString());
        d->reject();
    });
    Form->EditSpeedBtnClick(nullptr);
    EXPECT_EQ(Form->SpeedKeys[5], "six^M");
}

TEST_F(MainFormKeys, MoveToDialogEnterConfirmsEscCancels) {
    // Built on its own with no form; X can go up to 2000.
    TMoveToDlg dlg;
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("所有連線移至..."));
    EXPECT_EQ(dlg.XSpinEdit->maximum(), 2000);
    // The zero-delay timer runs inside exec's own loop, so the keys reach the open dialog.
    QTimer::singleShot(0, [&] {
        dlg.YSpinEdit->setFocus();
        dlg.YSpinEdit->setValue(30);
        // Return in a spin box accepts with the value entered.
        QTest::keyClick(dlg.YSpinEdit, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    EXPECT_EQ(dlg.YSpinEdit->value(), 30);
    // Escape rejects.
    QTimer::singleShot(0, [&] { QTest::keyClick(dlg.XSpinEdit, Qt::Key_Escape); });
    EXPECT_EQ(dlg.exec(), QDialog::Rejected);
}

TEST_F(MainFormKeys, AboutShowsTheProgramCaption) {
    WriteSettings("");
    Start();
    testsupport::TModalScript modal;
    QString caption;
    // The About box is scripted to read its caption and close.
    modal.Then([&](QDialog* d) {
        caption = d->windowTitle();
        d->accept();
    });
    Form->AboutClick(nullptr);
    EXPECT_EQ(caption, QString::fromUtf8("Brannoc Pro version 2.00b (中文版)"));
}

// ---- A real shell --------------------------------------------------------------------

TEST_F(MainFormKeys, LineBoxAndSpeedKeyRunCommandsOnTelnetd) {
    // A busybox telnetd in the foreground on a free loopback port gives a real shell.
    if (!testpeer::HaveProgram("/bin/busybox")) GTEST_SKIP() << "busybox not installed";
    const std::uint16_t port = testpeer::FreePort();
    testpeer::TChildProcess d({"/bin/busybox", "telnetd", "-F", "-b", "127.0.0.1", "-p",
                               std::to_string(port), "-l", "/bin/sh"});
    ASSERT_TRUE(testpeer::WaitForListener(port, 5000));
    // The empty quotes in "wor""ld" keep "world" out of the command line itself, so only the
    // shell's output can show it; "^M" presses Enter.
    WriteSettings("[SpeedButton1]\r\nKey0=echo wor\"\"ld^M\r\n");
    Start();
    Form->HostNameComboBox->setCurrentText(QStringLiteral("127.0.0.1"));
    Form->PortEdit->setText(QString::number(port));
    Form->ConnectClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return Form->ConnectCount == 1; }));
    TConnection& s = S(0);
    Form->LineComboBox->setFocus();
    // "hel""lo" works the same way: the echoed command shows hel""lo, and only the output shows
    // "hello".
    Form->LineComboBox->setEditText(QStringLiteral("echo hel\"\"lo"));
    Key(Form->LineComboBox, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return ScreenHas(s, "hello"); })) << sessiontest::ScreenText(s);
    s.setFocus();
    Key(&s, Qt::Key_F1);
    EXPECT_TRUE(WaitFor([&] { return ScreenHas(s, "world"); })) << sessiontest::ScreenText(s);
}

} // namespace

namespace {

// Pictures for a reviewer, not a test: run by hand with
// --gtest_also_run_disabled_tests when BP_SCREENSHOTS names a folder (under a
// real display server, e.g. Xvfb): the line bar in use with the composer
// open beside a session on telnetd, and the speed-key dialog.
TEST_F(MainFormKeys, DISABLED_Screenshots) {
    // Skipped without a folder for the pictures or without busybox.
    const char* dir = std::getenv("BP_SCREENSHOTS");
    if (!dir || !testpeer::HaveProgram("/bin/busybox")) GTEST_SKIP() << "no picture folder";
    const std::uint16_t port = testpeer::FreePort();
    testpeer::TChildProcess d({"/bin/busybox", "telnetd", "-F", "-b", "127.0.0.1", "-p",
                               std::to_string(port), "-l", "/bin/sh"});
    ASSERT_TRUE(testpeer::WaitForListener(port, 5000));
    WriteSettings(SpeedSections());
    Start();
    // A fixed size, so the pictures have the same layout each time.
    Form->resize(1000, 700);
    Form->HostNameComboBox->setCurrentText(QStringLiteral("127.0.0.1"));
    Form->PortEdit->setText(QString::number(port));
    Form->ConnectClick(nullptr);
    ASSERT_TRUE(WaitFor([&] { return Form->ConnectCount == 1; }));
    Form->LineComboBox->setFocus();
    Form->LineComboBox->setEditText(QStringLiteral("echo hel\"\"lo"));
    Key(Form->LineComboBox, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([&] { return ScreenHas(S(0), "hello"); }));
    Form->Action("AnsiColor")->trigger();
    TAnsiColorDlg* dlg = Form->AnsiColorDlg;
    dlg->HighLightCheckBox->setChecked(true);
    dlg->TextRadioGroup->Item(3)->click();
    dlg->BackRadioGroup->Item(4)->click();
    // The composer is placed inside the form's right edge, so that one grab takes both.
    dlg->move(Form->geometry().right() - dlg->width() - 20, Form->geometry().top() + 120);
    Form->LineComboBox->setFocus();
    Type(Form->LineComboBox, "echo colours");
    // Half a second for painting before the grab.
    QTest::qWait(500);
    // Grabs the screen area that holds both frames.
    const QRect all = Form->frameGeometry().united(dlg->frameGeometry());
    QScreen* screen = QGuiApplication::primaryScreen();
    screen->grabWindow(0, all.x(), all.y(), all.width(), all.height())
        .save(QString::fromLocal8Bit(dir) + "/line-and-composer.png");

    // The editor opens on group 3's tab, and is grabbed 300 ms after it appears, then dismissed.
    Form->SelectSpeedKeyGroup(3);
    testsupport::TModalScript modal;
    modal.Then([&](QDialog* box) {
        QTest::qWait(300);
        box->grab().save(QString::fromLocal8Bit(dir) + "/speed-keys-group3.png");
        box->reject();
    });
    Form->EditSpeedBtnClick(nullptr);
}

} // namespace
