#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace quelmar {
class Session;
}

// The size, state and screen of the program's window, kept per office folder in the user's settings and given
// back at the next start; the main form and the menu form, which take turns on the screen, share them.
namespace quelmar::shell {

enum class WindowState
{
    Normal,
    Maximized,
    FullScreen,
};

// A screen as the window sees it: its name and the area windows may take.
struct ScreenArea
{
    QString name;
    QRect available;
};

struct SavedWindow
{
    QRect geometry; // the window's inner area when it is neither maximised nor full screen
    WindowState state = WindowState::Normal;
    QString screen;
};

// The smallest window the screens are laid out for (the original's 960×680 at 96 dots per inch), never more
// than the screen offers.
QSize minimumWindowSize(const QRect& available);

// Where a saved window goes now: on the screen of its name when that screen is still there, else on the
// primary one (the first); as large as it was, but never larger than that screen's area nor smaller than the
// minimum; moved inside the area when it would stand out of it. An empty geometry is centred at the
// original's size.
QRect restoredGeometry(const SavedWindow& saved, const QList<ScreenArea>& screens);

// The names kept in the settings for a state, and back ("normal" for anything unknown).
QString stateName(WindowState state);
WindowState stateNamed(const QString& name);

// The settings' group of an office folder: one per folder, whatever its path holds.
QString settingsGroup(const QString& folder);

// Gives the main form the size, state and screen the office's window had when the program last ended (or the
// original's size, centred on the primary screen, the first time).
void restoreWindow(Session& session);
// Keeps the size, state and screen of the window shown now (the menu form or the main form).
void saveWindow(Session& session);
// The other form takes the place and state of the one that was shown.
void mirrorWindow(const QWidget& from, QWidget& to);
// Shows a window in the state it carries (normal, maximised or full screen).
void showWindow(QWidget& window);
// F11 on the window puts it in full screen, and back in the state it had before.
void installFullScreenKey(QWidget& window);
void toggleFullScreen(QWidget& window);

} // namespace quelmar::shell
