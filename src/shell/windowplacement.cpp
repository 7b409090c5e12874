#include "shell/windowplacement.h"

#include "panels/mainform.h"
#include "session/session.h"
#include "session/twips.h"
#include "shell/menuform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

namespace quelmar::shell {

namespace {

constexpr int OriginalWidthTwips = 14400;
constexpr int OriginalHeightTwips = 10200;

QSize originalSize()
{
    return {twips::toPixels(OriginalWidthTwips), twips::toPixels(OriginalHeightTwips)};
}

QList<ScreenArea> screenAreas()
{
    QList<ScreenArea> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        areas.append({primary->name(), primary->availableGeometry()});
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary)
            areas.append({screen->name(), screen->availableGeometry()});
    }
    return areas;
}

// The window shown now: the menu form while a menu is up, else the main form.
QWidget* shownWindow(Session& session)
{
    if (session.Mn && session.Mn->isVisible())
        return session.Mn;
    return session.k;
}

WindowState stateOf(const QWidget& window)
{
    if (window.windowState() & Qt::WindowFullScreen)
        return WindowState::FullScreen;
    if (window.windowState() & Qt::WindowMaximized)
        return WindowState::Maximized;
    return WindowState::Normal;
}

Qt::WindowStates qtState(WindowState state)
{
    switch (state) {
    case WindowState::Maximized:
        return Qt::WindowMaximized;
    case WindowState::FullScreen:
        return Qt::WindowFullScreen;
    case WindowState::Normal:
        break;
    }
    return Qt::WindowNoState;
}

} // namespace

QSize minimumWindowSize(const QRect& available)
{
    const QSize original = originalSize();
    if (available.isEmpty())
        return original;
    return original.boundedTo(available.size());
}

QRect restoredGeometry(const SavedWindow& saved, const QList<ScreenArea>& screens)
{
    if (screens.isEmpty())
        return saved.geometry.isEmpty() ? QRect(QPoint(0, 0), originalSize()) : saved.geometry;
    const auto found = std::find_if(screens.begin(), screens.end(),
                                    [&saved](const ScreenArea& area) { return area.name == saved.screen; });
    const QRect available = found != screens.end() ? found->available : screens.constFirst().available;
    const QSize minimum = minimumWindowSize(available);
    if (saved.geometry.isEmpty()) {
        QRect centred(QPoint(0, 0), minimum);
        centred.moveCenter(available.center());
        return centred;
    }
    QRect placed(saved.geometry.topLeft(),
                 saved.geometry.size().expandedTo(minimum).boundedTo(available.size()));
    // A window from another screen, or one that stood partly off this one, comes wholly inside it.
    if (found == screens.end() || !available.contains(placed)) {
        placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() - placed.width() + 1));
        placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() - placed.height() + 1));
    }
    return placed;
}

QString stateName(WindowState state)
{
    switch (state) {
    case WindowState::Maximized:
        return QStringLiteral("maximizada");
    case WindowState::FullScreen:
        return QStringLiteral("pantalla-completa");
    case WindowState::Normal:
        break;
    }
    return QStringLiteral("normal");
}

WindowState stateNamed(const QString& name)
{
    if (name == QLatin1String("maximizada"))
        return WindowState::Maximized;
    if (name == QLatin1String("pantalla-completa"))
        return WindowState::FullScreen;
    return WindowState::Normal;
}

QString settingsGroup(const QString& folder)
{
    const QByteArray path = QDir::cleanPath(QDir(folder).absolutePath()).toUtf8();
    return QStringLiteral("ventana-") +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex().left(16));
}

void restoreWindow(Session& session)
{
    MainForm* form = session.k;
    if (!form)
        return;
    const QString folder = session.shell.WorkingFolder.absolutePath();
    QSettings settings(QStringLiteral("Quelmar"), QStringLiteral("Quelmar"));
    settings.beginGroup(settingsGroup(folder));
    SavedWindow saved;
    saved.geometry = settings.value(QStringLiteral("geometria")).toRect();
    saved.state = stateNamed(settings.value(QStringLiteral("estado")).toString());
    saved.screen = settings.value(QStringLiteral("pantalla")).toString();
    const QList<ScreenArea> screens = screenAreas();
    const QRect placed = restoredGeometry(saved, screens);
    for (const ScreenArea& area : screens) {
        if (area.available.intersects(placed)) {
            form->setMinimumSize(minimumWindowSize(area.available));
            break;
        }
    }
    form->setGeometry(placed);
    form->setWindowState(qtState(saved.state));
}

void saveWindow(Session& session)
{
    const QWidget* window = shownWindow(session);
    if (!window)
        return;
    const WindowState state = stateOf(*window);
    QSettings settings(QStringLiteral("Quelmar"), QStringLiteral("Quelmar"));
    settings.beginGroup(settingsGroup(session.shell.WorkingFolder.absolutePath()));
    settings.setValue(QStringLiteral("carpeta"), session.shell.WorkingFolder.absolutePath());
    settings.setValue(QStringLiteral("geometria"),
                      state == WindowState::Normal ? window->geometry() : window->normalGeometry());
    settings.setValue(QStringLiteral("estado"), stateName(state));
    if (const QScreen* screen = window->screen())
        settings.setValue(QStringLiteral("pantalla"), screen->name());
    settings.endGroup();
    settings.sync();
}

void mirrorWindow(const QWidget& from, QWidget& to)
{
    to.setMinimumSize(from.minimumSize());
    const Qt::WindowStates state = from.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (state == Qt::WindowNoState && to.windowState() != Qt::WindowNoState)
        to.setWindowState(Qt::WindowNoState);
    // The same place and size as the form shown, also when maximised or full screen: a window manager may not
    // give a window shown again the state it was given while hidden, and the screens follow the size it has.
    to.setGeometry(from.geometry());
    if (state != Qt::WindowNoState)
        to.setWindowState(state);
}

void showWindow(QWidget& window)
{
    const Qt::WindowStates state = window.windowState();
    // X11 and Wayland show a window in the state it was given while hidden; the offscreen platform of
    // scripted sessions applies a state only to a window on the screen, so there it is given again once
    // shown.
    if (!window.isVisible() && state != Qt::WindowNoState &&
        QGuiApplication::platformName() == QLatin1String("offscreen")) {
        window.setWindowState(Qt::WindowNoState);
        window.show();
        window.setWindowState(state);
        return;
    }
    window.show();
}

void toggleFullScreen(QWidget& window)
{
    if (window.isFullScreen()) {
        const auto before = static_cast<Qt::WindowStates>(window.property("stateBeforeFullScreen").toInt());
        window.setWindowState(before & Qt::WindowMaximized);
        return;
    }
    window.setProperty("stateBeforeFullScreen", static_cast<int>(window.windowState()));
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
}

void installFullScreenKey(QWidget& window)
{
    auto* key = new QShortcut(QKeySequence(Qt::Key_F11), &window);
    key->setObjectName(QStringLiteral("pantallaCompleta"));
    QObject::connect(key, &QShortcut::activated, &window, [&window] { toggleFullScreen(window); });
}

} // namespace quelmar::shell
