/*
 * Tests for TSpin, a pair of up and down halves that call OnUpClick or OnDownClick. The fixture
 * places one spin at (10, 10) on a shown form and counts each handler's calls in Ups and Downs.
 * The tests check how the halves split the control's size for each kind, where clicks and focus
 * go, and how a held press repeats on TFakeClock. They also check that a handler may delete the
 * spin during a click or a timer tick.
 */
#include "controls/AddOnDock.h"

#include "support/FakeClock.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh form and spin, and the counters start at zero; SetUp waits until the form
// is exposed before any test sends mouse input.
struct SpinTest : ::testing::Test {
    QWidget Form;
    TSpin* Spin = nullptr;
    int Ups = 0, Downs = 0;
    void SetUp() override {
        Form.resize(200, 100);
        Spin = new TSpin(&Form);
        Spin->move(10, 10);
        Spin->OnUpClick = [this](TSpin*) { ++Ups; };
        Spin->OnDownClick = [this](TSpin*) { ++Downs; };
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    }
};

} // namespace

TEST_F(SpinTest, HalvesSplitAnOddHeightAndFollowAKindChange) {
    // The default 20 x 25 has an odd height: the up half gets 12 rows and the down half gets 13,
    // so the extra row goes to the second half.
    EXPECT_EQ(Spin->size(), QSize(20, 25));
    EXPECT_EQ(Spin->UpButton()->geometry(), QRect(0, 0, 20, 12));
    EXPECT_EQ(Spin->DownButton()->geometry(), QRect(0, 12, 20, 13));
    Spin->SetKind(skHorizontal);
    // After the kind changes the halves are laid out again at once: a width of 20 splits into 10
    // and 10, side by side.
    EXPECT_EQ(Spin->UpButton()->geometry(), QRect(0, 0, 10, 25));
    EXPECT_EQ(Spin->DownButton()->geometry(), QRect(10, 0, 10, 25));
    Spin->resize(21, 25);
    // A width of 21 gives 10 to the left half and 11 to the right, so the odd pixel again goes to
    // the second half.
    EXPECT_EQ(Spin->DownButton()->geometry(), QRect(10, 0, 11, 25));
}

TEST_F(SpinTest, ClicksFireTheirHalfAndFocusTheControl) {
    auto* edit = new QLineEdit(&Form);
    edit->move(50, 10);
    edit->show();
    // The clicks below should move focus to this edit, not leave it on the spin; activating the
    // form lets the focus change show.
    Spin->SetFocusControl(edit);
    Form.activateWindow();
    QTest::mouseClick(Spin->UpButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(Spin->DownButton(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(Spin->DownButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Ups, 1);
    EXPECT_EQ(Downs, 2);
    EXPECT_EQ(Form.focusWidget(), edit);
}

// With repeating on, a press fires nothing at once; each 100 ms tick fires while the pointer stays
// on the pressed half, and a release before any tick fires once.
TEST_F(SpinTest, RepeatingFiresOnEachTickWhileOnTheHalfAndOnceForAShortPress) {
    TFakeClock clock;
    Spin->SetRepeating(true);
    // A short press fires once.
    QTest::mouseClick(Spin->UpButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Ups, 1);

    // A held press fires on each tick, not again at the release.
    QTest::mousePress(Spin->DownButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Downs, 0);
    clock.Advance(100);
    EXPECT_EQ(Downs, 1);
    clock.Advance(100);
    EXPECT_EQ(Downs, 2);
    // Off the half the ticks fire nothing.
    QTest::mouseMove(Spin->DownButton(), QPoint(5, 40));
    clock.Advance(100);
    EXPECT_EQ(Downs, 2);
    QTest::mouseMove(Spin->DownButton(), QPoint(5, 5));
    clock.Advance(100);
    EXPECT_EQ(Downs, 3);
    QTest::mouseRelease(Spin->DownButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // After the release, 300 ms more adds nothing: the repeat stops with the press.
    clock.Advance(300);
    EXPECT_EQ(Downs, 3);
    EXPECT_EQ(Ups, 1);

    // A delay of 0 keeps the timer off: the press fires once at the release.
    Spin->SetRepeatDelay(0);
    // With a delay of 0 the two 1 ms advances fire nothing, and only the release counts as a
    // click.
    QTest::mousePress(Spin->UpButton(), Qt::LeftButton, {}, QPoint(5, 5));
    clock.Advance(1);
    clock.Advance(1);
    QTest::mouseRelease(Spin->UpButton(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(Ups, 2);
}

TEST_F(SpinTest, AHandlerMayDeleteTheSpin) {
    TFakeClock clock;
    QPointer<TSpin> spin = Spin;
    spin->SetRepeating(true);
    spin->OnDownClick = [](TSpin* s) { delete s; };
    QTest::mousePress(spin->DownButton(), Qt::LeftButton, {}, QPoint(5, 5));
    // The first tick runs the handler, and the handler deletes the spin; the later advance checks
    // that the spin's ticks do not reach the deleted control.
    clock.Advance(100);
    EXPECT_TRUE(spin.isNull());
    clock.Advance(100);

    auto* other = new TSpin(&Form);
    other->show();
    QPointer<TSpin> guard = other;
    other->OnUpClick = [](TSpin* s) { delete s; };
    // Without repeating, a plain click whose handler deletes the spin must also return cleanly.
    QTest::mouseClick(other->UpButton(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_TRUE(guard.isNull());
}
