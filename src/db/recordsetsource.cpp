#include "db/recordsetsource.h"

namespace quelmar::db {

namespace {

DbError notUpdatable()
{
    return DbError::make(jeterror::ReadOnly);
}

} // namespace

bool Recordset::Source::rows(qint64 first, qint64 count, QList<QVariantList>& rows, DbError& error)
{
    bool gone = false;
    for (qint64 position = first; position < first + count && hasRow(position, error); ++position) {
        QVariantList values;
        if (!row(position, values, error, false)) {
            if (error.number != jeterror::RecordDeleted)
                return false;
            error = {};
            gone = true;
            values = QVariantList(m_fields.size());
        }
        rows.append(values);
    }
    if (!error.ok())
        return false;
    if (gone)
        error = DbError::make(jeterror::RecordDeleted);
    return true;
}

DbError Recordset::Source::update(qint64, const QVariantList&, const QVariantList&, const QList<bool>&)
{
    return notUpdatable();
}

DbError Recordset::Source::insert(const QVariantList&, const QList<bool>&, int&)
{
    return notUpdatable();
}

qint64 Recordset::Source::positionOfAdded(int, DbError&)
{
    return -1;
}

bool Recordset::Source::addedRow(int, QVariantList&, DbError&)
{
    return false;
}

DbError Recordset::Source::remove(qint64)
{
    return notUpdatable();
}

qint64 Recordset::Source::seek(const QString&, const QVariantList&, DbError& error)
{
    error = DbError::make(jeterror::OperationNotSupported);
    return -1;
}

} // namespace quelmar::db
