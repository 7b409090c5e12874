#include "engine/columnfit.h"

#include "engine/gridrules.h"
#include "session/transcript.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace quelmar::engine {

ColumnFit::ColumnFit(QTableView* table) : QObject(table), m_table(table)
{
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->installEventFilter(this);
    QHeaderView* header = table->horizontalHeader();
    header->viewport()->installEventFilter(this);
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { userResized(column, width); });
    // A double click on a column's edge fits it to its contents (the table does that first): the user's too.
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
        m_dragging = true;
        userResized(column, m_table ? m_table->columnWidth(column) : 0);
        m_dragging = false;
    });
}

ColumnFit::~ColumnFit() = default;

void ColumnFit::setMeasures(const QList<int>& headings, const QList<int>& contents, int cap)
{
    m_headings = headings;
    m_contents = contents;
    m_cap = cap;
    m_user.clear();
}

void ColumnFit::setMeasure(int column, int width)
{
    if (column < 0)
        return;
    const qsizetype size = std::max<qsizetype>(m_contents.size(), column + 1);
    m_headings.resize(size);
    m_contents.resize(size);
    m_headings[column] = width;
    m_contents[column] = width;
    if (column < m_user.size())
        m_user[column] = 0;
}

QList<int> ColumnFit::naturalWidths() const
{
    return gridColumnWidths(m_headings, m_contents, m_cap, 0, m_user);
}

int ColumnFit::chrome() const
{
    if (!m_table)
        return 0;
    const QHeaderView* rowHeadings = m_table->verticalHeader();
    int width = 2 * m_table->frameWidth() + m_table->verticalScrollBar()->sizeHint().width();
    if (!rowHeadings->isHidden())
        width += std::clamp(rowHeadings->sizeHint().width(), rowHeadings->minimumWidth(),
                            rowHeadings->maximumWidth());
    return width;
}

void ColumnFit::transcribe(Transcript& transcript, const QWidget& area) const
{
    if (!transcript.isOn() || !m_table || !m_table->model())
        return;
    const QRect place = area.geometry();
    const QSize form = area.parentWidget() ? area.parentWidget()->size() : QSize();
    transcript.write(QStringLiteral("grid"), QStringLiteral("area %1,%2 %3×%4 in %5×%6")
                                                 .arg(place.x())
                                                 .arg(place.y())
                                                 .arg(place.width())
                                                 .arg(place.height())
                                                 .arg(form.width())
                                                 .arg(form.height()));
    QStringList widths;
    for (int column = 0; column < m_table->model()->columnCount(); ++column)
        widths.append(QString::number(m_table->columnWidth(column)));
    transcript.write(QStringLiteral("grid"),
                     QStringLiteral("widths %1 in %2").arg(widths.join(u',')).arg(room(place.width())));
}

int ColumnFit::room(int tableWidth) const
{
    return std::max(0, tableWidth - chrome());
}

int ColumnFit::rowsWidth() const
{
    const QList<int> widths = naturalWidths();
    int total = chrome();
    for (const int width : widths)
        total += width;
    return total;
}

void ColumnFit::apply(int tableWidth)
{
    if (!m_table || !m_table->model())
        return;
    const int columns = m_table->model()->columnCount();
    const QList<int> widths = gridColumnWidths(m_headings.mid(0, columns), m_contents.mid(0, columns), m_cap,
                                               room(tableWidth < 0 ? m_table->width() : tableWidth), m_user);
    m_applying = true;
    for (int column = 0; column < std::min(columns, static_cast<int>(widths.size())); ++column) {
        if (m_table->columnWidth(column) != widths.at(column))
            m_table->setColumnWidth(column, widths.at(column));
    }
    m_applying = false;
}

void ColumnFit::userResized(int column, int width)
{
    if (m_applying || !m_dragging || column < 0)
        return;
    m_user.resize(std::max<qsizetype>(m_user.size(), column + 1));
    m_user[column] = width;
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_table)
        return false;
    if (watched == m_table && event->type() == QEvent::Resize) {
        apply();
        return false;
    }
    if (watched == m_table->horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_dragging = true;
        else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
            apply();
        }
    }
    return false;
}

} // namespace quelmar::engine
