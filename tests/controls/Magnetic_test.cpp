// The edge magnet: a settled move near a screen edge snaps the form.
#include "controls/Magnetic.h"
#include "support/FakeClock.h"

#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

// The left edge of the form is 9 px from the screen edge; nothing moves at 149 ms, and at 150 ms
// the form snaps to the edge while keeping its top.
TEST(Magnetic, ASettledMoveNearAnEdgeSnapsTheForm) {
    TFakeClock clock;
    QWidget form;
    form.resize(200, 150);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TMagnetic magnetic(&form);
    const QRect screen = form.screen()->geometry();
    form.move(screen.left() + 9, screen.top() + 100);
    clock.Advance(149);
    EXPECT_EQ(form.frameGeometry().left(), screen.left() + 9);
    clock.Advance(1);
    EXPECT_EQ(form.frameGeometry().topLeft(), QPoint(screen.left(), screen.top() + 100));

    // At 10 px from the edge the form is not snapped.
    form.move(screen.left() + 10, screen.top() + 100);
    clock.Advance(150);
    EXPECT_EQ(form.frameGeometry().left(), screen.left() + 10);

    // OnMoving decides alone.
    magnetic.OnMoving = [](TMagnetic*, QRect& r) { r.moveTopLeft(QPoint(r.left() + 1, r.top())); };
    form.move(screen.left() + 3, screen.top() + 100);
    clock.Advance(150);
    EXPECT_EQ(form.frameGeometry().left(), screen.left() + 4);
}
