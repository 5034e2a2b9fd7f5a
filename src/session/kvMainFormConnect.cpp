// The main window's connect road: the connect command (host history, reuse
// of an idle current session or a new session window, the look-up worker),
// disconnecting, the session window's close request, reconnect-all, the
// one-second housekeeping timer (clock, beep flash, closing or restarting
// dropped sessions).
#include "session/kvMainForm.h"

#include "dialogs/DirectoryDialog.h"
#include "platform/CodePage.h"
#include "session/DetachedForm.h"
#include "session/DirectoryHost.h"
#include "session/core/ConnectRules.h"
#include "session/core/HostHistory.h"
#include "session/core/NetworkUp.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTime>

namespace {

QString Q(const std::string& big5) {
    return win::Big5ToQString(big5);
}

// The bytes of a host-box text: those of the history entry that shows it
// (kept byte for byte, pairs without a character included), else the text
// converted.
std::string HostBytes(const QComboBox* box, const QString& text) {
    const int i = box->findText(text, Qt::MatchExactly);
    return win::KeptBig5(text, i >= 0 ? box->itemData(i).toByteArray().toStdString() : "");
}

} // namespace

// ---- Connect -------------------------------------------------------------------

bool TkvMainForm::SiteChanged(TConnection* s) const {
    session::TSiteQuery q;
    q.InDirectory =
        InAddressBook && InAddressBook(win::QStringToBig5(HostNameComboBox->currentText()));
    q.HostText = win::QStringToBig5(HostNameComboBox->currentText());
    q.HostHint = win::QStringToBig5(HostNameComboBox->toolTip());
    q.PendingHost = PendingHost;
    q.PortText = win::QStringToBig5(PortEdit->text());
    q.SessionHost = s->HostName();
    q.SessionPort = s->Port();
    return session::SiteChanged(q);
}

void TkvMainForm::ConnectClick(QObject*) {
    // An empty host box names nothing to connect to.
    const QString hostText = HostNameComboBox->currentText();
    if (hostText.isEmpty()) return;
    // The command is off for its own length, so nothing it runs (a look-up, a
    // window being built) can start a second connect inside it; it comes back
    // on every way out.
    QAction* connectAction = Action(QStringLiteral("Connect"));
    if (connectAction) connectAction->setEnabled(false);
    // A port the command line gave is this connect's only.
    struct TReenable {
        QAction* A;
        bool& PortGiven;
        ~TReenable() {
            if (A) A->setEnabled(true);
            PortGiven = false;
        }
    } reenable{connectAction, PortGiven};
    LastHost = HostBytes(HostNameComboBox, hostText);
    if (HandWebAddressToBrowser()) return;
    // The caption names the site from here on.
    CaptionSuffix = " - " + GetSiteName();
    ShowCaption();
    const QString shownHost = PutHostFirstInHistory(hostText);

    TConnection* cur = Sessions.Current();
    if (cur && !cur->Busy && !cur->IsConnected())
        ReuseIdleSession(cur, shownHost);
    else
        cur = OpenNewSessionForConnect(shownHost);
    // The session is ready: the connect starts and the commands and focus
    // follow its new state.
    FromDirectory = 0;
    cur->StartConnect();
    UpdateCommands();
    DefaultFocus(LineLocked());
}

bool TkvMainForm::HandWebAddressToBrowser() {
    if (!session::IsWebPort(win::QStringToBig5(PortEdit->text()))) return false;
    // Only a web address goes to the browser ("http://" before a text
    // without a scheme); anything else is not handed over.
    if (const std::optional<std::string> url = session::BrowserUrl(LastHost)) OpenUrl(*url);
    return true;
}

QString TkvMainForm::PutHostFirstInHistory(const QString& hostText) {
    // The box's entries are taken as the bytes they stand for, so a host in
    // Big5 survives the round trip; the history rule puts LastHost first and
    // keeps at most MaxHostNumber entries.
    std::vector<std::string> history;
    for (int i = 0; i < HostNameComboBox->count(); ++i)
        history.push_back(HostBytes(HostNameComboBox, HostNameComboBox->itemText(i)));
    session::AddToHistory(history, LastHost, Settings.MaxHostNumber);
    {
        // Refilling the box is no edit of the user's: its signals stay
        // quiet, and the hint it showed is kept.
        const QSignalBlocker b(HostNameComboBox);
        const QString hint = HostNameComboBox->toolTip();
        HostNameComboBox->clear();
        for (const std::string& h : history)
            HostNameComboBox->addItem(Q(h), QByteArray::fromStdString(h));
        HostNameComboBox->setCurrentText(history.empty() ? hostText : Q(history.front()));
        HostNameComboBox->setToolTip(hint);
    }
    return HostNameComboBox->currentText();
}

void TkvMainForm::ReuseIdleSession(TConnection* cur, const QString& shownHost) {
    const bool dontLogin =
        Action(QStringLiteral("DontLogin")) && Action(QStringLiteral("DontLogin"))->isChecked();
    // The idle current session is used again: its row, tab and window name
    // the new site, and the screen and script state start afresh.
    cur->Busy = 1;
    SetRowText(RowOf(cur), shownHost);
    TabControl->setTabText(TabOf(cur), shownHost);
    if (TDetachedForm* f = FormOf(cur)) f->setWindowTitle(Q(GetSiteName()));
    SetRowState(RowOf(cur), 1);
    cur->SetHeadString("");
    cur->ClearScreen();
    cur->ConnectTime = QDateTime();
    cur->ScriptDone = 0;
    cur->ScriptPos = 1;
    if (SiteChanged(cur)) {
        cur->SetLazyRefresh(true);
        // Its picture follows the session window rule: the global file
        // only with GlobalPicture, else the site's, once the site's
        // settings are in.
        ApplySiteSettings(cur);
        LoadKeyMap(cur);
        const std::string picture =
            Settings.GlobalPicture ? Settings.PictureFilename : cur->PictureFileName;
        cur->SetGlyph(AssignGlyph(cur, picture, cur->GlyphVisible()));
        cur->SetLazyRefresh(false);
        cur->SavedKeyWord = cur->KeyWord();
    } else {
        cur->SetKeyWord(cur->SavedKeyWord);
    }
    cur->SetTriggerCnt(dontLogin ? 0 : cur->SavedTriggerCnt);
    ScriptBlockToReusedSession(cur);
}

TConnection* TkvMainForm::OpenNewSessionForConnect(const QString& shownHost) {
    // A new session window (its row and tab come with it), made current.
    TConnection* s = OpenSessionWindow(shownHost);
    SetRowState(RowOf(s), 1);
    // The first session gives the shortcut box and the address book's jump
    // button something to act on.
    if (Sessions.size() == 1) {
        ShortcutEdit->setEnabled(true);
        if (::DirectoryDlg && ::DirectoryDlg->JumpHotBitBtn)
            ::DirectoryDlg->JumpHotBitBtn->setEnabled(true);
    }
    Sessions.List.SetCurrent(Sessions.IdOf(s));
    // Once, even when its window's activation put it in front already.
    MoveCurrentToFront();
    ShowSessionNumber(CurrentSession);
    return s;
}

// ---- Disconnect and close ------------------------------------------------------------

void TkvMainForm::DisconnectClick(QObject*) {
    // The command is about the session current now, whatever becomes
    // current while the question is open.
    const QPointer<TConnection> s = Sessions.Current();
    if (!s) return;
    const auto live = [&s] { return s->IsConnecting() || s->Resolving() || s->IsConnected(); };
    // The question runs the event loop: the session may drop, close and
    // be freed meanwhile. Then there is nothing left to do, and when it
    // dropped and stays as an idle window, the disconnect asked for has
    // happened already.
    if (Settings.DisconnectQuery && s->IsConnected()) {
        if (QMessageBox::question(this, QString::fromUtf8(ApplicationTitle),
                                  QString::fromUtf8("你確定要中斷此連線嗎?"),
                                  QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
            return;
        if (!s || SessionIndex(s) < 0) return;
        if (!Settings.Remove && !live()) return;
    }
    // Both disconnect commands are off until the state below sets them
    // again, so no second disconnect starts while this one runs.
    const QStringList commands = {QStringLiteral("Disconnect"), QStringLiteral("DisconnectAll")};
    for (const QString& c : commands)
        if (QAction* a = Action(c)) a->setEnabled(false);
    // The user asked: the drop arms neither remove nor reconnect.
    s->UserClosed = true;
    if (Settings.Remove || !live()) {
        try {
            s->Disconnect();
        } catch (const std::exception&) {
        }
        CloseSession(s, true);
    } else {
        try {
            s->Disconnect();
        } catch (const std::exception&) {
        }
    }
    // The focus goes back to the line or the screen, and the commands
    // follow what is left.
    DefaultFocus(LineLocked());
    UpdateCommands();
}

void TkvMainForm::WMCloseSession(win::WPARAM wParam, win::LPARAM) {
    // The request names its window; that session becomes current first.
    for (std::size_t i = 0; i < Sessions.size(); ++i) {
        TDetachedForm* f = FormOf(Sessions[int(i)]);
        if (!f || f->Id() != wParam) continue;
        const int index = static_cast<int>(i);
        if (index != CurrentSession) {
            ActivateSession(CurrentSession, index, false);
            MoveCurrentToFront();
        }
        DisconnectClick(this);
        return;
    }
}

void TkvMainForm::ReconnectAllClick(QObject*) {
    if (ConnectCount != static_cast<int>(Sessions.size())) Handshake.ReconnectAllRequested = true;
}

// ---- Housekeeping ----------------------------------------------------------------------

namespace {

// The clock panel keeps one size, wide enough for any time of day, so a new
// time repaints the panel alone instead of laying the status bar out again.
void ShowTimeOfDay(QLabel* panel, const QString& text) {
    if (!panel) return;
    if (panel->minimumSize() != panel->maximumSize()) {
        const QFontMetrics fm(panel->font());
        const int m = panel->margin() * 2 + panel->contentsMargins().left() +
                      panel->contentsMargins().right() + 2 * panel->frameWidth();
        int widest = 0;
        for (const char* t : {"00:00:00", "22:22:22", "88:88:88"})
            widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8("現在時間: ") +
                                                           QString::fromLatin1(t)));
        panel->setFixedSize(std::max(panel->minimumWidth(), widest + m + fm.averageCharWidth()),
                            panel->sizeHint().height());
    }
    panel->setText(text);
}

} // namespace

void TkvMainForm::FlashTimerTimer() {
    if (InTimer || QCoreApplication::closingDown()) return;
    InTimer = true;
    struct TLeave {
        bool& F;
        ~TLeave() { F = false; }
    } leave{InTimer};

    // The clock: not while the window is minimized or hidden: nobody reads it, and
    // the next tick after it is back sets it again.
    if (isVisible() && !isMinimized())
        ShowTimeOfDay(StatusPanels[3],
                      QString::fromUtf8("現在時間: ") + QTime::currentTime().toString("HH:mm:ss"));
    // A bell's flash lasts ClearBeepInterval: the tick that ends it switches
    // the flash off.
    if (session::BeepFlashStep(FlashCounter, Settings.ClearBeepInterval) && OnBeepFlashEnd)
        OnBeepFlashEnd();
    // Sessions that dropped are closed (Remove) or connected again
    // (ReConnect) once the drop has settled and, for a reconnect, the network
    // is up; the housekeeping rule picks the pass.
    bool all = false;
    const auto pass =
        session::HousekeepingStep(Handshake, {Settings.Remove, Settings.ReConnect},
                                  !Sessions.empty(), win::GetTickCount(), session::NetworkUp, all);
    if (pass == session::THousekeepingPass::RemoveIdle)
        RemoveIdleSessions();
    else if (pass == session::THousekeepingPass::ReconnectIdle)
        ReconnectIdleSessions(all);
    // Sessions nobody sees (covered, minimized, hidden) give their window-
    // sized pictures back; the next paint of one builds them again.
    for (TConnection* s : Sessions)
        s->ReleasePicturesIfUnseen();
}

void TkvMainForm::RemoveIdleSessions() {
    QAction* connectAction = Action(QStringLiteral("Connect"));
    if (connectAction) connectAction->setEnabled(false);
    // Every idle session goes: they are collected first, so closing one
    // never makes the walk skip the next.
    TConnection* former = Sessions.Current();
    std::vector<TConnection*> idle;
    for (TConnection* s : Sessions)
        if (session::RemovePassTakes({s->Busy != 0, s->IsConnected(), s->UserClosed}))
            idle.push_back(s);
    bool formerClosed = false;
    for (TConnection* s : idle) {
        if (SessionIndex(s) < 0) continue;
        formerClosed |= s == former;
        CloseSession(s, false);
    }
    if (!Sessions.empty()) {
        if (formerClosed) ActivateSession(CurrentSession, CurrentSession, true);
        DefaultFocus(LineLocked());
    } else {
        DefaultFocus(false);
    }
    if (connectAction) connectAction->setEnabled(true);
}

void TkvMainForm::ReconnectIdleSessions(bool all) {
    QAction* connectAction = Action(QStringLiteral("Connect"));
    if (connectAction) connectAction->setEnabled(false);
    const bool dontLogin =
        Action(QStringLiteral("DontLogin")) && Action(QStringLiteral("DontLogin"))->isChecked();
    bool current = false;
    for (TConnection* s : Sessions.All()) {
        if (!session::ReconnectPassTakes({s->Busy != 0, s->IsConnected(), s->UserClosed}, all))
            continue;
        s->Busy = 1;
        SetRowText(RowOf(s), Q(s->SiteName));
        SetRowState(RowOf(s), 1);
        s->SetHeadString("");
        s->ClearScreen();
        s->ConnectTime = QDateTime();
        s->ScriptDone = 0;
        s->ScriptPos = 1;
        if (!dontLogin) {
            s->SetTriggerCnt(s->SavedTriggerCnt);
            s->SetKeyWord(s->SavedKeyWord);
        } else {
            s->SetTriggerCnt(0);
        }
        s->StartConnect();
        current |= s == Sessions.Current();
    }
    if (current) DefaultFocus(LineLocked());
    if (connectAction) connectAction->setEnabled(true);
}
