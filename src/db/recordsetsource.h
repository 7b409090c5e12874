#pragma once

#include "db/recordset.h"

#include <QList>
#include <QVariant>

namespace quelmar::db {

// Where a recordset's rows come from. Positions are 0-based; a source never holds more than a bounded part of
// the result: a few windows of rows near where the user is, never a list as long as the table.
class Recordset::Source
{
public:
    virtual ~Source() = default;

    const QList<FieldInfo>& fields() const { return m_fields; }
    virtual bool isUpdatable() const { return false; }

    // Exact number of rows, from the database.
    virtual qint64 count(DbError& error) = 0;
    // True when the row at the position exists (reading rows up to it as needed).
    virtual bool hasRow(qint64 position, DbError& error) = 0;
    // The row's values as the program sees them; false with error 3167 when the row was deleted meanwhile.
    // `fresh` reads it from the database now; otherwise values read a moment ago with its neighbours may
    // serve.
    virtual bool row(qint64 position, QVariantList& values, DbError& error, bool fresh) = 0;
    // Up to `count` rows from `first` on, appended to `rows` (fewer at the end); a row deleted meanwhile as
    // Nulls, told by error 3167 with true. False on any other error.
    virtual bool rows(qint64 first, qint64 count, QList<QVariantList>& rows, DbError& error);
    // The first match at or after `from` (forward) or the last at or before it (backward); -1 when none.
    virtual qint64 find(const QString& criterionSql, qint64 from, bool forward, DbError& error) = 0;
    virtual DbError requery() = 0;

    virtual DbError update(qint64 position, const QVariantList& original, const QVariantList& values,
                           const QList<bool>& dirty);
    // Writes a new row, which the recordset shows after all the others. Its place is told by
    // positionOfAdded(addedIndex), which may have to count the rows first: adding never reads the table.
    virtual DbError insert(const QVariantList& values, const QList<bool>& dirty, int& addedIndex);
    virtual qint64 positionOfAdded(int addedIndex, DbError& error);
    virtual bool addedRow(int addedIndex, QVariantList& values, DbError& error);
    virtual DbError remove(qint64 position);
    virtual QString indexName() const { return {}; }
    virtual qint64 seek(const QString& comparison, const QVariantList& keys, DbError& error);

protected:
    QList<FieldInfo> m_fields;
};

} // namespace quelmar::db
