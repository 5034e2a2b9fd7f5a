// Keys of the main window: the one key dispatcher (after the focused
// screen's hook, the window's preview with its accelerator button, then the
// host, port, line and session-number boxes), the program-wide shortcuts,
// the speed keys and their dialog, the line input bar and the colour
// composer with its two ANSI menus.
#include "session/kvMainForm.h"

#include "controls/DockTlbr.h"
#include "controls/DockWin.h"
#include "controls/HotBitBtn.h"
#include "controls/LblEffct.h"
#include "dialogs/AnsiColorDialog.h"
#include "dialogs/SpeedKeyDialog.h"
#include "platform/CodePage.h"
#include "platform/core/Beep.h"
#include "platform/core/Files.h"
#include "screen/KeyEvents.h"
#include "session/Connection.h"
#include "session/core/LineInput.h"
#include "session/core/MruList.h"
#include "session/core/ShortcutKeys.h"
#include "session/core/SpeedKeys.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QToolButton>

namespace {

// Everything the rules read of a guard control: a button, a box or the
// action a button shows.
bool ControlEnabled(const TkvMainForm& form, const std::string& name) {
    // Looks the name up as a child widget first and only then as an action, so a button and an
    // action sharing a name report the button's state; a name matching neither counts as disabled.
    const QString n = QString::fromStdString(name);
    if (auto* w = form.findChild<QWidget*>(n)) return w->isEnabled();
    if (QAction* a = form.Action(n)) return a->isEnabled();
    return false;
}

// Reads the items back as Big5 bytes, the form the history helpers work on.
std::vector<std::string> Items(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(win::QStringToBig5(box->itemText(i)));
    return items;
}

// Signals are blocked so rebuilding the list fires no editTextChanged or index change into the
// handlers; clear() also wipes the edit text, so it is saved first and restored last.
void SetItems(QComboBox* box, const std::vector<std::string>& items) {
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    for (const std::string& s : items)
        box->addItem(win::Big5ToQString(s));
    box->setEditText(text);
}

} // namespace

// ---- The dispatcher ----------------------------------------------------------------

void TkvMainForm::WireKeys() {
    // Tag 2 marks the send-with-line-end button: SendHotBitBtnClick reads it to choose the line
    // end. Send stays off until LineComboBoxChange sees text.
    SendLnHotBitBtn->setProperty("Tag", 2);
    SendHotBitBtn->setEnabled(false);
    ShortcutEdit->setReadOnly(true); // it shows a number; typing picks one
    HostNameComboBox->setToolTip(QString::fromUtf8("位址"));
    HostLabelEffect->OnClick = [this](TLabelEffect*) { HostLabelEffectClick(); };
    PortEdit->setToolTip(QString::fromUtf8("連接埠"));
    connect(LineComboBox, &QComboBox::editTextChanged, this, [this] { LineComboBoxChange(); });
    // textEdited reports only typing, and activated only a pick from the list, so text set by the
    // code itself does not call HostNameComboBoxChange.
    if (QLineEdit* e = HostNameComboBox->lineEdit())
        connect(e, &QLineEdit::textEdited, this, [this] { HostNameComboBoxChange(); });
    connect(HostNameComboBox, &QComboBox::activated, this, [this] { HostNameComboBoxChange(); });
}

// The first TDetachedForm above the widget supplies its own shortcut button; a widget inside no
// detached form gets the main window's.
QAbstractButton* TkvMainForm::AcceleratorOf(QWidget* w) {
    for (QWidget* p = w; p && p != this; p = p->parentWidget())
        if (auto* f = qobject_cast<TDetachedForm*>(p)) return f->ShortcutBtn;
    return ShortcutBtn;
}

// Returning true consumes the event. Focus-in and mouse-release events only notify the boxes and
// are always passed on.
bool TkvMainForm::KeyPreview(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride && type != QEvent::FocusIn &&
        type != QEvent::MouseButtonRelease)
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return false;
    switch (type) {
    case QEvent::FocusIn:
        if (w == HostNameComboBox) HostNameComboBoxEnter();
        if (w == PortEdit) PortEditEnter();
        if (w == LineComboBox) LineComboBoxEnter();
        return false;
    case QEvent::MouseButtonRelease:
        if (w == PortEdit) PortEditClick();
        if (w == ShortcutEdit) ShortcutEditMouseDown();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    // Only the first delivery, to the focused control of this window (its
    // session windows included): a key a control ignores travels on to its
    // parents, and those deliveries are not previewed again. Dialogs and
    // tool windows are windows of their own and keep their keys.
    QWidget* focus = QApplication::focusWidget();
    // With no focused widget the main window itself stands for the focus.
    if (!(w == focus || (!focus && w == this))) return false;
    auto* ke = static_cast<QKeyEvent*>(e);
    // The toolbar boxes' own keys (Enter connects from the host box, and so on).
    auto boxKey = [&] {
        if (w == LineComboBox) return LineComboBoxKey(ke);
        if (w == HostNameComboBox) return HostNameComboBoxKey(ke);
        if (w == PortEdit) return PortEditKey(ke);
        if (w == ShortcutEdit) return ShortcutEditKeyDown(ke) || ShortcutEditKeyPress(ke);
        return false;
    };
    // On a floating toolbar the boxes keep those keys; the window's
    // shortcuts stay with the window.
    if (w->window() != this) {
        auto* floating = qobject_cast<TFloatingWindowParent*>(w->window());
        return floating && floating->ParentForm() == this && e->type() == QEvent::KeyPress &&
               boxKey();
    }
    const bool alt = ke->modifiers() & Qt::AltModifier;
    if (e->type() == QEvent::ShortcutOverride) {
        // An Alt key with a command of its own is the shortcut handler's: no
        // menu mnemonic or accelerator may take it first. Alt alone and the
        // letters without a command go on to the menu bar (its mnemonics,
        // and Alt pressed and released opens it); what no menu takes comes
        // back as a key-down and is consumed below.
        if (!alt) return false;
        const Qt::KeyboardModifiers m = ke->modifiers();
        // Alt pressed alone has no key code of its own here, so it is treated as the menu virtual
        // key.
        const int vk =
            ke->key() == Qt::Key_Alt ? session::vk::Menu : screen::KeyDownFromEvent(*ke, false).VK;
        if (session::AltKeyReachesMenus(vk, m & Qt::ShiftModifier, true, m & Qt::ControlModifier))
            return false;
        ke->accept();
        return true;
    }
    int key = screen::KeyDownFromEvent(*ke, TCustomVtEmul::ScrollLockOn).VK;
    // A key the PC keyboard lacks still counts by its letter or digit, the
    // only keys whose Qt codes are their virtual keys.
    if (key == 0) {
        const int k = ke->key();
        if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) key = k;
    }
    // HandleShortcutKey sets key to 0 when the shortcut rules consume it; FShortcutSent is cleared
    // first so only text sent by this key counts below.
    if (key != 0) {
        FShortcutSent = false;
        HandleShortcutKey(key, ke->modifiers(), AcceleratorOf(w));
        if (key == 0) {
            // A consumed key-down keeps its typed character (Shift+1 still
            // types "!"), but not with Alt and not the punctuation sent here.
            if (!alt && !FShortcutSent && !ke->text().isEmpty()) return false;
            return true;
        }
    }
    // Keys the shortcut rules leave alone go to the focused toolbar box, if any.
    return boxKey();
}

// Only the session widget itself having the focus counts; a child of it does not.
bool TkvMainForm::TerminalFocused() const {
    if (CurrentSession < 0 || CurrentSession >= static_cast<int>(Sessions.size())) return false;
    QWidget* focus = QApplication::focusWidget();
    return focus && focus == Sessions[CurrentSession];
}

bool TkvMainForm::CurrentConnected() const {
    return CurrentSession >= 0 && CurrentSession < static_cast<int>(Sessions.size()) &&
           Sessions[CurrentSession]->IsConnected();
}

// Builds a snapshot of the window for DecideShortcut, which only decides; the switch below carries
// out its answer. A current index past the list is passed as -1, and every control-state question
// goes through ControlEnabled.
void TkvMainForm::HandleShortcutKey(int& key, Qt::KeyboardModifiers shift,
                                    QAbstractButton* button) {
    session::TShortcutState s;
    s.CurrentSession = CurrentSession < static_cast<int>(Sessions.size()) ? CurrentSession : -1;
    for (const TConnection* c : Sessions)
        s.Numbers.push_back(c->Tag);
    s.NumberUsed = NumberUsed;
    s.ActivationCount = static_cast<int>(Sessions.List.Order().size());
    s.TerminalFocused = TerminalFocused();
    s.LineBoxFocused = LineComboBox->hasFocus();
    s.CurrentConnected = CurrentConnected();
    s.Punctuation = Settings.Punctuation;
    s.ConnectionBarVisible = ConnectionBar->isVisible();
    s.ShortcutBarVisible = ShortcutBar->isVisible();
    s.Enabled = [this](const std::string& name) { return ControlEnabled(*this, name); };
    const session::TShortcutResult r = session::DecideShortcut(
        key, shift & Qt::ShiftModifier, shift & Qt::AltModifier, shift & Qt::ControlModifier, s);
    // Zeroing the caller's key is how KeyPreview and LineComboBoxKey learn the key was consumed.
    if (r.Consumed) key = 0;
    if (r.SetCaption && button) button->setText(QString::fromLatin1(r.Caption.c_str()));
    using A = session::TShortcutAction;
    switch (r.Action) {
    case A::None:
        break;
    case A::ClickSpeedButton:
        // The button is picked by r.Arg, but SpeedBtnClick reads the index from that button's Tag
        // property.
        SpeedBtnClick(SpeedButtons[r.Arg]);
        break;
    case A::SelectGroup:
        SelectSpeedKeyGroup(r.Arg);
        break;
    case A::SpinUp:
        SpinUpClick(nullptr);
        break;
    case A::SpinDown:
        SpinDownClick(nullptr);
        break;
    case A::ActivateSession:
        ActivateSession(CurrentSession, r.Arg, true);
        MoveCurrentToFront();
        break;
    case A::Beep:
        win::MessageBeep(0);
        break;
    // Whatever the lock was, it ends off here, after DefaultFocus has moved the focus out of the
    // line box.
    case A::LineEditorLeave: {
        const bool locked = LineLockCheckBox->isChecked();
        SetLineLock(false);
        DefaultFocus(false);
        SetLineLock(locked);
        SetLineLock(false);
        break;
    }
    // The menu item is checked as well as the bar shown, so the two agree; end(false) puts the
    // cursor after the text without selecting it.
    case A::LineEditorEnter:
        Action(QStringLiteral("LineToolBar"))->setChecked(true);
        LineBar->setVisible(true);
        LineComboBox->setFocus(Qt::ShortcutFocusReason);
        if (QLineEdit* e = LineComboBox->lineEdit()) e->end(false);
        SetLineLock(true);
        break;
    // A button of that object name wins over an action of the same name.
    case A::ClickControl: {
        const QString name = QString::fromStdString(r.Control);
        if (auto* b = findChild<QAbstractButton*>(name))
            b->click();
        else if (QAction* a = Action(name))
            a->trigger();
        break;
    }
    case A::FocusControl:
        if (auto* w = findChild<QWidget*>(QString::fromStdString(r.Control)))
            w->setFocus(Qt::ShortcutFocusReason);
        break;
    // Unlike ActivateSession above, the target session r.Arg itself, not the current one
    // afterwards, is moved to the front of the activation order.
    case A::StepSession: {
        const int t = r.Arg;
        ActivateSession(CurrentSession, t, true);
        Sessions.List.MoveToFront(Sessions.List.At(t));
        break;
    }
    case A::CloseMain:
        close();
        break;
    // Marks the key as having sent text, so KeyPreview swallows its typed character instead of
    // letting it reach the focused control too.
    case A::SendText:
        Sessions[CurrentSession]->SendStr(r.Text);
        FShortcutSent = true;
        break;
    }
}

// ---- Speed keys --------------------------------------------------------------------

void TkvMainForm::ShowSpeedGroup(const session::TSpeedGroup& g) {
    // Labels, key strings and hints all come from one group, so buttons and SpeedKeys stay in step
    // for indices 0 to SpeedKeyCount-1.
    for (int i = 0; i < session::SpeedKeyCount; ++i) {
        SpeedButtons[i]->setText(win::Big5ToQString(g.Labels[i]));
        SpeedKeys[i] = g.Keys[i];
        SpeedButtons[i]->setToolTip(win::Big5ToQString(session::SpeedKeyHint(i, SpeedKeys[i])));
    }
}

// An unreadable settings file is read as empty text, so the group is still shown, from an empty
// profile.
void TkvMainForm::LoadSpeedButtonGroup() {
    std::string bytes;
    try {
        win::ReadWholeFile(SettingsFileName, bytes);
    } catch (const std::exception&) {
        bytes.clear();
    }
    ShowSpeedGroup(session::ReadSpeedGroup(win::TIniText(bytes), KeyGroup));
}

// The caption's last character is taken to be the group digit and replaced: with KeyGroup 3, a
// caption ending in "1" ends in "3".
void TkvMainForm::ShowKeyGroupDigit() {
    QAction* a = Action(QStringLiteral("EditSpeedBtn"));
    QString caption = a->text();
    if (!caption.isEmpty()) caption.chop(1);
    a->setText(caption + QString::number(KeyGroup));
}

// The early return compares the raw request, before ValidSpeedGroup, against the stored group.
void TkvMainForm::SelectSpeedKeyGroup(int group) {
    if (group == KeyGroup) return;
    KeyGroup = session::ValidSpeedGroup(group);
    ShowKeyGroupDigit();
    LoadSpeedButtonGroup();
}

// The stored group goes through ValidSpeedGroup before stepping, so a bad stored value never feeds
// NextSpeedGroup.
void TkvMainForm::SpinUpClick(QObject*) {
    KeyGroup = session::NextSpeedGroup(session::ValidSpeedGroup(KeyGroup));
    ShowKeyGroupDigit();
    LoadSpeedButtonGroup();
}

void TkvMainForm::SpinDownClick(QObject*) {
    KeyGroup = session::PreviousSpeedGroup(session::ValidSpeedGroup(KeyGroup));
    ShowKeyGroupDigit();
    LoadSpeedButtonGroup();
}

// The index comes from the button's Tag; a null sender means button 0. A button with no key opens
// the editor on its row instead of sending, and sending needs a connected session.
void TkvMainForm::SpeedBtnClick(QObject* sender) {
    const int i = sender ? sender->property("Tag").toInt() : 0;
    if (i < 0 || i >= session::SpeedKeyCount) return;
    if (SpeedKeys[i].empty()) {
        EditSpeedBtnRow(i);
        return;
    }
    if (!CurrentConnected()) return;
    TConnection* s = Sessions[CurrentSession];
    const std::string bytes = session::DecodeSpeedKey(SpeedKeys[i]);
    if (!bytes.empty()) s->SendStr(bytes);
    s->setFocus(Qt::OtherFocusReason);
}

// Passes SpeedKeyCount + 1, a row past the buttons, to the row editor.
void TkvMainForm::EditSpeedBtnClick(QObject*) {
    EditSpeedBtnRow(session::SpeedKeyCount + 1);
}

// Rows from SpeedKeyCount up to 12 clear the focus row to -1; negative rows and rows of 13 or more
// leave the dialog's own setting.
void TkvMainForm::EditSpeedBtnRow(int row) {
    auto* dlg = new TSpeedKeyDlg(SettingsFileName, KeyGroup, this);
    if (row >= 0 && row < 13) dlg->FocusRowOnShow = row < session::SpeedKeyCount ? row : -1;
    // exec runs the event loop, so the dialog may be deleted before it returns; the guard stops
    // any use of it then. Groups are numbered from 1, hence the -1 into Table().
    QPointer<TSpeedKeyDlg> alive(dlg);
    const int result = dlg->exec();
    if (!alive) return;
    if (result == QDialog::Accepted)
        ShowSpeedGroup(dlg->Table()[session::ValidSpeedGroup(KeyGroup) - 1]);
    delete dlg;
    DefaultFocus(LineLocked());
}

// ---- Line input ----------------------------------------------------------------------

void TkvMainForm::SetLineLock(bool on) {
    if (LineLockCheckBox->isChecked() == on) return;
    LineLockCheckBox->setChecked(on);
    LineLockCheckBoxClick(LineLockCheckBox);
}

// Before the first show, or while hidden, focus is not moved.
void TkvMainForm::LineLockCheckBoxClick(QObject*) {
    if (!FirstShowDone || !isVisible()) return;
    DefaultFocus(LineLockCheckBox->isChecked());
}

// Only a sender with Tag 2 adds the line end. The text goes into the history only when
// KeptInLineHistory allows it; the box is then emptied and Send turned off.
void TkvMainForm::SendHotBitBtnClick(QObject* sender) {
    if (!CurrentConnected()) return;
    const std::string text = win::QStringToBig5(LineComboBox->currentText());
    const bool lineEnd = sender && sender->property("Tag").toInt() == 2;
    Sessions[CurrentSession]->SendStr(session::LineToSend(text, lineEnd));
    if (session::KeptInLineHistory(text)) {
        std::vector<std::string> items = Items(LineComboBox);
        session::MruAdd(items, text);
        SetItems(LineComboBox, items);
    }
    LineComboBox->setEditText(QString());
    SendHotBitBtn->setEnabled(false);
    DefaultFocus(LineLocked());
}

void TkvMainForm::LineComboBoxChange() {
    SendHotBitBtn->setEnabled(!LineComboBox->currentText().isEmpty());
}

// Only records that the line box got the focus; the flag is read elsewhere.
void TkvMainForm::LineComboBoxEnter() {
    LineEditorEntered = true;
}

// One Qt event is both the key-down and its typed character: a key the
// key-down part swallows types nothing, and only that key.
bool TkvMainForm::LineComboBoxKey(QKeyEvent* e) {
    // Ctrl+Delete drops the shown text from the history and shows the entry MruRemove selects, or
    // an empty box; it is consumed even when nothing matched.
    const Qt::KeyboardModifiers m = e->modifiers();
    const bool ctrl = m & Qt::ControlModifier, alt = m & Qt::AltModifier;
    const int vk = screen::KeyDownFromEvent(*e, false).VK;
    if (ctrl && e->key() == Qt::Key_Delete) {
        std::vector<std::string> items = Items(LineComboBox);
        const session::TMruRemoval r =
            session::MruRemove(items, win::QStringToBig5(LineComboBox->currentText()));
        if (r.Removed) {
            SetItems(LineComboBox, items);
            if (r.Selected >= 0) {
                LineComboBox->setCurrentIndex(r.Selected);
                LineComboBox->setEditText(LineComboBox->itemText(r.Selected));
            } else {
                LineComboBox->setEditText(QString());
            }
        }
        return true;
    }
    // Other Ctrl keys go to the current session as the byte LineCtrlByte gives; a negative byte
    // leaves the key to the editor.
    if (ctrl && e->key() != Qt::Key_Control && !Sessions.empty() && CurrentSession >= 0) {
        const int byte = session::LineCtrlByte(vk);
        if (byte < 0) return false; // the editor keeps its editing key
        char c = static_cast<char>(byte);
        Sessions[CurrentSession]->KeyPress(c);
        return true;
    }
    // Alt keys go through the shortcut rules with the main window's button; the line box gets the
    // focus back except after 'G', and the key is consumed only if the rules zeroed it.
    if (alt && !ctrl) {
        int key = vk;
        HandleShortcutKey(key, m, ShortcutBtn);
        if (vk != 'G') LineComboBox->setFocus(Qt::OtherFocusReason);
        return key == 0;
    }
    // The key-press part.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        SendHotBitBtnClick(SendLnHotBitBtn);
        return true;
    }
    // Escape drops the lock and hands the focus to the current session.
    if (e->key() == Qt::Key_Escape) {
        SetLineLock(false);
        if (CurrentSession >= 0 && CurrentSession < static_cast<int>(Sessions.size()))
            Sessions[CurrentSession]->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// ---- The colour composer and the ANSI menus ---------------------------------------------

int TkvMainForm::AnsiMode() const {
    if (Action(QStringLiteral("AnsiEsc"))->isChecked()) return 0;
    if (Action(QStringLiteral("AnsiCtrl"))->isChecked()) return 1;
    return 2;
}

// Out-of-range modes are ignored; an open colour dialog's radio group is kept in step with the
// menu.
void TkvMainForm::SetAnsiMode(int mode) {
    static const char* const items[3] = {"AnsiEsc", "AnsiCtrl", "AnsiNone"};
    if (mode < 0 || mode > 2) return;
    Action(QString::fromLatin1(items[mode]))->setChecked(true);
    if (AnsiColorDlg) AnsiColorDlg->HeadKeyRadioGroup->SetItemIndex(mode);
}

void TkvMainForm::AnsiEscClick(QObject*) {
    SetAnsiMode(0);
}
void TkvMainForm::AnsiCtrlClick(QObject*) {
    SetAnsiMode(1);
}
void TkvMainForm::AnsiNoneClick(QObject*) {
    SetAnsiMode(2);
}

// The action toggles itself when triggered; any other sender toggles it here. Unchecked means
// close. The letter is read at index 8 because "&Ctrl + " is 8 characters: "&Ctrl + U" gives "U",
// and a shorter caption falls back to "U".
void TkvMainForm::AnsiColorClick(QObject* sender) {
    QAction* item = Action(QStringLiteral("AnsiColor"));
    if (sender != item) item->setChecked(!item->isChecked());
    if (!item->isChecked()) {
        FreeAnsiColorDlg();
        return;
    }
    if (AnsiColorDlg) return; // one at most
    const QString caption = Action(QStringLiteral("AnsiCtrl"))->text();
    const QString letter = caption.size() > 8 ? caption.mid(8, 1) : QStringLiteral("U");
    auto* dlg = new TAnsiColorDlg(AnsiMode(), letter, this);
    AnsiColorDlg = dlg;
    dlg->OnSendCode = [this](const std::string& code) { SendAnsiCode(code); };
    dlg->OnHeadChange = [this](int head) { SetAnsiMode(head); };
    dlg->OnLetterChange = [this](char l) {
        Action(QStringLiteral("AnsiCtrl"))->setText(QStringLiteral("&Ctrl + ") + QLatin1Char(l));
    };
    // Closing the dialog itself unchecks the menu item, frees it and gives the focus back to the
    // current session.
    dlg->OnFormClose = [this] {
        Action(QStringLiteral("AnsiColor"))->setChecked(false);
        FreeAnsiColorDlg();
        if (CurrentSession >= 0 && CurrentSession < static_cast<int>(Sessions.size()))
            Sessions[CurrentSession]->setFocus(Qt::OtherFocusReason);
    };
    dlg->show();
}

// The pointer is cleared and OnFormClose dropped before hiding, so hiding cannot call back into
// this method; deleteLater allows the call from inside the dialog's own callback.
void TkvMainForm::FreeAnsiColorDlg() {
    TAnsiColorDlg* dlg = AnsiColorDlg;
    AnsiColorDlg = nullptr;
    if (!dlg) return;
    dlg->OnFormClose = nullptr;
    dlg->hide();
    dlg->deleteLater();
}

// Each byte goes through the session's key path; the guard is checked before every byte, so a
// session that goes away mid-code stops the loop, and a repaint follows only if it still exists.
void TkvMainForm::SendAnsiCode(const std::string& code) {
    if (!CurrentConnected()) return;
    QPointer<TConnection> s = Sessions[CurrentSession];
    for (char c : code) {
        if (!s) return;
        char k = c;
        s->KeyPress(k);
    }
    if (s) s->update();
}
