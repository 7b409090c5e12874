#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QTableView;
class QWidget;

namespace quelmar {
class Transcript;
}

namespace quelmar::engine {

// Keeps the columns of a table at the widths of the grid's column rule (gridColumnWidths): the headings and
// contents measured when the table was laid out, the widths the user gave columns by dragging their edges,
// and the last column stretched to the room of the rows whenever the table changes size. Pixels throughout.
class ColumnFit final : public QObject
{
    Q_OBJECT

public:
    explicit ColumnFit(QTableView* table);
    ~ColumnFit() override;

    ColumnFit(const ColumnFit&) = delete;
    ColumnFit& operator=(const ColumnFit&) = delete;

    // New measures of every column (the user's widths are forgotten) and the cap of a content's measure.
    void setMeasures(const QList<int>& headings, const QList<int>& contents, int cap);
    // A column given a width by the program (a totals line under its heading): its measure from now on.
    void setMeasure(int column, int width);
    // The widths for a table of that width (pixels), set on the table; with no width, the table's own.
    void apply(int tableWidth = -1);
    // The widths the columns ask for, unstretched.
    QList<int> naturalWidths() const;
    // The room the rows have in a table of that width: less the row headings, the frame and the vertical
    // scroll bar (always shown, so that the room does not change as rows come and go).
    int room(int tableWidth) const;
    // The width the rows need whole: the natural widths with the row headings, frame and scroll bar.
    int rowsWidth() const;
    // The transcript's lines of where the grid is: "[grid] area L,T W×H in FW×FH" for the area on its form
    // and "[grid] widths W1,…,Wn in ROOM" for its columns (pixels).
    void transcribe(Transcript& transcript, const QWidget& area) const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void userResized(int column, int width);
    int chrome() const;

    QPointer<QTableView> m_table;
    QList<int> m_headings;
    QList<int> m_contents;
    QList<int> m_user;
    int m_cap = 0;
    bool m_applying = false;
    bool m_dragging = false;
};

} // namespace quelmar::engine
