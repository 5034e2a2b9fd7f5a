// The colour dialog: what it opens on and what it gives back.
#include "platform/ColorDialog.h"

#include "WhenOpen.h"

#include <QColorDialog>

#include <gtest/gtest.h>

// A stored 0x00BBGGRR colour opens as its RGB colour and comes back in the
// same order; Cancel leaves it.
TEST(ChoiceDialogs, ColourDialogReadsAndWritesBlueGreenRed) {
    std::uint32_t bgr = 0x00112233; // red 0x33, green 0x22, blue 0x11
    QColor opened;
    WhenOpen<QColorDialog>([&](QColorDialog* d) {
        opened = d->currentColor();
        d->setCurrentColor(QColor(0xAA, 0xBB, 0xCC));
        d->accept();
    });
    ASSERT_TRUE(win::ChooseColor(nullptr, bgr));
    EXPECT_EQ(opened, QColor(0x33, 0x22, 0x11));
    EXPECT_EQ(bgr, 0x00CCBBAAu);
    WhenOpen<QColorDialog>([](QColorDialog* d) { d->reject(); });
    EXPECT_FALSE(win::ChooseColor(nullptr, bgr));
    EXPECT_EQ(bgr, 0x00CCBBAAu);
}
