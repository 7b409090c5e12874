#include "app/automation/windowaction.h"

#include "engine/gridview.h"
#include "panels/mainform.h"
#include "session/session.h"
#include "shell/menuform.h"
#include "shell/windowplacement.h"

#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

namespace quelmar::automation {

namespace {

constexpr int SettleMs = 2000;

QWidget* shownWindow(Session& session)
{
    if (session.Mn && session.Mn->isVisible())
        return session.Mn;
    return session.k;
}

QString size(const QSize& size)
{
    return QStringLiteral("%1×%2").arg(size.width()).arg(size.height());
}

QString rect(const QRect& r)
{
    return QStringLiteral("%1,%2 %3").arg(r.x()).arg(r.y()).arg(size(r.size()));
}

QString stateText(const QWidget& window)
{
    if (window.windowState() & Qt::WindowFullScreen)
        return QStringLiteral("pantalla completa");
    if (window.windowState() & Qt::WindowMaximized)
        return QStringLiteral("maximizada");
    return QStringLiteral("normal");
}

// The room a line edit gives its text: its width less its frame and the margins Qt keeps inside it.
bool isCut(const QLineEdit& edit)
{
    constexpr int InnerMargins = 2 * 2;
    const QMargins margins = edit.textMargins();
    const int room = edit.contentsRect().width() - margins.left() - margins.right() -
                     2 * edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit) -
                     InnerMargins;
    return edit.fontMetrics().horizontalAdvance(edit.text()) > room;
}

} // namespace

QString resizeWindow(Session& session, const QStringList& arguments)
{
    QWidget* window = shownWindow(session);
    if (!window)
        return QStringLiteral("no hay ventana que cambiar de tamaño");
    const QString how = arguments.value(0);
    const QSize before = window->size();
    const Qt::WindowStates wasState = window->windowState();
    std::function<bool()> done;
    // A window system sets the state at once and the size when it has placed the window: both are waited for.
    if (how == QLatin1String("maximized")) {
        window->showMaximized();
        done = [window, before, wasState] {
            return window->isMaximized() && (window->size() != before || (wasState & Qt::WindowMaximized));
        };
    } else if (how == QLatin1String("fullscreen")) {
        // As a person pressing F11.
        if (!window->isFullScreen())
            shell::toggleFullScreen(*window);
        done = [window, before, wasState] {
            return window->isFullScreen() && (window->size() != before || (wasState & Qt::WindowFullScreen));
        };
    } else if (how == QLatin1String("normal")) {
        window->showNormal();
        done = [window, before, wasState] {
            return window->windowState() == Qt::WindowNoState &&
                   (window->size() != before || wasState == Qt::WindowNoState);
        };
    } else {
        if (window->windowState() != Qt::WindowNoState)
            window->showNormal();
        // The window never goes below its minimum nor beyond the screen, as with a person's mouse.
        QSize wanted(arguments.value(0).toInt(), arguments.value(1).toInt());
        wanted = wanted.expandedTo(window->minimumSize());
        window->resize(wanted);
        done = [window, wanted] {
            return window->windowState() == Qt::WindowNoState && window->size() == wanted;
        };
    }
    // The window system answers in its own time; the program's events run meanwhile.
    const QDeadlineTimer deadline(SettleMs);
    QTimer tick;
    tick.start(20);
    session.wait.until([&] { return done() || deadline.hasExpired(); });
    session.wait.letEventsRun();
    transcribeLayout(session, false);
    return done() ? QString()
                  : QStringLiteral("la ventana no tomó el tamaño pedido (%1, %2)")
                        .arg(size(window->size()), stateText(*window));
}

void transcribeLayout(Session& session, bool withGrid)
{
    QWidget* window = shownWindow(session);
    if (!window)
        return;
    session.transcript.write(QStringLiteral("window"),
                             size(window->size()) + QLatin1Char(' ') + stateText(*window));
    if (window == session.Mn) {
        MenuForm& menu = *session.Mn;
        QStringList parts{QStringLiteral("layout"),
                          QStringLiteral("98 ") + rect(menu.centreLabel()->geometry())};
        for (int k = 1; k <= menu.optionCount(); ++k)
            parts.append(QString::number(k) + QLatin1Char(' ') + rect(menu.option(k)->geometry()));
        parts.append(QStringLiteral("explicación ") + rect(menu.explanationPanel()->geometry()));
        session.transcript.write(QStringLiteral("menu"), parts.join(QStringLiteral(" | ")));
        return;
    }
    MainForm& form = *session.k;
    const QString in = QStringLiteral(" in ") + size(form.size());
    if (const QWidget* panel = form.fixedPanel(); panel && panel->isVisible()) {
        QStringList parts{QStringLiteral("area ") + rect(panel->geometry()) + in};
        for (const QWidget* control : panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QVariant name = control->property("fieldName");
            if (!name.isValid() || !control->isVisible())
                continue;
            QString part = name.toString() + QLatin1Char(' ') + rect(control->geometry());
            // A value wider than its field is cut for whoever looks at it.
            if (const auto* edit = qobject_cast<const QLineEdit*>(control); edit && isCut(*edit))
                part += QStringLiteral(" (cortado)");
            parts.append(part);
        }
        session.transcript.write(QStringLiteral("panel"), parts.join(QStringLiteral(" | ")));
    }
    // A row of choice buttons (the chart's options, a question's answers) with the message over it.
    QStringList row{QStringLiteral("layout")};
    for (const auto* button : form.findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (button->isVisible() && button->property("elementFamily").toString() == QLatin1String("tcom"))
            row.append(QString(button->text()).remove(u'&') + QLatin1Char(' ') + rect(button->geometry()));
    }
    if (row.size() > 1) {
        if (form.footer()->isVisible())
            row.append(QStringLiteral("mensaje ") + rect(form.footer()->geometry()));
        session.transcript.write(QStringLiteral("buttons"), row.join(QStringLiteral(" | ")));
    }
    // A grid writes where it is each time it is laid out; asked, it writes it again.
    if (withGrid && engine::grid(session).isShown())
        engine::grid(session).transcribeArea();
}

} // namespace quelmar::automation
