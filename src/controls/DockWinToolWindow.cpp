// The tool window: properties, re-parenting between docks and its floating
// window with the events around it, frames and their painting, and the
// rule that shows or hides a floating window.
#include "controls/DockWin.h"

#include "controls/DockCnst.h"
#include "controls/core/MoveOnScreen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QEnterEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <qdrawutil.h>

#include <climits>

#include <algorithm>

namespace {

// Every tool window of the process, for the hook callback.
QList<TCustomToolWindow*>& AllToolWindows() {
    static QList<TCustomToolWindow*> list;
    return list;
}

// Children moved by a new layout under a resting pointer: the toolkit
// tells a widget the pointer entered or left only when the pointer moves,
// so a button that was under it would keep its hot look at its new place
// (and the one now under it would not show it). The hover follows the
// layout here instead. A pressed button keeps what it has: the press owns
// the pointer until its release.
void FollowPointer(QWidget* window) {
    // A held button keeps whatever hover state it has; only a resting pointer with no button down
    // is followed.
    if (QGuiApplication::mouseButtons() != Qt::NoButton) return;
    const QPoint global = QCursor::pos();
    const QPoint local = window->mapFromGlobal(global);
    // When the window is hidden or the pointer lies outside it, every child counts as not under
    // the pointer, so any child still marked hot gets its leave.
    const bool overWindow = window->isVisible() && window->rect().contains(local);
    for (QObject* o : window->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        // Only plain children are handled; a child that is a window of its own gets its enter and
        // leave from the toolkit.
        if (!w || w->isWindow()) continue;
        const bool under = overWindow && w->isVisible() && w->geometry().contains(local);
        // Only children whose marked state disagrees with their geometry are touched, so a second
        // run over an unchanged layout changes nothing.
        if (w->testAttribute(Qt::WA_UnderMouse) == under) continue;
        if (under) {
            w->setAttribute(Qt::WA_UnderMouse, true);
            // The local and scene positions are both given in the receiver's own coordinates.
            QEnterEvent enter(w->mapFromGlobal(global), w->mapFromGlobal(global), global);
            QCoreApplication::sendEvent(w, &enter);
        } else {
            // Leaving a child means leaving every descendant still marked under the pointer; the
            // child itself goes first, and each one gets its own leave event.
            QList<QWidget*> left = w->findChildren<QWidget*>();
            left.prepend(w);
            for (QWidget* l : left) {
                if (!l->testAttribute(Qt::WA_UnderMouse)) continue;
                l->setAttribute(Qt::WA_UnderMouse, false);
                QEvent leave(QEvent::Leave);
                QCoreApplication::sendEvent(l, &leave);
            }
        }
        // Repainted either way, so the hot look matches the new state.
        w->update();
    }
}

// Run once the event that changed the layout is through: a release that
// ends a resize is followed by the toolkit's own enter for the widget that
// was under the pointer at the release, where it was before the new layout.
void FollowPointerLater(QWidget* window) {
    // The window is the timer's context, so a window destroyed before the zero timer fires never
    // runs the lambda.
    QTimer::singleShot(0, window, [window] { FollowPointer(window); });
}

// A screen that goes away may leave floating windows out of reach.
void WatchScreens() {
    static bool watching = false;
    // Without an application object the flag stays unset, so a later construction can still
    // connect; once connected, later calls return here.
    if (watching || !qApp) return;
    watching = true;
    QObject::connect(qApp, &QGuiApplication::screenRemoved, qApp, [] {
        // Deferred to the next turn of the event loop. Only floating windows (parented to their
        // floating parent) are moved, and only when wholly off every work area.
        QTimer::singleShot(0, qApp, [] {
            for (TCustomToolWindow* w : AllToolWindows())
                if (w->FloatingParent() && w->parentWidget() == w->FloatingParent())
                    w->MoveOnScreen(true);
        });
    });
}

void Fire(const TCustomToolWindow::TNotifyEvent& e, TCustomToolWindow* sender) {
    // An empty handler is skipped, so unassigned events cost nothing.
    if (e) e(sender);
}

} // namespace

TCustomToolWindow::TCustomToolWindow()
    : QWidget(nullptr), FColor(palette().color(QPalette::Button)) {
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // Registration in the process list is what lets DockHookProc and the screen watcher reach this
    // window; the destructor removes it again.
    AllToolWindows().append(this);
    // The hook delivers application activation and window position changes to DockHookProc, which
    // acts on those two kinds.
    InstallHookProc(&DockHookProc, HookKinds(controls::hkActivateApp, controls::hkWindowPosChanged,
                                             controls::hkDestroyWindow));
    WatchScreens();
}

TCustomToolWindow::~TCustomToolWindow() {
    // A drag or close loop still running at destruction still holds the mouse and keyboard grabs,
    // the application state connection and possibly an override cursor, so each is released here.
    if (FLoop != TLoop::None) {
        releaseMouse();
        releaseKeyboard();
        QObject::disconnect(FAppStateConnection);
        if (FNoDropCursor) QApplication::restoreOverrideCursor();
    }
    delete FOutline.data();
    // Taken out of the list and the hook before the docks are told, so no callback can reach this
    // window while it is being torn down.
    AllToolWindows().removeAll(this);
    UninstallHookProc(&DockHookProc);
    // Leave the docks without letting them ask this half-destroyed window
    // for its sizes.
    if (FDockedTo) FDockedTo->Forget(this);
    // The last dock is told separately only when it differs from the current dock, so no dock
    // forgets the window twice.
    if (FLastDock && FLastDock != FDockedTo) FLastDock->Forget(this);
    // The floating parent goes through deleteLater unless it is already being destroyed itself, as
    // when its own destruction brought this one down.
    if (TFloatingWindowParent* fp = FFloatParent.data(); fp && !fp->Dying()) fp->deleteLater();
}

void TCustomToolWindow::DockDestroying(TDock* dock) {
    // Each of the three dock pointers naming the dying dock is cleared, so later calls never reach
    // it.
    if (FDockedTo == dock) FDockedTo = nullptr;
    if (FLastDock == dock) FLastDock = nullptr;
    if (FDefaultDock == dock) FDefaultDock = nullptr;
}

// ---- Properties -------------------------------------------------------------------

void TCustomToolWindow::SetBorderStyle(TBorderStyle v) {
    // Equal values return early and cause no relayout; the floating frame ignores the border
    // style, so only a docked window is rearranged.
    if (FBorderStyle == v) return;
    FBorderStyle = v;
    if (FDocked) ArrangeControls();
}

void TCustomToolWindow::SetCaption(const QString& v) {
    setWindowTitle(v);
    // The floating parent's title follows, since that is the title the window manager shows.
    if (FFloatParent) FFloatParent->setWindowTitle(v);
    update();
}

void TCustomToolWindow::SetColor(const QColor& v) {
    if (FColor == v) return;
    FColor = v;
    update();
}

void TCustomToolWindow::SetCloseButton(bool v) {
    if (FCloseButton == v) return;
    FCloseButton = v;
    // The floating close button only changes painting, not the frame, so a repaint is enough.
    update();
}

void TCustomToolWindow::SetCloseButtonWhenDocked(bool v) {
    if (FCloseButtonWhenDocked == v) return;
    FCloseButtonWhenDocked = v;
    // Only the docked frame depends on this flag.
    if (FDocked) ArrangeControls();
}

void TCustomToolWindow::SetDockPos(int v) {
    // Set without an equality check; the dock rearranges on every call while docked.
    FDockPos = v;
    if (FDocked && FDockedTo) FDockedTo->ArrangeToolbars();
}

void TCustomToolWindow::SetDockRow(int v) {
    FDockRow = v;
    if (FDocked && FDockedTo) FDockedTo->ArrangeToolbars();
}

void TCustomToolWindow::SetDragHandleStyle(TDragHandleStyle v) {
    if (FDragHandleStyle == v) return;
    FDragHandleStyle = v;
    if (FDocked) ArrangeControls();
}

void TCustomToolWindow::SetFloatingMode(TToolWindowFloatingMode v) {
    if (FFloatingMode == v) return;
    FFloatingMode = v;
    // The floating parent's stay-on-top state follows the mode; UpdateVisibility then applies the
    // form-bound showing rule.
    if (FFloatParent) FFloatParent->SetOnTopOfAll(v == fmOnTopOfAllForms);
    UpdateVisibility();
}

void TCustomToolWindow::SetFullSize(bool v) {
    if (FFullSize == v) return;
    FFullSize = v;
    ArrangeControls();
}

void TCustomToolWindow::SetHideWhenInactive(bool v) {
    if (FHideWhenInactive == v) return;
    FHideWhenInactive = v;
    UpdateVisibility();
}

void TCustomToolWindow::SetLastDock(TDock* v) {
    // While docked with UseLastDock the last dock is the dock itself.
    if (FUseLastDock && FDockedTo) v = FDockedTo;
    // The old last dock leaves its list unless it is the current dock, which keeps the window in
    // its list as docked.
    if (v == FLastDock) return;
    if (FLastDock && FLastDock != FDockedTo) FLastDock->ChangeDockList(false, this);
    FLastDock = v;
    // Any non-null last dock turns FUseLastDock on; null only drops the old one.
    if (v) {
        v->ChangeDockList(true, this);
        FUseLastDock = true;
    }
}

void TCustomToolWindow::SetShowCaption(bool v) {
    if (FShowCaption == v) return;
    FShowCaption = v;
    if (!FDocked) ArrangeControls();
}

void TCustomToolWindow::SetUseLastDock(bool v) {
    // Turning the flag on while docked makes the current dock the last dock; while floating,
    // FDockedTo is null, so the last dock is dropped. Turning it off drops the last dock and its
    // list entry.
    FUseLastDock = v;
    SetLastDock(v ? FDockedTo.data() : nullptr);
    if (!v && FLastDock) {
        if (FLastDock != FDockedTo) FLastDock->ChangeDockList(false, this);
        FLastDock = nullptr;
    }
}

void TCustomToolWindow::SetFloatingPosition(const QPoint& p) {
    // A hand-edited place near the end of the int range would leave the
    // window's rectangle unrepresentable; no screen is anywhere near as far.
    constexpr int kFarthest = 1 << 24;
    // Example: x = INT_MAX is stored as 16777216, and y = INT_MIN as -16777216.
    FFloatingPosition =
        QPoint(std::clamp(p.x(), -kFarthest, kFarthest), std::clamp(p.y(), -kFarthest, kFarthest));
    const QPoint& at = FFloatingPosition;
    // The floating parent moves at once only while the window floats; otherwise the place is kept
    // for SetParent, which moves the floating parent there on the next float.
    if (!FDocked && FFloatParent && parentWidget() == FFloatParent) FFloatParent->move(at);
}

void TCustomToolWindow::FloatingMoved(const QPoint& p) {
    // Records a place the floating parent already has, without moving anything; OnMove fires only
    // on a real change.
    if (FFloatingPosition == p) return;
    FFloatingPosition = p;
    Fire(OnMove, this);
}

QWidget* TCustomToolWindow::ParentForm() const {
    // While floating, the form is the one the floating parent belongs to; while docked, it is the
    // dock's top-level window; with no parent there is none.
    if (FFloatParent && parentWidget() == FFloatParent) return FFloatParent->ParentForm();
    if (QWidget* p = parentWidget()) return p->window();
    return nullptr;
}

TDockType TCustomToolWindow::CurrentDockType() const {
    return FDocked && FDockedTo ? FDockedTo->DockType() : TDockType::NotDocked;
}

// ---- Parent changes ---------------------------------------------------------------

void TCustomToolWindow::SetDockedTo(TDock* dock) {
    // A null dock means floating over the current form, which throws when there is no form to
    // float over.
    if (dock) {
        SetParent(dock);
        return;
    }
    QWidget* form = ParentForm();
    if (!form) throw EInvalidOperation(STRToolWindowParentNotAllowed);
    SetParent(form);
}

void TCustomToolWindow::SetParent(QWidget* parent) {
    TDock* newDock = qobject_cast<TDock*>(parent);
    // Only a dock or a top-level window is accepted, and the check throws before any state
    // changes.
    if (parent && !newDock && !parent->isWindow())
        throw EInvalidOperation(STRToolWindowParentNotAllowed);
    // A top-level window as parent means float over that form; a null parent leaves both dock and
    // form null.
    QWidget* form = parent && !newDock ? parent : nullptr;
    // Re-parenting to the place the window already has is a no-op and fires no events.
    if (newDock && parentWidget() == newDock) return;
    if (form && FFloatParent && parentWidget() == FFloatParent &&
        FFloatParent->ParentForm() == form)
        return;

    // The changing events fire only when there is a real destination; a null parent skips them but
    // still fires OnMove, OnRecreated and OnDockChanged at the end.
    if (parent) {
        Fire(OnDockChanging, this);
        if (OnDockChangingEx) OnDockChangingEx(this, newDock);
        Fire(OnRecreating, this);
    }
    TDock* oldDock = FDockedTo;
    // Both docks defer their layout until the EndUpdate calls at the end; a dock that is both old
    // and new is begun only once.
    if (oldDock) oldDock->BeginUpdate();
    if (newDock && newDock != oldDock) newDock->BeginUpdate();
    if (oldDock) {
        // With UseLastDock the old dock keeps the window in its list, now as its last dock.
        if (!FUseLastDock) oldDock->ChangeDockList(false, this);
        oldDock->ToolbarVisibilityChanged(this, true);
    }
    // Hidden between its old place and its new one, so nothing flashes
    // half moved; the last word before it joins the new place.
    if (parent) {
        // The counter makes the overridden setVisible pass straight through, leaving FVisible and
        // OnVisibleChanged alone during these internal hides.
        ++FReparenting;
        QWidget::setVisible(false);
        --FReparenting;
        if (OnDockChangingHidden) OnDockChangingHidden(this, newDock);
    }

    TFloatingWindowParent* oldFloat = FFloatParent;
    QWidget* real = parent;
    if (form) {
        // A new floating parent is made when there is none or it belongs to another form; the old
        // one is retired further down.
        if (!FFloatParent || FFloatParent->ParentForm() != form) {
            FFloatParent = new TFloatingWindowParent(form, FFloatingMode == fmOnTopOfAllForms);
            FFloatParent->setWindowTitle(windowTitle());
        }
        real = FFloatParent;
    }
    ++FReparenting;
    QWidget::setParent(real);
    if (real) {
        // Inside its floating parent the window sits at the origin; the floating parent carries
        // the screen position.
        if (form) move(0, 0);
        // FVisible, the caller's wish, is restored after the hide.
        QWidget::setVisible(FVisible);
    }
    --FReparenting;
    FDockedTo = newDock;
    FDocked = newDock != nullptr;
    // Applied after FDocked and FDockedTo are set, so the frame matches the new dock type.
    ApplyFrame();
    // The old floating parent is hidden and deleted later; when moving to a dock, FFloatParent
    // still points at it and is cleared first.
    if (oldFloat && oldFloat != real) {
        if (oldFloat == FFloatParent) FFloatParent = nullptr;
        oldFloat->hide();
        oldFloat->deleteLater();
    }

    if (newDock) {
        // The new dock lists the window directly, or through SetLastDock, which with UseLastDock
        // makes this dock the last one.
        if (!FUseLastDock)
            newDock->ChangeDockList(true, this);
        else
            SetLastDock(newDock);
        newDock->ToolbarVisibilityChanged(this, false);
    }
    ArrangeControls();
    if (form) {
        // Placed at the stored floating position, then shown or hidden by the form-bound rule.
        FFloatParent->move(FFloatingPosition);
        UpdateVisibility();
    }
    // The EndUpdate calls run in the reverse order of the BeginUpdate calls.
    if (newDock && newDock != oldDock) newDock->EndUpdate();
    if (oldDock) oldDock->EndUpdate();

    Fire(OnMove, this);
    Fire(OnRecreated, this);
    Fire(OnDockChanged, this);
}

void TCustomToolWindow::setVisible(bool visible) {
    // Hides and shows made by SetParent go straight through and leave the caller's wish untouched.
    if (FReparenting) {
        QWidget::setVisible(visible);
        return;
    }
    const bool was = FVisible;
    FVisible = visible;
    QWidget::setVisible(visible);
    // The dock and the floating rule are updated on every call; OnVisibleChanged fires only when
    // the wish changes.
    if (FDockedTo) FDockedTo->ToolbarVisibilityChanged(this, false);
    if (FFloatParent && parentWidget() == FFloatParent) UpdateVisibility();
    if (was != visible) Fire(OnVisibleChanged, this);
}

// ---- Sizes and frames -------------------------------------------------------------

void TCustomToolWindow::EnsureParams() {
    if (FParamsRead) return;
    // Read once; the base GetParams sets all three flags to true.
    FParamsRead = true;
    GetParams(FOpt0, FCornerResize, FClipCursor);
}

void TCustomToolWindow::GetParams(bool& opt0, bool& cornerResize, bool& clipCursor) {
    opt0 = cornerResize = clipCursor = true;
}

int TCustomToolWindow::GetMinimumSizeAcross(TDockType) {
    // The base class gives 8 for every dock type.
    return 8;
}

controls::TMargins TCustomToolWindow::FrameFor(TDockType type) const {
    // The floating frame depends only on FResizable and FShowCaption; the docked frame depends on
    // drag allowance (allowed when there is no dock), the docked close button, the handle style
    // and whether the border is bsNone.
    if (type == TDockType::NotDocked)
        return controls::FloatingFrame(controls::DefaultFrameMetrics(), FResizable, FShowCaption);
    const bool allowDrag = !FDockedTo || FDockedTo->AllowDrag();
    return controls::DockedFrame(type, allowDrag, FCloseButtonWhenDocked, FDragHandleStyle,
                                 FBorderStyle == bsNone);
}

QSize TCustomToolWindow::SizeForDockType(TDockType type) {
    // Adds the frame of the given type to the client size. Example: client 100×20 with margins 9,
    // 2, 2, 2 (left, top, right, bottom) gives 111×24.
    const QSize client = OrderControls(false, type);
    const controls::TMargins f = FrameFor(type);
    return QSize(client.width() + f.Horizontal(), client.height() + f.Vertical());
}

void TCustomToolWindow::ApplyFrame() {
    const controls::TMargins f = FrameFor(CurrentDockType());
    setContentsMargins(f.Left, f.Top, f.Right, f.Bottom);
    update();
}

QRect TCustomToolWindow::ClientRect() const {
    return contentsRect();
}

void TCustomToolWindow::LayOutChildren() {
    ApplyFrame();
    OrderControls(true, CurrentDockType());
}

void TCustomToolWindow::ArrangeControls() {
    ApplyFrame();
    // The frame comes first, so OrderControls lays the children out inside the new contents
    // rectangle.
    const QSize client = OrderControls(true, CurrentDockType());
    if (FDocked && FDockedTo) {
        // While the dock itself is setting this window's bounds, FUpdatingBounds stops it from
        // being asked to arrange again.
        if (!FUpdatingBounds) FDockedTo->ArrangeToolbars();
        FollowPointerLater(this);
        return;
    }
    const controls::TMargins f = FrameFor(CurrentDockType());
    const QSize size(client.width() + f.Horizontal(), client.height() + f.Vertical());
    // A floating window sizes itself, and its floating parent follows.
    resize(size);
    if (FFloatParent && parentWidget() == FFloatParent) FFloatParent->resize(size);
    FollowPointerLater(this);
}

// ---- Floating visibility ------------------------------------------------------------

void TCustomToolWindow::UpdateVisibility() {
    // The rule applies only while floating.
    if (!FFloatParent || parentWidget() != FFloatParent || FDocked) return;
    QWidget* form = FFloatParent->ParentForm();
    // Showing needs the caller's wish, a visible form that is not minimised, and, with
    // HideWhenInactive, an active application.
    const bool show = Visible() && form && form->isVisible() && !form->isMinimized() &&
                      (!FHideWhenInactive || ApplicationIsActive());
    // The wanted state is recorded even when the floating parent already matches it.
    FFloatParent->ShouldBeVisible = show;
    if (FFloatParent->isVisible() == show) return;
    // A window manager that minimises the form takes its floating windows
    // along and marks them minimised; shown again so marked, the window asks
    // to start minimised and the manager minimises the whole family with it,
    // the form that was just restored included.
    if (show && FFloatParent->windowState().testFlag(Qt::WindowMinimized))
        FFloatParent->setWindowState(FFloatParent->windowState() & ~Qt::WindowMinimized);
    FFloatParent->setVisible(show);
}

void TCustomToolWindow::ScheduleVisibilityCheck() {
    // Evaluated once pending events are through: a focus move between the
    // form and its own floating window passes through "no active window"
    // and must not hide it on the way.
    if (FVisibilityCheckPending) return;
    // Repeated requests before the timer fires share one check.
    FVisibilityCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        FVisibilityCheckPending = false;
        UpdateVisibility();
        // The caption's active look is refreshed in the same pass, repainting only on a change.
        const bool inactive = !ApplicationIsActive();
        if (inactive != FInactiveCaption) {
            FInactiveCaption = inactive;
            update();
        }
    });
}

void TCustomToolWindow::DockHookProc(controls::THookKind kind, void* wnd, win::WPARAM,
                                     win::LPARAM lParam) {
    // Activation of the application reschedules every tool window.
    if (kind == controls::hkActivateApp) {
        for (TCustomToolWindow* w : AllToolWindows())
            w->ScheduleVisibilityCheck();
        return;
    }
    if (kind != controls::hkWindowPosChanged) return;
    // Only position changes that show, hide or reframe a window matter here.
    if (!(lParam &
          (controls::SWP_SHOWWINDOW | controls::SWP_HIDEWINDOW | controls::SWP_FRAMECHANGED)))
        return;
    auto* changed = static_cast<QWidget*>(wnd);
    for (TCustomToolWindow* w : AllToolWindows()) {
        // Only windows tied to their parent form follow its changes; fmOnTopOfAllForms windows are
        // left alone.
        if (w->FFloatingMode != fmOnTopOfParentForm) continue;
        QWidget* form = w->ParentForm();
        // Any window whose form is the changed widget, or lies inside it, rechecks.
        if (form && (form == changed || (changed && changed->isAncestorOf(form))))
            w->ScheduleVisibilityCheck();
    }
}

void TCustomToolWindow::MoveOnScreen(bool onlyIfFullyOffscreen) {
    // Acts only while floating.
    if (FDocked || !FFloatParent || parentWidget() != FFloatParent) return;
    // A hand-edited place near the end of the int range keeps the whole
    // window representable, so its size survives the move.
    const QSize size = FFloatParent->size();
    const QPoint at = FFloatParent->pos();
    // Example: x = INT_MAX - 10 with width 200 is treated as INT_MAX - 200, so x + width still
    // fits in an int.
    const int x = std::min(at.x(), INT_MAX - size.width());
    const int y = std::min(at.y(), INT_MAX - size.height());
    const controls::TRect now = controls::RectOfSize(x, y, size.width(), size.height());
    const controls::TRect moved =
        controls::MoveOnScreen(now, ScreenWorkAreas(), onlyIfFullyOffscreen);
    const QPoint to(moved.Left, moved.Top);
    // The floating position, and with it the floating parent, changes only when the helper returns
    // a different place.
    if (to != at) SetFloatingPosition(to);
}

// ---- Painting ---------------------------------------------------------------------

QRect TCustomToolWindow::DockedHandleRect() const {
    // The handle is empty when the window is not docked or the dock forbids dragging, which also
    // hides the docked close button.
    if (!FDocked || !FDockedTo || !FDockedTo->AllowDrag()) return QRect();
    const int handle = controls::DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle);
    // The handle is inset 2 pixels inside a border, or not at all with bsNone.
    const int b = FBorderStyle == bsNone ? 0 : 2;
    // A LeftRight dock puts the handle across the top; other docks put it down the left. Example:
    // width 200, border 2 and handle 9 give QRect(2, 2, 196, 9).
    if (FDockedTo->DockType() == TDockType::LeftRight) return QRect(b, b, width() - 2 * b, handle);
    return QRect(b, b, handle, height() - 2 * b);
}

QRect TCustomToolWindow::DockedCloseButtonRect() const {
    if (!FCloseButtonWhenDocked) return QRect();
    const QRect h = DockedHandleRect();
    if (h.isEmpty()) return QRect();
    const int side = controls::DockedCloseButtonSize(
        controls::DragHandleSize(FCloseButtonWhenDocked, FDragHandleStyle));
    // A square inset 1 pixel from the handle's top-left corner.
    return QRect(h.x() + 1, h.y() + 1, side, side);
}

bool TCustomToolWindow::OverCloseButton(const QPoint& local) const {
    // While docked, an empty rectangle contains no point, so an absent button is never hit.
    if (FDocked) return DockedCloseButtonRect().contains(local);
    const auto& m = controls::DefaultFrameMetrics();
    // While floating, the button exists only when both the close button and the caption are shown.
    return FCloseButton && FShowCaption &&
           ToQRect(controls::FloatingCloseButton({width(), height()}, m, FResizable))
               .contains(local);
}

namespace {
void DrawCross(QPainter& p, const QRect& r, const QColor& c) {
    p.setPen(QPen(c, 1));
    // Example: a 14×14 button at the origin gets its cross drawn between (3, 3) and (10, 10).
    const QRect in = r.adjusted(3, 3, -4, -4);
    p.drawLine(in.topLeft(), in.bottomRight());
    p.drawLine(in.topRight(), in.bottomLeft());
}
} // namespace

void TCustomToolWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPalette& pal = palette();
    // The whole widget is filled with FColor first; the dock's background is painted over the
    // client area only when the dock puts its background on toolbars and has one.
    p.fillRect(rect(), FColor);
    const QRect client = ClientRect();
    if (FDocked && FDockedTo && FDockedTo->BackgroundOnToolbars() && FDockedTo->UsingBackground())
        FDockedTo->DrawBackground(p, this, client);

    if (FDocked) {
        if (FBorderStyle != bsNone) qDrawWinPanel(&p, rect(), pal, false);
        const QRect h = DockedHandleRect();
        if (!h.isEmpty() && FDragHandleStyle != dhNone) {
            const bool lr = FDockedTo->DockType() == TDockType::LeftRight;
            // One or two bars, each 3 pixels thick, laid side by side 3 pixels apart along the
            // handle.
            const int bars = FDragHandleStyle == dhDouble ? 2 : 1;
            const QRect c = DockedCloseButtonRect();
            for (int i = 0; i < bars; ++i) {
                QRect bar = lr ? QRect(h.x() + 1, h.y() + 1 + i * 3, h.width() - 2, 3)
                               : QRect(h.x() + 1 + i * 3, h.y() + 1, 3, h.height() - 2);
                // Bars stop 2 pixels short of the close button, beside it in a LeftRight dock and
                // below it otherwise.
                if (!c.isEmpty()) {
                    if (lr)
                        bar.setRight(c.left() - 2);
                    else
                        bar.setTop(c.bottom() + 2);
                }
                qDrawShadePanel(&p, bar, pal, false, 1);
            }
            if (!c.isEmpty()) {
                // Drawn pressed only while a close loop is running and the press is still on the
                // button.
                const bool down = FLoop == TLoop::Closing && FClosePressed;
                qDrawWinButton(&p, c, pal, down);
                DrawCross(p, c, pal.color(QPalette::ButtonText));
            }
        }
        // A docked window draws no caption.
        return;
    }

    // Floating: frame, caption, close button.
    const auto& m = controls::DefaultFrameMetrics();
    qDrawWinPanel(&p, rect(), pal, false);
    if (!FShowCaption) return;
    // The frame inset depends on whether the window is resizable.
    const int fx = FResizable ? m.FrameX : m.DlgFrameX;
    const int fy = FResizable ? m.FrameY : m.DlgFrameY;
    const QRect caption(fx, fy, width() - 2 * fx, m.SmallCaption);
    const bool active = !FInactiveCaption;
    p.fillRect(caption, active ? pal.color(QPalette::Active, QPalette::Highlight)
                               : pal.color(QPalette::Inactive, QPalette::Mid));
    QFont f = font();
    // Example: a caption 18 pixels high gives 13-pixel text; the size never drops below 8.
    f.setPixelSize(std::max(8, m.SmallCaption - 5));
    p.setFont(f);
    p.setPen(active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                    : pal.color(QPalette::Inactive, QPalette::Window));
    QRect text = caption.adjusted(3, 0, -3, 0);
    if (FCloseButton) {
        const QRect c = ToQRect(controls::FloatingCloseButton({width(), height()}, m, FResizable));
        // The title stops 2 pixels before the close button.
        text.setRight(c.left() - 2);
        const bool down = FLoop == TLoop::Closing && FClosePressed;
        p.fillRect(c, pal.color(QPalette::Button));
        qDrawWinButton(&p, c, pal, down);
        DrawCross(p, c, pal.color(QPalette::ButtonText));
    }
    p.setPen(active ? pal.color(QPalette::Active, QPalette::HighlightedText)
                    : pal.color(QPalette::Inactive, QPalette::Window));
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               p.fontMetrics().elidedText(windowTitle(), Qt::ElideRight, text.width()));
}

void TCustomToolWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A floating parent follows every size change; OnResize fires whether docked or floating.
    if (!FDocked && FFloatParent && parentWidget() == FFloatParent) FFloatParent->resize(size());
    Fire(OnResize, this);
}

void TCustomToolWindow::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    // Floating moves are reported through FloatingMoved; docked moves made during the dock's own
    // bounds update are not reported.
    if (FDocked && !FUpdatingBounds) Fire(OnMove, this);
}

void TCustomToolWindow::closeEvent(QCloseEvent* e) {
    // A close sent to the tool window is its form's close.
    e->ignore();
    if (QWidget* form = ParentForm())
        QMetaObject::invokeMethod(form, &QWidget::close, Qt::QueuedConnection);
}
