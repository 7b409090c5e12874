#include "panels/legibility.h"

#include <QLineEdit>
#include <QPalette>

#include <gtest/gtest.h>

namespace quelmar::panels {
namespace {

TEST(Legibility, contrastFollowsTheWcagFormula)
{
    struct Case
    {
        QRgb first;
        QRgb second;
        double ratio;
    };
    const Case cases[] = {
        {qRgb(0, 0, 0), qRgb(255, 255, 255), 21.0},
        {qRgb(255, 255, 255), qRgb(0, 0, 0), 21.0},
        {qRgb(120, 120, 120), qRgb(120, 120, 120), 1.0},
        {qRgb(0x77, 0x77, 0x77), qRgb(255, 255, 255), 4.48},
        {qRgb(0xbe, 0xbe, 0xbe), qRgb(0xef, 0xef, 0xef), 1.62}, // grey text on grey: the fault
        {qRgb(255, 0, 0), qRgb(255, 255, 255), 4.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(contrastRatio(c.first, c.second), c.ratio, 0.01)
            << QColor(c.first).name().toStdString() << " on " << QColor(c.second).name().toStdString();
}

// Read-only values read on whatever background the fields have: the program's field colours, the form's
// paper, a selected list entry, dark schemes.
TEST(Legibility, readOnlyValuesReadOnAnyBackground)
{
    const QRgb backgrounds[] = {qRgb(215, 255, 255),    qRgb(255, 255, 255), qRgb(0xef, 0xef, 0xef),
                                qRgb(0x30, 0x8c, 0xc6), qRgb(128, 128, 128), qRgb(118, 118, 118),
                                qRgb(192, 128, 0),      qRgb(11, 11, 139),   qRgb(0, 0, 0)};
    for (const QRgb background : backgrounds) {
        const QRgb text = readOnlyText(background);
        EXPECT_GE(contrastRatio(text, background), 4.5) << QColor(background).name().toStdString();
    }
    // Grey where it reads, so that a field shown only still looks unlike one being typed; darker where not.
    EXPECT_EQ(readOnlyText(qRgb(255, 255, 255)), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(readOnlyText(qRgb(255, 255, 192)), qRgb(0x66, 0x66, 0x66));
    EXPECT_EQ(readOnlyText(qRgb(0xbe, 0xbe, 0xbe)), qRgb(0x30, 0x30, 0x30));
    EXPECT_EQ(readOnlyText(qRgb(11, 11, 139)), qRgb(255, 255, 255));
}

TEST(Legibility, aFieldShownOnlyReadsOnItsBackground)
{
    for (const QColor& background : {QColor(255, 255, 192), QColor(215, 255, 255), QColor(255, 255, 255)}) {
        QLineEdit field;
        QPalette palette = field.palette();
        palette.setColor(QPalette::Base, background);
        field.setPalette(palette);
        field.setEnabled(false);
        readableWhenReadOnly(field);
        const QPalette shown = field.palette();
        EXPECT_GE(contrastRatio(shown.color(QPalette::Disabled, QPalette::Text).rgb(),
                                shown.color(QPalette::Disabled, QPalette::Base).rgb()),
                  4.5)
            << background.name().toStdString();
        EXPECT_EQ(shown.color(QPalette::Disabled, QPalette::Base), background);
    }
}

} // namespace
} // namespace quelmar::panels
