#pragma once

#include "db/postgres/pgconnection.h"
#include "db/recordset.h"
#include "db/recordsetsource.h"
#include "db/sql/jetsql.h"

#include <map>
#include <memory>

namespace quelmar::db {

// Rows of a statement on a database server, counted when the recordset opens and read a window of rows at a
// time as they are needed. How the windows are found depends on the statement and on that count:
// - A result no longer than a window is read with its first window.
// - Rows in the order of their table's AutoNumber alone go by that key (keyset): a window starts right after
//   or before a row whose key is known, or at either end, so that no window costs more than its rows and the
//   rows skipped when the user jumps.
// - Other rows that are only read are held by the server in a cursor, in one order for as long as the
//   recordset lives: at once when they are few (one reading of the statement gives them all), otherwise
//   once a window past the first is needed. When the statement has no fixed order the cursor starts with the
//   first window's rows, or leaves them out when the server gives the rows otherwise the second time.
// - Other rows in a fixed order (those that can be written, or read in a transaction) go by their place in
//   that order.
// Rows without a fixed order that can be written, or are read in a transaction, are read whole when the
// recordset opens (and again on requery). When the statement reads one table that has a primary key, the rows
// are written back by that key: edit, add and delete work as on a dynaset.
class ServerSource final : public Recordset::Source
{
public:
    // What a recordset runs on the server.
    struct Statement
    {
        QString sql;          // the rows, in their one order when they have one
        QString countSql;     // the same rows in no particular order, for counting them; empty: sql
        bool ordered = false; // sql gives its rows in one order, whatever part of them is read
        // Rows in the order of their table's AutoNumber alone: the key as the statement names it, and the
        // statement's parts without an ORDER BY, the key last among their items (not shown).
        QString key;
        jetsql::SelectParts keyed;
        // Items after the result's own, not shown: what finds each row again for writing, and the key.
        int hiddenColumns = 0;
        // The names of the result's columns as the statement spells them, when its parts do not give them (a
        // crosstab).
        QStringList columnNames;

        // The rows of one table, without an ORDER BY of their own, in the order of its AutoNumber and going
        // by it: the key becomes the last hidden item. run: the parts that run, with what finds each row
        // again already added.
        void orderByKey(const jetsql::SelectParts& run, const QString& keyExpression);
    };

    // select: the statement's parts when it is a SELECT (the names it gives its columns, its one table).
    static std::unique_ptr<ServerSource> create(Database& database, const Statement& statement,
                                                const jetsql::SelectParts* select, bool updatable,
                                                DbError& error);

    // Adds to the SELECT of one table what finds each row again for writing when the statement does not show
    // it: the table's key fields, or the row's place for a table without a key. The items added come last
    // and are not shown (count them in Statement::hiddenColumns); returns how many were added.
    static int addRowKey(Database& database, jetsql::SelectParts& parts);

    // A table in the order of one of its indexes (its key breaking ties), for Seek.
    static std::unique_ptr<Recordset> openTable(Database& database, const QString& table,
                                                const QString& index, DbError& error);

    bool isUpdatable() const override { return !m_table.isEmpty(); }
    QString indexName() const override { return m_indexName; }
    qint64 seek(const QString& comparison, const QVariantList& keys, DbError& error) override;
    qint64 count(DbError& error) override;
    bool hasRow(qint64 position, DbError& error) override;
    bool row(qint64 position, QVariantList& values, DbError& error, bool fresh) override;
    qint64 find(const QString& criterionSql, qint64 from, bool forward, DbError& error) override;
    DbError requery() override;

    DbError update(qint64 position, const QVariantList& original, const QVariantList& values,
                   const QList<bool>& dirty) override;
    DbError insert(const QVariantList& values, const QList<bool>& dirty, int& addedIndex) override;
    qint64 positionOfAdded(int addedIndex, DbError& error) override;
    bool addedRow(int addedIndex, QVariantList& values, DbError& error) override;
    DbError remove(qint64 position) override;

    ~ServerSource() override;
    ServerSource(const ServerSource&) = delete;
    ServerSource& operator=(const ServerSource&) = delete;

    static constexpr qint64 WindowRows = 500;
    // A result of at most this many rows that is only read is held whole by the server from the start.
    static constexpr qint64 CursorRows = 10000;

private:
    // How windows past the first are found (see above).
    enum class Reading
    {
        Whole,  // every row read at once
        Keyset, // by the key of a row next to the window, or from either end
        Cursor, // from the server's cursor
        Offset  // by the window's place in the rows' order
    };

    ServerSource(Database& database, const Statement& statement);
    // A name as the server spells it.
    static QString name(const QString& text);

    // How the statement's rows are read, before they are counted.
    Reading reading() const;
    // Counts the rows and reads the first window (or all the rows), choosing how the later windows are read;
    // given, when asked, receives the first rows as the server gave them.
    DbError open(PgRows* given = nullptr);
    DbError openCursor(PgRows& first);
    DbError readFirstWindow(PgRows& first);
    qint64 rowCount(DbError& error);
    // The row at a position as the server gave it; null past the end or on an error.
    QVariantList* storedRow(qint64 position, DbError& error);
    // The window's rows, read as `reading` says.
    DbError readWindow(qint64 window, QList<QVariantList>& rows);
    DbError readKeyset(qint64 window, QList<QVariantList>& rows);
    // The keyed statement from the row of the bound key on (forward) or up to it (backward), or from either
    // end without one; the rows added here left out.
    jetsql::SelectParts keysetParts(const QVariant& bound, bool backward) const;
    QString keysetSql(const QVariant& bound, bool backward, qint64 limit, qint64 offset) const;
    // The statement whose rows are counted: the rows that come before those added here.
    QString countedSql() const;
    DbError fetch(qint64 window, QList<QVariantList>& rows);
    DbError declareCursor();
    DbError closeCursor();
    void keep(qint64 window, const QList<QVariantList>& rows);
    // Forgets what was read from the position on (all of it from 0), and the count.
    void forgetFrom(qint64 position);
    // The place, in the rows' order, of the first row that meets the condition from `from` on (forward) or
    // of the last up to `from`; -1 when none does.
    qint64 firstMatch(const QString& condition, const QVariantList& values, qint64 from, bool forward,
                      DbError& error);

    static constexpr std::size_t MaxWindows = 32;
    static constexpr std::size_t MaxAnchors = 256;
    // The WHERE that finds a row by its key values.
    QString keyCondition(const QVariantList& row, QVariantList& values) const;

    Database& m_database;
    Statement m_statement;
    QString m_sql; // m_statement.sql
    bool m_readOnly = false;
    bool m_isSelect = false;
    Reading m_reading = Reading::Whole;
    QList<QVariantList> m_rows; // Whole: as the server gave them
    qint64 m_count = -1;
    std::map<qint64, QList<QVariantList>> m_windows; // by window number
    // Keyset: the key of rows whose place is known (each window's first and last), by their place.
    std::map<qint64, QVariant> m_anchors;
    int m_keyColumn = -1;     // Keyset: the key's column in the result (hidden)
    QVariantList m_addedKeys; // Keyset: the keys of the rows added here, which other rows' places leave out
    // Cursor: the server's cursor (empty until it is made), where it stands, and what it leaves out: the
    // rows of the first window (without a fixed order, when the server gave them otherwise the second time)
    // and columns it gives after the result's own.
    QString m_cursor;
    qint64 m_cursorAt = 0;
    qint64 m_cursorSkipped = 0;
    int m_cursorExtra = 0;
    QList<QByteArray> m_firstTexts; // without a fixed order: the first window's rows, whole, as given
    QList<QVariantList> m_added;
    QString m_table;          // the one table written, empty when read-only
    QList<int> m_keyIndex;    // columns of the row's key, in the result
    QStringList m_keyColumns; // the key's columns in the table (ctid: the row's place)
    int m_columnCount = 0;    // the result's columns, the hidden ones included
    QString m_indexName;
    QStringList m_indexFields; // the fields of the index a table recordset follows
};

} // namespace quelmar::db
