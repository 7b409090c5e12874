#include "engine/panellayout.h"

#include <gtest/gtest.h>

namespace quelmar::engine {
namespace {

using Kind = PanelFieldMeasure::Kind;

// Window sizes in pixels at 96 dots per inch (15 twips to the pixel).
constexpr int TwipsPerPixel = 15;

struct FormSize
{
    int width;
    int height;
};

constexpr FormSize FormSizes[] = {{960, 680}, {1366, 768}, {1920, 1080}, {3840, 2160}};

// A panel of complaints: a date, a relation to the technician, a classifier, a memo and a check box.
PanelLayoutInput complaints(int formWidthPixels, int requestedWidth = 0)
{
    PanelLayoutInput input;
    input.formWidth = formWidthPixels * TwipsPerPixel;
    input.requestedWidth = requestedWidth;
    input.titleLength = 20;
    input.longestName = 13;
    input.fields = {
        {Kind::Text, 12}, {Kind::Relation, 0}, {Kind::Classifier, 9}, {Kind::Memo, 0}, {Kind::Check, 0}};
    return input;
}

TEST(PanelLayoutTest, ThePanelTakesTheFormsWidthAndEveryControlStaysInsideIt)
{
    for (const FormSize& size : FormSizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const PanelLayout layout = panelLayout(complaints(size.width));
        const int formWidth = size.width * TwipsPerPixel;
        EXPECT_EQ(layout.frame.width(), formWidth - 500);
        EXPECT_EQ(layout.frame.left(), PanelLeftTwips);
        for (const QRect& control : layout.controls)
            EXPECT_LE(control.right(), layout.frame.width());
        // Fields of a known length keep it; the check box stays small.
        EXPECT_EQ(layout.controls.at(0).width(), 110 * 12 + 200);
        EXPECT_EQ(layout.controls.at(4).width(), 200);
        // The buttons go under the panel, on the form.
        for (const QRect& button : layout.buttons)
            EXPECT_GT(button.top(), layout.frame.top() + layout.frame.height());
    }
}

TEST(PanelLayoutTest, ARelationFieldGrowsWithItsDescriptionUpToThePanelsMargin)
{
    struct Case
    {
        int formWidthPixels;
        int characters; // of "key · description" shown
        int expected;
    };
    // The label column is 13 characters (1430 twips): controls start at 1680 and stop 150 short of the edge.
    const Case cases[] = {
        {960, 0, 4600},                         // nothing shown yet: room for a usual description
        {960, 26, 4600},                        // "4 · Raúl Domínguez Ortiz" fits
        {960, 60, 7020},                        // a long one widens the field
        {960, 200, 12070},                      // up to the panel's margin, no further
        {1366, 200, 18160}, {1920, 200, 22420}, // a wide window leaves room to spare
        {3840, 200, 22420},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formWidthPixels << " " << c.characters);
        PanelLayoutInput input = complaints(c.formWidthPixels);
        input.fields[1].characters = c.characters;
        const PanelLayout layout = panelLayout(input);
        EXPECT_EQ(layout.controls.at(1).width(), c.expected);
        EXPECT_LE(layout.controls.at(1).right(), layout.frame.width() - 150);
    }
}

TEST(PanelLayoutTest, AWidthAskedForIsKeptButNeverPassesTheForm)
{
    struct Case
    {
        int formWidthPixels;
        int requested;
        int expected;
    };
    const Case cases[] = {
        {960, 6000, 6000},    // fits
        {960, 20000, 14200},  // the form less 200
        {1920, 20000, 20000}, // a wider window takes it whole
        {960, 800, 1500},     // never narrower than 1500
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.formWidthPixels << " " << c.requested);
        EXPECT_EQ(panelLayout(complaints(c.formWidthPixels, c.requested)).frame.width(), c.expected);
    }
}

TEST(PanelLayoutTest, TheCaptionWrapsOnANarrowPanelAndTheFieldsMoveDown)
{
    PanelLayoutInput wide = complaints(1920);
    wide.titleLength = 80;
    PanelLayoutInput narrow = complaints(960, 3000);
    narrow.titleLength = 80;
    const PanelLayout one = panelLayout(wide);
    const PanelLayout several = panelLayout(narrow);
    EXPECT_EQ(one.heading.height(), 260);
    EXPECT_EQ(several.heading.height(), 4 * 260);
    EXPECT_EQ(several.controls.at(0).top() - one.controls.at(0).top(), 3 * 260);
    EXPECT_EQ(several.frame.height() - one.frame.height(), 3 * 260);
}

TEST(PanelLayoutTest, ThePanelStaysWhereItWasPutWhenItIsLaidOutAgain)
{
    PanelLayoutInput input = complaints(960);
    input.top = 1500;
    const PanelLayout before = panelLayout(input);
    input.formWidth = 1920 * TwipsPerPixel;
    const PanelLayout after = panelLayout(input);
    EXPECT_EQ(after.frame.topLeft(), before.frame.topLeft());
    EXPECT_EQ(after.frame.height(), before.frame.height());
    EXPECT_EQ(after.buttons, before.buttons);
    EXPECT_GT(after.controls.at(3).width(), before.controls.at(3).width()); // the memo takes the room
}

} // namespace
} // namespace quelmar::engine
