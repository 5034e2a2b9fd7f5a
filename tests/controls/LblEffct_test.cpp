// The effect label: pressed and clicked as a button, its layers painted in
// their colours, and its accelerator focusing the focus control.
#include "controls/LblEffct.h"

#include "PixelCount.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

TEST(LabelEffect, AsButtonPressesAndClicks) {
    QWidget form;
    auto* label = new TLabelEffect(&form);
    label->SetCaption("host");
    label->SetAsButton(true);
    form.show();
    int clicks = 0, downs = 0;
    label->OnClick = [&](TLabelEffect*) { ++clicks; };
    label->OnMouseDown = [&](TLabelEffect*, Qt::MouseButton, int, int) { ++downs; };
    QTest::mousePress(label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(label->EffectStyle(), controls::esSunken);
    QTest::mouseRelease(label, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(label->EffectStyle(), controls::esRaised);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(downs, 0); // replaced while AsButton is on

    label->SetAlignment(laCenter);
    label->SetAngle(90);
    EXPECT_EQ(label->Alignment(), laLeftJustify);
    label->SetAlignment(laRightJustify);
    EXPECT_EQ(label->Alignment(), laLeftJustify);
}

TEST(LabelEffect, PaintsItsLayersInTheirColours) {
    TLabelEffect label;
    label.resize(142, 33);
    label.SetCaption("WWW");
    label.SetColourScheme(controls::csSteel);
    const QImage img = label.Render();
    // Steel: highlight cyan, shadow navy, face teal.
    EXPECT_GT(CountColour(img, qRgb(0, 255, 255)), 0);
    EXPECT_GT(CountColour(img, qRgb(0, 0, 128)), 0);
    EXPECT_GT(CountColour(img, qRgb(0, 128, 128)), 0);
    // The same caption at 90 degrees still draws inside the label.
    label.SetAngle(90);
    label.resize(40, 142);
    EXPECT_GT(CountColour(label.Render(), qRgb(0, 128, 128)), 0);
    // Every letter takes the face colour, the ones far along the rotated
    // baseline too: no layer pixel is left in the letters' own white.
    {
        const QImage rotated = label.Render();
        EXPECT_GT(CountColour(rotated.copy(0, 0, 40, 71), qRgb(0, 128, 128)), 0);
        EXPECT_GT(CountColour(rotated.copy(0, 71, 40, 71), qRgb(0, 128, 128)), 0);
        EXPECT_EQ(CountColour(rotated, qRgb(255, 255, 255)), 0);
    }

    TLabelEffect copy;
    copy.Assign(label);
    EXPECT_EQ(copy.Angle(), 90);
    EXPECT_EQ(copy.ColourScheme(), controls::csSteel);
    EXPECT_EQ(copy.Caption(), "WWW");
}

TEST(LabelEffect, ItsAcceleratorFocusesTheFocusControlOnlyWithShowAccelChar) {
    QWidget form;
    auto* label = new TLabelEffect(&form);
    auto* edit = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    other->move(0, 40);
    label->SetCaption(QStringLiteral("主機(&Q)"));
    label->SetFocusControl(edit);
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    other->setFocus();
    QTest::keyClick(&form, Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());
    // A new caption moves the accelerator; the old letter does nothing.
    other->setFocus();
    label->SetCaption(QStringLiteral("&Z"));
    QTest::keyClick(&form, Qt::Key_Q, Qt::AltModifier);
    EXPECT_TRUE(other->hasFocus());
    QTest::keyClick(&form, Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(edit->hasFocus());
    other->setFocus();
    label->SetShowAccelChar(false);
    QTest::keyClick(&form, Qt::Key_Z, Qt::AltModifier);
    EXPECT_TRUE(other->hasFocus());
}
