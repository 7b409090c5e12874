#include "db/postgres/serversource.h"

#include "db/database.h"
#include "db/jetvalue.h"

namespace quelmar::db {

QString ServerSource::keyCondition(const QVariantList& row, QVariantList& values) const
{
    QStringList terms;
    for (int k = 0; k < m_keyIndex.size(); ++k) {
        terms << name(m_keyColumns.at(k)) + QStringLiteral(" = ?");
        values << row.value(m_keyIndex.at(k));
    }
    return terms.join(QStringLiteral(" AND "));
}

DbError ServerSource::update(qint64 position, const QVariantList& original, const QVariantList& values,
                             const QList<bool>& dirty)
{
    Q_UNUSED(original);
    DbError error;
    const qint64 count = rowCount(error);
    if (!error.ok())
        return error;
    if (!isUpdatable() || position < 0 || position >= count + m_added.size())
        return DbError::make(jeterror::ReadOnly);
    QVariantList* row = position < count ? storedRow(position, error) : &m_added[position - count];
    if (row == nullptr)
        return error.ok() ? DbError::make(jeterror::RecordDeleted) : error;
    QVariantList& stored = *row;
    QStringList assignments;
    QVariantList bound;
    for (int i = 0; i < m_fields.size(); ++i) {
        if (!dirty.value(i) || !m_fields.at(i).writable)
            continue;
        const QVariant value = jetvalue::toStorage(values.at(i), m_fields.at(i).type(), error);
        if (!error.ok())
            return error;
        assignments << name(m_fields.at(i).sourceField) + QStringLiteral(" = ?");
        bound << value;
    }
    if (assignments.isEmpty())
        return {};
    const QString where = keyCondition(stored, bound);
    qint64 changed = 0;
    // A row found by its place moves when it is written: its new place is kept.
    const bool byPlace = m_keyColumns == QStringList{QStringLiteral("ctid")};
    PgRows moved;
    error = m_database.serverExecute(QStringLiteral("UPDATE %1 SET %2 WHERE %3%4")
                                         .arg(name(m_table), assignments.join(QStringLiteral(", ")), where,
                                              byPlace ? QStringLiteral(" RETURNING ctid") : QString()),
                                     bound, &changed, byPlace ? &moved : nullptr);
    if (!error.ok())
        return error;
    if (changed == 0)
        return DbError::make(jeterror::RecordDeleted);
    if (byPlace && !moved.rows.isEmpty())
        stored[m_keyIndex.first()] = moved.rows.first().value(0);
    for (int i = 0; i < m_fields.size(); ++i) {
        if (dirty.value(i) && m_fields.at(i).writable)
            stored[i] = jetvalue::toStorage(values.at(i), m_fields.at(i).type(), error);
    }
    return {};
}

DbError ServerSource::insert(const QVariantList& values, const QList<bool>& dirty, int& addedIndex)
{
    if (!isUpdatable())
        return DbError::make(jeterror::ReadOnly);
    QStringList columns;
    QStringList given;
    QVariantList bound;
    DbError error;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldInfo& field = m_fields.at(i);
        if (!field.writable)
            continue;
        given << field.sourceField;
        const QVariant stored = jetvalue::toStorage(values.at(i), field.type(), error);
        if (!error.ok())
            return error;
        if (!dirty.value(i) || !stored.isValid() || columns.contains(name(field.sourceField)))
            continue;
        columns << name(field.sourceField);
        bound << stored;
    }
    for (const auto& [field, value] : m_database.defaultsOfOtherFields(m_table, given)) {
        columns << name(field);
        bound << value;
    }
    QStringList keys;
    for (const QString& key : std::as_const(m_keyColumns))
        keys << name(key);
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString sql =
        columns.isEmpty()
            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(name(m_table), keys.join(u','))
            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                  .arg(name(m_table), columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                       keys.join(QStringLiteral(", ")));
    PgRows inserted;
    error = m_database.serverExecute(sql, bound, nullptr, &inserted);
    if (!error.ok())
        return error;
    // The new row as the statement shows it.
    QVariantList row(std::max<qsizetype>(m_columnCount, m_fields.size()));
    const QVariantList key = inserted.rows.value(0);
    for (int k = 0; k < m_keyIndex.size(); ++k)
        row[m_keyIndex.at(k)] = key.value(k);
    QVariantList keyValues;
    const QString where = keyCondition(row, keyValues);
    PgRows rows;
    error = m_database.server()->execute(
        QStringLiteral("SELECT * FROM (%1) AS quelmar_rows WHERE %2").arg(m_sql, where), keyValues, &rows);
    m_added << (rows.rows.isEmpty() ? row : rows.rows.first());
    addedIndex = int(m_added.size()) - 1;
    // The windows leave out a new row the statement shows: it comes after all the others, whatever its key.
    if (m_keyColumn >= 0 && !rows.rows.isEmpty())
        m_addedKeys << rows.rows.first().value(m_keyColumn);
    return {};
}

DbError ServerSource::remove(qint64 position)
{
    DbError error;
    const qint64 count = rowCount(error);
    if (!error.ok())
        return error;
    if (!isUpdatable() || position < 0 || position >= count + m_added.size())
        return DbError::make(jeterror::ReadOnly);
    const bool added = position >= count;
    const QVariantList* row = added ? &m_added.at(position - count) : storedRow(position, error);
    if (row == nullptr)
        return error.ok() ? DbError::make(jeterror::RecordDeleted) : error;
    QVariantList bound;
    const QString where = keyCondition(*row, bound);
    qint64 changed = 0;
    error = m_database.serverExecute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(name(m_table), where),
                                     bound, &changed);
    if (!error.ok())
        return error;
    if (changed == 0)
        return DbError::make(jeterror::RecordDeleted);
    if (added)
        m_added.removeAt(position - count);
    else if (m_reading == Reading::Whole)
        m_rows.removeAt(position);
    else
        forgetFrom(position); // the rows after it move up: read again as they are needed
    return {};
}

} // namespace quelmar::db
