#include "db/postgres/serversource.h"

#include "db/database.h"
#include "db/jetvalue.h"
#include "db/sql/keysetsql.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <utility>

namespace quelmar::db {

namespace {

// Leaves out a result's last columns.
void dropLastColumns(PgRows& rows, int count)
{
    if (count <= 0)
        return;
    const qsizetype kept = std::max<qsizetype>(0, rows.columns.size() - count);
    rows.columns.resize(kept);
    rows.sourceTables.resize(std::min(rows.sourceTables.size(), kept));
    rows.sourceColumns.resize(std::min(rows.sourceColumns.size(), kept));
    for (QVariantList& row : rows.rows)
        row.resize(std::min(row.size(), kept));
}

QVariantList shownRow(const QVariantList& stored, const QList<FieldInfo>& fields)
{
    QVariantList values;
    values.reserve(fields.size());
    for (int i = 0; i < fields.size(); ++i)
        values << jetvalue::fromStorage(stored.value(i), fields.at(i).type());
    return values;
}

} // namespace

ServerSource::Reading ServerSource::reading() const
{
    const bool cursorAllowed = m_readOnly && !m_database.inTransaction();
    if (!m_statement.ordered)
        return cursorAllowed && m_isSelect ? Reading::Cursor : Reading::Whole;
    if (!m_statement.key.isEmpty())
        return Reading::Keyset;
    return cursorAllowed ? Reading::Cursor : Reading::Offset;
}

DbError ServerSource::open(PgRows* given)
{
    m_reading = reading();
    PgRows first;
    DbError error;
    if (m_reading == Reading::Whole) {
        error = m_database.server()->execute(m_sql, {}, &first);
        if (error.ok())
            m_rows = first.rows;
    } else {
        rowCount(error);
        if (!error.ok())
            return error;
        // A few rows that are only read come whole from one reading of the statement, which the windows'
        // statements could not do in fewer: unless the key finds each window by itself.
        const bool keyFindsWindows = m_reading == Reading::Keyset && m_statement.keyed.where.isEmpty();
        if (m_readOnly && !m_database.inTransaction() && !keyFindsWindows && m_count > WindowRows &&
            m_count <= CursorRows) {
            m_reading = Reading::Cursor;
            error = openCursor(first);
        } else {
            error = readFirstWindow(first);
        }
    }
    if (error.ok() && given != nullptr)
        *given = std::move(first);
    return error;
}

DbError ServerSource::readFirstWindow(PgRows& first)
{
    // Rows without a fixed order (their statement may have a LIMIT of its own) keep the first window as it
    // was given, whole, to tell its rows apart from the others later.
    first.withRowTexts = !m_statement.ordered;
    const QString sql = m_statement.ordered
                            ? m_sql
                            : QStringLiteral("SELECT quelmar_rows.* FROM (%1) AS quelmar_rows").arg(m_sql);
    const DbError error =
        m_database.server()->execute(sql + QStringLiteral(" LIMIT %1").arg(WindowRows), {}, &first);
    if (!error.ok())
        return error;
    m_firstTexts = first.rowTexts;
    keep(0, first.rows);
    return {};
}

// The cursor at once, with the first window from it.
DbError ServerSource::openCursor(PgRows& first)
{
    DbError error = declareCursor();
    if (error.ok())
        error = m_database.server()->execute(
            QStringLiteral("FETCH FORWARD %1 FROM %2").arg(WindowRows).arg(m_cursor), {}, &first);
    if (!error.ok())
        return error;
    m_cursorAt = first.rows.size();
    keep(0, first.rows);
    return {};
}

// The server keeps the whole result from here on, in the order it gives it now. Without a fixed order that
// usually starts with the first window's rows as they were given (then the cursor gives every later window
// from its place); when it does not (another plan, rows written since), the first window stays as it was
// given and the cursor holds the other rows, in the statement's order: those of the result left when one row
// of the same values is taken away for each row of the first window.
DbError ServerSource::declareCursor()
{
    static std::atomic<int> serial{0};
    const QString cursor = QStringLiteral("quelmar_rows_%1").arg(++serial);
    PgConnection& server = *m_database.server();
    DbError error =
        server.execute(QStringLiteral("DECLARE %1 SCROLL CURSOR WITH HOLD FOR %2").arg(cursor, m_sql));
    if (!error.ok())
        return error;
    m_cursor = cursor;
    m_cursorAt = 0;
    m_cursorSkipped = 0;
    m_cursorExtra = 0;
    if (m_statement.ordered || m_firstTexts.isEmpty())
        return {};
    PgRows first;
    first.withRowTexts = true;
    error = server.execute(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_firstTexts.size()).arg(cursor),
                           {}, &first);
    if (error.ok() && first.rowTexts == m_firstTexts) {
        m_cursorAt = first.rows.size();
        return {};
    }
    if (DbError closed = closeCursor(); error.ok())
        error = closed;
    if (!error.ok())
        return error;
    // The rows are numbered as the statement gives them (its ORDER BY, when it has one, sorts them before the
    // numbering) and kept in that order; of the rows with the same values, the first ones are those left out.
    QStringList given;
    for (const QByteArray& text : std::as_const(m_firstTexts)) {
        QString element = QString::fromUtf8(text);
        element.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        element.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        given << QLatin1Char('"') + element + QLatin1Char('"');
    }
    error = server.execute(
        QStringLiteral(
            "DECLARE %1 SCROLL CURSOR WITH HOLD FOR SELECT quelmar_rest.* FROM (SELECT quelmar_numbered.*, "
            "row_number() OVER (PARTITION BY quelmar_numbered.quelmar_text ORDER BY "
            "quelmar_numbered.quelmar_place) AS quelmar_copy FROM (SELECT quelmar_rows.*, "
            "CAST(quelmar_rows AS text) AS quelmar_text, row_number() OVER () AS quelmar_place FROM (%2) AS "
            "quelmar_rows) AS quelmar_numbered) AS quelmar_rest LEFT JOIN (SELECT quelmar_given.text, "
            "count(*) AS copies FROM unnest(CAST(? AS text[])) AS quelmar_given(text) GROUP BY "
            "quelmar_given.text) AS quelmar_shown ON quelmar_shown.text = quelmar_rest.quelmar_text WHERE "
            "quelmar_rest.quelmar_copy > coalesce(quelmar_shown.copies, 0) ORDER BY "
            "quelmar_rest.quelmar_place")
            .arg(cursor, m_sql),
        {QLatin1Char('{') + given.join(u',') + QLatin1Char('}')});
    if (!error.ok())
        return error;
    m_cursor = cursor;
    m_cursorSkipped = m_firstTexts.size();
    m_cursorExtra = 3;
    return {};
}

DbError ServerSource::closeCursor()
{
    if (m_cursor.isEmpty())
        return {};
    const QString cursor = std::exchange(m_cursor, QString());
    return m_database.server()->execute(QStringLiteral("CLOSE %1").arg(cursor));
}

qint64 ServerSource::rowCount(DbError& error)
{
    if (m_reading == Reading::Whole)
        return m_rows.size();
    if (m_count < 0) {
        PgRows rows;
        error = m_database.server()->execute(
            QStringLiteral("SELECT count(*) FROM (%1) AS quelmar_rows").arg(countedSql()), {}, &rows);
        if (!error.ok())
            return 0;
        m_count = rows.rows.value(0).value(0).toLongLong();
    }
    return m_count;
}

QVariantList* ServerSource::storedRow(qint64 position, DbError& error)
{
    if (position < 0)
        return nullptr;
    if (m_reading == Reading::Whole)
        return position < m_rows.size() ? &m_rows[position] : nullptr;
    const qint64 window = position / WindowRows;
    const qint64 index = position - window * WindowRows;
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        QList<QVariantList> rows;
        error = readWindow(window, rows);
        if (!error.ok())
            return nullptr;
        keep(window, rows);
        it = m_windows.find(window);
    }
    return index < it->second.size() ? &it->second[index] : nullptr;
}

DbError ServerSource::readWindow(qint64 window, QList<QVariantList>& rows)
{
    if (m_reading == Reading::Keyset)
        return readKeyset(window, rows);
    // Rows in a fixed order go by their place while a transaction that could take a new cursor back with it
    // is open.
    const bool byPlace = m_reading == Reading::Offset ||
                         (m_cursor.isEmpty() && m_statement.ordered && m_database.inTransaction());
    if (byPlace) {
        PgRows read;
        const DbError error = m_database.server()->execute(
            m_sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(WindowRows).arg(window * WindowRows), {},
            &read);
        rows = read.rows;
        return error;
    }
    if (m_cursor.isEmpty()) {
        if (DbError error = declareCursor())
            return error;
    }
    return fetch(window, rows);
}

DbError ServerSource::fetch(qint64 window, QList<QVariantList>& rows)
{
    PgConnection& server = *m_database.server();
    const qint64 start = window * WindowRows - m_cursorSkipped;
    if (m_cursorAt != start) {
        if (DbError error = server.execute(QStringLiteral("MOVE ABSOLUTE %1 IN %2").arg(start).arg(m_cursor)))
            return error;
        m_cursorAt = start;
    }
    PgRows read;
    const DbError error =
        server.execute(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(WindowRows).arg(m_cursor), {}, &read);
    if (!error.ok())
        return error;
    dropLastColumns(read, m_cursorExtra);
    m_cursorAt += read.rows.size();
    rows = read.rows;
    return {};
}

// Reads the window from the nearest row whose place and key are known, or from either end: forward from one
// before it, or backward from one after it.
DbError ServerSource::readKeyset(qint64 window, QList<QVariantList>& rows)
{
    DbError error;
    const qint64 count = rowCount(error);
    const qint64 start = window * WindowRows;
    const qint64 end = std::min(start + WindowRows, count);
    if (!error.ok() || end <= start)
        return error;
    qint64 before = -1; // the place of the row the window is read after, -1 for the beginning
    QVariant beforeKey;
    if (auto anchor = m_anchors.lower_bound(start); anchor != m_anchors.begin()) {
        --anchor;
        before = anchor->first;
        beforeKey = anchor->second;
    }
    qint64 after = count; // the place of the row the window is read before, count for the end
    QVariant afterKey;
    if (auto anchor = m_anchors.lower_bound(end); anchor != m_anchors.end()) {
        after = anchor->first;
        afterKey = anchor->second;
    }
    const bool backward = after - end < start - before - 1;
    PgRows read;
    error =
        m_database.server()->execute(backward ? keysetSql(afterKey, true, end - start, after - end)
                                              : keysetSql(beforeKey, false, end - start, start - before - 1),
                                     {}, &read);
    rows = read.rows;
    if (backward)
        std::reverse(rows.begin(), rows.end());
    return error;
}

QString ServerSource::countedSql() const
{
    if (m_statement.key.isEmpty())
        return m_statement.countSql.isEmpty() ? m_sql : m_statement.countSql;
    jetsql::SelectParts parts = keysetParts({}, false);
    parts.orderBy.clear();
    return parts.toSql();
}

QString ServerSource::keysetSql(const QVariant& bound, bool backward, qint64 limit, qint64 offset) const
{
    return keysetParts(bound, backward).toSql() +
           QStringLiteral(" LIMIT %1 OFFSET %2").arg(limit).arg(offset);
}

jetsql::SelectParts ServerSource::keysetParts(const QVariant& bound, bool backward) const
{
    jetsql::SelectParts parts = m_statement.keyed;
    const QString& key = m_statement.key;
    QStringList conditions;
    if (!parts.where.isEmpty())
        conditions << QLatin1Char('(') + parts.where + QLatin1Char(')');
    if (bound.isValid())
        conditions << QStringLiteral("%1 %2 %3")
                          .arg(key, backward ? QStringLiteral("<") : QStringLiteral(">"))
                          .arg(bound.toLongLong());
    // The rows added here come after all the others, whatever their keys.
    if (!m_addedKeys.isEmpty()) {
        QStringList added;
        for (const QVariant& value : m_addedKeys)
            added << QString::number(value.toLongLong());
        conditions << QStringLiteral("%1 NOT IN (%2)").arg(key, added.join(QStringLiteral(", ")));
    }
    parts.where = conditions.join(QStringLiteral(" AND "));
    parts.orderBy = backward ? key + QStringLiteral(" DESC") : key;
    return parts;
}

void ServerSource::keep(qint64 window, const QList<QVariantList>& rows)
{
    // The first window stays: without a fixed order it cannot be read again as it was given.
    if (m_windows.size() >= MaxWindows)
        std::erase_if(m_windows, [](const auto& kept) { return kept.first != 0; });
    m_windows[window] = rows;
    if (m_keyColumn < 0 || rows.isEmpty())
        return;
    // A window's first and last rows are places to read from again once it is let go.
    const qint64 start = window * WindowRows;
    m_anchors[start] = rows.first().value(m_keyColumn);
    m_anchors[start + rows.size() - 1] = rows.last().value(m_keyColumn);
    if (m_anchors.size() > MaxAnchors) {
        bool drop = false;
        for (auto it = m_anchors.begin(); it != m_anchors.end();) {
            it = drop ? m_anchors.erase(it) : std::next(it);
            drop = !drop;
        }
    }
}

void ServerSource::forgetFrom(qint64 position)
{
    m_count = -1;
    const qint64 window = position / WindowRows;
    std::erase_if(m_windows, [&](const auto& kept) { return kept.first >= window; });
    std::erase_if(m_anchors, [&](const auto& anchor) { return anchor.first >= position; });
}

qint64 ServerSource::count(DbError& error)
{
    error = {};
    return rowCount(error) + m_added.size();
}

bool ServerSource::hasRow(qint64 position, DbError& error)
{
    error = {};
    return position >= 0 && position < rowCount(error) + m_added.size();
}

bool ServerSource::row(qint64 position, QVariantList& values, DbError& error, bool fresh)
{
    error = {};
    const qint64 count = rowCount(error);
    if (position >= count)
        return addedRow(int(position - count), values, error);
    QVariantList* stored = storedRow(position, error);
    if (stored == nullptr) {
        if (error.ok())
            error = DbError::make(jeterror::RecordDeleted);
        return false;
    }
    if (fresh && isUpdatable()) {
        // What the server holds now.
        QVariantList bound;
        const QString where = keyCondition(*stored, bound);
        PgRows rows;
        error = m_database.server()->execute(
            QStringLiteral("SELECT * FROM (%1) AS quelmar_rows WHERE %2").arg(m_sql, where), bound, &rows);
        if (!error.ok())
            return false;
        if (rows.rows.isEmpty()) {
            error = DbError::make(jeterror::RecordDeleted);
            return false;
        }
        *stored = rows.rows.first();
    }
    values = shownRow(*stored, m_fields);
    return true;
}

qint64 ServerSource::find(const QString& criterionSql, qint64 from, bool forward, DbError& error)
{
    error = {};
    return firstMatch(QStringLiteral("(%1)").arg(criterionSql), {}, from, forward, error);
}

qint64 ServerSource::firstMatch(const QString& condition, const QVariantList& values, qint64 from,
                                bool forward, DbError& error)
{
    // The rows numbered as they come from the statement (its ORDER BY keeps it a subquery of its own, sorted
    // before the numbering); only the place found comes back.
    PgRows rows;
    error = m_database.server()->execute(
        QStringLiteral("SELECT %1(quelmar_numbered.quelmar_place) FROM (SELECT row_number() OVER () - 1 AS "
                       "quelmar_place, quelmar_rows.* FROM (%2) AS quelmar_rows) AS quelmar_numbered WHERE "
                       "quelmar_numbered.quelmar_place %3 %4 AND %5")
            .arg(forward ? QStringLiteral("min") : QStringLiteral("max"), m_sql,
                 forward ? QStringLiteral(">=") : QStringLiteral("<="))
            .arg(from)
            .arg(condition),
        values, &rows);
    if (!error.ok())
        return -1;
    const QVariant place = rows.rows.value(0).value(0);
    return place.isValid() ? place.toLongLong() : -1;
}

DbError ServerSource::requery()
{
    m_added.clear();
    m_addedKeys.clear();
    m_rows.clear();
    m_windows.clear();
    m_anchors.clear();
    m_firstTexts.clear();
    m_count = -1;
    if (DbError closed = closeCursor())
        return closed;
    return open();
}

qint64 ServerSource::positionOfAdded(int addedIndex, DbError& error)
{
    error = {};
    return rowCount(error) + addedIndex;
}

bool ServerSource::addedRow(int addedIndex, QVariantList& values, DbError& error)
{
    error = {};
    if (addedIndex < 0 || addedIndex >= m_added.size())
        return false;
    values = shownRow(m_added.at(addedIndex), m_fields);
    return true;
}

qint64 ServerSource::seek(const QString& comparison, const QVariantList& keys, DbError& error)
{
    error = {};
    if (m_indexFields.isEmpty()) {
        error = DbError::make(jeterror::OperationNotSupported);
        return -1;
    }
    QStringList quoted;
    for (const QString& f : std::as_const(m_indexFields))
        quoted << name(f);
    const keysetsql::SeekCondition condition = keysetsql::seekCondition(quoted, comparison, keys.size());
    if (condition.text.isEmpty()) {
        error = DbError::make(jeterror::InvalidOperation);
        return -1;
    }
    QVariantList bound;
    for (qsizetype i = 0; i < condition.used; ++i) {
        int type = jettype::Text;
        for (const FieldInfo& field : std::as_const(m_fields)) {
            if (field.sourceField.compare(m_indexFields.at(i), Qt::CaseInsensitive) == 0)
                type = field.type();
        }
        bound << jetvalue::toStorage(keys.at(i), type, error);
        if (!error.ok())
            return -1;
    }
    // The first row that meets the comparison ("=", ">=", ">") or the last ("<=", "<").
    const bool forward = !condition.backwards;
    return firstMatch(QStringLiteral("coalesce(%1, false)").arg(condition.text), bound,
                      forward ? 0 : std::numeric_limits<qint64>::max(), forward, error);
}

} // namespace quelmar::db
