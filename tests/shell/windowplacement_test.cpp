#include "shell/windowplacement.h"

#include <gtest/gtest.h>

namespace quelmar::shell {
namespace {

const ScreenArea Laptop{QStringLiteral("eDP-1"), QRect(0, 0, 1366, 740)};
const ScreenArea Monitor{QStringLiteral("HDMI-1"), QRect(1366, 0, 1920, 1050)};
const ScreenArea Netbook{QStringLiteral("LVDS-1"), QRect(0, 0, 1024, 576)};

TEST(WindowPlacementTest, AWindowComesBackWhereItWasOrOnTheScreenThatIsStillThere)
{
    struct Case
    {
        const char* name;
        SavedWindow saved;
        QList<ScreenArea> screens;
        QRect expected;
    };
    const Case cases[] = {
        {"as it was, on the monitor",
         {QRect(1500, 40, 1400, 900), WindowState::Normal, Monitor.name},
         {Laptop, Monitor},
         QRect(1500, 40, 1400, 900)},
        {"the monitor is gone: inside the laptop's screen, as large as it fits",
         {QRect(1500, 40, 1400, 900), WindowState::Normal, Monitor.name},
         {Laptop},
         QRect(0, 0, 1366, 740)},
        {"the monitor is gone, a smaller window keeps its size",
         {QRect(1500, 40, 1000, 700), WindowState::Normal, Monitor.name},
         {Laptop},
         QRect(366, 40, 1000, 700)},
        {"partly off the screen: moved in",
         {QRect(900, 300, 1000, 700), WindowState::Normal, Laptop.name},
         {Laptop, Monitor},
         QRect(366, 40, 1000, 700)},
        {"smaller than the original form: grown to it",
         {QRect(10, 10, 400, 300), WindowState::Normal, Laptop.name},
         {Laptop},
         QRect(10, 10, 960, 680)},
        {"the first start: the original form, centred",
         {QRect(), WindowState::Normal, QString()},
         {Laptop},
         QRect(203, 30, 960, 680)},
        {"a screen smaller than the original form: the whole screen",
         {QRect(), WindowState::Normal, QString()},
         {Netbook},
         QRect(32, 0, 960, 576)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(restoredGeometry(c.saved, c.screens), c.expected);
    }
}

TEST(WindowPlacementTest, TheSmallestWindowIsTheOriginalFormOrTheScreen)
{
    EXPECT_EQ(minimumWindowSize(Monitor.available), QSize(960, 680));
    EXPECT_EQ(minimumWindowSize(Netbook.available), QSize(960, 576));
}

TEST(WindowPlacementTest, StatesAreKeptByNameAndAnUnknownOneIsNormal)
{
    for (const WindowState state : {WindowState::Normal, WindowState::Maximized, WindowState::FullScreen})
        EXPECT_EQ(stateNamed(stateName(state)), state);
    EXPECT_EQ(stateNamed(QStringLiteral("minimizada")), WindowState::Normal);
}

TEST(WindowPlacementTest, EachOfficeFolderHasItsOwnSettings)
{
    EXPECT_EQ(settingsGroup(QStringLiteral("/srv/oficina/norte")),
              settingsGroup(QStringLiteral("/srv/oficina/sur/../norte/")));
    EXPECT_NE(settingsGroup(QStringLiteral("/srv/oficina/norte")),
              settingsGroup(QStringLiteral("/srv/oficina/sur")));
}

} // namespace
} // namespace quelmar::shell
