// The edit, save, upload, find, trace and preferences commands of the main
// window on real sessions connected to recording peers on loopback.
#include "QuietEnvironment.h"
#include "SessionPeers.h"
#include "UserInput.h"
#include "support/ClickButton.h"
#include "support/ModalScript.h"
#include "support/SandboxHome.h"
#include "support/ScriptedServer.h"

#include "dialogs/FindDialog.h"
#include "dialogs/PreferenceDialog.h"
#include "dialogs/TraceDialog.h"
#include "platform/CodePage.h"
#include "platform/QtMessageLoop.h"
#include "screen/ScreenExport.h"
#include "screen/core/ScreenDump.h"
#include "screen/core/VtInterpreter.h"
#include "session/Connection.h"
#include "session/DetachedForm.h"
#include "session/core/NetworkUp.h"
#include "session/core/ProfileEdit.h"
#include "session/kvMainForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "../support/Unprivileged.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

using sessiontest::ScreenHas;
using sessiontest::WaitFor;

namespace {

using sessiontest::Dir;
using sessiontest::Home;
using TTestEnvironment = sessiontest::TSandboxEnvironment;

// A peer that sends a greeting, then records everything it receives.
struct TRecorder {
    // Guards Got: the peer thread appends to it while the test thread reads it through Received.
    std::mutex Lock;
    // Every byte the peer has read, telnet negotiation included; tests pass it through Payload
    // before comparing.
    std::string Got;
    // Sent once as the connection opens. Tests change it before ConnectRecorder to put text on the
    // screen, e.g. 400 filler lines that push earlier rows into the history.
    std::string Greeting = "ready\r\n";
    // Returns a copy taken under the lock, so the caller can scan it while the peer keeps
    // appending.
    std::string Received() {
        std::lock_guard g(Lock);
        return Got;
    }
};

// Written in binary mode so the line ends stay exactly as given (CRLF, LF or CR). The path is
// returned so it can become NextFile.
std::string WriteFile(const std::string& name, const std::string& bytes) {
    const std::string path = Dir("files") + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Builds the text of a trace file: a "trace" line, then one line per 16 bytes with a six-digit hex
// offset and each byte as two hex digits and a space. For example, 20 bytes give "  0x000000 "
// with 16 pairs, then "  0x000010 " with 4.
std::string TraceOf(const std::string& data) {
    std::string out = "trace\r\n";
    for (std::size_t i = 0; i < data.size(); i += 16) {
        char head[32];
        std::snprintf(head, sizeof head, "  0x%06zX ", i);
        out += head;
        for (std::size_t k = i; k < std::min(data.size(), i + 16); ++k) {
            char pair[4];
            // The cast to unsigned char makes a byte such as 0x9B print as "9B" and not as a
            // sign-extended value.
            std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(data[k]));
            out += pair;
        }
        out += "\r\n";
    }
    return out;
}

// Each test gets a fresh main window that is already shown. ConnectRecorder gives it at most one
// recording peer, and file questions are answered from NextFile.
struct EditTest : ::testing::Test {
    // Runs once for the suite, so the home sandbox, the print server, the message loop and the
    // probe are set up a single time.
    static void SetUpTestSuite() {
        Home();
        // The print system's only server is a socket that does not exist, so
        // no test finds (or prints on) a printer of the machine.
        ::setenv("CUPS_SERVER", (Dir("cups") + "none.sock").c_str(), 1);
        win::InstallQtMessageLoop();
        // The probe answers true for every check, so connects in these tests never depend on the
        // machine's network state.
        session::SetNetworkProbe([] { return true; });
    }
    void SetUp() override {
        Form = std::make_unique<TkvMainForm>(std::vector<std::string>{},
                                             std::make_unique<TTestEnvironment>());
        Form->show();
        // Stopping the housekeeping timer keeps its ticks from running between the scripted steps.
        Form->FlashTimer->stop();
        // Closed sessions stay listed and are not reconnected, so the session list only changes
        // when a test changes it.
        Form->Settings.Remove = false;
        Form->Settings.ReConnect = false;
        Form->Settings.Max = false;
        // Every file question gets NextFile without a dialog. An empty NextFile acts as a
        // cancelled question (see CancelledQuestionsPrintNothing).
        Form->ChooseFileName = [this](const std::string&, bool) {
            std::string n = NextFile;
            return n;
        };
    }
    void TearDown() override {
        // The window and its sessions go first, then the peer, whose read loop ends when the
        // connection closes or after 30 s of silence.
        Form.reset();
        Server.reset();
    }
    // Chooses the command `name` from the menu bar with the mouse.
    void Choose(const char* name) {
        EXPECT_TRUE(sessiontest::ChooseMenuItem(*Form, Form->Action(QString::fromLatin1(name))))
            << name;
    }

    // Drags the mouse over the screen from cell (c0, r0) to (c1, r1).
    void Drag(int c0, int r0, int c1, int r1) {
        // Press at the centre of the first cell, move through the midpoint, then to the last cell
        // and release. The moves between press and release let the screen build a selection.
        TConnection& s = S();
        QTest::mousePress(&s, Qt::LeftButton, {}, s.CellRect(c0, r0).center());
        QTest::mouseMove(&s, s.CellRect((c0 + c1) / 2, (r0 + r1) / 2).center());
        QTest::mouseMove(&s, s.CellRect(c1, r1).center());
        QTest::mouseRelease(&s, Qt::LeftButton, {}, s.CellRect(c1, r1).center());
    }
    // ok picks OK or Cancel for the dialog; questions is the number of yes-answered questions the
    // edit is expected to raise (two in the clear-buttons test).
    void Preferences(std::function<void(TPreferenceDlg&)> edit, bool ok = true, int questions = 0) {
        sessiontest::ChoosePreferences(*Form, std::move(edit), ok, questions);
    }

    // Connects one session to a recording peer; true once it shows the greeting.
    bool ConnectRecorder() {
        Server = std::make_unique<bptest::TScriptedServer>(
            [this](int fd, int) {
                // The greeting goes out first. After that every chunk read is appended under the
                // lock until the socket closes, errors, or stays silent for 30 s.
                bptest::SendAll(fd, Rec.Greeting);
                char buf[65536];
                for (;;) {
                    if (!bptest::detail::WaitReadable(fd, bptest::detail::NowMs() + 30000)) break;
                    const ssize_t n = ::read(fd, buf, sizeof buf);
                    if (n <= 0) break;
                    std::lock_guard g(Rec.Lock);
                    Rec.Got.append(buf, static_cast<std::size_t>(n));
                }
            },
            true);
        // Types the host and the peer's port into the main window and connects, as a user would.
        sessiontest::TypeAndConnect(*Form, "127.0.0.1", QString::fromStdString(Server->PortStr()));
        // Waiting for "ready" on the screen, not only for IsConnected, proves the greeting got
        // through before the test starts sending.
        return WaitFor([&] {
            return Form->CurrentSession >= 0 && S().IsConnected() && ScreenHas(S(), "ready");
        });
    }
    // A CurrentSession of -1 becomes a huge index, so at() throws instead of reading outside the
    // list.
    TConnection& S() { return *Form->Sessions.at(static_cast<std::size_t>(Form->CurrentSession)); }

    std::unique_ptr<TkvMainForm> Form;
    std::unique_ptr<bptest::TScriptedServer> Server;
    TRecorder Rec;
    // The answer the next file question gets. Tests set it before each command that asks.
    std::string NextFile;
};

// Telnet negotiation bytes (IAC ...) the peer may receive first are cut.
std::string Payload(const std::string& got) {
    // Strips telnet commands (byte 255). 255 255 stays as one literal 0xFF. 251–254 skip the
    // command and its option byte. 250 skips to the end of the sub-negotiation (FF F0), or to the
    // end of the data if none is found. Any other command skips two bytes. For example,
    // "\xFF\xFB\x01ab" gives "ab". A lone 255 as the last byte is kept.
    std::string out;
    for (std::size_t i = 0; i < got.size(); ++i) {
        const auto c = static_cast<unsigned char>(got[i]);
        if (c == 255 && i + 1 < got.size()) {
            const auto cmd = static_cast<unsigned char>(got[i + 1]);
            if (cmd == 255) {
                out.push_back('\xFF');
                ++i;
            } else if (cmd >= 251 && cmd <= 254) {
                // Together with the loop's ++i this skips three bytes: IAC, the command and the
                // option.
                i += 2;
            } else if (cmd == 250) {
                const std::size_t se = got.find("\xFF\xF0", i);
                // Setting i to the FF of FF F0 lets the loop's ++i step past the F0 as well.
                i = se == std::string::npos ? got.size() : se + 1;
            } else {
                ++i;
            }
            continue;
        }
        out.push_back(static_cast<char>(c));
    }
    return out;
}

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The pages of a PDF file: its page objects ("/Type /Page", not "/Pages").
int PdfPages(const std::string& path) {
    const std::string pdf = ReadAll(path);
    // Returns -1 when the file does not start with a PDF header, so a failed print cannot pass for
    // zero pages.
    if (pdf.rfind("%PDF-", 0) != 0) return -1;
    const std::string key = "/Type /Page";
    int n = 0;
    for (std::size_t at = pdf.find(key); at != std::string::npos; at = pdf.find(key, at + 1))
        if (at + key.size() >= pdf.size() || pdf[at + key.size()] != 's') ++n;
    return n;
}

// Lines of `font` that fit on one page of `printer`.
int LinesPerPage(QPrinter& printer, const QFont& font) {
    // The metrics are measured on the printer device so the line spacing is in the same pixels as
    // the paint rectangle. The integer division drops a partial line at the foot of the page.
    const QFontMetrics fm(font, &printer);
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    return page.height() / fm.lineSpacing();
}

} // namespace

TEST_F(EditTest, UploadEndsLinesWithOneCrWhateverTheFileUsed) {
    ASSERT_TRUE(ConnectRecorder());
    const std::string expect = "a\rb\rc";
    std::string all;
    QAction* upload = Form->Action(QStringLiteral("Upload"));
    ASSERT_TRUE(upload->isEnabled()); // the menu item, not only the handler
    // CRLF, LF and CR files, with or without a final line end, must each arrive as "a\rb\rc". all
    // grows by one copy per upload, so each wait looks for everything sent so far.
    for (const char* body : {"a\r\nb\r\nc\r\n", "a\nb\nc", "a\rb\rc\r"}) {
        NextFile = WriteFile("up.txt", body);
        Choose("Upload");
        all += expect;
        ASSERT_TRUE(WaitFor([&] { return Payload(Rec.Received()).find(all) != std::string::npos; }))
            << Payload(Rec.Received());
    }
    // Exact equality proves that no extra bytes, such as a trailing CR or a doubled line end, were
    // sent.
    EXPECT_EQ(Payload(Rec.Received()), all);
}

TEST_F(EditTest, LargeUploadArrivesWholeAndInOrder) {
    ASSERT_TRUE(ConnectRecorder());
    std::string body, expect;
    // About 5 MiB of lines. The expected stream joins them with a single CR and has no line end
    // after the last one.
    for (int i = 0; body.size() < 5u * 1024 * 1024; ++i) {
        const std::string line = "line " + std::to_string(i) + " of the upload";
        body += line + "\n";
        if (!expect.empty()) expect += "\r";
        expect += line;
    }
    NextFile = WriteFile("big.txt", body);
    Choose("Upload");
    ASSERT_TRUE(WaitFor([&] { return Payload(Rec.Received()).size() >= expect.size(); }, 60000));
    // EXPECT_TRUE on == keeps a failure from printing megabytes of text.
    EXPECT_TRUE(Payload(Rec.Received()) == expect);
}

TEST_F(EditTest, UnreadableUploadSaysWhyAndSendsNothing) {
    ASSERT_TRUE(ConnectRecorder());
    NextFile = Dir("files") + "missing.txt";
    testsupport::TModalScript boxes;
    // One OK is queued for the error box. The box's text must name the file.
    boxes.Ok();
    Choose("Upload");
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("missing.txt"), std::string::npos);
    // The pause and event pass give a late send a chance to reach the peer before the check that
    // nothing arrived.
    bptest::SleepMs(100);
    QApplication::processEvents();
    EXPECT_EQ(Payload(Rec.Received()), "");
}

TEST_F(EditTest, CopyNeedsASelectionAndClearsIt) {
    ASSERT_TRUE(ConnectRecorder());
    // Copy without a selection must leave the clipboard as it was.
    QApplication::clipboard()->setText("untouched");
    Choose("Copy");
    EXPECT_EQ(QApplication::clipboard()->text(), "untouched");
    // The greeting's line ends with CRLF, so "ready" sits on the row above the cursor. Columns 0–4
    // cover exactly that word.
    Drag(0, S().Screen().CursorY - 1, 4, S().Screen().CursorY - 1);
    ASSERT_TRUE(S().SelectionShown);
    Choose("Copy");
    EXPECT_EQ(QApplication::clipboard()->text().trimmed(), "ready");
    EXPECT_FALSE(S().SelectionShown);
    // Copy stays available after copying unless copy-on-select mode is on, where the command is
    // turned off.
    EXPECT_TRUE(Form->Action("Copy")->isEnabled() || !Form->Settings.CopyMark);
}

TEST_F(EditTest, SaveIntoAReadOnlyFolderShowsTheBoxAndSavesOtherwise) {
    if (testpeer::RanUnprivileged()) return;
    ASSERT_TRUE(ConnectRecorder());
    const std::string locked = Dir("locked");
    ::chmod(locked.c_str(), 0500);
    NextFile = locked + "screen.txt";
    testsupport::TModalScript boxes;
    boxes.Ok();
    Choose("SaveScreen");
    ::chmod(locked.c_str(), 0700);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("screen.txt"), std::string::npos) << boxes.Texts[0];

    NextFile = Dir("files") + "screen.txt";
    Choose("SaveScreen");
    std::ifstream in(NextFile, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // The saved screen keeps CRLF line ends, so the greeting's row is found as "ready\r\n".
    EXPECT_NE(bytes.find("ready\r\n"), std::string::npos) << "the screen is saved where it may be";
}

// File dialog filters from the commands' filter strings: "*.*" is every
// file, and a programs filter ("*.exe") comes after "All files".
TEST(EditFilters, DesignFiltersBecomeDialogFilters) {
    // The pipe-separated description/pattern pairs become ";;"-separated Qt filters, with "*.*"
    // turned into "*".
    EXPECT_EQ(TkvMainForm::QtFilter("Text files (*.txt)|*.txt|All files (*.*)|*.*"),
              "Text files (*.txt);;All files (*)");
    // The programs filter is moved after "All files".
    EXPECT_EQ(TkvMainForm::QtFilter("Executable files (*.exe)|*.exe|All files (*.*)|*.*"),
              "All files (*);;Executable files (*.exe)");
    // A description without parentheses gets its patterns appended, with the ';' separators turned
    // into spaces.
    EXPECT_EQ(TkvMainForm::QtFilter("Sounds|*.wav;*.WAV"), "Sounds (*.wav *.WAV)");
}

TEST_F(EditTest, SaveWithoutSessionAsksNothing) {
    testsupport::TModalScript none;
    NextFile = Dir("files") + "never.txt";
    // Counts file questions. With no session none of the four commands may ask, and no file may
    // appear.
    int asked = 0;
    Form->ChooseFileName = [&](const std::string&, bool) {
        ++asked;
        return NextFile;
    };
    Choose("SaveScreen");
    Choose("SaveBuffer");
    Choose("Upload");
    Choose("LoadTrace");
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(std::filesystem::exists(NextFile));
}

TEST_F(EditTest, FindNextScrollsToAHitFarBackAndSelectsIt) {
    std::string text;
    text += "the needle is here\r\n";
    for (int i = 0; i < 400; ++i)
        text += "filler line " + std::to_string(i) + "\r\n";
    // 401 lines before "ready" push the needle far into the history; the TopRow check below
    // confirms it.
    Rec.Greeting = text + "ready\r\n";
    ASSERT_TRUE(ConnectRecorder());
    ASSERT_GT(S().Screen().TopRow(), 300);
    Choose("Find");
    TFForm* f = Form->FindForm;
    ASSERT_TRUE(f && f->isVisible());
    QApplication::setActiveWindow(f);
    QLineEdit* edit = f->FindComboBox->lineEdit();
    // Upper-case "NEEDLE" finds lower-case "needle", since case matching is not on in this test.
    testsupport::TypeOver(edit, "NEEDLE");
    testsupport::SetChecked(f->DownRadio, true);
    QTest::mouseClick(f->ResetBtn, Qt::LeftButton);
    Choose("FindNext");
    ASSERT_TRUE(S().SelectionShown);
    // SelTop is counted from the first row shown. Adding ViewRow gives the row in the whole
    // buffer; SelLeft and SelRight are both inclusive.
    const int row = S().SelTop() + S().Screen().ViewRow();
    std::string hit;
    for (int i = S().SelLeft(); i <= S().SelRight(); ++i)
        hit.push_back(static_cast<char>(S().Screen().Row(row).Cells[i].Char));
    EXPECT_EQ(hit, "needle");
    EXPECT_EQ(S().SelTop(), 0); // scrolled so that the hit is on the top row
    EXPECT_LT(S().Screen().ViewRow(), S().Screen().TopRow());
    // An optional screenshot for a manual look at the hit.
    if (const char* shot = std::getenv("BP_SCREENSHOT_DIR")) {
        Choose("Find");
        QApplication::processEvents();
        Form->grab().save(QString::fromUtf8(shot) + "/find-hit.png");
    }

    // Not found: the box, and the next step starts from the same place.
    testsupport::TModalScript boxes;
    boxes.Ok();
    testsupport::TypeOver(edit, "absent words");
    QTest::mouseClick(f->FindNextBtn, Qt::LeftButton);
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_EQ(boxes.Texts[0], "找不到 \"absent words\"");
    EXPECT_EQ(f->FindComboBox->itemText(0), "absent words");
    EXPECT_EQ(f->FindComboBox->itemText(1), "NEEDLE");
}

// With case matching on, the box searches for exactly what was typed, also
// when the history holds the same text in other letter case.
TEST_F(EditTest, CaseSensitiveFindSearchesForTheTypedText) {
    // Two lines that differ only in letter case, so a match that ignores case would stop on the
    // wrong one.
    Rec.Greeting = "first NEEDLE-42 here\r\nthen needle-42 there\r\nready\r\n";
    ASSERT_TRUE(ConnectRecorder());
    Choose("Find");
    TFForm* f = Form->FindForm;
    ASSERT_TRUE(f && f->isVisible());
    QApplication::setActiveWindow(f);
    // The indicator is clicked only when the box is off, since a second click would turn it off
    // again.
    if (!f->CaseCheckBox->isChecked()) testsupport::ClickIndicator(f->CaseCheckBox);
    ASSERT_TRUE(f->CaseCheckBox->isChecked());
    QLineEdit* edit = f->FindComboBox->lineEdit();
    auto hit = [&] {
        std::string text;
        if (!S().SelectionShown) return text;
        const int row = S().SelTop() + S().Screen().ViewRow();
        for (int i = S().SelLeft(); i <= S().SelRight(); ++i)
            text.push_back(static_cast<char>(S().Screen().Row(row).Cells[i].Char));
        return text;
    };
    // Clears the line with Ctrl+A and Delete, types the text, then starts the search with Enter or
    // with Find Next. ResetBtn is clicked first.
    auto search = [&](const char* typed, bool enter) {
        QTest::mouseClick(f->ResetBtn, Qt::LeftButton);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        if (enter)
            QTest::keyClick(edit, Qt::Key_Return);
        else
            QTest::mouseClick(f->FindNextBtn, Qt::LeftButton);
        QApplication::processEvents();
    };
    search("NEEDLE-42", true);
    EXPECT_EQ(hit(), "NEEDLE-42");
    ASSERT_EQ(f->FindComboBox->itemText(0), "NEEDLE-42");
    // Both ways of starting a search must use the typed lower-case text and put it first in the
    // history, not reuse the upper-case entry.
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "Find Next");
        search("needle-42", enter);
        EXPECT_EQ(f->FindComboBox->currentText(), "needle-42");
        EXPECT_EQ(hit(), "needle-42");
        EXPECT_EQ(f->FindComboBox->itemText(0), "needle-42");
    }
}

TEST_F(EditTest, FindSettingsReadBackAndBadOnesLoad) {
    const std::string path = Form->SettingsFileName;
    {
        // [Find] is rewritten with Big5 text, a direction of 7 and a place far off every screen,
        // before the find window first reads it.
        win::TIniText ini = session::ReadProfile(path);
        ini.EraseSection("Find");
        ini.Set("Find", "Str", win::Utf8ToBig5("中文"));
        ini.Set("Find", "Direction", "7");
        ini.Set("Find", "CaseSensitive", "1");
        ini.Set("Find", "Left", "-99999");
        ini.Set("Find", "Top", "99999");
        session::WriteProfile(path, ini);
    }
    // The find window reads them as the command first opens it.
    ASSERT_TRUE(ConnectRecorder());
    Choose("Find");
    TFForm* f = Form->FindForm;
    ASSERT_TRUE(f && f->isVisible());
    QApplication::setActiveWindow(f);
    // The stored place lies off every screen: the window comes back onto one.
    bool onScreen = false;
    // The window counts as on a screen if any screen's available area overlaps its frame.
    for (QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(f->frameGeometry());
    EXPECT_TRUE(onScreen) << f->x() << "," << f->y();
    EXPECT_EQ(f->FindComboBox->currentText(), QString::fromUtf8("中文"));
    // The out-of-range direction 7 loads as "down".
    EXPECT_TRUE(f->DownRadio->isChecked());
    EXPECT_TRUE(f->CaseCheckBox->isChecked());
    EXPECT_TRUE(f->FindNextBtn->isEnabled());
    // An empty search text turns Find Next off; typing text turns it back on.
    testsupport::TypeOver(f->FindComboBox->lineEdit(), "");
    EXPECT_FALSE(f->FindNextBtn->isEnabled());
    testsupport::TypeOver(f->FindComboBox->lineEdit(), "word");
    testsupport::ClickIndicator(f->UpRadio);
    // Destroying the form writes [Find]. With Up chosen the direction is stored as 0.
    Form.reset(); // [Find] is written as the window goes
    std::ifstream in(path);
    std::string ini((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(ini.find("Str=word"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Direction=0"), std::string::npos);
}

TEST_F(EditTest, TraceStepsOneByteAtATimeThenRunsThroughUnpaused) {
    ASSERT_TRUE(ConnectRecorder());
    // About 1 MiB of coloured rows; each row's colour digit is the data size so far modulo 8.
    std::string data = "\x1b[1;33mtraced\x1b[m text\r\n";
    while (data.size() < (1u << 20))
        data += "\x1b[3" + std::to_string(data.size() % 8) + "mrow " + std::to_string(data.size()) +
                "\x1b[m\r\n";
    NextFile = WriteFile("trace.txt", TraceOf(data));
    // The screen before the replay, to predict the result.
    TScreenBuffer expect;
    expect.SetMaxBufferRows(S().Screen().MaxBufferRows());
    expect.SetColumns(S().Screen().Columns());
    expect.SetRows(S().Screen().Rows());

    Choose("LoadTrace");
    // The trace starts paused, showing one byte at a time, and TraceBusy stays true until the
    // replay ends.
    ASSERT_TRUE(Form->TraceBusy);
    TTraceDlg* dlg = Form->TraceDlg;
    ASSERT_TRUE(dlg);
    // Two event passes let the replay take its first step: the memo then holds the ESC byte.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(dlg->TraceMemo->toPlainText(), "1B ");
    // Each Continue click steps one byte. Three clicks add "[", "1" and ";", giving "1B 5B 31 3B
    // ".
    for (int i = 0; i < 3; ++i) {
        QTest::mouseClick(dlg->ContinueBtn, Qt::LeftButton);
        for (int k = 0; k < 5; ++k)
            QApplication::processEvents();
    }
    EXPECT_EQ(dlg->TraceMemo->toPlainText(), "1B 5B 31 3B ");
    // A second start only brings the window forward.
    Choose("LoadTrace");
    EXPECT_TRUE(Form->TraceBusy);

    // Clearing the screen and history means the "row" found at the end can only come from the
    // replay.
    S().ClearScreen();
    S().Screen().ClearHistory();
    // Don't Stop lets the remaining megabyte run without pauses, with up to 60 s to finish.
    QTest::mouseClick(dlg->DontStopCheckBox, Qt::LeftButton);
    ASSERT_TRUE(dlg->DontStopCheckBox->isChecked());
    ASSERT_TRUE(WaitFor([&] { return !Form->TraceBusy; }, 60000));
    EXPECT_TRUE(ScreenHas(S(), "row"));
}

TEST_F(EditTest, TraceWithoutDataLinesSaysSoAndFreesTheCommand) {
    ASSERT_TRUE(ConnectRecorder());
    testsupport::TModalScript boxes;
    boxes.Ok();
    boxes.Ok();
    // A file whose only "  0x" line has no data bytes is rejected as not a trace. The missing file
    // gives a box that names it. Neither leaves TraceBusy set.
    NextFile = WriteFile("plain.txt", "no trace here\r\n  0x\r\n");
    Choose("LoadTrace");
    EXPECT_FALSE(Form->TraceBusy);
    NextFile = Dir("files") + "gone.txt";
    Choose("LoadTrace");
    EXPECT_FALSE(Form->TraceBusy);
    ASSERT_EQ(boxes.Texts.size(), 2u);
    EXPECT_EQ(boxes.Texts[0], "此檔案非追蹤檔的格式!");
    EXPECT_NE(boxes.Texts[1].find("gone.txt"), std::string::npos);
}

TEST_F(EditTest, PreferencesOkReachesTheSessions) {
    ASSERT_TRUE(ConnectRecorder());
    const QFont before = S().Font();
    // The session's own window, shown normal so its geometry can be compared before and after.
    TDetachedForm* win = Form->FormOf(&S());
    ASSERT_TRUE(win);
    win->showNormal();
    QApplication::processEvents();
    const QRect frame = win->geometry();
    // The system's font and colour pickers answer at once.
    Form->PreferenceDialogHook = [](TPreferenceDlg& d) {
        d.ChooseFont = [](QFont& f) {
            f.setPointSize(f.pointSize() + 6);
            return true;
        };
        d.ChooseColor = [](TColor& c) {
            c = 0x123456;
            return true;
        };
    };
    // Tabs are chosen by index: 0 for the buffer size, 1 for the font, 3 for the colours. Clicking
    // palette entry 1 and then the foreground and link samples gives both the picked colour.
    Preferences([](TPreferenceDlg& d) {
        testsupport::ClickTab(d.PageControl, 0);
        testsupport::TypeOverSpin(d.MaxBufferRowsSpinEdit, "3000");
        testsupport::ClickTab(d.PageControl, 1);
        testsupport::SetChecked(d.ApplyFontCheckBox, true);
        QTest::mouseClick(d.FontHotBitBtn, Qt::LeftButton);
        testsupport::ClickTab(d.PageControl, 3);
        testsupport::ClickIndicator(d.PaletteRadios[1]);
        QTest::mouseClick(d.TextForegroundSText, Qt::LeftButton);
        QTest::mouseClick(d.HttpHyperlinkSText, Qt::LeftButton);
        if (const char* shot = std::getenv("BP_SCREENSHOT_DIR"))
            d.grab().save(QString::fromUtf8(shot) + "/preferences-colours.png");
    });
    // The dialog remembers the last page shown, here the colours page.
    EXPECT_EQ(Form->LastPreferencePage, 3);
    EXPECT_EQ(Form->Settings.MaxBufferRows, 3000);
    EXPECT_EQ(S().Screen().MaxBufferRows(), 3000);
    EXPECT_EQ(Form->Settings.FgColors[1], 0x123456u);
    EXPECT_EQ(S().FgColorTable()[1], 0x123456u);
    EXPECT_EQ(S().HttpHyperlinkColor, 0x123456u);
    // The window grew for the bigger font (the screen then fits its font to
    // the client, rounding included), its left edge where it was.
    EXPECT_GT(S().Font().pointSize(), before.pointSize());
    // The window keeps its left edge and grows in both directions for the bigger font.
    EXPECT_EQ(win->geometry().left(), frame.left());
    EXPECT_GT(win->geometry().width(), frame.width());
    EXPECT_GT(win->geometry().height(), frame.height());
    EXPECT_TRUE(Form->Action("SetPreference")->isEnabled());
}

// Copy-on-select applies as the dialog closes: the copy commands follow at
// once. With right-button copy on, a right click pastes through the paste
// command, so the text reaches the peer as a typed paste would.
TEST_F(EditTest, CopyOnSelectAppliesAtOnceAndTheRightButtonPastes) {
    ASSERT_TRUE(ConnectRecorder());
    // Copy-on-select is turned off first so the Copy command starts enabled and the change is
    // visible.
    Form->Settings.CopyMark = false;
    Form->UpdateCommands();
    ASSERT_TRUE(Form->Action("Copy")->isEnabled());
    Preferences([](TPreferenceDlg& d) {
        testsupport::ClickTab(d.PageControl, 0);
        testsupport::SetChecked(d.CopyMarkCheckBox, true);
        testsupport::SetChecked(d.RightBtnCopyCheckBox, true);
    });
    EXPECT_TRUE(Form->Settings.CopyMark);
    // In copy-on-select mode both copy commands are off while Paste stays on.
    EXPECT_FALSE(Form->Action("Copy")->isEnabled());
    EXPECT_FALSE(Form->Action("CopyAnsi")->isEnabled());
    EXPECT_TRUE(Form->Action("Paste")->isEnabled());

    QApplication::clipboard()->setText("pasted");
    // With right-button copy on, a right click on the screen sends the clipboard to the peer as a
    // paste.
    QTest::mouseClick(&S(), Qt::RightButton, {}, S().CellRect(2, 2).center());
    EXPECT_TRUE(WaitFor([&] {
        return Payload(Rec.Received()).find("pasted") != std::string::npos;
    })) << Payload(Rec.Received());
    EXPECT_TRUE(Form->Action("Paste")->isEnabled()); // given back after the paste
}

TEST_F(EditTest, PreferencesCancelChangesNothing) {
    // A full copy of the settings. Cancel must keep them equal even after a typed value and a
    // clicked default.
    const TMainSettings before = Form->Settings;
    Preferences(
        [](TPreferenceDlg& d) {
            testsupport::ClickTab(d.PageControl, 0);
            testsupport::TypeOverSpin(d.MaxBufferRowsSpinEdit, "4000");
            EXPECT_EQ(d.MaxBufferRowsSpinEdit->value(), 4000); // typed, then cancelled
            testsupport::ClickTab(d.PageControl, 3);
            QTest::mouseClick(d.DefaultNormalSpeedButton, Qt::LeftButton);
        },
        false);
    EXPECT_TRUE(Form->Settings == before);
}

TEST_F(EditTest, PreferencesClearButtonsEmptyTheHostHistoryAndEveryBuffer) {
    ASSERT_TRUE(ConnectRecorder());
    // Sixty lines push rows into the history, so there is a buffer for the clear button to empty.
    for (int i = 0; i < 60; ++i)
        S().WriteStr("history line\r\n");
    ASSERT_GT(S().Screen().RowCount(), S().Screen().Rows());
    Drag(0, 2, 10, 3);
    ASSERT_TRUE(S().SelectionShown);
    Form->HostNameComboBox->addItem(QStringLiteral("127.0.0.9"));
    // The settings file gets a [Hosts] section and an unrelated one, to show that only [Hosts] is
    // removed.
    std::ofstream(Form->SettingsFileName, std::ios::binary)
        << "[Hosts]\r\n0=127.0.0.9\r\n[Other]\r\nKept=1\r\n";
    // Each button asks first; both questions are answered yes.
    Preferences(
        [](TPreferenceDlg& d) {
            testsupport::ClickTab(d.PageControl, 0);
            QTest::mouseClick(d.ClearHostButton, Qt::LeftButton);
            QTest::mouseClick(d.ClearBufferButton, Qt::LeftButton);
        },
        false, 2);
    // The host list is empty and its tooltip shows the plain label again.
    EXPECT_EQ(Form->HostNameComboBox->count(), 0);
    EXPECT_EQ(Form->HostNameComboBox->toolTip(), QString::fromUtf8("位址"));
    std::ifstream in(Form->SettingsFileName, std::ios::binary);
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(ini.find("[Hosts]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Kept=1"), std::string::npos) << ini;
    // Only the screen's own rows remain, and the selection over the cleared rows is gone.
    EXPECT_EQ(S().Screen().RowCount(), S().Screen().Rows());
    EXPECT_FALSE(S().SelectionShown);
}

TEST_F(EditTest, PopupKeepsTheLinkItOpenedOver) {
    Rec.Greeting = "see http://127.0.0.1/page here\r\nready\r\n";
    ASSERT_TRUE(ConnectRecorder());
    ASSERT_TRUE(WaitFor([&] { return !S().Hyperlinks().empty(); }));
    const THyperlinkInfo link = S().Hyperlinks()[0];
    // over is three cells into the link and off is forty cells to its right, on the same line
    // counted from the first row shown.
    const QPoint over = S().CellRect(link.Col + 3, link.Line - S().Screen().ViewRow()).center();
    const QPoint off = S().CellRect(link.Col + 40, link.Line - S().Screen().ViewRow()).center();
    // The pop-up opened by a right click on the screen over the link.
    auto popup = [&](const char* command) {
        QTest::mouseMove(&S(), over);
        ASSERT_EQ(S().HoverLinkText, "http://127.0.0.1/page");
        testsupport::RightClickMenu(&S(), over);
        // Hover text is cleared once the mouse leaves the link, yet the pop-up's commands still
        // act on the link under the right click.
        QTest::mouseMove(&S(), off); // the mouse leaves the link for the pop-up
        ASSERT_EQ(S().HoverLinkText, "");
        EXPECT_TRUE(sessiontest::ClickMenuItem(Form->DetachedFormPopupMenu,
                                               Form->Action(QString::fromLatin1(command))));
    };
    popup("CopyHyperlink");
    EXPECT_EQ(QApplication::clipboard()->text(), "http://127.0.0.1/page");
    // Going to it acts as a click on the link did.
    std::string opened;
    Form->OpenUrlHandler = [&](const std::string& url) { opened = url; };
    popup("GotoHyperlink");
    EXPECT_NE(opened.find("127.0.0.1/page"), std::string::npos) << opened;
}

// The print font is asked on the session's own printer font: the screen's
// face is offered, and an unchanged OK prints it upright.
TEST_F(EditTest, PrintFontOpensOnTheSessionsUprightFace) {
    // With a real printer the print would go to it and not to the PDF file this test checks.
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is set up";
    ASSERT_TRUE(ConnectRecorder());
    const QFont before = S().PrinterFont();
    const QString face = QFontInfo(before).family();
    NextFile = Dir("print") + "font.pdf";
    QString opened;
    bool italic = true, offered = false;
    testsupport::TModalScript modal;
    // Records the font dialog's family and italic state, checks whether any list offers the
    // screen's face exactly, then clicks OK. Any dialog still visible is rejected so the test
    // cannot hang.
    modal.Then([&](QDialog* d) {
        auto* fd = qobject_cast<QFontDialog*>(d);
        if (fd) {
            opened = fd->currentFont().family();
            italic = fd->currentFont().italic();
            for (QListView* list : fd->findChildren<QListView*>())
                offered = offered || !list->model()
                                          ->match(list->model()->index(0, 0), Qt::DisplayRole, face,
                                                  1, Qt::MatchExactly)
                                          .isEmpty();
            if (auto* box = fd->findChild<QDialogButtonBox*>())
                QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        }
        if (d->isVisible()) d->reject();
    });
    Choose("PrintScreen");
    EXPECT_EQ(opened, face);
    EXPECT_FALSE(italic);
    EXPECT_TRUE(offered) << "the screen's face is in the list";
    EXPECT_FALSE(S().PrinterFont().italic());
    EXPECT_EQ(QFontInfo(S().PrinterFont()).family(), face);
    // With no printer the print goes to the file asked for.
    EXPECT_TRUE(std::filesystem::exists(NextFile));
}

// ---- Printing --------------------------------------------------------------

struct PrintTest : EditTest {
    void SetUp() override {
        EditTest::SetUp();
        if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "a printer is set up";
        // Counts font questions. FontOk false cancels the question; otherwise PrintFont is given.
        Form->ChoosePrintFont = [this](QFont& f) {
            ++FontAsked;
            if (!FontOk) return false;
            f = PrintFont;
            return true;
        };
        // Records the filter of each file question and requires a save question.
        Form->ChooseFileName = [this](const std::string& filter, bool save) {
            Asked.push_back(filter);
            EXPECT_TRUE(save);
            return NextFile;
        };
        PrintFont = QFont(QStringLiteral("Monospace"));
        PrintFont.setPointSize(10);
    }
    // Connects to a peer that shows `rows` numbered lines first.
    bool ConnectWithRows(int rows) {
        std::string text;
        for (int i = 0; i < rows; ++i)
            text += "history row " + std::to_string(i) + "\r\n";
        Rec.Greeting = text + "ready\r\n";
        return ConnectRecorder();
    }
    int FontAsked = 0;
    bool FontOk = true;
    QFont PrintFont;
    std::vector<std::string> Asked;
};

// 500 numbered rows; the TopRow check confirms they are in the history and not lost.
TEST_F(PrintTest, BufferOfFiveHundredRowsFillsTheRightNumberOfPdfPages) {
    ASSERT_TRUE(ConnectWithRows(500));
    ASSERT_GE(S().Screen().TopRow(), 500 - S().Screen().Rows());
    NextFile = Dir("print") + "buffer.pdf";
    testsupport::TModalScript none; // no error box
    Choose("PrintBuffer");
    ASSERT_EQ(Asked.size(), 1u) << "no printer: a PDF file is asked for";
    EXPECT_NE(Asked[0].find("*.pdf"), std::string::npos) << Asked[0];
    EXPECT_EQ(S().PrinterFont().pointSize(), 10);

    // The title, then every row from the first of the history to the last
    // of the screen.
    const int lines = 1 + S().Screen().TopRow() + S().Screen().Rows();
    const int perPage = LinesPerPage(Form->Printer(), PrintFont);
    // Bounds that a 10-point font on a page must meet, so a wrong measurement fails here and not
    // as a page-count mismatch.
    ASSERT_GT(perPage, 20);
    ASSERT_LT(perPage, 200) << "a 10 point font on paper";
    EXPECT_EQ(PdfPages(NextFile), (lines + perPage - 1) / perPage);

    // The printout of the shown rows is one page.
    QPrinter screen(QPrinter::HighResolution);
    screen.setOutputFormat(QPrinter::PdfFormat);
    screen.setOutputFileName(QString::fromStdString(Dir("print") + "screen.pdf"));
    S().SetPrinterFont(PrintFont);
    EXPECT_EQ(S().PrintScreen(screen), 1);
    EXPECT_EQ(PdfPages(Dir("print") + "screen.pdf"), 1);
}

TEST_F(PrintTest, LinesThatFillTheLastPageExactlyAddNoEmptyPage) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const std::string path = Dir("print") + "exact.pdf";
    printer.setOutputFileName(QString::fromStdString(path));
    const int perPage = LinesPerPage(printer, PrintFont);
    ASSERT_GT(perPage, 1);
    // With the title, exactly two full pages; one more line starts a third.
    std::vector<std::string> lines(static_cast<std::size_t>(2 * perPage - 1), "text");
    EXPECT_EQ(screen::PrintTextLines(printer, PrintFont, "title", lines), 2);
    EXPECT_EQ(PdfPages(path), 2);
    lines.push_back("one more");
    EXPECT_EQ(screen::PrintTextLines(printer, PrintFont, "title", lines), 3);
    EXPECT_EQ(PdfPages(path), 3);
}

TEST_F(PrintTest, CancelledQuestionsPrintNothing) {
    ASSERT_TRUE(ConnectWithRows(10));
    testsupport::TModalScript none;
    // The file question cancelled: no file, no box, and the next print asks again.
    NextFile.clear();
    Choose("PrintBuffer");
    Choose("PrintScreen");
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(Dir("print-cancel")));
    // The font question cancelled: nothing else is asked.
    FontOk = false;
    Choose("PrintScreen");
    // The font is asked before the file: the third print asks the font, is cancelled, and never
    // asks for a file.
    EXPECT_EQ(FontAsked, 3);
    EXPECT_EQ(Asked.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_empty(Dir("print-cancel")));
}

TEST_F(PrintTest, EachPrintWithoutAChosenFileAsksForItsOwn) {
    // A file asked for one printout is that printout's: the next print
    // asks again rather than writing over it.
    ASSERT_TRUE(ConnectWithRows(100));
    testsupport::TModalScript none;
    const std::string first = Dir("print") + "first.pdf";
    const std::string second = Dir("print") + "second.pdf";
    NextFile = first;
    Choose("PrintBuffer");
    NextFile = second;
    Choose("PrintScreen");
    ASSERT_EQ(Asked.size(), 2u);
    // The buffer of 100 rows takes more than one page; the screen takes exactly one.
    EXPECT_GT(PdfPages(first), 1);
    EXPECT_EQ(PdfPages(second), 1);
}

TEST_F(PrintTest, SetUpChoosesAPdfFileThatPrintsGoTo) {
    ASSERT_TRUE(ConnectWithRows(100));
    const std::string chosen = Dir("print") + "chosen.pdf";
    testsupport::TModalScript dialogs;
    dialogs.Then([&](QDialog* d) {
        // The print dialog's printer list and file name box are found by object name. The last
        // printer entry is taken as print-to-file.
        auto* printers = d->findChild<QComboBox*>(QStringLiteral("printers"));
        auto* file = d->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (!printers || !file) {
            ADD_FAILURE() << "no printer or file box";
            d->reject();
            return;
        }
        // Print to a file, the last printer of the list.
        EXPECT_TRUE(testsupport::ChooseComboItem(printers, printers->count() - 1));
        testsupport::TypeOver(file, QString::fromStdString(chosen));
        testsupport::TModalScript::Answer(d, true);
    });
    Choose("SetupPrinter");
    EXPECT_EQ(Form->Printer().outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(Form->Printer().outputFileName().toStdString(), chosen);

    Choose("PrintBuffer");
    // Once set up, the printer's own file is used, so no file is asked for.
    EXPECT_TRUE(Asked.empty()) << "the set-up's file is used";
    EXPECT_GT(PdfPages(chosen), 1);
    // A cancelled set-up keeps the choice.
    dialogs.Cancel();
    Choose("SetupPrinter");
    EXPECT_EQ(Form->Printer().outputFileName().toStdString(), chosen);
}

TEST_F(PrintTest, UnwritablePdfFileShowsTheFailure) {
    ASSERT_TRUE(ConnectWithRows(10));
    // A folder that is a file: no one can write below it.
    const std::string notFolder = WriteFile("not-a-folder", "x");
    NextFile = notFolder + "/out.pdf";
    testsupport::TModalScript boxes;
    boxes.Ok();
    Choose("PrintScreen");
    ASSERT_EQ(boxes.Texts.size(), 1u);
    EXPECT_NE(boxes.Texts[0].find("列印失敗"), std::string::npos) << boxes.Texts[0];
    EXPECT_NE(boxes.Texts[0].find("not-a-folder/out.pdf"), std::string::npos) << boxes.Texts[0];
    // The failure leaves the file standing in for the folder untouched.
    EXPECT_EQ(ReadAll(notFolder), "x");
}
