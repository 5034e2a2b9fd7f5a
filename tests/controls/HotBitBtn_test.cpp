// The hot bitmap button: colours that follow the mouse, a click that fires
// only on release inside, and the grey disabled picture.
#include "controls/HotBitBtn.h"

#include "PixelCount.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

TEST(HotBitBtn, ColoursFollowTheMouseAndOnlyOnClickFires) {
    QWidget form;
    auto* b = new THotBitBtn(&form);
    b->setGeometry(10, 10, 80, 25);
    b->SetCaption("Send");
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QColor normalFont = b->FontColor();
    QEnterEvent enter(QPointF(5, 5), QPointF(15, 15), QPointF(15, 15));
    QApplication::sendEvent(b, &enter);
    EXPECT_EQ(b->FontColor(), QColor(Qt::blue));
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(b->FontColor(), QColor(Qt::red));
    const QImage pressed = b->grab().toImage();
    EXPECT_GT(CountColour(pressed, qRgb(255, 0, 0)), 0);
    int clicks = 0;
    b->OnClick = [&](THotBitBtn*) { ++clicks; };
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b->FontColor(), QColor(Qt::blue));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(b, &leave);
    EXPECT_EQ(b->FontColor(), normalFont);

    // A click handler may delete its own button.
    QPointer<THotBitBtn> guard = b;
    b->OnClick = [](THotBitBtn* self) { delete self; };
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(guard.isNull());
}

// A picture with see-through parts: enabled it shows its colour, disabled
// it turns grey, and its see-through parts show the face in both states.
TEST(HotBitBtn, ADisabledPictureIsGreyAndKeepsItsSeeThroughParts) {
    QWidget form;
    auto* b = new THotBitBtn(&form);
    b->setGeometry(10, 10, 40, 30);
    QImage glyph(16, 16, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    for (int y = 4; y < 12; ++y)
        for (int x = 4; x < 12; ++x)
            glyph.setPixel(x, y, qRgb(0, 0, 255));
    b->SetGlyph(glyph);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QRgb face = b->Color().rgb();
    // The picture sits in the middle: (12, 7) to (28, 23).
    QImage shot = b->grab().toImage();
    EXPECT_EQ(shot.pixel(13, 8), face);
    EXPECT_EQ(shot.pixel(20, 15), qRgb(0, 0, 255));
    b->setEnabled(false);
    shot = b->grab().toImage();
    EXPECT_EQ(shot.pixel(13, 8), face);
    const QRgb inside = shot.pixel(20, 15);
    EXPECT_EQ(qRed(inside), qGreen(inside));
    EXPECT_EQ(qGreen(inside), qBlue(inside));
    EXPECT_NE(inside, face);
}
