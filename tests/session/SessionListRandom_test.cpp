// The session list under a random run of user actions, each given as real
// input to the real widgets: sessions opened from the host box, switched by
// Alt+digit, Alt+comma/period, tab and row clicks, rows dragged, sessions
// disconnected and closed (with and without the question, answered either
// way, while a bell or a drop comes in), peers dropping their lines and
// ringing their bells, with Remove and DisconnectQuery switched on and off.
// After every step the window must show what a small model says the user
// should see: the same sessions in the same order in the list, the tabs and
// the session numbers; the current session shown and taking the keys; the
// most recently used one current after a close.
//
// The seed is printed; BP_SESSION_SEED replays a run, BP_SESSION_STEPS sets
// its length (300 by default).
#include "LinePeers.h"
#include "QuietEnvironment.h"
#include "SessionPeers.h"
#include "UserInput.h"
#include "WindowFixture.h"
#include "support/ModalScript.h"

#include "platform/QtMessageLoop.h"
#include "platform/core/Files.h"
#include "platform/core/Ticks.h"
#include "session/core/ActivationOrder.h"
#include "session/core/CommandLine.h"
#include "session/core/Navigation.h"
#include "session/core/NetworkUp.h"
#include "session/kvMainForm.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <sstream>

using sessiontest::WaitFor;

namespace {

std::atomic<win::DWORD> gNow{1000};

// What the user should see, by session.
struct TModel {
    struct TSession {
        QPointer<TConnection> S;
        int Conn = -1; // the peer connection it is on
        int Number = 0;
        bool Connected = false;
    };
    std::map<int, TSession> All; // by key
    std::vector<int> List;       // keys in list order
    std::vector<int> Order;      // keys, most recently used first
    int Current = 0;             // key, 0 none
    int NextKey = 1;

    TSession* Cur() { return Current ? &All[Current] : nullptr; }
    int IndexOf(int key) const {
        const auto it = std::find(List.begin(), List.end(), key);
        return it == List.end() ? -1 : int(it - List.begin());
    }
    int KeyOf(const TConnection* s) const {
        for (const auto& [k, m] : All)
            if (m.S == s) return k;
        return 0;
    }
    void Use(int key) {
        Current = key;
        std::erase(Order, key);
        Order.insert(Order.begin(), key);
    }
    void Close(int key) {
        std::erase(List, key);
        std::erase(Order, key);
        All.erase(key);
        if (Current == key) Current = Order.empty() ? 0 : Order.front();
    }
    int FreeNumber() const {
        for (int n = 1; n <= 10; ++n) {
            bool used = false;
            for (const auto& [k, m] : All)
                used |= m.Number == n;
            if (!used) return n;
        }
        return 0;
    }
    std::vector<int> Connected() const {
        std::vector<int> keys;
        for (int k : List)
            if (All.at(k).Connected) keys.push_back(k);
        return keys;
    }
};

struct SessionListRandom : sessiontest::TWindowTest {
    static void SetUpTestSuite() {
        TWindowTest::SetUpTestSuite();
        win::SetTickSource([] { return gNow.load(); });
        session::SetNetworkProbe([] { return true; });
    }
    void SetUp() override {
        TWindowTest::SetUp(); // the housekeeping's timer stopped: it runs as a step of its own
        Reactivate();
        Form->Settings.Remove = false;
        Form->Settings.ReConnect = false;
        Form->Settings.DisconnectQuery = false;
    }

    // What a window manager does as a question closes.
    void Reactivate() {
        QApplication::setActiveWindow(Form.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
        QApplication::processEvents();
    }
    QWidget* Focus() const {
        QWidget* f = QApplication::focusWidget();
        return f ? f : Form.get();
    }
    void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(Focus(), k, m);
        QApplication::processEvents();
    }
    void Tick() {
        gNow += 1000;
        Form->FlashTimerTimer();
    }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(Rng); }
    void Log(const std::string& step) { Steps.push_back(step); }

    // ---- steps ------------------------------------------------------------

    // A session opened from the host box, or handed over by a second start
    // (its request file and its message, as that start leaves them).
    void Open(bool handOver = false) {
        if (M.List.size() >= 8) return;
        const int conns = Peers.Accepted();
        TModel::TSession* cur = M.Cur();
        const bool reuse = cur && !cur->Connected;
        Log(std::string(handOver ? "hand-over" : "open") +
            (reuse ? " (reusing the idle current session)" : ""));
        if (handOver) {
            const std::string ticket = std::to_string(++Tickets);
            win::WriteFileAtomic(
                Form->TempDir + "KVpass",
                HandoverFileText({"127.0.0.1", "127.0.0.1", Peers.Port(), ticket}));
            win::PostMessage(Form->Handle(), WM_REMOTE_CONNECT, std::stoul(ticket), 0);
        } else {
            sessiontest::TypeAndConnect(*Form, QStringLiteral("127.0.0.1"),
                                        QString::fromStdString(Peers.Port()));
        }
        ASSERT_TRUE(WaitFor([&] {
            TConnection* s = Form->Sessions.Current();
            return Peers.Accepted() == conns + 1 && s && s->IsConnected();
        }));
        if (reuse) {
            cur->Conn = conns;
            cur->Connected = true;
            return;
        }
        const int key = M.NextKey++;
        M.All[key] = {Form->Sessions.back(), conns, M.FreeNumber(), true};
        M.List.push_back(key);
        M.Use(key);
    }

    void AltDigit() {
        const int n = 1 + Pick(10);
        Log("Alt+" + std::to_string(n % 10));
        Key(static_cast<Qt::Key>(Qt::Key_0 + n % 10), Qt::AltModifier);
        for (int k : M.List)
            if (M.All[k].Number == n && k != M.Current) M.Use(k);
    }

    void AltCommaPeriod() {
        const bool back = Pick(2) == 0;
        Log(back ? "Alt+comma" : "Alt+period");
        Key(back ? Qt::Key_Comma : Qt::Key_Period, Qt::AltModifier);
        const int n = int(M.List.size());
        if (n < 2) return;
        const int i = M.IndexOf(M.Current);
        M.Use(M.List[size_t(back ? (i + n - 1) % n : (i + 1) % n)]);
    }

    void ClickTab() {
        if (M.List.empty()) return;
        const int i = Pick(int(M.List.size()));
        const QRect r = Form->TabControl->tabRect(i);
        if (!Form->TabControl->rect().contains(r)) return;
        Log("click tab " + std::to_string(i));
        QTest::mouseClick(Form->TabControl, Qt::LeftButton, {}, r.center());
        QApplication::processEvents();
        if (M.List[size_t(i)] != M.Current) M.Use(M.List[size_t(i)]);
    }

    void ClickRow() {
        if (M.List.empty()) return;
        const int i = Pick(int(M.List.size()));
        Log("click row " + std::to_string(i));
        testsupport::ClickRow(Form->BmpListBox, i);
        QApplication::processEvents();
        if (M.List[size_t(i)] != M.Current) M.Use(M.List[size_t(i)]);
    }

    void DragRow() {
        const int n = int(M.List.size());
        if (n < 2) return;
        const int from = Pick(n);
        int onto = Pick(n - 1);
        if (onto >= from) ++onto;
        Log("drag row " + std::to_string(from) + " onto row " + std::to_string(onto));
        QListWidget* list = Form->BmpListBox;
        const QPoint a = list->visualItemRect(list->item(from)).center();
        const QPoint b = list->visualItemRect(list->item(onto)).center();
        QTest::mousePress(list->viewport(), Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(list->viewport(), (a + b) / 2);
        QTest::mouseMove(list->viewport(), b);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, Qt::NoModifier, b);
        QApplication::processEvents();
        const int dest = session::DropDestination(from, onto, n);
        if (dest < 0) return;
        const int key = M.List[size_t(from)];
        M.List.erase(M.List.begin() + from);
        M.List.insert(M.List.begin() + dest, key);
        if (key != M.Current) M.Use(key);
    }

    // A session's end: the current one disconnected (its window stays) or
    // closed, as Remove says; a closed current one gives way to the most
    // recently used of the rest.
    void EndCurrent(int key) {
        if (!M.All.count(key)) return;
        TModel::TSession& c = M.All[key];
        if (Form->Settings.Remove || !c.Connected)
            M.Close(key);
        else
            c.Connected = false;
    }

    // A peer's line dropped; with Remove the housekeeping closes every
    // idle session.
    void DropLine(int key, bool tick) {
        TModel::TSession& m = M.All[key];
        Peers.Drop(m.Conn);
        ASSERT_TRUE(WaitFor([&] { return m.S && !m.S->IsConnected(); }));
        m.Connected = false;
        if (!tick || !Form->Settings.Remove) return;
        Tick();
        for (int k : std::vector<int>(M.List))
            if (!M.All[k].Connected) M.Close(k);
    }

    void Bell(int key) {
        TModel::TSession& m = M.All[key];
        Peers.Bell(m.Conn);
        ASSERT_TRUE(WaitFor([&] { return Form->Sessions.Current() == m.S.data(); }));
        M.Use(key);
    }

    void Disconnect() {
        const int c = M.Current;
        const bool asks = c && Form->Settings.DisconnectQuery && M.All[c].Connected;
        // How it is chosen: Alt+D, the menu or the toolbar button.
        const int how = Pick(3);
        Log(std::string("disconnect by ") + (how == 0 ? "Alt+D" : how == 1 ? "menu" : "button"));
        testsupport::TModalScript modal;
        bool ok = false;
        if (asks) {
            ok = Pick(2) == 0;
            std::vector<int> others;
            for (int k : M.Connected())
                if (k != c) others.push_back(k);
            // Meanwhile: 0 nothing, 1 a bell elsewhere, 2 its own line
            // drops, 3 a second start hands a site over.
            const int what = Pick(4);
            Log(std::string("  question answered ") + (ok ? "OK" : "Cancel") +
                (what == 1 && !others.empty() ? " after a bell elsewhere"
                 : what == 2                  ? " after its line dropped"
                 : what == 3                  ? " after a hand-over"
                                              : ""));
            modal.Then([&, what, others](QDialog* d) {
                if (what == 1 && !others.empty()) Bell(others[size_t(Pick(int(others.size())))]);
                if (what == 2) DropLine(c, true);
                if (what == 3) Open(true);
                testsupport::TModalScript::Answer(d, ok);
            });
        }
        if (how == 0) {
            Key(Qt::Key_D, Qt::AltModifier);
        } else if (how == 1) {
            if (!M.Current) return; // the item is off
            EXPECT_TRUE(sessiontest::ChooseMenuItem(*Form, Form->Action("Disconnect")));
        } else {
            auto* b = Form->findChild<QToolButton*>(QStringLiteral("DisconnectSpeedBtn"));
            if (!b || !b->isEnabled() || !b->isVisible()) return;
            QTest::mouseClick(b, Qt::LeftButton);
        }
        QApplication::processEvents();
        if (asks) Reactivate();
        if (!c) return;
        if (!asks) {
            EndCurrent(c);
            return;
        }
        // After the answer: only the session asked about, only while it is
        // there, and not when it dropped (idle, window kept) meanwhile.
        if (!ok || !M.All.count(c)) return;
        if (!Form->Settings.Remove && !M.All[c].Connected) return;
        EndCurrent(c);
    }

    void PeerDrops() {
        const std::vector<int> live = M.Connected();
        if (live.empty()) return;
        const int k = live[size_t(Pick(int(live.size())))];
        Log("peer of row " + std::to_string(M.IndexOf(k)) + " drops its line");
        DropLine(k, true);
    }

    void BackgroundBell() {
        std::vector<int> others;
        for (int k : M.Connected())
            if (k != M.Current) others.push_back(k);
        if (others.empty()) return;
        const int k = others[size_t(Pick(int(others.size())))];
        Log("bell in row " + std::to_string(M.IndexOf(k)));
        Bell(k);
    }

    void Settings() {
        if (Pick(2) == 0) {
            Form->Settings.Remove = !Form->Settings.Remove;
            Log(std::string("Remove ") + (Form->Settings.Remove ? "on" : "off"));
        } else {
            Form->Settings.DisconnectQuery = !Form->Settings.DisconnectQuery;
            Log(std::string("DisconnectQuery ") + (Form->Settings.DisconnectQuery ? "on" : "off"));
        }
    }

    // ---- the check ----------------------------------------------------------

    void Check(int step) {
        const int n = int(M.List.size());
        ASSERT_EQ(int(Form->Sessions.size()), n);
        ASSERT_EQ(Form->BmpListBox->count(), n);
        ASSERT_EQ(Form->TabControl->count(), n);
        for (int i = 0; i < n; ++i) {
            const TModel::TSession& m = M.All[M.List[size_t(i)]];
            ASSERT_TRUE(m.S) << "row " << i << ": a session the user did not close is gone";
            EXPECT_EQ(Form->Sessions[i], m.S.data()) << "session " << i;
            EXPECT_EQ(Form->RowSession(i), m.S.data()) << "list row " << i;
            EXPECT_EQ(Form->TabSession(i), m.S.data()) << "tab " << i;
            EXPECT_EQ(m.S->Tag, m.Number) << "number of session " << i;
            EXPECT_EQ(m.S->IsConnected(), m.Connected) << "session " << i;
        }
        std::vector<TConnection*> order, expected;
        for (session::TSessionId id : Form->Sessions.List.Order())
            order.push_back(Form->Sessions.Find(id));
        for (int k : M.Order)
            expected.push_back(M.All[k].S.data());
        EXPECT_EQ(order, expected) << "activation order";
        TModel::TSession* cur = M.Cur();
        ASSERT_EQ(Form->Sessions.Current(), cur ? cur->S.data() : nullptr) << "current session";
        if (!cur) return;
        const int i = M.IndexOf(M.Current);
        EXPECT_EQ(Form->BmpListBox->currentRow(), i) << "the list's selected row";
        EXPECT_EQ(Form->TabControl->currentIndex(), i) << "the selected tab";
        EXPECT_EQ(Form->ShortcutEdit->text().toStdString(), session::NumberText(cur->Number));
        EXPECT_EQ(Form->MdiArea->activeSubWindow(), Form->FormOf(cur->S)) << "the shown window";
        if (!cur->Connected) return;
        // Keys typed go to the current session's peer.
        const std::string marker = "<" + std::to_string(step) + ">";
        QTest::keyClicks(Focus(), QString::fromStdString(marker));
        EXPECT_TRUE(WaitFor([&] { return Peers.Has(cur->Conn, marker); }, 5000))
            << "keys typed did not reach the current session's peer";
    }

    std::string Trace() const {
        std::ostringstream o;
        o << "seed " << Seed << " (BP_SESSION_SEED=" << Seed << " replays it); steps:\n";
        for (std::size_t i = 0; i < Steps.size(); ++i)
            o << "  " << i << ": " << Steps[i] << "\n";
        return o.str();
    }

    sessiontest::TLinePeers Peers;
    TModel M;
    std::mt19937_64 Rng;
    std::uint64_t Seed = 0;
    int Tickets = 0;
    std::vector<std::string> Steps;
};

TEST_F(SessionListRandom, TheWindowShowsWhatTheModelSaysAfterEveryStep) {
    const char* fixed = std::getenv("BP_SESSION_SEED");
    Seed = fixed && *fixed ? std::strtoull(fixed, nullptr, 10) : std::random_device{}();
    const char* length = std::getenv("BP_SESSION_STEPS");
    const int steps = length && *length ? std::atoi(length) : 300;
    std::cout << "session list run: seed " << Seed << ", " << steps << " steps" << std::endl;
    Rng.seed(Seed);
    ASSERT_TRUE(Form->Action(QStringLiteral("FocusWhenBeep"))->isChecked());
    for (int step = 0; step < steps; ++step) {
        // Opens weigh more while there are few sessions.
        const int pick = Pick(M.List.size() < 3 ? 16 : 24);
        switch (pick % 12) {
        case 0:
            Open();
            break;
        case 1:
            AltDigit();
            break;
        case 2:
            AltCommaPeriod();
            break;
        case 3:
            ClickTab();
            break;
        case 4:
            ClickRow();
            break;
        case 5:
            DragRow();
            break;
        case 6:
        case 7:
            Disconnect();
            break;
        case 8:
            PeerDrops();
            break;
        case 9:
            BackgroundBell();
            break;
        case 10:
            if (pick < 12)
                Settings();
            else
                Open();
            break;
        case 11:
            Open(true);
            break;
        }
        if (!HasFailure()) Check(step);
        if (HasFailure()) {
            ADD_FAILURE() << Trace();
            return;
        }
    }
}

} // namespace
