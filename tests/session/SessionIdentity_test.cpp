// The main window's sessions as the user sees them through commands that
// wait and through closes: a disconnect question answered after its session
// closed or after another session became current, the session shown after
// the current one closes (also after rows were dragged), and the host box
// while a refused session is retried. All by keys and clicks on the real
// widgets, against peers on loopback.
#include "LinePeers.h"
#include "QuietEnvironment.h"
#include "SessionPeers.h"
#include "UserInput.h"
#include "WindowFixture.h"
#include "support/ModalScript.h"

#include "platform/QtMessageLoop.h"
#include "platform/core/Ticks.h"
#include "session/core/NetworkUp.h"
#include "session/kvMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>

#include <atomic>
#include <gtest/gtest.h>

using sessiontest::WaitFor;

namespace {

std::atomic<win::DWORD> gNow{1000};

struct SessionIdentity : sessiontest::TWindowTest {
    static void SetUpTestSuite() {
        TWindowTest::SetUpTestSuite();
        win::SetTickSource([] { return gNow.load(); });
        session::SetNetworkProbe([] { return true; });
    }
    void SetUp() override {
        TWindowTest::SetUp(); // the housekeeping's timer stopped: the test runs its steps
        QApplication::setActiveWindow(Form.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        Form->Settings.Remove = false;
        Form->Settings.ReConnect = false;
        Form->Settings.DisconnectQuery = false;
    }

    // Opens a session on the peers with the host box and Connect; returns
    // the peer connection it got.
    int Open() {
        const int conns = Peers.Accepted(), connected = Form->ConnectCount;
        sessiontest::TypeAndConnect(*Form, QStringLiteral("127.0.0.1"),
                                    QString::fromStdString(Peers.Port()));
        EXPECT_TRUE(WaitFor(
            [&] { return Peers.Accepted() == conns + 1 && Form->ConnectCount == connected + 1; }));
        return conns;
    }
    QWidget* Focus() const {
        QWidget* f = QApplication::focusWidget();
        return f ? f : Form.get();
    }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(Focus(), k, m);
        QApplication::processEvents();
    }
    // Typed where the focus is; true when it reached the peer of `conn`.
    bool TypeReaches(const char* marker, int conn) {
        QTest::keyClicks(Focus(), QString::fromLatin1(marker));
        return WaitFor([&] { return Peers.Has(conn, marker); }, 5000);
    }
    // What a window manager does as a question closes: its window is active again.
    void Reactivate() {
        QApplication::setActiveWindow(Form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QApplication::processEvents();
    }
    void Tick() {
        gNow += 1000;
        Form->FlashTimerTimer();
    }
    TConnection* S(int i) const { return Form->Sessions[i]; }
    // The shown (active) session window is that of `s`.
    bool Shown(TConnection* s) const {
        return s && Form->MdiArea->activeSubWindow() == Form->FormOf(s);
    }

    sessiontest::TLinePeers Peers;
};

// The peer drops the session while its question is open, and the one-second
// housekeeping closes and frees it: OK then leaves the other session alone.
TEST_F(SessionIdentity, DisconnectAnsweredAfterTheSessionClosedLeavesTheOtherOne) {
    Form->Settings.Remove = true;
    Form->Settings.DisconnectQuery = true;
    Open();
    const int b = Open();
    QPointer<TConnection> first = S(0), second = S(1);
    ASSERT_EQ(Form->CurrentSession, 1);
    testsupport::TModalScript modal;
    modal.Then([&](QDialog* d) {
        Peers.Drop(b);
        EXPECT_TRUE(WaitFor([&] { return second && !second->IsConnected(); }));
        Tick();
        EXPECT_TRUE(second.isNull()) << "the housekeeping closed it";
        testsupport::TModalScript::Answer(d, true);
    });
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_EQ(Form->Sessions.size(), 1u) << "the other session was closed";
    EXPECT_EQ(S(0), first.data());
    EXPECT_TRUE(first->IsConnected());
    EXPECT_EQ(Form->CurrentSession, 0);
}

// A bell makes another session current while the question is open: OK
// ends the session asked about, and the one that rang stays.
TEST_F(SessionIdentity, DisconnectAnsweredAfterABellActsOnTheSessionAskedAbout) {
    Form->Settings.Remove = true;
    Form->Settings.DisconnectQuery = true;
    ASSERT_TRUE(Form->Action(QStringLiteral("FocusWhenBeep"))->isChecked());
    Open();
    const int b = Open();
    QPointer<TConnection> first = S(0), second = S(1);
    Key(Qt::Key_1, Qt::AltModifier);
    ASSERT_EQ(Form->CurrentSession, 0);
    testsupport::TModalScript modal;
    modal.Then([&](QDialog* d) {
        Peers.Bell(b);
        EXPECT_TRUE(WaitFor([&] { return Form->CurrentSession == 1; }));
        testsupport::TModalScript::Answer(d, true);
    });
    Key(Qt::Key_D, Qt::AltModifier);
    EXPECT_TRUE(first.isNull()) << "the session asked about is closed";
    ASSERT_FALSE(second.isNull()) << "the one that rang is closed instead";
    EXPECT_TRUE(second->IsConnected());
    ASSERT_EQ(Form->Sessions.size(), 1u);
    EXPECT_EQ(Form->CurrentSession, 0);
    EXPECT_TRUE(Shown(second));
    Reactivate();
    EXPECT_TRUE(TypeReaches("after", b));
}

// Used in the order 1, 2, 3: closing 3 (Alt+D twice) shows 2, and keys go
// to 2's peer.
TEST_F(SessionIdentity, ClosingTheCurrentSessionShowsTheOneUsedBeforeIt) {
    Open();
    const int c2 = Open();
    Open();
    QPointer<TConnection> s2 = S(1);
    Key(Qt::Key_1, Qt::AltModifier);
    Key(Qt::Key_2, Qt::AltModifier);
    Key(Qt::Key_3, Qt::AltModifier);
    ASSERT_EQ(Form->CurrentSession, 2);
    Key(Qt::Key_D, Qt::AltModifier); // disconnects
    Key(Qt::Key_D, Qt::AltModifier); // closes the idle window
    ASSERT_EQ(Form->Sessions.size(), 2u);
    EXPECT_EQ(Form->CurrentSession, 1);
    EXPECT_EQ(S(Form->CurrentSession), s2.data());
    EXPECT_TRUE(Shown(s2));
    EXPECT_EQ(Form->BmpListBox->currentRow(), 1);
    EXPECT_TRUE(TypeReaches("two", c2));
}

// Five sessions, the fourth dragged to the top row, a fifth opened, then
// 2 and 4 used: closing 4 shows 2.
TEST_F(SessionIdentity, AfterADragClosingTheCurrentSessionShowsTheOneUsedBeforeIt) {
    Form->Settings.Remove = true;
    std::vector<int> conns;
    for (int i = 0; i < 4; ++i)
        conns.push_back(Open());
    QPointer<TConnection> s2 = S(1), s4 = S(3);
    QListWidget* list = Form->BmpListBox;
    const QPoint from = list->visualItemRect(list->item(3)).center();
    const QPoint to = list->visualItemRect(list->item(0)).center();
    QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(list->viewport(), (from + to) / 2);
    QTest::mouseMove(list->viewport(), to);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    ASSERT_EQ(S(0), s4.data());
    conns.push_back(Open());
    Key(Qt::Key_2, Qt::AltModifier);
    Key(Qt::Key_4, Qt::AltModifier);
    ASSERT_TRUE(Shown(s4));
    Key(Qt::Key_D, Qt::AltModifier);
    ASSERT_TRUE(s4.isNull());
    ASSERT_EQ(Form->Sessions.size(), 4u);
    EXPECT_EQ(S(Form->CurrentSession), s2.data());
    EXPECT_TRUE(Shown(s2));
    EXPECT_TRUE(TypeReaches("two", conns[1]));
}

// The main window passes its activation on to every session window in it
// (after any dialog, or when the user comes back to it): that is no use of
// those sessions, and the next close still shows the one used before.
TEST_F(SessionIdentity, ComingBackFromADialogLeavesTheOrderOfUseAlone) {
    Form->Settings.Remove = true;
    std::vector<int> conns;
    for (int i = 0; i < 4; ++i)
        conns.push_back(Open());
    QPointer<TConnection> s3 = S(2);
    for (Qt::Key k : {Qt::Key_1, Qt::Key_3, Qt::Key_2, Qt::Key_4})
        Key(k, Qt::AltModifier);
    Key(Qt::Key_D, Qt::AltModifier); // 4 closes, 2 is shown
    ASSERT_EQ(Form->Sessions.size(), 3u);
    testsupport::TModalScript modal;
    modal.Ok();
    EXPECT_TRUE(sessiontest::ChooseMenuItem(*Form, Form->Action(QStringLiteral("About"))));
    Reactivate();
    Key(Qt::Key_D, Qt::AltModifier); // 2 closes
    ASSERT_EQ(Form->Sessions.size(), 2u);
    EXPECT_EQ(S(Form->CurrentSession), s3.data()) << "3 was used before 2";
    EXPECT_TRUE(Shown(s3));
    EXPECT_TRUE(TypeReaches("three", conns[2]));
}

// A refused connect is retried every second; what the user types into the
// host box meanwhile stays there.
TEST_F(SessionIdentity, TypingIntoTheHostBoxSurvivesTheRetries) {
    Form->Settings.ReConnect = true;
    const int refused = bptest::UnusedPort();
    sessiontest::TypeAndConnect(*Form, QStringLiteral("127.0.0.1"), QString::number(refused));
    ASSERT_EQ(Form->Sessions.size(), 1u);
    TConnection* s = S(0);
    ASSERT_TRUE(WaitFor([&] { return !s->Busy; }));
    QLineEdit* box = Form->HostNameComboBox->lineEdit();
    ASSERT_TRUE(WaitFor([&] { return box->hasFocus(); }));
    // Typed key by key, a retry between the keys, each one refused again.
    const QString typed = QStringLiteral("bbs.example");
    for (const QChar c : typed) {
        QTest::keyClicks(Focus(), QString(c));
        Tick();
        ASSERT_TRUE(WaitFor([&] { return !s->Busy; }));
        QApplication::processEvents();
    }
    EXPECT_EQ(box->text(), typed);
    EXPECT_TRUE(box->hasFocus());
}

} // namespace
