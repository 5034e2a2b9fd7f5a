// Toolbar layout through the engine, floating resize snapping, wrap lines;
// the separator.
#include "controls/DockTlbr.h"

#include "controls/DockCnst.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <climits>

namespace {

// Throws EInvalidOperation unless the parent is a TCustomToolbar; a null parent fails too, since
// qobject_cast of null is null. The constructor calls it in its initializer, so the check runs
// before the QWidget base gets the parent.
QWidget* CheckSepParent(QWidget* parent) {
    if (!qobject_cast<TCustomToolbar*>(parent))
        throw EInvalidOperation(STRToolbarSepParentNotAllowed);
    return parent;
}

} // namespace

// ---- TCustomToolbar ---------------------------------------------------------------

TCustomToolbar::TCustomToolbar(QWidget* parent) {
    // A null parent leaves the window unplaced; SetParent is what docks it or floats it over a
    // form.
    if (parent) SetParent(parent);
}

// Children already destroyed read as null through QPointer and are skipped.
TCustomToolbar::~TCustomToolbar() {
    for (const auto& w : FOrderList)
        if (w) w->removeEventFilter(this);
}

// FOwnerSizes is filled lazily here, which is why it is mutable. Example: the toolbar placed a
// button at 23x22 and the owner then resized it to 40x22, so 40x22 is recorded and used from then
// on. A control nobody sized gets its hint widened to its minimum and capped at its maximum: hint
// 30x20 with minimum 32x0 gives 32x20.
QSize TCustomToolbar::NaturalSize(const QWidget* w) const {
    // A size that is not the one the toolbar placed the control at is its
    // owner's (set before or after it joined, shown or not).
    const auto placed = FPlacedSizes.constFind(w);
    // WA_Resized is also set by the toolbar's own setGeometry, so only a size other than the
    // placed one counts as the owner's.
    if (w->testAttribute(Qt::WA_Resized) &&
        (placed == FPlacedSizes.constEnd() || *placed != w->size()))
        FOwnerSizes.insert(w, w->size());
    if (const auto own = FOwnerSizes.constFind(w); own != FOwnerSizes.constEnd()) return *own;
    const QSize hint = w->sizeHint();
    if (!hint.isValid()) return w->size();
    return hint.expandedTo(w->minimumSize()).boundedTo(w->maximumSize());
}

// Lays out at once rather than through ScheduleLayout.
void TCustomToolbar::SetFloatingRightX(int v) {
    FFloatingRightX = v;
    ArrangeControls();
}

void TCustomToolbar::WritePositionData(const std::function<void(const char*, int)>& write) const {
    write("FloatRightX", FFloatingRightX);
}

void TCustomToolbar::ReadPositionData(const std::function<int(const char*, int)>& read) {
    // The current value is the default, and going through the setter re-lays the toolbar after a
    // read.
    SetFloatingRightX(read("FloatRightX", FFloatingRightX));
}

void TCustomToolbar::AddSlave(QWidget* topBottom, QWidget* leftRight) {
    // Both controls are held through QPointer, so a destroyed one reads as null and matches
    // nothing in Members.
    FSlaves.push_back({topBottom, leftRight});
    ScheduleLayout();
}

void TCustomToolbar::PurgeOrderList() {
    // Runs only after a child was added; it drops entries that were destroyed or re-parented
    // elsewhere.
    if (!FOrderListDirty) return;
    FOrderListDirty = false;
    FOrderList.removeIf(
        [this](const QPointer<QWidget>& w) { return !w || w->parentWidget() != this; });
}

// Applies the same filter as PurgeOrderList without changing the list, since it is const.
QList<QWidget*> TCustomToolbar::OrderList() const {
    QList<QWidget*> out;
    for (const auto& w : FOrderList)
        if (w && w->parentWidget() == this) out.append(w);
    return out;
}

QList<QWidget*> TCustomToolbar::Members(bool canMove, TDockType type) const {
    const bool lr = type == TDockType::LeftRight;
    // Only a layout that moves controls toggles the slaves' visibility; measuring leaves them as
    // they are.
    if (canMove)
        for (const TSlave& s : FSlaves) {
            if (s.LeftRight) s.LeftRight->setVisible(lr);
            if (s.TopBottom) s.TopBottom->setVisible(!lr);
        }
    // The slave rule comes before isHidden, so a slave hidden for the other dock type still counts
    // when measuring this one.
    auto shownFor = [&](QWidget* w) {
        for (const TSlave& s : FSlaves) {
            if (w == s.LeftRight) return lr;
            if (w == s.TopBottom) return !lr;
        }
        return !w->isHidden();
    };
    QList<QWidget*> out;
    for (QWidget* w : OrderList())
        if (!w->isWindow() && shownFor(w)) out.append(w);
    return out;
}

std::vector<controls::TToolbarItem> TCustomToolbar::Items(const QList<QWidget*>& members) const {
    std::vector<controls::TToolbarItem> items;
    for (QWidget* w : members) {
        controls::TToolbarItem it;
        // A separator's item carries its blank flag and both sizes; the engine picks by
        // orientation. Other controls give their natural size.
        if (auto* sep = qobject_cast<TToolbarSep*>(w)) {
            it.Separator = true;
            it.Blank = sep->Blank();
            it.SizeHorz = sep->SizeHorz();
            it.SizeVert = sep->SizeVert();
        } else {
            const QSize s = NaturalSize(w);
            it.Width = s.width();
            it.Height = s.height();
        }
        items.push_back(it);
    }
    return items;
}

int TCustomToolbar::GetMinimumSizeAcross(TDockType type) {
    PurgeOrderList();
    // Uses Members(false, ...) so asking for a thickness never shows or hides slaves.
    return controls::MinimumSizeAcross(Items(Members(false, type)), type);
}

QSize TCustomToolbar::OrderControls(bool canMove, TDockType type) {
    PurgeOrderList();
    const QList<QWidget*> members = Members(canMove, type);
    const auto items = Items(members);
    int rowThickness = 0;
    // The dock row's thickness is passed only when docked on a dock of this same type with the row
    // index in range; otherwise 0.
    if (canMove && Docked() && DockedTo() && type == DockedTo()->DockType()) {
        const auto& rows = DockedTo()->RowSizes();
        if (DockRow() >= 0 && static_cast<std::size_t>(DockRow()) < rows.size())
            rowThickness = rows[DockRow()];
    }
    const auto layout = controls::OrderControls(items, type, FFloatingRightX, rowThickness);
    if (canMove) {
        const controls::TMargins f = FrameFor(type);
        // FPlacing makes eventFilter ignore the Resize events these setGeometry calls cause, so
        // placing does not schedule another layout.
        FPlacing = true;
        for (int i = 0; i < members.size(); ++i) {
            const QRect r = ToQRect(layout.Bounds[i]).translated(f.Left, f.Top);
            // Recorded so that NaturalSize later reads this size as the toolbar's and not the
            // owner's.
            FPlacedSizes.insert(members[i], r.size());
            members[i]->setGeometry(r);
        }
        FPlacing = false;
        // Wrap lines exist only floating; a docked toolbar keeps none, so paintEvent draws
        // nothing.
        FWrapLines =
            type == TDockType::NotDocked ? layout.WrapLines : std::vector<controls::TWrapLine>{};
        update();
    }
    return QSize(layout.ClientSize.Width, layout.ClientSize.Height);
}

void TCustomToolbar::GetParams(bool& opt0, bool& cornerResize, bool& clipCursor) {
    // Toolbars take no corner resizing and no pointer clamping.
    opt0 = cornerResize = clipCursor = false;
}

void TCustomToolbar::SizingBegin() {
    PurgeOrderList();
    const controls::TMargins f = FrameFor(TDockType::NotDocked);
    FPotential.clear();
    // Each engine size gets the floating frame added: a client of 100x22 with frame widths 6
    // across and 20 down becomes 106x42.
    for (const controls::TSize& s :
         controls::BuildPotentialSizes(Items(Members(false, TDockType::NotDocked))))
        FPotential.emplace_back(s.Width + f.Horizontal(), s.Height + f.Vertical());
}

QRect TCustomToolbar::SizingStep(const QRect& proposed, controls::TSizingEdges edges) {
    std::vector<controls::TSize> sizes;
    for (const QSize& s : FPotential)
        sizes.push_back({s.width(), s.height()});
    // The proposed outline snaps to one of the sizes stored by SizingBegin.
    return ToQRect(controls::SizingStep(sizes, edges, ToRect(proposed)));
}

void TCustomToolbar::SizingEnd(bool accept, const QRect& rect) {
    FPotential.clear();
    if (!accept) return;
    // The client width becomes the wrap width: an accepted 106-pixel-wide rectangle with a 6-pixel
    // frame gives 100.
    SetFloatingRightX(rect.width() - FrameFor(TDockType::NotDocked).Horizontal());
}

void TCustomToolbar::ScheduleLayout() {
    // Coalesces requests: any number before the event loop returns give one ArrangeControls. With
    // this as context the timer is dropped if the toolbar is destroyed.
    if (FLayoutPending) return;
    FLayoutPending = true;
    QTimer::singleShot(0, this, [this] {
        FLayoutPending = false;
        ArrangeControls();
    });
}

void TCustomToolbar::childEvent(QChildEvent* e) {
    TCustomToolWindow::childEvent(e);
    if (!e->child()->isWidgetType()) return;
    auto* w = static_cast<QWidget*>(e->child());
    // An added widget is listed once and watched. A removed one also leaves both size maps, so if
    // it joins again it starts from its natural size.
    if (e->added()) {
        if (!FOrderList.contains(w)) FOrderList.append(w);
        FOrderListDirty = true;
        w->installEventFilter(this);
        ScheduleLayout();
    } else if (e->removed()) {
        FOrderList.removeAll(w);
        FOwnerSizes.remove(w);
        FPlacedSizes.remove(w);
        w->removeEventFilter(this);
        ScheduleLayout();
    }
}

bool TCustomToolbar::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        ScheduleLayout();
        break;
    case QEvent::Resize:
        // Separators are skipped because their layout size comes from SizeHorz and SizeVert, not
        // from their widget size.
        if (!FPlacing && !qobject_cast<TToolbarSep*>(watched)) ScheduleLayout();
        break;
    default:
        break;
    }
    // Events are only observed, never consumed.
    return TCustomToolWindow::eventFilter(watched, e);
}

// A control that asks for another size (a new caption) posts a layout
// request to its parent: the toolbar lays itself out again.
bool TCustomToolbar::event(QEvent* e) {
    if (e->type() == QEvent::LayoutRequest) ScheduleLayout();
    return TCustomToolWindow::event(e);
}

void TCustomToolbar::paintEvent(QPaintEvent* e) {
    TCustomToolWindow::paintEvent(e);
    // Floating only. Each non-blank wrap line is a dark 1-pixel line at Pos-4 and a light one at
    // Pos-3, across the client width. For example, Top 18 and Pos 30 give rows 44 and 45.
    if (Docked() || FWrapLines.empty()) return;
    QPainter p(this);
    const controls::TMargins f = FrameFor(TDockType::NotDocked);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    const int x0 = f.Left, x1 = width() - f.Right;
    for (const controls::TWrapLine& line : FWrapLines) {
        if (line.Blank) continue;
        const int y = f.Top + line.Pos;
        p.fillRect(QRect(x0, y - 4, x1 - x0, 1), shadow);
        p.fillRect(QRect(x0, y - 3, x1 - x0, 1), light);
    }
}

// ---- TToolbarSep ------------------------------------------------------------------

TToolbarSep::TToolbarSep(QWidget* parent) : QWidget(CheckSepParent(parent)) {
    // A starting size only; the toolbar's layout places it.
    resize(FSizeHorz, 8);
}

void TToolbarSep::SetParent(QWidget* parent) {
    // Throws before re-parenting, so a refused parent leaves the separator where it was.
    QWidget::setParent(CheckSepParent(parent));
    Relayout();
}

void TToolbarSep::SetBlank(bool v) {
    if (FBlank == v) return;
    FBlank = v;
    update();
    Relayout();
}

void TToolbarSep::SetSizeHorz(int v) {
    // Sizes below 1 and unchanged values are ignored.
    if (v < 1 || v == FSizeHorz) return;
    FSizeHorz = v;
    Relayout();
}

void TToolbarSep::SetSizeVert(int v) {
    if (v < 1 || v == FSizeVert) return;
    FSizeVert = v;
    Relayout();
}

void TToolbarSep::Relayout() {
    // Does nothing when the parent is not a toolbar.
    if (auto* bar = qobject_cast<TCustomToolbar*>(parentWidget())) bar->ScheduleLayout();
}

void TToolbarSep::paintEvent(QPaintEvent*) {
    if (FBlank || width() <= 0 || height() <= 0) return;
    auto* bar = qobject_cast<TCustomToolbar*>(parentWidget());
    const bool lr = bar && bar->CurrentDockType() == TDockType::LeftRight;
    QPainter p(this);
    const QColor shadow = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    // On a left/right dock the controls stack, so the line runs across: a dark pixel row at
    // height/2-1 and a light one at height/2. Otherwise it is the same down the column, e.g. width
    // 6 gives columns 2 and 3.
    if (lr) {
        const int y = height() / 2;
        p.fillRect(QRect(0, y - 1, width(), 1), shadow);
        p.fillRect(QRect(0, y, width(), 1), light);
    } else {
        const int x = width() / 2;
        p.fillRect(QRect(x - 1, 0, 1, height()), shadow);
        p.fillRect(QRect(x, 0, 1, height()), light);
    }
}

void TToolbarSep::mousePressEvent(QMouseEvent* e) {
    // The toolbar's drag passes through its separators.
    auto* bar = qobject_cast<TCustomToolbar*>(parentWidget());
    // Only a left press on a toolbar that is not already moving starts the drag; everything else
    // goes to QWidget.
    if (e->button() == Qt::LeftButton && bar && !bar->Moving()) {
        bar->BeginMoving(e->globalPosition().toPoint(), e->modifiers());
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}
