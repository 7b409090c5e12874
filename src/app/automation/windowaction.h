#pragma once

#include <QString>
#include <QStringList>

namespace quelmar {
class Session;
}

namespace quelmar::automation {

// Gives the program's window (the menu form while a menu is up, else the main form) a size — width and height
// in pixels — or the state "maximized", "fullscreen" or "normal", as a person resizing or maximising it
// would, waits (at most two seconds) until the window system has done it and the screen is laid out again,
// and writes the window's size and state and the geometry of what is laid out on it into the transcript.
// Empty when it was done, else what went wrong.
QString resizeWindow(Session& session, const QStringList& arguments);

// The transcript's lines of what the window shows, with their geometry in pixels: "[window] W×H state", and
// for the menu, the panel and (withGrid) the grid shown, "[menu] layout …", "[panel] area …", "[grid] area …"
// with "[grid] widths …". A grid writes its own lines whenever the window's size lays it out again.
void transcribeLayout(Session& session, bool withGrid = true);

} // namespace quelmar::automation
