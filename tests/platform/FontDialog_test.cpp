// The font dialog: what it opens on and what Cancel leaves.
#include "platform/FontDialog.h"

#include "WhenOpen.h"

#include <QFontDialog>
#include <QFontInfo>

#include <gtest/gtest.h>

// A family that is not installed opens on the family standing in for it,
// the one the screen shows, not on the toolkit's default.
TEST(ChoiceDialogs, FontDialogOpensOnTheFamilyActuallyShown) {
    QFont wanted(QStringLiteral("No Such Family Here"), 14);
    const QString shown = QFontInfo(wanted).family();
    QString opened;
    WhenOpen<QFontDialog>([&](QFontDialog* d) {
        opened = d->currentFont().family();
        d->reject();
    });
    EXPECT_FALSE(win::ChooseFont(nullptr, wanted));
    EXPECT_EQ(opened, shown);
    EXPECT_EQ(wanted.family(), QStringLiteral("No Such Family Here")); // Cancel keeps it
}
