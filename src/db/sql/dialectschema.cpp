// The schema's text that every dialect writes alike: tables, indexes, numbering and the conditions of the
// references, with each dialect's choices filled in.

#include "db/sql/dialect.h"

#include "db/jetvalue.h"
#include "db/sql/jetsql.h"
#include "db/sql/validationrule.h"

namespace quelmar::db {

using namespace Qt::StringLiterals;

namespace {

// The default value as an SQL DEFAULT clause, when it is a constant the database can apply itself.
QString defaultClause(const FieldDef& field)
{
    if (field.isClassifier() || field.isRelation())
        return {};
    const QVariant value = jetvalue::evaluateDefault(field);
    const QString lower = field.defaultValue.trimmed().toLower();
    if (!value.isValid() || lower.contains("date()"_L1) || lower.contains("now()"_L1))
        return {};
    DbError error;
    const QVariant stored = jetvalue::toStorage(value, field.type, error);
    if (!error.ok() || !stored.isValid())
        return {};
    if (stored.typeId() == QMetaType::QString)
        return u" DEFAULT "_s + jetsql::quote(stored.toString());
    return u" DEFAULT "_s + stored.toString();
}

// The fields of the table's primary key; none when an AutoNumber field is the key.
QStringList primaryKeyOf(const TableDef& table)
{
    for (const FieldDef& field : table.fields) {
        if (field.autoNumber)
            return {};
    }
    for (const IndexDef& index : table.indexes) {
        if (index.primary)
            return index.fields;
    }
    return {};
}

} // namespace

QString Dialect::createTableSql(const TableDef& table) const
{
    QStringList columns;
    for (const FieldDef& field : table.fields) {
        QString column = identifier(field.name) + u' ';
        if (field.autoNumber) {
            column += autoNumberColumn();
        } else {
            column += columnType(field);
            if (field.required)
                column += u" NOT NULL"_s;
            column += defaultClause(field);
        }
        const QString rule =
            validationrule::condition(field.validationRule, identifier(field.name), nullptr, *this);
        if (!rule.isEmpty())
            column += u" CONSTRAINT %1 CHECK %2"_s.arg(identifier(table.name + u'.' + field.name), rule);
        columns.append(column);
    }
    const QStringList primaryKey = primaryKeyOf(table);
    if (!primaryKey.isEmpty()) {
        QStringList names;
        for (const QString& name : primaryKey)
            names.append(identifier(name));
        columns.append(u"PRIMARY KEY (%1)"_s.arg(names.join(u", "_s)));
    }
    return u"CREATE TABLE %1 (%2)"_s.arg(identifier(table.name), columns.join(u", "_s));
}

QStringList Dialect::createIndexSql(const TableDef& table) const
{
    QStringList statements;
    for (const IndexDef& index : table.indexes) {
        if (index.primary || index.fields.isEmpty())
            continue;
        const QString quoted = identifier(table.name + u'.' + index.name);
        if (index.contains) {
            const QStringList made = containsIndexSql(quoted, table.name, index.fields.first());
            if (!made.isEmpty())
                statements << made << keepIndexNameSql(quoted, index.name);
            continue;
        }
        QStringList names;
        for (const QString& name : index.fields)
            names.append(identifier(name));
        statements.append(u"CREATE %1INDEX %2 ON %3 (%4)"_s.arg(
            index.unique ? u"UNIQUE "_s : QString(), quoted, identifier(table.name), names.join(u", "_s)));
        statements.append(keepIndexNameSql(quoted, index.name));
    }
    return statements;
}

QList<Dialect::Numbering> Dialect::numbering(const TableDef& table) const
{
    QList<Numbering> all;
    for (const FieldDef& field : table.fields) {
        if (field.numberedWithin.isEmpty())
            continue;
        const QString name = table.name + u'.' + field.name + u" numbering"_s;
        all.append({name, numberingSql(name, table.name, field)});
    }
    return all;
}

QString Dialect::lacksRelated(const Reference& reference, const QString& value) const
{
    const QString related = identifier(reference.related);
    return u"NOT EXISTS (SELECT 1 FROM %1 WHERE %2)"_s.arg(
        related,
        sameKey(related + u'.' + identifier(reference.key), reference.keyType, value, reference.fieldType));
}

QString Dialect::stillReferred(const Reference& reference) const
{
    const QString table = identifier(reference.table);
    const QString field = table + u'.' + identifier(reference.field);
    const QString oldKey = u"OLD."_s + identifier(reference.key);
    QString condition = u"EXISTS (SELECT 1 FROM %1 WHERE %2"_s.arg(
        table, sameKey(field, reference.fieldType, oldKey, reference.keyType));
    if (reference.table.compare(reference.related, Qt::CaseInsensitive) == 0)
        condition += u" AND %1.%2 %3 %4"_s.arg(table, identifier(reference.key), nullSafeDiffers(), oldKey);
    return condition + u')';
}

QString Dialect::missingRelatedText(const Reference& reference)
{
    return jetsql::quote(jetDescription(jeterror::RelatedRecordRequired, {reference.related}));
}

QString Dialect::stillReferredText(const Reference& reference)
{
    return jetsql::quote(jetDescription(jeterror::RelatedRecordsExist, {reference.table}));
}

} // namespace quelmar::db
