#pragma once

#include <QList>
#include <QVariant>

#include <limits>

// The rowids and order values that the keyed source's files share.
namespace quelmar::db::keyed {

// The rowid of a row that is not there: the missing side of an outer join.
constexpr qint64 NullKey = std::numeric_limits<qint64>::min();

// A rowid as a value: Null for a row that is not there.
inline QVariant keyValue(qint64 key)
{
    return key == NullKey ? QVariant() : QVariant(key);
}

// Which of a row's values are Null (a condition on the order is written apart for them).
inline QList<bool> nullsOf(const QVariantList& values)
{
    QList<bool> nulls;
    nulls.reserve(values.size());
    for (const QVariant& value : values)
        nulls.append(!value.isValid());
    return nulls;
}

} // namespace quelmar::db::keyed
