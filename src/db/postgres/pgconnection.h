#pragma once

#include "db/dberror.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

struct pg_conn;
struct pg_result;

namespace quelmar::db {

// The rows a statement gave, read whole, with values as the SQLite side gives them: whole numbers as
// qlonglong (booleans 1 and 0), other numbers as double, dates as ISO text ("2024-03-01", "2024-03-01
// 10:30:00"), everything else as QString, Null as an invalid QVariant.
struct PgRows
{
    QStringList columns;
    QList<QVariantList> rows;
    // Where each column comes from: the table's number (pg_class oid, 0 for an expression) and the column's
    // number in it.
    QList<unsigned> sourceTables;
    QList<int> sourceColumns;
    // Asked for before the statement runs: each row as the server writes a whole row as text ("(1,\"a
    // b\",)", as CAST(row AS text) gives it), what tells apart rows that have no key.
    bool withRowTexts = false;
    QList<QByteArray> rowTexts;
};

// One connection to a PostgreSQL server through libpq, named by a connection URI
// ("postgresql://user:password@host:port/database"). Statements carry "?" placeholders, bound in order.
class PgConnection
{
public:
    // True when the text names a server rather than a file.
    static bool isUri(const QString& text);
    // The URI as libpq takes it: a database named X + ".mdb" (as the office names its database) is X.
    static QString serverUri(const QString& uri);
    // The URI with its password left out, for messages and the error log.
    static QString withoutPassword(const QString& uri);

    // Connects; databaseName, when given, replaces the database the URI names. Errors: 3043 when the server
    // cannot be reached, 3031 for a refused user or password, 3024 when there is no such database.
    static std::unique_ptr<PgConnection> open(const QString& uri, DbError& error,
                                              const QString& databaseName = {});

    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs a statement; rows, when given, receives what it returns, rowsAffected the count of rows written.
    DbError execute(const QString& sql, const QVariantList& values = {}, PgRows* rows = nullptr,
                    qint64* rowsAffected = nullptr);
    // Runs statements without values one after the other, stopping at the first error.
    DbError executeAll(const QStringList& statements);

    // Rows sent in bulk by "COPY table (columns) FROM STDIN" in the text format: beginCopy() starts it,
    // putCopyData() sends rows as appendCopyValue() writes them, and endCopy() ends it with the server's
    // answer. cancelCopy() ends it without keeping anything: the server refuses the copy, which leaves the
    // transaction to be rolled back. No other statement may run meanwhile.
    DbError beginCopy(const QString& sql);
    DbError putCopyData(const QByteArray& data);
    DbError endCopy();
    void cancelCopy();

    // False once the server went away (the next statement reconnects nowhere: the caller reports it).
    bool isConnected() const;
    // The last error as the server or libpq wrote it (English), for the error log only.
    QString lastServerMessage() const { return m_lastMessage; }
    // The constraint the last error names, when it names one ("Tabla.Campo" for a field's rule).
    QString lastConstraint() const { return m_lastConstraint; }

private:
    PgConnection() = default;

    // The error of a statement that failed, kept as the last one.
    DbError failure(pg_result* result, const QString& sql);
    // Reads the server's answers to a copy that ended; the first error when there is one.
    DbError copyResult();
    // A copy whose rows could not be sent: the connection failed, or the server ended the copy with an error
    // of its own, which is the one told then.
    DbError copyBroken();

    pg_conn* m_connection = nullptr;
    QString m_lastMessage;
    QString m_lastConstraint;
    QString m_copySql; // the COPY under way
};

// Appends a value to a row of COPY's text format: Null as \N, numbers and dates as the server reads them back
// exactly, texts in UTF-8 with backslash, tab, newline and carriage return escaped. The caller separates the
// values with tabs and ends the row with a newline.
void appendCopyValue(QByteArray& row, const QVariant& value);

// "?" placeholders outside quotes and names turned into PostgreSQL's $1, $2, …
QString numberedPlaceholders(const QString& sql);

} // namespace quelmar::db
