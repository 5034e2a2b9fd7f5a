// The bitmap list box: pictures beyond the strip and a cell width of zero.
#include "controls/Bmplbox.h"

#include "PixelCount.h"

#include <QTest>

#include <gtest/gtest.h>

TEST(BmpListBox, PicturesBeyondTheStripAndCellWidthZeroShowOnlyText) {
    TBmpListBox box;
    box.resize(160, 120);
    box.SetBitmapStrip(SessionStateStrip(12));
    box.SetBmpItemWidth(12);
    // State 2 should draw a picture; per the test name, state 7 lies beyond the 12-pixel-wide
    // cells of the strip.
    for (int state : {2, 7}) {
        auto* item = new QListWidgetItem(state == 2 ? "connected" : "beyond", &box);
        TBmpListBox::SetItemValue(item, controls::PictureValue(state));
    }
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_EQ(controls::PictureNumber(TBmpListBox::ItemValue(box.item(1))), 7);
    const QRect r0 = box.visualItemRect(box.item(0)), r1 = box.visualItemRect(box.item(1));
    // A row is the taller of the font height and the 12-pixel cell, plus 6.
    EXPECT_EQ(r0.height(), std::max(box.fontMetrics().height(), 12) + 6);
    const QImage shot = box.viewport()->grab().toImage();
    const QRgb green = qRgb(0, 170, 0);
    EXPECT_GT(CountColour(shot.copy(r0), green), 0);
    // Green shows only in the row whose picture lies on the strip; the row beyond it shows text
    // alone.
    EXPECT_EQ(CountColour(shot.copy(r1), green), 0);
    // The see-through grey never shows.
    EXPECT_EQ(CountColour(shot.copy(r0.adjusted(0, 0, -100, 0)), qRgb(128, 128, 128)), 0);

    // A cell width of 0 turns pictures off; after processing the events the repaint has no green
    // anywhere.
    box.SetBmpItemWidth(0);
    QApplication::processEvents();
    const QImage plain = box.viewport()->grab().toImage();
    EXPECT_EQ(CountColour(plain, green), 0);
}
