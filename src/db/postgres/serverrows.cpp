#include "db/postgres/serversource.h"

#include "db/database.h"
#include "db/jetvalue.h"
#include "db/sql/keysetsql.h"

#include <atomic>
#include <limits>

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

DbError ServerSource::readFirstWindow(PgRows* given)
{
    m_firstWindow.clear();
    m_firstHashes.clear();
    PgRows rows;
    const DbError error = m_database.server()->execute(
        QStringLiteral(
            "SELECT quelmar_rows.*, md5(CAST(quelmar_rows AS text)) FROM (%1) AS quelmar_rows LIMIT %2")
            .arg(m_sql)
            .arg(WindowRows),
        {}, &rows);
    if (!error.ok())
        return error;
    for (const QVariantList& row : std::as_const(rows.rows))
        m_firstHashes << row.last().toString();
    dropLastColumns(rows, 1);
    m_firstWindow = rows.rows;
    if (given != nullptr)
        *given = std::move(rows);
    return {};
}

// The server keeps the whole result from here on, in the order it gives it now. That order usually starts
// with the first window's rows (then the cursor gives every later window from its place); when it does not
// (another plan, rows written since), the first window stays as it was given and the cursor holds the other
// rows, in the statement's order: those of the result left when one row of the same values is taken away for
// each row of the first window.
DbError ServerSource::declareCursor()
{
    static std::atomic<int> serial{0};
    const QString cursor = QStringLiteral("quelmar_rows_%1").arg(++serial);
    PgConnection& server = *m_database.server();
    DbError error =
        server.execute(QStringLiteral("DECLARE %1 SCROLL CURSOR WITH HOLD FOR %2").arg(cursor, m_sql));
    if (!error.ok())
        return error;
    PgRows first;
    error = server.execute(QStringLiteral("FETCH FORWARD %1 FROM %2").arg(m_firstWindow.size()).arg(cursor),
                           {}, &first);
    if (!error.ok()) {
        server.execute(QStringLiteral("CLOSE %1").arg(cursor));
        return error;
    }
    if (first.rows == m_firstWindow) {
        m_cursor = cursor;
        m_cursorSkipped = 0;
        m_cursorExtra = 0;
        return {};
    }
    error = server.execute(QStringLiteral("CLOSE %1").arg(cursor));
    if (!error.ok())
        return error;
    // The rows are numbered as the statement gives them (its ORDER BY, when it has one, sorts them before the
    // numbering) and kept in that order; of the rows with the same values, the first ones are those left out.
    // md5 gives only the digits 0-9 and a-f: the list is written as it is.
    error = server.execute(
        QStringLiteral(
            "DECLARE %1 SCROLL CURSOR WITH HOLD FOR SELECT quelmar_rest.* FROM (SELECT quelmar_numbered.*, "
            "row_number() OVER (PARTITION BY quelmar_numbered.quelmar_hash ORDER BY "
            "quelmar_numbered.quelmar_place) AS quelmar_copy FROM (SELECT quelmar_rows.*, "
            "md5(CAST(quelmar_rows AS text)) AS quelmar_hash, row_number() OVER () AS quelmar_place FROM "
            "(%2) "
            "AS quelmar_rows) AS quelmar_numbered) AS quelmar_rest LEFT JOIN (SELECT quelmar_given.hash, "
            "count(*) AS copies FROM unnest(CAST('{%3}' AS text[])) AS quelmar_given(hash) GROUP BY "
            "quelmar_given.hash) AS quelmar_shown ON quelmar_shown.hash = quelmar_rest.quelmar_hash WHERE "
            "quelmar_rest.quelmar_copy > coalesce(quelmar_shown.copies, 0) ORDER BY "
            "quelmar_rest.quelmar_place")
            .arg(cursor, m_sql, m_firstHashes.join(u',')));
    if (!error.ok())
        return error;
    m_cursor = cursor;
    m_cursorSkipped = m_firstWindow.size();
    m_cursorExtra = 3;
    return {};
}

qint64 ServerSource::rowCount(DbError& error)
{
    if (!m_windowed)
        return m_rows.size();
    if (m_count < 0) {
        PgRows rows;
        error = m_database.server()->execute(
            QStringLiteral("SELECT count(*) FROM (%1) AS quelmar_rows").arg(m_sql), {}, &rows);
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
    if (!m_windowed)
        return position < m_rows.size() ? &m_rows[position] : nullptr;
    const qint64 window = position / WindowRows;
    const qint64 index = position - window * WindowRows;
    if (m_unordered && window == 0)
        return index < m_firstWindow.size() ? &m_firstWindow[index] : nullptr;
    auto it = m_windows.find(window);
    if (it == m_windows.end()) {
        PgRows rows;
        if (!m_unordered) {
            error = m_database.server()->execute(
                m_sql + QStringLiteral(" LIMIT %1 OFFSET %2").arg(WindowRows).arg(window * WindowRows), {},
                &rows);
        } else {
            if (m_cursor.isEmpty())
                error = declareCursor();
            if (error.ok())
                error = m_database.server()->execute(QStringLiteral("MOVE ABSOLUTE %1 IN %2")
                                                         .arg(window * WindowRows - m_cursorSkipped)
                                                         .arg(m_cursor));
            if (error.ok())
                error = m_database.server()->execute(
                    QStringLiteral("FETCH FORWARD %1 FROM %2").arg(WindowRows).arg(m_cursor), {}, &rows);
            dropLastColumns(rows, m_cursorExtra);
        }
        if (!error.ok())
            return nullptr;
        if (m_windows.size() >= MaxWindows)
            m_windows.clear();
        it = m_windows.emplace(window, rows.rows).first;
    }
    return index < it->second.size() ? &it->second[index] : nullptr;
}

void ServerSource::forgetRows()
{
    m_count = -1;
    m_windows.clear();
}

DbError ServerSource::read()
{
    if (m_unordered) {
        // The rows as they are now: the first window read again, the cursor made when it is needed.
        forgetRows();
        if (!m_cursor.isEmpty()) {
            const DbError closed = m_database.server()->execute(QStringLiteral("CLOSE %1").arg(m_cursor));
            m_cursor.clear();
            if (!closed.ok())
                return closed;
        }
        return readFirstWindow();
    }
    if (m_windowed) {
        forgetRows();
        return {};
    }
    PgRows rows;
    const DbError error = m_database.server()->execute(m_sql, {}, &rows);
    if (error.ok())
        m_rows = rows.rows;
    return error;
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
    return read();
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
