// Script files on the main window against peers on loopback: a script of
// three blocks opens three sessions that log in by themselves at their
// places, a block without a keyword sends nothing, an idle current session
// takes the first block's login, Make Script reads back as the same
// sessions, and missing files, the history and the dialog's keys.
#include "BookHost.h"
#include "QuietEnvironment.h"
#include "SessionPeers.h"
#include "UserInput.h"
#include "support/ChildProcess.h"
#include "support/ModalScript.h"
#include "support/SandboxHome.h"
#include "support/ScratchFolder.h"
#include "support/ScriptedServer.h"

#include "dialogs/DirectoryDialog.h"
#include "platform/QtMessageLoop.h"
#include "platform/core/IniFile.h"
#include "session/DirectoryHost.h"
#include "session/ScriptDialog.h"
#include "session/core/NetworkUp.h"
#include "session/core/ScriptFile.h"
#include "session/core/StrCrypt.h"
#include "session/kvMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>

using sessiontest::ScreenHas;
using sessiontest::WaitFor;
using testsupport::TScratchFolder;

namespace {

// Every folder is the scratch folder; nothing asks the user anything.
using TEnv = sessiontest::TQuietEnvironment;

using sessiontest::TBookHost;

// A peer that shows its keyword and records everything typed after it.
struct TLoginPeer {
    // Sent in the peer's greeting line, so a session that waits for this word sees it on its
    // screen right after connecting.
    std::string KeyWord;
    // Guards Got, which the server callback appends to while the test thread reads it through
    // Received.
    std::mutex M;
    // Everything received on every connection to this peer, joined in arrival order, so a second
    // login to the same peer shows up as a second occurrence of the same text.
    std::string Got;
    std::unique_ptr<bptest::TScriptedServer> Server;
    // Starts the server at construction; for each connection the callback greets, then records
    // incoming bytes until the session closes or the rounds run out.
    explicit TLoginPeer(std::string keyWord) : KeyWord(std::move(keyWord)) {
        Server = std::make_unique<bptest::TScriptedServer>(
            [this](int fd, int) {
                bptest::SendAll(fd, "hello " + KeyWord + "\r\n");
                // 600 rounds of a 100 ms poll bound one connection's reading to about a minute, so
                // a session that never closes cannot keep the handler running.
                for (int rounds = 0; rounds < 600; ++rounds) {
                    pollfd p{fd, POLLIN, 0};
                    // A timeout (0) and a poll error (below 0) both just start the next round;
                    // only recv decides when the connection is over.
                    if (::poll(&p, 1, 100) <= 0) continue;
                    char buf[4096];
                    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    // Zero means the session closed its end and a negative value is a receive
                    // error; either ends this connection's handler, keeping what was already
                    // recorded.
                    if (n <= 0) return;
                    std::lock_guard<std::mutex> l(M);
                    Got.append(buf, static_cast<std::size_t>(n));
                }
            },
            true);
    }
    // Returns a copy taken under the lock, so callers can search it while the server keeps
    // appending.
    std::string Received() {
        std::lock_guard<std::mutex> l(M);
        return Got;
    }
    std::string Port() const { return Server->PortStr(); }
};

// Each test gets a fresh main form over a scratch settings folder, an address book dialog bound to
// the form's settings folder, and any number of loopback peers.
struct MainFormScript : ::testing::Test {
    // Declared first, so by member destruction order the peers go last, after Form; TearDown
    // resets Form first as well.
    std::vector<std::unique_ptr<TLoginPeer>> Peers;
    // A peer that outlives the form, so its sessions close first.
    TLoginPeer& Peer(const std::string& keyWord) {
        // Each peer lives on the heap so its address stays fixed while the vector grows; the
        // server callback captures `this` and tests hold references to it.
        Peers.push_back(std::make_unique<TLoginPeer>(keyWord));
        return *Peers.back();
    }
    // Runs once for the whole suite: the static sandbox home lives until the process ends, the Qt
    // message loop is installed once, and the network probe always answers that the network is up.
    static void SetUpTestSuite() {
        static testpeer::TSandboxHome home;
        win::InstallQtMessageLoop();
        session::SetNetworkProbe([] { return true; });
    }
    // Declared before Form, so the scratch folder outlives the form and its settings files.
    TScratchFolder Folder;
    std::unique_ptr<TkvMainForm> Form;
    TBookHost Host;
    std::unique_ptr<TDirectoryDlg> Book;
    std::vector<QString> Messages;

    void SetUp() override {
        // Directory.ini is written before the form is built, so the form and the address book find
        // a stored Password entry under [*Setting*] from the start.
        TScratchFolder::Write(Folder.File("Directory.ini"),
                              "[*Setting*]\r\nPassword=" + session::EncodeStoredKey("none") +
                                  "\r\n");
        // An empty argument list gives the form no command-line request; the quiet environment
        // points every folder at the scratch folder.
        Form = std::make_unique<TkvMainForm>(std::vector<std::string>{},
                                             std::make_unique<TEnv>(Folder.Path()));
        Form->show();
        Form->FlashTimer->stop();
        // These switches are cleared before any session opens, so the session counts and window
        // places the tests check come from the scripts alone.
        Form->Settings.Remove = false;
        Form->Settings.ReConnect = false;
        Form->Settings.Max = false;
        Form->Settings.MoveToLeftTopWhenConnection = false;
        // The address book reads the same settings folder as the form, and the global DirectoryDlg
        // points at it for the form to use.
        Host.Dir = Form->SettingsDir;
        Book = std::make_unique<TDirectoryDlg>(Host, 1024);
        DirectoryDlg = Book.get();
        // Script messages are collected here instead of being shown, so tests can count and
        // compare them.
        Form->ScriptMessage = [this](const QString& t) { Messages.push_back(t); };
    }
    // The form goes first so its sessions close while their peers still run; the global pointer is
    // cleared before Book is freed, and only if it still points at this Book.
    void TearDown() override {
        Form.reset();
        Peers.clear();
        if (DirectoryDlg == Book.get()) DirectoryDlg = nullptr;
        Book.reset();
    }
    // Chooses the command `name` from the menu bar with the mouse.
    void Choose(const char* name) {
        // Choosing through the menu bar means a disabled action cannot be chosen; a failure names
        // the command.
        EXPECT_TRUE(sessiontest::ChooseMenuItem(*Form, Form->Action(QString::fromLatin1(name))))
            << name;
    }
    // Runs the script file through the dialog, as if chosen and OK pressed.
    void Run(const std::string& file) {
        // The file is captured by value because the form keeps this callback after Run returns;
        // returning true stands for pressing OK with that file chosen.
        Form->ScriptDialogExec = [file](TScriptDlg& d) {
            d.SetFileName(file);
            return true;
        };
        Choose("RunScript");
    }
    std::string WriteScript(const std::string& text) {
        // Every call overwrites the same run.txt, so a test running two scripts must run the first
        // before writing the second.
        const std::string f = Folder.File("run.txt");
        TScratchFolder::Write(f, text);
        return f;
    }
    int Count() const { return static_cast<int>(Form->Sessions.size()); }
    // at() throws on a bad index, so a session that was never opened fails the test instead of
    // reading past the end.
    TConnection& S(int i) { return *Form->Sessions.at(static_cast<std::size_t>(i)); }
};

} // namespace

TEST_F(MainFormScript, ThreeBlocksOpenThreeSessionsThatLogInAtTheirPlaces) {
    TLoginPeer &a = Peer("kwA"), &b = Peer("kwB"), &c = Peer("kwC");
    // The script mixes CRLF ends with a bare LF and no end on the last line, puts a %POSITION
    // between alpha's two login lines, and spells beta's directive in lower case.
    const std::string file =
        WriteScript("`three sites\r\n#alpha 127.0.0.1 " + a.Port() +
                    " kwA\r\nuserA\r\n%POSITION 10 20\r\npwA\r\n" + "#beta 127.0.0.1 " + b.Port() +
                    " kwB\r\n%position 30 40\r\n%DEFAULT\r\nuserB\r\n" + "#gamma 127.0.0.1 " +
                    c.Port() + " kwC\nuserC");
    Run(file);
    ASSERT_EQ(Count(), 3);
    // Waits until each peer has the last login line of its block.
    ASSERT_TRUE(WaitFor([&] {
        return a.Received().find("pwA") != std::string::npos &&
               b.Received().find("userB") != std::string::npos &&
               c.Received().find("userC") != std::string::npos;
    }));
    // The carriage return after userA shows each login line goes out ended by CR.
    EXPECT_NE(a.Received().find("userA\r"), std::string::npos) << a.Received();
    EXPECT_EQ(Form->FormOf(&S(0))->pos(), QPoint(10, 20));
    EXPECT_EQ(Form->FormOf(&S(1))->pos(), QPoint(30, 40));
    EXPECT_EQ(S(2).KeyWord(), "kwC");
    // Nothing of the run stays for the user's next connect.
    EXPECT_FALSE(Form->ScriptLoginGiven);
    EXPECT_TRUE(Form->PendingScript.empty());
    EXPECT_TRUE(Form->ScriptHost.empty());
    // The caption names the last block's site, gamma.
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("Brannoc Pro version 2.00b (中文版) - gamma"));
    // The menu items are back.
    EXPECT_TRUE(Form->Action("RunScript")->isEnabled());
    EXPECT_TRUE(Form->Action("DontLogin")->isEnabled());
    // Beta's %DEFAULT does not leave the default-setting item checked once the run is over.
    EXPECT_FALSE(Form->Action("ApplyDefaultSettingMenuItem")->isChecked());
    EXPECT_FALSE(Form->CommandLineScript);
}

// Five blocks on one peer, none with a keyword; with a limit of 2 only s0 and s1 open and a single
// message covers the three skipped blocks.
TEST_F(MainFormScript, ARunOpensNoMoreSessionsThanItsLimitAndSaysSo) {
    TLoginPeer& a = Peer("kw");
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += "#s" + std::to_string(i) + " 127.0.0.1 " + a.Port() + "\r\nuser\r\n";
    Form->ScriptSessionLimit = 2;
    Run(WriteScript(text));
    EXPECT_EQ(Count(), 2);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QString::fromUtf8("腳本一次最多開啟 2 個連線, 其餘的區塊不執行!"));
    EXPECT_TRUE(Form->Action("RunScript")->isEnabled());
    // The limit is per run: the next run opens its own two.
    Messages.clear();
    Run(WriteScript(text));
    // Two more sessions open, four in all: the first run's sessions are still connected and are
    // not reused.
    EXPECT_EQ(Count(), 4);
    EXPECT_EQ(Messages.size(), 1u);
}

// Block a waits for its keyword; block b has none, so its session keeps no keyword, no trigger
// count and no login script.
TEST_F(MainFormScript, BlockWithoutKeywordDoesNotWaitForTheOnesBefore) {
    TLoginPeer &a = Peer("kw"), &b = Peer("kw");
    const std::string file = WriteScript("#a 127.0.0.1 " + a.Port() +
                                         " kw\r\nuser\r\n#b 127.0.0.1 " + b.Port() + "\r\n");
    Run(file);
    ASSERT_EQ(Count(), 2);
    ASSERT_TRUE(WaitFor([&] { return a.Received().find("user") != std::string::npos; }));
    // The greeting on b's screen shows the session connected, so the silence checked below is not
    // just a session that never got through.
    ASSERT_TRUE(WaitFor([&] { return ScreenHas(S(1), "hello kw"); }));
    EXPECT_EQ(S(1).KeyWord(), "");
    EXPECT_EQ(S(1).TriggerCnt(), 0);
    EXPECT_EQ(S(1).LoginScript, "");
    bptest::SleepMs(300);
    // find_first_of looks for any single one of these characters, so even part of a login sent to
    // b fails the check.
    EXPECT_EQ(b.Received().find_first_of("user\r"), std::string::npos) << b.Received();
}

// A first session is connected by hand to a server that says bye and closes, leaving it idle when
// the script runs.
TEST_F(MainFormScript, IdleCurrentSessionTakesTheFirstBlocksLogin) {
    bptest::TScriptedServer gone([](int fd, int) { bptest::SendAll(fd, "bye\r\n"); });
    sessiontest::TypeAndConnect(*Form, "127.0.0.1", QString::fromStdString(gone.PortStr()));
    ASSERT_EQ(Count(), 1);
    // All three must hold: the session disconnected, not busy, and the server finished with the
    // connection, so the session is idle before the run.
    ASSERT_TRUE(WaitFor([&] { return !S(0).IsConnected() && !S(0).Busy && gone.Idle(); }));
    TLoginPeer& a = Peer("kwA");
    Run(WriteScript("#alpha 127.0.0.1 " + a.Port() + " kwA\r\nfirst\r\n"));
    ASSERT_EQ(Count(), 1) << "the idle session is used again";
    // On failure the message shows the session's login, keyword, trigger count, address and
    // screen, to tell where the login stopped.
    ASSERT_TRUE(WaitFor([&] { return a.Received().find("first") != std::string::npos; }, 5000))
        << S(0).LoginScript << "|" << S(0).KeyWord() << "|" << S(0).TriggerCnt() << "|"
        << S(0).HostName() << ":" << S(0).Port() << "|" << sessiontest::ScreenText(S(0));
    EXPECT_EQ(S(0).KeyWord(), "kwA");
}

TEST_F(MainFormScript, MadeScriptRunsAsTheSameSessions) {
    TLoginPeer &a = Peer("kwA"), &b = Peer("kwB"), &c = Peer("kwC");
    // Alpha's login holds a ^M inside one line, beta has no keyword and no login, gamma has a
    // keyword and one login line.
    const std::string first =
        WriteScript("#alpha 127.0.0.1 " + a.Port() + " kwA\r\nuA^Mpa\r\n#beta 127.0.0.1 " +
                    b.Port() + "\r\n#gamma 127.0.0.1 " + c.Port() + " kwC\r\nuC\r\n");
    Run(first);
    ASSERT_EQ(Count(), 3);
    ASSERT_TRUE(WaitFor([&] { return c.Received().find("uC") != std::string::npos; }));
    const std::string made = Folder.File("made");
    // These two callbacks answer the confirmation and the save-name prompt; the name given has no
    // extension.
    Form->ScriptConfirm = [] { return true; };
    Form->ScriptSaveName = [&] { return made; };
    Choose("MakeScript");
    std::string bytes;
    ASSERT_TRUE(win::ReadWholeFile(made + ".txt", bytes)) << "no dot: .txt added";
    // Both files are compared as parsed blocks, not bytes, so the check does not depend on how the
    // made file spaces or ends its lines.
    const auto blocks = session::ReadScriptBlocks(bytes);
    const auto expected = session::ReadScriptBlocks(
        "#alpha 127.0.0.1 " + a.Port() + " kwA\r\nuA^Mpa\r\n#beta 127.0.0.1 " + b.Port() +
        "\r\n#gamma 127.0.0.1 " + c.Port() + " kwC\r\nuC\r\n");
    EXPECT_EQ(blocks, expected) << bytes;
    // Masking out the owner bits, the made file, which holds the logins, must have no group or
    // other permissions.
    EXPECT_EQ(std::filesystem::status(made + ".txt").permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

TEST_F(MainFormScript, MissingAndUnreadableFilesOpenNothingButKeepTheHistory) {
    // A missing file opens nothing and gives one message, yet its path still becomes the first
    // history entry, s0.
    Run(Folder.File("nothere.txt"));
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QString::fromUtf8("所指定的腳本檔案不存在!"));
    win::TIniFile ini(Form->SettingsFileName);
    EXPECT_EQ(ini.ReadString("Script", "s0", "*"), Folder.File("nothere.txt"));
    EXPECT_TRUE(Form->Action("RunScript")->isEnabled());

    // A folder in the file's place cannot be read either.
    std::filesystem::create_directories(Folder.File("adir"));
    // The second failing path takes s0 and the first moves down to s1: the newest entry is always
    // on top.
    Run(Folder.File("adir"));
    EXPECT_EQ(Count(), 0);
    EXPECT_EQ(Messages.size(), 2u);
    EXPECT_EQ(ini.ReadString("Script", "s0", "*"), Folder.File("adir"));
    EXPECT_EQ(ini.ReadString("Script", "s1", "*"), Folder.File("nothere.txt"));
}

TEST_F(MainFormScript, CancelledDialogRunsNothingAndRestoresTheMenus) {
    // Returning false stands for Cancel: no file is read, no message is given, and the Run Script
    // item is enabled again.
    Form->ScriptDialogExec = [](TScriptDlg&) { return false; };
    Choose("RunScript");
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Messages.empty());
    EXPECT_TRUE(Form->Action("RunScript")->isEnabled());
    EXPECT_EQ(Form->OpenDialogFileName, "Script.txt");
}

// An empty file chosen in the real dialog opens nothing: the caption stays
// the fixed one, as after the last session's close, and names no site from
// the host box.
TEST_F(MainFormScript, EmptyFileRunThroughTheDialogLeavesTheFixedCaption) {
    const std::string empty = WriteScript("");
    // The host box holds an address first, so a caption built from the host box would differ from
    // the fixed one.
    testsupport::TypeOver(Form->HostNameComboBox->lineEdit(), QStringLiteral("127.0.0.1"));
    ASSERT_EQ(Form->windowTitle(), QString::fromUtf8(MainCaption));
    testsupport::TModalScript modal;
    // The modal script acts on the next dialog shown; if the widgets are not found it rejects the
    // dialog so the modal loop ends instead of waiting.
    modal.Then([&](QDialog* d) {
        auto* box = d->findChild<QComboBox*>(QStringLiteral("ScriptComboBox"));
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("OkBtn"));
        if (!box || !box->lineEdit() || !ok) {
            ADD_FAILURE() << "the script dialog has no file box or OK button";
            d->reject();
            return;
        }
        testsupport::TypeOver(box->lineEdit(), QString::fromStdString(empty));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Choose("RunScript");
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Form->windowTitle().toStdString(), std::string(MainCaption));
}

// While a run is in progress, a progress pass that gives the locked commands
// back leaves Run Script off, and a second run (a click or the start-up
// request arriving meanwhile) starts nothing.
TEST_F(MainFormScript, ARunningScriptIsNeitherReopenedNorNested) {
    int dialogs = 0;
    bool offDuringRun = false;
    // Inside the dialog, a lock and unlock of the commands stands for a progress pass, and a
    // second Run Script request arrives while the first run is still open.
    Form->ScriptDialogExec = [&](TScriptDlg&) {
        ++dialogs;
        Form->EnableCommands(false);
        Form->EnableCommands(true);
        offDuringRun = !Form->Action("RunScript")->isEnabled();
        Form->RunScriptClick(nullptr); // the start-up request meanwhile
        return false;
    };
    Choose("RunScript");
    // One dialog in all: the nested request opened none.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(offDuringRun);
    // After the run ends both the Run Script and the preferences items are usable again.
    EXPECT_TRUE(Form->Action("RunScript")->isEnabled());
    EXPECT_TRUE(Form->Action("SetPreference")->isEnabled());
}

TEST_F(MainFormScript, DialogHistoryKeysAndClear) {
    // History entries at s0 and s2 with no s1: the dialog reads both, in key order, skipping the
    // gap.
    win::TIniFile(Form->SettingsFileName).WriteString("Script", "s0", "one.txt");
    win::TIniFile(Form->SettingsFileName).WriteString("Script", "s2", "two.txt");
    std::string open = "x.txt";
    {
        TScriptDlg d(Form->SettingsFileName, open);
        ASSERT_EQ(d.History, (std::vector<std::string>{"one.txt", "two.txt"}));
        EXPECT_EQ(d.ScriptComboBox->currentText(), "one.txt");
        EXPECT_TRUE(d.OkBtn->isEnabled());
        d.show();
        QLineEdit* line = d.ScriptComboBox->lineEdit();
        // Ctrl+Delete on a name not in the history only swallows the key.
        sessiontest::TypeOver(line, "other.txt");
        QTest::keyClick(line, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(d.History.size(), 2u);
        EXPECT_EQ(d.ScriptComboBox->currentText(), "other.txt");
        // On the last entry: it goes, the one above is shown.
        sessiontest::TypeOver(line, "two.txt");
        QTest::keyClick(line, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(d.History, (std::vector<std::string>{"one.txt"}));
        EXPECT_EQ(d.ScriptComboBox->currentText(), "one.txt");
        // With the file box empty, OK is disabled.
        sessiontest::TypeOver(line, "");
        EXPECT_FALSE(d.OkBtn->isEnabled());
    }
    // Once the first dialog is gone there is no s1 entry: the one remaining name was not stored in
    // the gap.
    EXPECT_EQ(win::TIniFile(Form->SettingsFileName).ReadString("Script", "s1", "*"), "*");
    {
        TScriptDlg d(Form->SettingsFileName, open);
        d.ConfirmClear = [] { return true; };
        d.show();
        // ConfirmClear answers yes; the history empties, and after the dialog closes the whole
        // Script section is gone.
        QTest::mouseClick(d.ClearBtn, Qt::LeftButton);
        EXPECT_TRUE(d.History.empty());
    }
    EXPECT_FALSE(win::TIniFile(Form->SettingsFileName).SectionExists("Script"));
}

TEST_F(MainFormScript, EditCreatesAMissingFileAndStartsTheEditorWithIt) {
    std::string open;
    std::vector<std::string> started;
    TScriptDlg d(Form->SettingsFileName, open);
    // The started program and its arguments are recorded in one flat list instead of running
    // anything.
    d.StartProgram = [&](const std::string& p, const std::vector<std::string>& args, std::string*) {
        started.push_back(p);
        started.insert(started.end(), args.begin(), args.end());
        return true;
    };
    // The blank in the name checks that the path reaches the editor as one argument.
    const std::string f = Folder.File("new script.txt");
    d.show();
    sessiontest::TypeOver(d.ScriptComboBox->lineEdit(), QString::fromStdString(f));
    QTest::mouseClick(d.EditBtn, Qt::LeftButton);
    EXPECT_EQ(started, (std::vector<std::string>{"xdg-open", f}));
    EXPECT_TRUE(std::filesystem::exists(f));
    // Edit closes the dialog as rejected, so no script runs.
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_F(MainFormScript, MoveToTakesTheDialogsPlaceAndKeepsIt) {
    TLoginPeer &a = Peer("x"), &b = Peer("y");
    // The two blocks place their windows at (5, 5) and (50, 60) before Move To is chosen.
    Run(WriteScript("#a 127.0.0.1 " + a.Port() + "\r\n%POSITION 5 5\r\n#b 127.0.0.1 " + b.Port() +
                    "\r\n%POSITION 50 60\r\n"));
    ASSERT_EQ(Count(), 2);
    Form->Settings.MoveToX = 7;
    Form->Settings.MoveToY = 9;
    testsupport::TModalScript modal;
    modal.Then([](QDialog* d) {
        auto spins = d->findChildren<QSpinBox*>();
        ASSERT_EQ(spins.size(), 2);
        // Summing checks that the stored 7 and 9 are shown without depending on which spin box
        // findChildren lists first.
        EXPECT_EQ(spins[0]->value() + spins[1]->value(), 16) << "opens with the stored place";
        sessiontest::TypeOverSpin(spins[0], "40");
        sessiontest::TypeOverSpin(spins[1], "30");
        // Return in the second spin box accepts the dialog; both windows then go to (40, 30), and
        // the settings keep the new place.
        QTest::keyClick(spins[1], Qt::Key_Return);
    });
    Choose("MoveTo");
    EXPECT_EQ(Form->Settings.MoveToX, 40);
    EXPECT_EQ(Form->Settings.MoveToY, 30);
    EXPECT_EQ(Form->FormOf(&S(0))->pos(), QPoint(40, 30));
    EXPECT_EQ(Form->FormOf(&S(1))->pos(), QPoint(40, 30));
}

// ---- Made scripts run again, and a real shell ------------------------------------------

namespace {

// Counts matches that do not overlap, resuming after each one: "aa" in "aaaa" counts 2, in "aaa"
// counts 1.
int Occurrences(const std::string& hay, const std::string& needle) {
    int n = 0;
    for (std::size_t at = hay.find(needle); at != std::string::npos;
         at = hay.find(needle, at + needle.size()))
        ++n;
    return n;
}

// True when one shown row is exactly `line`.
bool ShownLine(const std::string& screen, const std::string& line) {
    std::size_t start = 0;
    // start may equal the size, so an empty last row after a final newline is also compared; after
    // it start passes the size and the loop ends.
    while (start <= screen.size()) {
        std::size_t end = screen.find('\n', start);
        if (end == std::string::npos) end = screen.size();
        // Comparing exactly end - start characters means a row matches only when it equals the
        // whole line, so "script" does not match the row "echo sc''ript".
        if (screen.compare(start, end - start, line) == 0) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

TEST_F(MainFormScript, MadeScriptRunAgainGivesTheSameHostsKeywordsAndLogins) {
    TLoginPeer &a = Peer("kwA"), &b = Peer("kwB"), &c = Peer("kwC");
    // Gamma's login holds a ^M, an @wait@ text and a tab, all of which must come back unchanged
    // from the made file.
    Run(WriteScript("#alpha 127.0.0.1 " + a.Port() + " kwA\r\nuA\r\npa\r\n#beta 127.0.0.1 " +
                    b.Port() + "\r\n#gamma 127.0.0.1 " + c.Port() + " kwC\r\nuC^M@wait@w\tc\r\n"));
    ASSERT_EQ(Count(), 3);
    // Alpha's two login lines arrive as "uA", CR, "pa".
    ASSERT_TRUE(WaitFor([&] { return a.Received().find("uA\rpa") != std::string::npos; }));
    ASSERT_TRUE(WaitFor([&] { return c.Received().find("uC\r") != std::string::npos; }));
    // A fourth session whose name holds a blank would read back as another
    // host: it is left out, and the user is told which one.
    TLoginPeer& d = Peer("kwD");
    Run(WriteScript("#delta 127.0.0.1 " + d.Port() + " kwD\r\nuD\r\n"));
    ASSERT_EQ(Count(), 4);
    // A site name with a blank would read back as a different host, so Make Script leaves this
    // session out and says which.
    S(3).SiteName = "two words";
    const std::string made = Folder.File("made.bks");
    Form->ScriptConfirm = [] { return true; };
    Form->ScriptSaveName = [&] { return made; };
    Messages.clear();
    Choose("MakeScript");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_NE(Messages[0].indexOf(QStringLiteral("two words")), -1) << Messages[0].toStdString();

    Run(made); // a name with an extension stays as chosen
    // Seven sessions: the four connected ones stay and the made file opens three new ones, without
    // delta.
    ASSERT_EQ(Count(), 7) << "the connected sessions are not reused";
    for (int i = 0; i < 3; ++i) {
        TConnection &was = S(i), &now = S(4 + i);
        EXPECT_EQ(now.SiteName, was.SiteName) << i;
        EXPECT_EQ(now.HostName(), was.HostName()) << i;
        EXPECT_EQ(now.Port(), was.Port()) << i;
        EXPECT_EQ(now.SavedKeyWord, was.SavedKeyWord) << i;
        EXPECT_EQ(now.SavedTriggerCnt, was.SavedTriggerCnt) << i;
        EXPECT_EQ(now.LoginScript, was.LoginScript) << i;
    }
    // The stored login joins alpha's two lines with ^M, the form the first script used on one line
    // elsewhere.
    EXPECT_EQ(S(4).LoginScript, "uA^Mpa");
    EXPECT_EQ(S(6).LoginScript, "uC^M@wait@w\tc");
    // Each peer logged in once per run; the one without a keyword was sent
    // nothing, and the left-out session's peer was not dialled again.
    ASSERT_TRUE(WaitFor([&] { return Occurrences(a.Received(), "uA\rpa") == 2; })) << a.Received();
    ASSERT_TRUE(WaitFor([&] { return Occurrences(c.Received(), "uC\r") == 2; })) << c.Received();
    // Beta's peer was dialled once per run yet received none of the login characters, having no
    // keyword to wait for.
    EXPECT_EQ(b.Server->Accepted(), 2);
    EXPECT_EQ(b.Received().find_first_of("uApC"), std::string::npos) << b.Received();
    // Delta's peer was dialled only by the run that opened it.
    EXPECT_EQ(d.Server->Accepted(), 1);
}

TEST_F(MainFormScript, BlocksOnTelnetdRunTheirCommandsEachOnItsOwnScreen) {
    // Runs against a real busybox telnetd, skipped when busybox or its telnetd applet is absent.
    if (!testpeer::HaveProgram("/bin/busybox")) GTEST_SKIP() << "busybox not installed";
    std::string out;
    if (testpeer::RunCommand("/bin/busybox telnetd --help", out) == 127 ||
        out.find("telnetd") == std::string::npos)
        GTEST_SKIP() << "busybox has no telnetd";
    // The login program: a shell with a prompt of the test's own.
    const std::string login = Folder.File("login.sh");
    TScratchFolder::Write(login,
                          "#!/bin/sh\nPS1='bp-test$ '\nexport PS1\nexec /bin/busybox sh -i\n");
    ::chmod(login.c_str(), 0700);
    const std::uint16_t port = testpeer::FreePort();
    // -F keeps telnetd in the foreground as the child process itself, -b binds it to loopback on
    // the free port, and -l runs the login script instead of a login prompt.
    testpeer::TChildProcess telnetd(
        {"/bin/busybox", "telnetd", "-F", "-b", "127.0.0.1:" + std::to_string(port), "-l", login});
    // Waits up to five seconds for the listener, so the sessions do not connect before telnetd is
    // ready.
    ASSERT_TRUE(testpeer::WaitForListener(port, 5000));
    // The commands echo as typed ("sc''ript"); only their output is the
    // word alone on a row. The empty line after each is its Enter.
    Run(WriteScript("#one 127.0.0.1 " + std::to_string(port) +
                    " bp-test$\r\necho sc''ript\r\n\r\n%POSITION 0 0\r\n#two 127.0.0.1 " +
                    std::to_string(port) + " bp-test$\r\necho tw''o\r\n\r\n"));
    ASSERT_EQ(Count(), 2);
    ASSERT_TRUE(WaitFor([&] { return ShownLine(sessiontest::ScreenText(S(0)), "script"); }))
        << sessiontest::ScreenText(S(0));
    ASSERT_TRUE(WaitFor([&] { return ShownLine(sessiontest::ScreenText(S(1)), "two"); }))
        << sessiontest::ScreenText(S(1));
    // Each output shows only on its own session's screen, so the two blocks' commands did not
    // cross.
    EXPECT_FALSE(ShownLine(sessiontest::ScreenText(S(0)), "two"));
    EXPECT_FALSE(ShownLine(sessiontest::ScreenText(S(1)), "script"));
    EXPECT_EQ(S(0).TriggerCnt(), 0) << "the keyword fired once";
}

TEST_F(MainFormScript, HistoryEntryInTheFileSystemsOwnBytesRunsThatFile) {
    // Big5 bytes in the name: not UTF-8, so the box shows it with stand-ins.
    TLoginPeer& a = Peer("kw");
    // The file name holds bytes that are not UTF-8, so the name must reach the file system
    // unchanged through the dialog's box.
    const std::string file = Folder.File("\xB8\xD5 old.txt");
    TScratchFolder::Write(file, "#old 127.0.0.1 " + a.Port() + " kw\r\nfrom history\r\n");
    win::TIniFile(Form->SettingsFileName).WriteString("Script", "s0", file);
    win::TIniFile(Form->SettingsFileName).WriteString("Script", "s1", Folder.File("other.txt"));
    // OK on the entry the dialog opens with.
    Form->ScriptDialogExec = [](TScriptDlg&) { return true; };
    Choose("RunScript");
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    ASSERT_EQ(Count(), 1);
    EXPECT_TRUE(WaitFor([&] { return a.Received().find("from history") != std::string::npos; }));
    win::TIniFile ini(Form->SettingsFileName);
    // Running the top entry leaves the history as it was, without a second copy of the name at s2.
    EXPECT_EQ(ini.ReadString("Script", "s0", "*"), file);
    EXPECT_EQ(ini.ReadString("Script", "s1", "*"), Folder.File("other.txt"));
    EXPECT_EQ(ini.ReadString("Script", "s2", "*"), "*");
}

// A picture for a reviewer, not a test: run by hand with
// --gtest_also_run_disabled_tests when BP_SCREENSHOTS names a folder (best
// under a real display server, e.g. Xvfb): a script run that opened three
// sessions at their places.
TEST_F(MainFormScript, DISABLED_Screenshot) {
    const char* dir = std::getenv("BP_SCREENSHOTS");
    // Skipped unless BP_SCREENSHOTS names a folder, so a run with disabled tests enabled still
    // needs the variable.
    if (!dir) GTEST_SKIP() << "no picture folder";
    TLoginPeer &a = Peer("first"), &b = Peer("second"), &c = Peer("third");
    Form->resize(1100, 800);
    Run(WriteScript("#alpha 127.0.0.1 " + a.Port() + " first\r\nuser-a\r\n%POSITION 10 10\r\n" +
                    "#beta 127.0.0.1 " + b.Port() + " second\r\nuser-b\r\n%POSITION 180 140\r\n" +
                    "#gamma 127.0.0.1 " + c.Port() + " third\r\nuser-c\r\n%POSITION 350 270\r\n"));
    ASSERT_EQ(Count(), 3);
    ASSERT_TRUE(WaitFor([&] {
        return ScreenHas(S(0), "hello first") && ScreenHas(S(1), "hello second") &&
               ScreenHas(S(2), "hello third") && c.Received().find("user-c") != std::string::npos;
    }));
    EXPECT_EQ(Form->FormOf(&S(2))->pos(), QPoint(350, 270));
    // A condition that never holds makes this a plain half-second wait, letting the windows paint
    // before the grab.
    WaitFor([] { return false; }, 500);
    Form->grab().save(QString::fromLocal8Bit(dir) + "/script-three-sessions.png");
}

TEST_F(MainFormScript, PipeInTheFilesPlaceIsRefusedWithItsReasonAndNothingWaits) {
    // Opening a pipe nobody writes to would wait for ever.
    const std::string fifo = Folder.File("pipe.txt");
    // A named pipe with no writer stands in the file's place; the run must refuse it and give its
    // reason instead of opening it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Run(fifo);
    EXPECT_EQ(Count(), 0);
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].startsWith(QString::fromUtf8("無法讀取腳本檔案 ")))
        << Messages[0].toStdString();
    // The message names the pipe's path exactly once.
    EXPECT_EQ(Messages[0].count(QString::fromStdString(fifo)), 1) << Messages[0].toStdString();
    // The refused path still becomes the first history entry, and both menu items are usable
    // again.
    EXPECT_EQ(win::TIniFile(Form->SettingsFileName).ReadString("Script", "s0", "*"), fifo);
    EXPECT_TRUE(Form->Action("RunScript")->isEnabled());
    EXPECT_TRUE(Form->Action("DontLogin")->isEnabled());
}

TEST_F(MainFormScript, MegabyteLoginWithCarriageReturnLinesAndNulBytesReachesThePeerWhole) {
    TLoginPeer& a = Peer("kw");
    // Lines end at lone CRs, the last has no end; a NUL byte stays in the
    // login, the big line is sent as it is.
    std::string big(1 << 20, 'x');
    // Every 4096th byte becomes a letter cycling a to z: offset 0 gets 'a', 4096 gets 'b', 26 *
    // 4096 gets 'a' again, so a chunk arriving out of order makes find(big) fail.
    for (std::size_t i = 0; i < big.size(); i += 4096)
        big[i] = static_cast<char>('a' + (i / 4096) % 26);
    const std::string file =
        WriteScript("#big 127.0.0.1 " + a.Port() + " kw\r%POSITION 99999999999 -5\r" +
                    std::string("n\0ul", 4) + "\r" + big);
    Run(file);
    ASSERT_EQ(Count(), 1);
    // The stored login is the 4 bytes of "n\0ul", the two characters ^M joining the lines, and the
    // whole big line.
    EXPECT_EQ(S(0).LoginScript.size(), 4 + 2 + big.size());
    // The window ends at (0, -5): the out-of-range x gives 0 and the negative y is kept.
    EXPECT_EQ(Form->FormOf(&S(0))->pos(), QPoint(0, -5));
    ASSERT_TRUE(WaitFor([&] { return a.Received().find(big) != std::string::npos; }))
        << a.Received().size();
    // The NUL byte reaches the peer inside the first login line, followed by its CR.
    EXPECT_NE(a.Received().find(std::string("n\0ul\r", 5)), std::string::npos);
}

TEST_F(MainFormScript, DontLoginKeepsReusedAndNewSessionsFromLoggingIn) {
    bptest::TScriptedServer gone([](int fd, int) { bptest::SendAll(fd, "bye\r\n"); });
    sessiontest::TypeAndConnect(*Form, "127.0.0.1", QString::fromStdString(gone.PortStr()));
    ASSERT_EQ(Count(), 1);
    ASSERT_TRUE(WaitFor([&] { return !S(0).IsConnected() && !S(0).Busy && gone.Idle(); }));
    // Don't Login is set before the run; the idle session takes the first block and a new session
    // opens for the second.
    Choose("DontLogin");
    ASSERT_TRUE(Form->Action("DontLogin")->isChecked());
    TLoginPeer &a = Peer("kwA"), &b = Peer("kwB");
    Run(WriteScript("#alpha 127.0.0.1 " + a.Port() + " kwA\r\nua\r\n\r\n#beta 127.0.0.1 " +
                    b.Port() + " kwB\r\nub\r\n\r\n"));
    ASSERT_EQ(Count(), 2) << "the idle session takes the first block";
    ASSERT_TRUE(
        WaitFor([&] { return ScreenHas(S(0), "hello kwA") && ScreenHas(S(1), "hello kwB"); }));
    // The 300 ms pause gives a login that would be sent time to arrive before the peers' bytes are
    // checked for the 'u' both logins begin with.
    bptest::SleepMs(300);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(S(i).TriggerCnt(), 0) << i;
    EXPECT_EQ(a.Received().find('u'), std::string::npos) << a.Received();
    EXPECT_EQ(b.Received().find('u'), std::string::npos) << b.Received();
    // The item stays as the user set it, usable again.
    EXPECT_TRUE(Form->Action("DontLogin")->isChecked());
    EXPECT_TRUE(Form->Action("DontLogin")->isEnabled());
}
