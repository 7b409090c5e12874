#pragma once

#include "db/dberror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace quelmar::db {

class Database;
class PreparedStatement;

// Rows written into one table in bulk, inside the caller's transaction (a copy of a database). On a file each
// row goes by one prepared INSERT; on a server the rows go by COPY, sent in blocks of about 64 KiB.
class RowLoader
{
public:
    // For the given fields of the table, in that order.
    static std::unique_ptr<RowLoader> open(Database& database, const QString& table,
                                           const QStringList& fields, DbError& error);
    // A load that was not finished keeps nothing on a server: the copy is ended there without its rows.
    ~RowLoader();
    RowLoader(const RowLoader&) = delete;
    RowLoader& operator=(const RowLoader&) = delete;

    // One row: a value per field, as jetvalue::toStorage gives them. On a server a row the server refuses may
    // be told only with a later row or by finish().
    DbError add(const QVariantList& values);
    // Sends what is left and ends the load; the error of a row the database refused.
    DbError finish();

private:
    explicit RowLoader(Database& database);

    // Sends the block gathered so far.
    DbError send();
    // A server's error completed as the database completes its other errors (a rule's own text).
    DbError serverError(DbError error) const;

    Database& m_database;
    std::unique_ptr<PreparedStatement> m_insert; // on a file
    QByteArray m_block;                          // on a server: rows not sent yet
    bool m_copying = false;                      // on a server: the COPY is under way
};

} // namespace quelmar::db
