// The document area's background painter: only a form carries it, the
// placements, the inactive brush, and the background given back.
#include "session/uTiler.h"

#include "support/DesktopStandIns.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a picture of one colour, so that every pixel it puts on the shot is known.
QPixmap Solid(int w, int h, Qt::GlobalColor c) {
    QPixmap p(w, h);
    p.fill(c);
    return p;
}

// QPixmap has no pixel read, so the pixmap is turned into an image first.
QColor At(const QPixmap& p, int x, int y) {
    return p.toImage().pixelColor(x, y);
}

} // namespace

// A widget inside another is refused, and so is a null owner; both throw ETiler, and the message
// is checked word for word.
TEST(Tiler, OnlyAFormCanCarryIt) {
    QWidget form;
    auto* child = new QWidget(&form);
    try {
        TTiler t(child);
        FAIL() << "no exception";
    } catch (const ETiler& e) {
        EXPECT_STREQ(e.what(), "Can't attach TTiler component to something else than a TForm.");
    }
    EXPECT_THROW(TTiler(nullptr), ETiler);
}

// Worked numbers: a 20 x 10 picture in a 100 x 50 form, set right and bottom with the last column
// left free, covers x 79 to 98 and y 40 to 49; x 99, x 78 and y 39 keep the blue palette brush.
TEST(Tiler, RightBottomCornerLeavesOneColumnAndFillsTheRest) {
    QWidget form;
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::blue);
    form.setPalette(pal);
    form.resize(100, 50);
    auto* tiler = new TTiler(&form);
    tiler->SetBitmap(Solid(20, 10, Qt::red));
    tiler->SetTileMode(TTileMode::tmRightVBottom);
    tiler->SetActive(true);
    QPixmap shot = tiler->Rendered();
    ASSERT_EQ(shot.size(), QSize(100, 50));
    EXPECT_EQ(At(shot, 79, 40), QColor(Qt::red));
    EXPECT_EQ(At(shot, 98, 49), QColor(Qt::red));
    EXPECT_EQ(At(shot, 99, 45), QColor(Qt::blue)) << "the last column keeps the brush";
    EXPECT_EQ(At(shot, 78, 45), QColor(Qt::blue));
    EXPECT_EQ(At(shot, 85, 39), QColor(Qt::blue));
}

// The lone red pixel marks where each copy starts: 20 x 10 tiles over 45 x 25 put the third copy
// across at x 40 and the third down at y 20, so (44, 24) falls inside that copy on green.
TEST(Tiler, TileCoversTheAreaAndInactiveShowsTheBrush) {
    QWidget form;
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, Qt::blue);
    form.setPalette(pal);
    form.resize(45, 25);
    TTiler tiler(&form);
    QPixmap pic(20, 10);
    pic.fill(Qt::green);
    {
        QPainter p(&pic);
        p.fillRect(0, 0, 1, 1, Qt::red);
    }
    tiler.SetBitmap(pic);
    tiler.SetActive(true);
    QPixmap shot = tiler.Rendered();
    EXPECT_EQ(At(shot, 0, 0), QColor(Qt::red));
    EXPECT_EQ(At(shot, 40, 20), QColor(Qt::red)) << "third copy across, third down";
    EXPECT_EQ(At(shot, 44, 24), QColor(Qt::green));
    // A mode change while active paints again; inactive is the brush alone.
    tiler.SetTileMode(TTileMode::tmStretch);
    EXPECT_EQ(tiler.TileMode(), TTileMode::tmStretch);
    // Inactive, the shot is the brush alone, even where the picture had red.
    tiler.SetActive(false);
    EXPECT_EQ(At(tiler.Rendered(), 0, 0), QColor(Qt::blue));
    tiler.Refresh();
    EXPECT_FALSE(tiler.Active()) << "Refresh keeps the state";
}

// On a main window with a document area, the tiler paints the area's viewport with a texture
// brush; once the tiler is destroyed, the area's dark grey brush is back.
TEST(Tiler, DocumentAreaBackgroundIsPaintedAndGivenBack) {
    QMainWindow form;
    auto* mdi = new QMdiArea;
    mdi->setBackground(QBrush(Qt::darkGray));
    form.setCentralWidget(mdi);
    form.resize(200, 150);
    {
        TTiler tiler(&form);
        EXPECT_EQ(tiler.Target(), mdi->viewport());
        tiler.SetBitmap(Solid(10, 10, Qt::yellow));
        tiler.SetActive(true);
        EXPECT_EQ(mdi->background().style(), Qt::TexturePattern);
    }
    EXPECT_EQ(mdi->background().color(), QColor(Qt::darkGray));
}
