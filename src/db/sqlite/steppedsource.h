#pragma once

#include "db/recordsetsource.h"
#include "db/sqlite/sqlitestatement.h"

#include <QList>
#include <QVariant>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace quelmar::db {

class Database;

// Column descriptions of a prepared statement, completed from the catalogue.
QList<FieldInfo> describeColumns(Database& database, const SqliteStatement& statement, bool hasRow);
// A row of a statement as the program sees it, from `firstColumn` on.
QVariantList readRow(const SqliteStatement& statement, const QList<FieldInfo>& fields, int firstColumn = 0);

// Rows of any other statement (totals, DISTINCT, crosstabs, unions, stored queries): read-only, stepped
// through in order, kept in a bounded cache of chunks.
class SteppedSource final : public Recordset::Source
{
public:
    static std::unique_ptr<SteppedSource> create(Database& database, const QString& sql, DbError& error);

    qint64 count(DbError& error) override;
    bool hasRow(qint64 position, DbError& error) override;
    bool row(qint64 position, QVariantList& values, DbError& error, bool fresh) override;
    qint64 find(const QString& criterionSql, qint64 from, bool forward, DbError& error) override;
    DbError requery() override;

private:
    SteppedSource(Database& database, const QString& sql);
    const std::vector<QVariantList>* chunk(qint64 index, DbError& error);

    static constexpr qint64 ChunkRows = 256;
    static constexpr std::size_t MaxChunks = 64;

    Database& m_database;
    QString m_sql;
    SqliteStatement m_cursor;
    qint64 m_cursorRow = 0; // index of the row the cursor gives next
    bool m_cursorDone = false;
    std::map<qint64, std::vector<QVariantList>> m_chunks;
    std::deque<qint64> m_chunkOrder; // least recently read first
    qint64 m_count = -1;
};

// Rows of a statement read once, front to back (exports, printing, totals): one statement stepped, nothing
// kept but the current row. Going back starts the statement again.
class ForwardSource final : public Recordset::Source
{
public:
    static std::unique_ptr<ForwardSource> create(Database& database, const QString& sql, DbError& error);

    qint64 count(DbError& error) override;
    bool hasRow(qint64 position, DbError& error) override;
    bool row(qint64 position, QVariantList& values, DbError& error, bool fresh) override;
    qint64 find(const QString& criterionSql, qint64 from, bool forward, DbError& error) override;
    DbError requery() override;

    // The statement on its current row, for readers that take the values as the file keeps them.
    const SqliteStatement& statement() const { return m_cursor; }

private:
    ForwardSource(Database& database, const QString& sql);

    Database& m_database;
    QString m_sql;
    SqliteStatement m_cursor;
    qint64 m_cursorRow = -1; // the position of the row the cursor stands on; -1 before the first
    bool m_cursorDone = false;
    qint64 m_count = -1;
};

// The position of the first row at or after `from` (or the last at or before it) of a statement's rows that
// meets a condition, by numbering the rows in their order; -1 when none.
qint64 findByRowNumber(Database& database, const QString& sql, const QString& criterionSql, qint64 from,
                       bool forward, DbError& error);

} // namespace quelmar::db
