/*
 * Draws a text screen held in FScreen into a pixel buffer and shows it in a Qt widget, with a
 * caret, blinking cells, a composed background and three user timers. Writes may come from any
 * thread: they mark the screen and queue at most one call to ScheduleTick, which asks
 * NextRefreshDelay when to wake the refresh timer. RefreshTimerTick renders only the dirty rows
 * once RenderDue allows it, then repaints the changed rectangles. FScreen state is read and drawn
 * under the FScreen.Rendering lock, and exchanged flags (FFastPending, FSyncPending,
 * FRedrawPending) fold many requests into one queued call. Font, size and background changes go
 * through RefreshLayout, which the lazy flags can defer; a screen that cannot be seen can drop its
 * bitmaps and rebuild them on its next paint.
 */
#include "screen/BgCrt.h"

#include "screen/ScreenExport.h"

#include "screen/core/RefreshSchedule.h"

#include "platform/core/Big5.h"
#include "platform/core/EditLines.h"
#include "platform/core/Ticks.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QThread>

#include <chrono>
#include <climits>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Sixteen 24-bit colours indexed by a cell's colour number; entry 0 of the background table fills
// the display when no background renderer is used.
const std::array<TColor, 16> DefaultFgColors = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAAAA00, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// Starts as a copy of the foreground table; SetColorTables can replace either table, and null
// brings these back.
const std::array<TColor, 16> DefaultBgColors = DefaultFgColors;

namespace {

// ScheduleTick compares against this period so it does not restart a timer that already runs at
// it.
constexpr int BusyRefreshMs = screen::RefreshBusyMs;

// The unsigned subtraction stays right across the tick counter's wraparound: since 0xFFFFFFFB and
// now 5 give 10. The test is strictly greater than ms.
bool Elapsed(std::uint32_t now, std::uint32_t since, unsigned ms) {
    return std::uint32_t(now - since) > ms;
}

} // namespace

// FOwnDisplay is the widget's own display bitmap; EnsureOwnDisplaySize leaves it alone while a
// mirror is set.
TBgCrt::TBgCrt(QWidget* parent)
    : QWidget(parent), FScreen(nullptr), FFgTable(DefaultFgColors.data()),
      FBgTable(DefaultBgColors.data()), FOwnDisplay(this) {
    // A starting size only; the layout follows the real size on resize and when loaded.
    resize(200, 150);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true); // links under the mouse are framed
    // Qt does not clear the area before paintEvent, so paintEvent must cover every dirty pixel
    // itself, which is why it fills the strips outside the image with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    FFont = MakeScreenFont(DefaultScreenFace(), 12);
    FPrinterFont = FFont;
    // The screen reports back through this host until the destructor clears it.
    FScreen.SetHost(this);
    // Forwards to the widget's own handler, with the widget as sender.
    FScreen.OnKeyWord = [this] {
        if (OnKeyWord) OnKeyWord(this);
    };

    // The blink and the three user timers all count from construction.
    const std::uint32_t now = win::GetTickCount();
    FLastBlink = now;
    FTimerLast = {now, now, now};
    // Started when there is something to look at: output, a blink, a timer.
    FRefreshTimer.setTimerType(Qt::PreciseTimer);
    // Each tick ends in ScheduleTick, which sets the next delay or stops the timer.
    connect(&FRefreshTimer, &QTimer::timeout, this, [this] { RefreshTimerTick(); });
    FCaretTimer.setInterval(int(FCursorBlinkInterval));
    connect(&FCaretTimer, &QTimer::timeout, this, [this] { CaretBlinkTick(); });

    ChooseRenderer();
    // Sets FFontApplied, so Loaded does not apply the font a second time.
    ApplyFont();
}

// Both timers are stopped and the scroll bar disconnected so that no lambda holding this runs
// afterwards.
TBgCrt::~TBgCrt() {
    FRefreshTimer.stop();
    FCaretTimer.stop();
    if (FScrollBar) FScrollBar->disconnect(this);
    FScreen.SetHost(nullptr);
}

// ---- Threads ------------------------------------------------------------------

void TBgCrt::OnGuiThread(std::function<void()> fn) {
    // Runs at once on the widget's thread; from any other thread the call is queued to the
    // widget's event loop.
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::move(fn), Qt::QueuedConnection);
}

void TBgCrt::WriteMarked() {
    // Called for every write, on any thread: only the first write after the
    // timer last went quiet reaches Qt, to start its short period.
    if (FFastPending.exchange(true)) return;
    // The flag stays set until ScheduleTick finds no render pending or a render takes the output,
    // so writes in between queue nothing more.
    QMetaObject::invokeMethod(
        this, [this] { ScheduleTick(); }, Qt::QueuedConnection);
}

// Rendering needs all three: loaded, display switched on, and the widget visible.
bool TBgCrt::CanRender() const {
    return FLoaded && FDisplayOn && isVisible();
}

// Builds a snapshot of render, blink and user timer state and lets NextRefreshDelay pick the wait;
// a negative result means nothing to wait for.
void TBgCrt::ScheduleTick() {
    // After StopRefresh this never starts the timer again.
    if (FRefreshStopped) return;
    screen::TRefreshState st;
    {
        // Held so that NeedRender and the output state match what writer threads have set.
        std::lock_guard<TRenderGuard> g(FScreen.Rendering);
        st.RenderPending = FScreen.NeedRender && CanRender();
        // Output after a quiet spell is drawn on the next turn of the loop,
        // once the block it came in has been written whole.
        st.RenderAtOnce =
            st.RenderPending && FInterval == 0 && FScreen.OutputPending() && FScreen.QuietStart();
        // Quiet from here on: the next write starts the timer again.
        if (!st.RenderPending) FFastPending = false;
    }
    st.Now = win::GetTickCount();
    // Blinking cells need wakeups only while they can be drawn and the pictures are held.
    st.Blinking = FViewHasBlink && CanRender() && !FPicturesReleased;
    st.LastBlink = FLastBlink;
    st.BlinkInterval = FBlinkInterval;
    st.TimerInterval = FTimerInterval;
    st.TimerLast = FTimerLast;
    const int delay = screen::NextRefreshDelay(st);
    if (delay < 0)
        FRefreshTimer.stop();
    else if (!(delay == BusyRefreshMs && FRefreshTimer.isActive() &&
               FRefreshTimer.interval() == BusyRefreshMs))
        FRefreshTimer.start(delay);
}

// Sets NeedRender under the lock, then wakes the refresh timer the same way a write does.
void TBgCrt::ScheduleRender() {
    {
        std::lock_guard<TRenderGuard> g(FScreen.Rendering);
        FScreen.NeedRender = true;
    }
    WriteMarked();
}

// The value passed is not used; SyncScrollBar reads the rows again under the lock, and the flag
// folds many changes into one queued sync.
void TBgCrt::TopRowChanged(int) {
    if (!FSyncPending.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { SyncScrollBar(); }, Qt::QueuedConnection);
}

void TBgCrt::ViewRowChanged(int viewRow) {
    TopRowChanged(viewRow);
}

// The flag is cleared first, so a change made during the sync queues another one.
void TBgCrt::SyncScrollBar() {
    FSyncPending = false;
    if (!FScrollBar) return;
    // Example: top row 200, view row 150, 24 rows give a bar from 0 to 200 with its thumb at 150
    // and a page of 24.
    int top, view;
    {
        std::lock_guard<TRenderGuard> g(FScreen.Rendering);
        top = FScreen.TopRow();
        view = FScreen.ViewRow();
    }
    // Blocked so that setValue does not reach the valueChanged handler, which would move the view
    // and redraw.
    QSignalBlocker block(FScrollBar);
    FScrollBar->setMaximum(top);
    FScrollBar->setValue(view);
    FScrollBar->setPageStep(FScreen.Rows());
}

// ---- Colours ------------------------------------------------------------------

void TBgCrt::SetColorTables(const TColor* fg, const TColor* bg) {
    // Null selects the default table; the glyph cache is cleared and every cell marked so the
    // whole screen is drawn again with the new tables.
    FFgTable = fg ? fg : DefaultFgColors.data();
    FBgTable = bg ? bg : DefaultBgColors.data();
    FGlyphCache.Clear();
    FScreen.MarkAllDirty();
    ScheduleRender();
}

// ---- Geometry and fonts -----------------------------------------------------------

QRect TBgCrt::CellRect(int col, int line) const {
    // Pixel rectangle of a cell, counted from the centred text margins: margin 4, width 8, column
    // 3 gives x 28.
    return QRect(FGeometry.MarginX + col * FGeometry.CellWidth,
                 FGeometry.MarginY + line * FGeometry.CellHeight, FGeometry.CellWidth,
                 FGeometry.CellHeight);
}

// Derives the cell size from the font and centres the text area in the widget. Example: width 700
// and 80 columns of 8 pixels give a text width of 640 and a margin of 30.
void TBgCrt::CalcCellMetrics() {
    const QFontMetrics fm(FFont);
    const int oldX = FGeometry.MarginX, oldY = FGeometry.MarginY;
    const int oldW = FGeometry.CellWidth, oldH = FGeometry.CellHeight;
    FGeometry.CellWidth = std::max(1, fm.averageCharWidth());
    FGeometry.CellHeight = std::max(1, fm.height() + FSpaceV);
    // Underline sits at least one pixel below the ascent and is kept within the font's height.
    FGeometry.UnderlineY =
        std::clamp(fm.ascent() + std::max(1, fm.underlinePos()), 0, std::max(0, fm.height() - 1));
    FGeometry.UnderlineHeight = std::max(1, fm.lineWidth());
    // The text area is capped at the widget size, so margins never go negative.
    FTextWidth = std::min(FScreen.Columns() * FGeometry.CellWidth, width());
    FTextHeight = std::min(FScreen.Rows() * FGeometry.CellHeight, height());
    FGeometry.MarginX = (width() - FTextWidth) / 2;
    FGeometry.MarginY = (height() - FTextHeight) / 2;
    FGlyphCache.SetCellSize(FGeometry.CellWidth, FGeometry.CellHeight);
    // Moved margins or a new cell size leave old pixels at old places, so the whole widget must be
    // painted again.
    if (oldX != FGeometry.MarginX || oldY != FGeometry.MarginY || oldW != FGeometry.CellWidth ||
        oldH != FGeometry.CellHeight)
        FFullRepaint = true;
}

// A text area smaller than the widget leaves margins, and those are painted only by a full
// repaint.
void TBgCrt::CheckFullRepaint() {
    if (FTextWidth < width() || FTextHeight < height()) FFullRepaint = true;
}

// The rasterizer and glyph cache follow the new cell size; a caret already made is rebuilt, since
// its image is scaled to one cell.
void TBgCrt::ApplyFont() {
    FFontApplied = true;
    CalcCellMetrics();
    FRasterizer.SetFont(FFont, FGeometry.CellWidth, FGeometry.CellHeight);
    FGlyphCache.Clear();
    if (FCaretCreated) CreateCursor();
}

void TBgCrt::FontChanged() {
    // While lazy, the change is only noted; SetLazyChangeFont(false) applies it.
    if (FLazyChangeFont) {
        NeedChangeFontLater = true;
        return;
    }
    NeedChangeFontLater = false;
    ApplyFont();
    RefreshLayout();
}

void TBgCrt::SetFont(const QFont& font) {
    FFont = PrepareScreenFont(font);
    FontChanged();
}

void TBgCrt::SetPrinterFont(const QFont& font) {
    FPrinterFont = font;
}

// Negative or unchanged spacing is ignored; the spacing is added to each line's height in pixels.
void TBgCrt::SetSpaceV(int v) {
    if (v == FSpaceV || v < 0) return;
    FSpaceV = v;
    FontChanged();
}

// Finds the largest point size, starting from what one row's height allows, at which all columns
// and rows fit. Example: height 480, 24 rows, no spacing, 96 dpi give 20 pixels per line and a
// start at 15 points. Returns whether the font changed.
bool TBgCrt::FitFontToClient() {
    const int rows = FScreen.Rows(), cols = FScreen.Columns();
    const int dpi = std::max(1, logicalDpiY());
    const int linePx = std::max(1, height() / rows - FSpaceV);
    int size = std::max(1, linePx * 72 / dpi);
    QFont f = FFont;
    // Tries at most 21 sizes, going down one point each time, and stops at one point.
    for (int i = 0; i < 21 && size >= 1; ++i, --size) {
        f.setPointSize(size);
        const QFontMetrics fm(f);
        if (cols * fm.averageCharWidth() <= width() && (fm.height() + FSpaceV) * rows <= height())
            break;
        if (size == 1) break; // never below one point
    }
    size = std::max(1, size);
    // An unchanged size returns false without a relayout.
    if (size == FFont.pointSize()) return false;
    f.setPointSize(size);
    SetFont(f);
    return true;
}

// The layout may be asked for from a writer thread, so it is run on the GUI thread; while lazy it
// is only noted.
void TBgCrt::ColumnsChanged() {
    SelectionShown = false;
    if (FLazyRefresh)
        FNeedRefreshLater = true;
    else
        OnGuiThread([this] { RefreshLayout(); });
}

// The scroll bar range follows the new top row before the layout is redone as for a column change.
void TBgCrt::RowsChanged() {
    TopRowChanged(FScreen.TopRow());
    ColumnsChanged();
}

// Turning lazy refresh off runs any layout that was put off.
void TBgCrt::SetLazyRefresh(bool v) {
    FLazyRefresh = v;
    if (!v && FNeedRefreshLater) RefreshLayout();
}

void TBgCrt::SetLazyChangeFont(bool v) {
    FLazyChangeFont = v;
    if (!v && NeedChangeFontLater) FontChanged();
}

// Geometry, font or renderer changed: recompute the layout and draw every
// cell again over a clean display.
void TBgCrt::RefreshLayout() {
    // Cleared first, so the layout that was put off runs just once.
    FNeedRefreshLater = false;
    CalcCellMetrics();
    CheckFullRepaint();
    if (FPicturesReleased) return; // built again, whole, when shown
    // With an owner-supplied mirror and background, composing the background rebuilds the display
    // and marks every cell itself.
    if (FLoaded && FScreenBack && FMirror) {
        UpdateBackground();
        return;
    }
    EnsureOwnDisplaySize();
    TPixelBuffer& d = DisplayBitmap().Bitmap();
    // A background bitmap of the display's size is copied in whole; otherwise the display is
    // filled with an empty pixel for the background renderer, or with palette colour 0.
    if (FBackgroundRenderer && FScreenBack && FScreenBack->Bitmap().Width() == d.Width() &&
        FScreenBack->Bitmap().Height() == d.Height())
        d = FScreenBack->Bitmap();
    else
        d.Fill(FBackgroundRenderer ? TBgr{} : ColorToBgr(FBgTable[0]));
    FFullRepaint = true;
    FScreen.MarkAllDirty();
    ScheduleRender();
}

// A mirror's owner sizes that bitmap; the own display is reallocated only when its size differs,
// and since that loses its contents every cell is marked.
void TBgCrt::EnsureOwnDisplaySize() {
    if (FMirror) return;
    TPixelBuffer& d = FOwnDisplay.Bitmap();
    if (d.Width() != width() || d.Height() != height()) {
        d.SetSize(width(), height());
        d.Fill(FBackgroundRenderer ? TBgr{} : ColorToBgr(FBgTable[0]));
        FFullRepaint = true;
        FScreen.MarkAllDirty();
    }
}

// ---- Background -------------------------------------------------------------------

void TBgCrt::ChooseRenderer() {
    // A shown picture, transparency or any transparent colour other than 0 makes the cells draw
    // over a composed background.
    const bool picture = FGlyphVisible && FGlyph && !FGlyph->Empty();
    FBackgroundRenderer = picture || FTransparent || FTranspColor != 0;
}

bool TBgCrt::UsesBackgroundRenderer() const {
    return FBackgroundRenderer;
}

// The renderer is chosen at once; the layout is redone now, or later when lazy.
void TBgCrt::BackgroundChanged() {
    ChooseRenderer();
    if (FLazyRefresh) {
        FNeedRefreshLater = true;
        return;
    }
    RefreshLayout();
}

void TBgCrt::SetTransparent(bool v) {
    if (v == FTransparent) return;
    FTransparent = v;
    BackgroundChanged();
}

void TBgCrt::SetTransparency(int v) {
    // Only 0 to 100 is accepted; anything else is ignored.
    if (v < 0 || v > 100 || v == FTransparency) return;
    FTransparency = v;
    BackgroundChanged();
}

void TBgCrt::SetTranspColor(TColor v) {
    // Masked to 24 bits, so values that differ only above them count as equal.
    v &= 0xFFFFFF;
    if (v == FTranspColor) return;
    FTranspColor = v;
    BackgroundChanged();
}

void TBgCrt::SetBackStyle(TBackgroundStyle v) {
    // Styles past bsCustom are ignored.
    if (v > bsCustom || v == FBackStyle) return;
    FBackStyle = v;
    BackgroundChanged();
}

void TBgCrt::SetGlyphVisible(bool v) {
    if (v == FGlyphVisible) return;
    FGlyphVisible = v;
    BackgroundChanged();
}

// With the glyph hidden only the renderer choice is checked; no relayout follows.
void TBgCrt::SetGlyph(TMyBitmap* picture) {
    FGlyph = picture;
    if (FGlyphVisible)
        BackgroundChanged();
    else
        ChooseRenderer();
}

void TBgCrt::GlyphChanged() {
    if (FGlyphVisible) BackgroundChanged();
}

// Every cell is drawn again into the new target.
void TBgCrt::SetMirror(TMyBitmap* bitmap) {
    FMirror = bitmap;
    FFullRepaint = true;
    FScreen.MarkAllDirty();
}

// These setters only store the pointer; nothing is redrawn until the next layout or background
// update.
void TBgCrt::SetScreenBack(TMyBitmap* bitmap) {
    FScreenBack = bitmap;
}
void TBgCrt::SetScreenShoot(TMyBitmap* bitmap) {
    FScreenShoot = bitmap;
}

// Composes the background into FScreenBack at the widget size and copies it into the mirror; does
// nothing without both bitmaps, before loading, or while the pictures are released.
void TBgCrt::UpdateBackground() {
    if (!FScreenBack || !FMirror || !FLoaded || FPicturesReleased) return;
    int W = width(), H = height();
    const TSizeCheck check = CheckBackgroundSize(W, H);
    if (!check.Accept) {
        // Oversized or empty: the control is clamped and the bitmaps keep
        // their present size for this call.
        if (check.Width != W || check.Height != H) resize(check.Width, check.Height);
        W = FScreenBack->Width();
        H = FScreenBack->Height();
    }
    TBackgroundParams p;
    p.Transparent = FTransparent;
    p.Transparency = FTransparency;
    p.TranspColor = FTranspColor;
    p.Shot = FScreenShoot ? &FScreenShoot->Bitmap() : nullptr;
    // Where the widget lies in the screenshot: global (300,200) against a shot origin of (100,50)
    // gives 200,150.
    const QPoint origin =
        mapToGlobal(QPoint(0, 0)) - (FScreenShoot ? FScreenShoot->Origin : QPoint());
    p.ShotX = origin.x();
    p.ShotY = origin.y();
    const bool picture = FGlyphVisible && FGlyph && !FGlyph->Empty();
    p.Picture = picture ? &FGlyph->Bitmap() : nullptr;
    p.Style = FBackStyle;
    // The custom callback is given FScreenBack, not the buffer ComposeBackground passes.
    if (FBackStyle == bsCustom && OnCreateBackground)
        p.OnCustom = [this](TPixelBuffer&) { OnCreateBackground(this, FScreenBack); };
    // A zero size leaves both bitmaps as they were.
    if (W > 0 && H > 0) {
        ComposeBackground(FScreenBack->Bitmap(), W, H, p);
        FMirror->Bitmap() = FScreenBack->Bitmap();
    }
    // A new background is not output: the render still waits for the
    // pause after the last write, not after this call.
    FScreen.MarkAllDirtyKeepingTick();
    FFullRepaint = true;
    if (OnScreenShoot) OnScreenShoot(this);
}

// ---- Rendering -------------------------------------------------------------------

TRenderContext TBgCrt::RenderContext() {
    TRenderContext ctx;
    ctx.Display = &DisplayBitmap().Bitmap();
    ctx.Background = FBackgroundRenderer;
    if (FBackgroundRenderer && FScreenBack && FScreenBack->Width() == ctx.Display->Width() &&
        FScreenBack->Height() == ctx.Display->Height())
        ctx.Back = &FScreenBack->Bitmap();
    ctx.FgTable = FFgTable;
    ctx.BgTable = FBgTable;
    ctx.BlinkHidden = FBlinkPhase;
    ctx.Columns = FScreen.Columns();
    ctx.Geometry = FGeometry;
    ctx.Cache = &FGlyphCache;
    return ctx;
}

// Called with Rendering held. Clamps the dirty bounds to the screen, draws each dirty row from
// RunStartColumn to the right edge, and returns the union of the drawn rectangles clipped to the
// widget. Dirty marks are reset even when nothing was drawn.
QRect TBgCrt::RenderDirty() {
    TScreenBuffer& s = FScreen;
    const int rows = s.Rows(), cols = s.Columns();
    const int top = std::max(0, s.DirtyTop), bottom = std::min(rows - 1, s.DirtyBottom);
    const int left = std::max(0, s.DirtyLeft), right = std::min(cols - 1, s.DirtyRight);
    QRect changed;
    if (top <= bottom && left <= right && !DisplayBitmap().Empty()) {
        const TRenderContext ctx = RenderContext();
        for (int r = top; r <= bottom; ++r) {
            // Screen lines are shown from ViewRow; a line past the stored rows ends the loop.
            const int index = s.ViewRow() + r;
            if (index < 0 || index >= s.RowCount()) break;
            const TRow& row = s.Row(index);
            const int start = RunStartColumn(row, left, cols);
            DrawRowRun(ctx, row, r, start, right);
            // The width takes one cell past right for a two-cell character's second half: start 2,
            // right 5 and 8-pixel cells give 40 pixels.
            changed |= QRect(FGeometry.MarginX + start * FGeometry.CellWidth,
                             FGeometry.MarginY + r * FGeometry.CellHeight,
                             (right + 2 - start) * FGeometry.CellWidth, FGeometry.CellHeight);
        }
    }
    // Blink state is scanned again after each render, so ScheduleTick knows whether blink wakeups
    // are needed.
    ScanViewBlink();
    AfterRender();
    s.ResetDirty();
    return changed & rect();
}

// Stops at the first shown row that has a blinking cell.
void TBgCrt::ScanViewBlink() {
    const int cols = FScreen.Columns();
    FViewHasBlink = false;
    for (int r = 0; r < FScreen.Rows() && !FViewHasBlink; ++r) {
        const int index = FScreen.ViewRow() + r;
        if (index < 0 || index >= FScreen.RowCount()) break;
        FViewHasBlink = RowHasBlink(FScreen.Row(index), cols);
    }
}

void TBgCrt::RefreshTimerTick() {
    // A tick already under way, for instance inside a user callback below, is not entered again.
    if (FInTick) return;
    if (!FLoaded || (DisplayBitmap().Width() == 0 && !FPicturesReleased)) {
        // Nothing to draw on yet: loading or a new size starts it again.
        FRefreshTimer.stop();
        FFastPending = false;
        return;
    }
    FInTick = true;
    const std::uint32_t now = win::GetTickCount();
    if (FDisplayOn && isVisible()) {
        // A unique lock, since it is dropped around repaint calls and taken again.
        std::unique_lock<TRenderGuard> g(FScreen.Rendering);
        screen::TOutputState out;
        out.Now = now;
        out.LastWrite = FScreen.SeenWrites(now);
        out.OutputPending = FScreen.OutputPending();
        out.PendingSince = FScreen.PendingSince();
        out.QuietStart = FScreen.QuietStart();
        out.Interval = FInterval;
        // The ceiling follows how long the last render took.
        out.Ceiling = screen::RenderCeiling(FLastRenderMs);
        if (screen::RenderDue(out)) {
            if (FScreen.NeedRender) {
                FScreen.OutputShown();
                FFastPending = false;
                // Released before update so the paint that rebuilds the pictures can take the lock
                // itself.
                g.unlock();
                if (FPicturesReleased) {
                    // Drawn whole by the paint that builds the pictures
                    // again, if any of the screen is seen at all.
                    update();
                } else {
                    g.lock();
                    // The render is timed to feed RenderCeiling on the next tick.
                    const auto began = std::chrono::steady_clock::now();
                    const QRect changed = RenderDirty();
                    FLastRenderMs = std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - began)
                                        .count();
                    // A full repaint covers margins and moved cells; otherwise only the drawn
                    // rectangle is repainted.
                    if (FFullRepaint) {
                        FFullRepaint = false;
                        update();
                    } else if (!changed.isEmpty()) {
                        update(changed);
                    }
                    // The caret is placed with the lock free; UpdateCaretPos would otherwise defer
                    // itself while the lock is held.
                    g.unlock();
                    UpdateCaretPos();
                    ShowCursor();
                }
                g.lock();
                FScreen.RenderEnded(win::GetTickCount());
            }
            // Set whenever a render was due, even with nothing to draw.
            FScreen.LastWriteTick = now;
        }
    }
    if (Elapsed(now, FLastBlink, FBlinkInterval)) {
        if (SelectionShown)
            FLastBlink = now; // paused while a selection is shown
        else
            BlinkStep();
    }
    // Three user timers; an interval of 0 turns one off. Example: interval 1000, last 5000, now
    // 6000 fires it and sets last to 6000.
    const TNotifyEvent* events[3] = {&OnTimer1, &OnTimer2, &OnTimer3};
    for (int n = 0; n < 3; ++n) {
        if (FTimerInterval[n] == 0 || std::uint32_t(now - FTimerLast[n]) < FTimerInterval[n])
            continue;
        FTimerLast[n] = now;
        if (*events[n]) (*events[n])(this);
    }
    FInTick = false;
    // Each tick picks the next delay from the new state.
    ScheduleTick();
}

// The phase flips even with the display off, so blink timing runs on; only blinking cells are
// drawn again, under the lock.
void TBgCrt::BlinkStep() {
    FLastBlink = win::GetTickCount();
    FBlinkPhase = !FBlinkPhase;
    if (!FDisplayOn || DisplayBitmap().Empty()) return;
    std::lock_guard<TRenderGuard> g(FScreen.Rendering);
    const TRenderContext ctx = RenderContext();
    const int cols = FScreen.Columns();
    bool blinking = false;
    for (int r = 0; r < FScreen.Rows(); ++r) {
        const int index = FScreen.ViewRow() + r;
        if (index >= FScreen.RowCount()) break;
        const TRow& row = FScreen.Row(index);
        if (!RowHasBlink(row, cols)) continue;
        blinking = true;
        DrawBlinkingCells(ctx, row, r);
        // Only the span of the blinking cells is shown again (one cell more
        // on the right for the second half of a two-cell character).
        int first = cols, last = -1;
        // Only the first RowCells cells are scanned for blink.
        for (int c = 0; c < cols && c < RowCells; ++c)
            if (row.Cells[c].Blink) {
                first = std::min(first, c);
                last = c;
            }
        update(QRect(FGeometry.MarginX + first * FGeometry.CellWidth,
                     FGeometry.MarginY + r * FGeometry.CellHeight,
                     (last + 2 - first) * FGeometry.CellWidth, FGeometry.CellHeight));
    }
    // No blinking cell left in view lets ScheduleTick stop blink wakeups.
    FViewHasBlink = blinking;
}

void TBgCrt::SetBlinkInterval(unsigned v) {
    // The timer is rescheduled at once, so a shorter interval takes effect now.
    FBlinkInterval = v;
    ScheduleTick();
}

void TBgCrt::RedrawScreen() {
    {
        std::lock_guard<TRenderGuard> g(FScreen.Rendering);
        FScreen.MarkAllDirty();
        FScreen.NeedRender = true;
    }
    // One render for however many redraws one block of output asks for.
    if (!FRedrawPending.exchange(true))
        QMetaObject::invokeMethod(
            this, [this] { DoRedraw(); }, Qt::QueuedConnection);
}

// The flag is cleared first, so a redraw asked for during this render queues one more.
void TBgCrt::DoRedraw() {
    FRedrawPending = false;
    if (!FLoaded || !FDisplayOn || !isVisible() || DisplayBitmap().Empty()) {
        ScheduleTick(); // the refresh timer takes it once it can
        return;
    }
    {
        std::lock_guard<TRenderGuard> g(FScreen.Rendering);
        FScreen.OutputShown();
        // Taking the output first keeps the refresh timer from drawing it again.
        RenderDirty();
    }
    // The whole widget is repainted anyway, so no full repaint is left pending.
    FFullRepaint = false;
    update();
    UpdateCaretPos();
    ScheduleTick();
}

void TBgCrt::StopRefresh() {
    // Once set, ScheduleTick does nothing, so the timer stays stopped.
    FRefreshStopped = true;
    FRefreshTimer.stop();
}

// FLoaded is set before RefreshLayout because its mirror path and UpdateBackground do nothing
// before loading.
void TBgCrt::Loaded() {
    if (FScrollBar) SyncScrollBar();
    if (!FFontApplied) FontChanged();
    FLoaded = true;
    RefreshLayout();
}

// ---- Display and caret --------------------------------------------------------------

void TBgCrt::SetDisplay(bool v) {
    // Off: the caret hides and paintEvent fills with black. On: the layout is rebuilt, or noted
    // while lazy.
    if (v == FDisplayOn) return;
    FDisplayOn = v;
    if (!v) {
        HideCursor();
        update();
        return;
    }
    if (FLazyRefresh)
        FNeedRefreshLater = true;
    else
        RefreshLayout();
}

// The caret is rebuilt either way and shown again if it is now visible.
void TBgCrt::SetCursorVisible(bool v) {
    if (v == FCursorVisible) return;
    FCursorVisible = v;
    if (!v) HideCursor();
    CreateCursor();
    if (v) ShowCursor();
}

// Height in pixels of the bar caret, measured up from the cell's bottom.
void TBgCrt::SetCursorHeight(int v) {
    if (v < 0 || v == FCursorHeight) return;
    FCursorHeight = v;
    CreateCursor();
}

void TBgCrt::SetCursorBlinkInterval(unsigned v) {
    FCursorBlinkInterval = v;
    if (v == 0) {
        // No blink time: the caret stays on instead of blinking at once.
        FCaretTimer.stop();
        FCaretOn = true;
        update(FCaretRect);
        return;
    }
    // Capped to what a QTimer interval can hold.
    FCaretTimer.setInterval(int(std::min<unsigned>(v, INT_MAX)));
    if (FCaretShown && !FCaretTimer.isActive()) FCaretTimer.start();
}

void TBgCrt::SetCursorGlyph(const QImage& glyph) {
    FCursorGlyph = glyph;
    CreateCursor();
}

// A glyph is scaled to exactly one cell, ignoring its aspect; without one the caret is a bar.
void TBgCrt::CreateCursor() {
    FCaretCreated = true;
    if (!FCursorGlyph.isNull())
        FCaretImage = FCursorGlyph
                          .scaled(FGeometry.CellWidth, FGeometry.CellHeight, Qt::IgnoreAspectRatio,
                                  Qt::FastTransformation)
                          .convertToFormat(QImage::Format_RGB32);
    else
        FCaretImage = QImage();
    UpdateCaretPos();
    if (FCaretShown) ShowCursor();
}

void TBgCrt::UpdateCaretPos() {
    if (QThread::currentThread() != thread() || FScreen.Rendering.IsHeld()) {
        // From a write: place it once the write is over, on the GUI thread.
        if (!FSyncPending.exchange(true))
            QMetaObject::invokeMethod(
                this,
                [this] {
                    SyncScrollBar();
                    UpdateCaretPos();
                },
                Qt::QueuedConnection);
        return;
    }
    if (!isVisible() || !FDisplayOn || !FFocused) return;
    const int line = FScreen.CursorY + FScreen.TopRow() - FScreen.ViewRow();
    const int x = FGeometry.MarginX + FScreen.CursorX * FGeometry.CellWidth;
    QRect r;
    if (!FCaretImage.isNull())
        r = QRect(x, FGeometry.MarginY + line * FGeometry.CellHeight, FGeometry.CellWidth,
                  FGeometry.CellHeight);
    else
        r = QRect(x, FGeometry.MarginY + (line + 1) * FGeometry.CellHeight - FCursorHeight,
                  FGeometry.CellWidth, FCursorHeight);
    // Both rectangles are repainted, so the caret is erased at its old place.
    if (r != FCaretRect) {
        update(FCaretRect);
        FCaretRect = r;
        update(FCaretRect);
    }
}

// Needs focus, a visible caret and a shown display; it starts in the on phase, and the blink timer
// only runs with a nonzero interval.
void TBgCrt::ShowCursor() {
    if (!FFocused || !FCursorVisible || !isVisible() || !FDisplayOn) return;
    if (!FCaretShown) {
        FCaretShown = true;
        FCaretOn = true;
        if (FCursorBlinkInterval > 0) FCaretTimer.start();
    }
    update(FCaretRect);
}

void TBgCrt::HideCursor() {
    if (!FCaretShown) return;
    FCaretShown = false;
    FCaretTimer.stop();
    update(FCaretRect);
}

void TBgCrt::CaretBlinkTick() {
    FCaretOn = !FCaretOn;
    update(FCaretRect);
}

// ---- Scroll bar --------------------------------------------------------------------

void TBgCrt::SetScrollBar(QScrollBar* bar) {
    // The old bar is disconnected so it no longer moves the view; a bar that is destroyed clears
    // the pointer.
    if (FScrollBar) FScrollBar->disconnect(this);
    FScrollBar = bar;
    if (!bar) return;
    connect(bar, &QObject::destroyed, this, [this] { FScrollBar = nullptr; });
    connect(bar, &QScrollBar::valueChanged, this, [this](int value) {
        // Values the screen already shows cause no redraw.
        if (value == FScreen.ViewRow()) return;
        FScreen.SetViewRow(value);
        {
            std::lock_guard<TRenderGuard> g(FScreen.Rendering);
            FScreen.MarkAllDirty();
        }
        ScheduleRender();
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this](int) {
        // The user scrolls; back at the screen's own position the keys go
        // to the screen again.
        if (FScrollBar && FScrollBar->sliderPosition() == FScreen.ViewRow()) setFocus();
    });
    SyncScrollBar();
}

// ---- Timers --------------------------------------------------------------------------

unsigned TBgCrt::TimerInterval(int n) const {
    // Timers are numbered 1 to 3; any other number reads as 0.
    return n >= 1 && n <= 3 ? FTimerInterval[n - 1] : 0;
}

void TBgCrt::SetTimerInterval(int n, unsigned v) {
    if (n < 1 || n > 3) return;
    FTimerInterval[n - 1] = v;
    // Changing an interval restarts that timer's count from now.
    FTimerLast[n - 1] = win::GetTickCount();
    ScheduleTick();
}

// ---- Qt events -----------------------------------------------------------------------

void TBgCrt::Paste() {
    // Writes the clipboard text onto the screen as lines; ScrollLazy is held on during the writes
    // and then put back.
    const std::string text = screen::ClipboardBig5();
    if (text.empty()) return;
    const bool lazy = ScrollLazy;
    ScrollLazy = true;
    std::vector<std::string> lines = win::EditLines(text);
    // The one difference from what a session is sent: a CR that ends the
    // whole text is not written, so the caret is not sent back to column 0.
    std::string& last = lines.back();
    if (!last.empty() && last.back() == '\r') last.pop_back();
    for (std::size_t n = 0; n + 1 < lines.size(); ++n)
        WriteLn(lines[n]);
    WriteStr(last);
    ScrollLazy = lazy;
}

// Any paint counts as being seen; released pictures are rebuilt first. Only the dirty part is
// copied, areas outside the image are filled black, and the overlay and the caret go on top.
void TBgCrt::paintEvent(QPaintEvent* event) {
    FPaintedSinceSweep = true;
    if (FPicturesReleased && FDisplayOn) RestorePictures();
    QPainter p(this);
    const QRect dirty = event->rect();
    const QImage image = DisplayBitmap().Image();
    if (!FDisplayOn || image.isNull()) {
        p.fillRect(dirty, Qt::black);
    } else {
        p.drawImage(dirty.topLeft(), image, dirty);
        if (image.width() < width())
            p.fillRect(QRect(image.width(), 0, width() - image.width(), height()) & dirty,
                       Qt::black);
        if (image.height() < height())
            p.fillRect(QRect(0, image.height(), width(), height() - image.height()) & dirty,
                       Qt::black);
    }
    PaintOverlay(p, dirty);
    if (FCaretShown && FCaretOn && FCaretRect.intersects(dirty)) {
        // The caret inverts what is under it, like the system caret.
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        if (FCaretImage.isNull())
            p.fillRect(FCaretRect, Qt::white);
        else
            p.drawImage(FCaretRect.topLeft(), FCaretImage);
    }
}

// While lazy, the resize is only noted. Without a mirror the layout is rebuilt; with one, the
// mirror's owner keeps its bitmap, so only the metrics change and every cell is marked.
void TBgCrt::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (FLazyRefresh) {
        FNeedRefreshLater = true;
        return;
    }
    CalcCellMetrics();
    if (!FMirror)
        RefreshLayout();
    else {
        CheckFullRepaint();
        FScreen.MarkAllDirty();
        ScheduleRender();
    }
}

void TBgCrt::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first show does the loading, if nothing did it before.
    if (!FLoaded) Loaded();
    ScheduleTick(); // output that came while hidden, blinking cells
}

// ---- Pictures of an unseen screen ----------------------------------------------------

namespace {

// A widget that hides what lies under it: a session window, or a widget
// that paints all of its area.
bool Hides(const QWidget* w) {
    // A session window, or a widget that paints its whole area, counts as covering what lies under
    // it.
    return qobject_cast<const QMdiSubWindow*>(w) || w->testAttribute(Qt::WA_OpaquePaintEvent) ||
           w->autoFillBackground();
}

} // namespace

// Walks up to the window. At each level the area still seen moves into the parent's coordinates,
// is clipped to the parent, and loses the shown siblings that cover it. Example: an area left
// fully under a visible opaque sibling counts as unseen.
bool TBgCrt::Unseen() const {
    if (!isVisible()) return true;
    if (window()->isMinimized()) return true;
    // What is left of the screen after each ancestor's clip and the shown
    // siblings stacked above it, in that ancestor's coordinates.
    QRegion seen(rect());
    const QWidget* w = this;
    while (!w->isWindow() && w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        seen.translate(w->pos());
        seen &= parent->rect();
        const QObjectList& kids = parent->children();
        // Siblings listed after this widget are stacked above it.
        for (qsizetype i = kids.indexOf(const_cast<QWidget*>(w)) + 1; i < kids.size(); ++i) {
            const auto* sibling = qobject_cast<const QWidget*>(kids.at(i));
            if (sibling && !sibling->isWindow() && sibling->isVisible() && Hides(sibling))
                seen -= sibling->geometry();
        }
        if (seen.isEmpty()) return true;
        w = parent;
    }
    return seen.isEmpty();
}

// Frees the display bitmaps and the glyph cache, and returns true only when it has freed them.
bool TBgCrt::ReleasePictures() {
    if (FPicturesReleased || !FLoaded || DisplayBitmap().Empty()) return false;
    // A display the owner gave without a background cannot be built again.
    if (FMirror && !FScreenBack) return false;
    FPicturesReleased = true;
    if (FMirror) {
        FMirror->Bitmap() = TPixelBuffer();
        FScreenBack->Bitmap() = TPixelBuffer();
    } else {
        FOwnDisplay.Bitmap() = TPixelBuffer();
    }
    FGlyphCache.Clear();
    ScheduleTick(); // no blink steps while nothing shows them
#if defined(__GLIBC__)
    // Big freed blocks in the middle of the heap go back to the system.
    malloc_trim(0);
#endif
    return true;
}

// Meant to be called again and again; each call clears the paint mark for the next one.
bool TBgCrt::ReleasePicturesIfUnseen() {
    // A paint since the last call says the screen is seen, whatever the
    // geometry says.
    if (std::exchange(FPaintedSinceSweep, false)) return false;
    return !FPicturesReleased && Unseen() && ReleasePictures();
}

// Cleared first, since RefreshLayout returns at once while the pictures are released; there is no
// full repaint left because the paint that called this draws the whole dirty area.
void TBgCrt::RestorePictures() {
    FPicturesReleased = false;
    RefreshLayout(); // the background composed again, every cell marked
    {
        std::lock_guard<TRenderGuard> g(FScreen.Rendering);
        FScreen.OutputShown();
        RenderDirty();
    }
    FFullRepaint = false;
    ScheduleTick();
}

void TBgCrt::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    FFocused = true;
    // The caret is rebuilt for the current cell size before it is shown.
    CreateCursor();
    ShowCursor();
    if (OnSetFocus) OnSetFocus(this);
}

void TBgCrt::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    FFocused = false;
    HideCursor();
}

// Returning false keeps Tab from moving the focus away from the screen.
bool TBgCrt::focusNextPrevChild(bool) {
    return false;
}

void TBgCrt::keyPressEvent(QKeyEvent* event) {
    FollowCursor();
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) {
        event->accept(); // kept here, or the window would move the focus on
        return;
    }
    QWidget::keyPressEvent(event);
}
