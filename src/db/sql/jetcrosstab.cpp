// The crosstab of a TRANSFORM … PIVOT statement: the query of its pivot values, and the SELECT that gives one
// column per value.

#include "db/sql/jetemitter.h"
#include "db/sql/jetsql.h"
#include "db/sql/sqltext.h"

#include <QDate>
#include <QDateTime>

namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;

namespace {

// A pivot value as SQL literal and as column name.
struct PivotValue
{
    bool isNull = false;
    bool isText = false;
    QString literal;
    QString name;
};

PivotValue pivotValue(const QVariant& value)
{
    PivotValue pivot;
    if (!value.isValid() || value.isNull()) {
        pivot.isNull = true;
        pivot.name = u"<>"_s;
        return pivot;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
        pivot.literal = value.toBool() ? u"1"_s : u"0"_s;
        pivot.name = value.toBool() ? u"True"_s : u"False"_s;
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        pivot.literal = pivot.name = value.toString();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        pivot.literal = pivot.name = literal(value);
        break;
    case QMetaType::QDate:
        pivot.name = value.toDate().toString(Qt::ISODate);
        pivot.literal = quote(pivot.name);
        break;
    case QMetaType::QDateTime:
        pivot.name = value.toDateTime().toString(u"yyyy-MM-dd HH:mm:ss"_s);
        pivot.literal = quote(pivot.name);
        break;
    default:
        pivot.name = value.toString();
        pivot.literal = quote(pivot.name);
        pivot.isText = true;
        break;
    }
    return pivot;
}

// A value of PIVOT … IN (…), already SQL text.
PivotValue fixedPivotValue(const QString& literal)
{
    PivotValue pivot;
    pivot.literal = literal;
    if (sameWord(literal, "NULL"_L1)) {
        pivot.isNull = true;
        pivot.name = u"<>"_s;
    } else if (literal.size() >= 2 && literal.startsWith(u'\'') && literal.endsWith(u'\'')) {
        pivot.isText = true;
        pivot.name = literal.mid(1, literal.size() - 2).replace(u"''"_s, u"'"_s);
    } else {
        pivot.name = literal;
    }
    return pivot;
}

} // namespace

// Ordered as ORDER BY orders: without regard to case, Null first.
QString crosstabPivotValuesSql(const CrosstabParts& crosstab, const Dialect& dialect)
{
    const SelectParts& select = crosstab.select;
    QString sql = u"SELECT DISTINCT "_s + dialect.caselessTerm(crosstab.pivot);
    if (!select.from.isEmpty())
        sql += u" FROM "_s + select.from;
    if (!select.where.isEmpty())
        sql += u" WHERE "_s + select.where;
    return sql + u" ORDER BY "_s + dialect.caselessTerm(u"1"_s) + dialect.sortDirection(false);
}

QString crosstabSql(const CrosstabParts& crosstab, const QVariantList& pivotValues, const Dialect& dialect,
                    QStringList* columnNames)
{
    QList<PivotValue> values;
    if (crosstab.fixedValues.isEmpty()) {
        for (const QVariant& value : pivotValues)
            values << pivotValue(value);
    } else {
        for (const QString& literal : crosstab.fixedValues)
            values << fixedPivotValue(literal);
    }

    const QString function = crosstab.aggregateFunction.isEmpty() ? u"count"_s : crosstab.aggregateFunction;
    const QString counted = crosstab.aggregateArgument == u"*"_s || crosstab.aggregateArgument.isEmpty()
                                ? u"1"_s
                                : crosstab.aggregateArgument;
    const QString pivot = isCompound(crosstab.pivot) ? u"("_s + crosstab.pivot + u")"_s : crosstab.pivot;

    const SelectParts& select = crosstab.select;
    QStringList columns;
    if (!select.items.isEmpty())
        columns << select.selectList();
    for (const PivotValue& value : values) {
        const QString condition = value.isNull   ? pivot + u" IS NULL"_s
                                  : value.isText ? dialect.textEquals(pivot, value.literal)
                                                 : pivot + u" = "_s + value.literal;
        columns << function + u"(CASE WHEN "_s + condition + u" THEN "_s + counted + u" END) AS "_s +
                       dialect.identifier(value.name);
    }
    if (columnNames != nullptr) {
        columnNames->clear();
        for (const SelectItem& item : select.items)
            *columnNames << item.name;
        for (const PivotValue& value : values)
            *columnNames << value.name;
    }

    const QString orderBy = select.orderBy.isEmpty() ? groupOrder(select.groupBy, dialect) : select.orderBy;

    QString sql = u"SELECT "_s;
    if (select.distinct)
        sql += u"DISTINCT "_s;
    sql += columns.join(u", "_s);
    if (!select.from.isEmpty())
        sql += u" FROM "_s + select.from;
    if (!select.where.isEmpty())
        sql += u" WHERE "_s + select.where;
    if (!select.groupBy.isEmpty())
        sql += u" GROUP BY "_s + select.groupBy;
    if (!select.having.isEmpty())
        sql += u" HAVING "_s + select.having;
    if (!orderBy.isEmpty())
        sql += u" ORDER BY "_s + orderBy;
    if (select.top >= 0)
        sql += u" LIMIT "_s + QString::number(select.top);
    return sql;
}

} // namespace quelmar::db::jetsql
