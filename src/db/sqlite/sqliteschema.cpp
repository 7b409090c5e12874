// The schema of a database file.

#include "db/sqlite/sqlitedialect.h"

#include "db/jetvalue.h"

#include <algorithm>

namespace quelmar::db {

using namespace Qt::StringLiterals;

namespace {

// What the triggers of a reference are called: by the table and field of the relation, then what they guard.
const QStringList& referenceSuffixes()
{
    static const QStringList suffixes{u" reference insert"_s, u" reference update"_s, u" referenced delete"_s,
                                      u" referenced update"_s};
    return suffixes;
}

} // namespace

QStringList SqliteDialect::functionsSql() const
{
    return {}; // registered with each connection (sqlitefunctions.h)
}

QStringList SqliteDialect::createCatalogueSql() const
{
    return {u"CREATE TABLE IF NOT EXISTS \"MSysFields\" ("
            "\"TableName\" VARCHAR(64) NOT NULL COLLATE NOCASE, "
            "\"FieldName\" VARCHAR(64) NOT NULL COLLATE NOCASE, "
            "\"Position\" INTEGER, \"Type\" INTEGER, \"Size\" INTEGER, "
            "\"DefaultValue\" VARCHAR(255), \"ValidationRule\" VARCHAR(255), "
            "\"ValidationText\" VARCHAR(255), \"Required\" INTEGER, \"AllowZeroLength\" INTEGER, "
            "PRIMARY KEY (\"TableName\", \"FieldName\"))"_s};
}

QString SqliteDialect::insertCatalogueRowSql() const
{
    return u"INSERT OR REPLACE INTO \"MSysFields\" (\"TableName\", \"FieldName\", \"Position\", \"Type\", "
           "\"Size\", \"DefaultValue\", \"ValidationRule\", \"ValidationText\", \"Required\", "
           "\"AllowZeroLength\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s;
}

// A file's catalogue gets the table of stored queries with the first of them.
QStringList SqliteDialect::createStoredQuerySql(const QString& name, const QString& select) const
{
    return {u"CREATE TABLE IF NOT EXISTS \"MSysQueries\" (\"Name\" VARCHAR(64) PRIMARY KEY COLLATE NOCASE, "
            "\"SQL\" LONGTEXT)"_s,
            u"CREATE VIEW %1 AS %2"_s.arg(identifier(name), select)};
}

QString SqliteDialect::insertStoredQuerySql() const
{
    return u"INSERT OR REPLACE INTO \"MSysQueries\" (\"Name\", \"SQL\") VALUES (?, ?)"_s;
}

// Every column compares text without regard to case, whatever its declared type.
QString SqliteDialect::columnType(const FieldDef& field) const
{
    return jetvalue::declaredType(field.type, field.size) + u" COLLATE NOCASE"_s;
}

QString SqliteDialect::autoNumberColumn() const
{
    return u"INTEGER PRIMARY KEY AUTOINCREMENT"_s;
}

QString SqliteDialect::continueAutoNumberSql(const QString&, const QString&) const
{
    return {}; // AUTOINCREMENT goes on after the highest key the table has held
}

QStringList SqliteDialect::keepIndexNameSql(const QString&, const QString&) const
{
    return {}; // the file keeps names as they are written
}

QStringList SqliteDialect::containsIndexSql(const QString&, const QString&, const QString&) const
{
    return {}; // no index of a file finds a part of a text: a contains-search reads the table
}

// The new row's own number is still empty, so max() counts only the rows that were there before it.
QStringList SqliteDialect::numberingSql(const QString& name, const QString& table,
                                        const FieldDef& field) const
{
    return {
        u"CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 FOR EACH ROW WHEN "
        "NEW.%3 IS NULL BEGIN UPDATE %2 SET %3 = (SELECT ifnull(max(%3), 0) + 1 "
        "FROM %2 WHERE %4 IS NEW.%4) WHERE rowid = NEW.rowid; END"_s.arg(
            identifier(name), identifier(table), identifier(field.name), identifier(field.numberedWithin))};
}

QString SqliteDialect::rowIdentity() const
{
    return u"rowid"_s;
}

// Text and numbers compare with each other, so one condition serves every type.
QString SqliteDialect::refersToARow(const QString& value, int) const
{
    return u"%1 IS NOT NULL AND %1 <> '' AND %1 <> 0"_s.arg(value);
}

QString SqliteDialect::sameKey(const QString& key, int, const QString& value, int) const
{
    return u"%1 = %2"_s.arg(key, value);
}

QString SqliteDialect::nullSafeDiffers() const
{
    return u"IS NOT"_s;
}

// Four triggers, each with the condition of its refusal in its WHEN clause.
QList<Dialect::Trigger> SqliteDialect::referenceTriggers(const Reference& reference) const
{
    const QString base = reference.table + u'.' + reference.field;
    const QString table = identifier(reference.table);
    const QString related = identifier(reference.related);
    const QString field = identifier(reference.field);
    const QString key = identifier(reference.key);
    const QString newValue = u"NEW."_s + field;
    const QString refused = u" BEGIN SELECT RAISE(ABORT, %1); END"_s.arg(missingRelatedText(reference));
    const QString kept = u" BEGIN SELECT RAISE(ABORT, %1); END"_s.arg(stillReferredText(reference));
    const QString newKeyMissing =
        refersToARow(newValue, reference.fieldType) + u" AND "_s + lacksRelated(reference, newValue);
    const QString oldKeyReferred =
        refersToARow(u"OLD."_s + key, reference.keyType) + u" AND "_s + stillReferred(reference);
    const QStringList& suffixes = referenceSuffixes();
    const auto trigger = [&](qsizetype which, const QString& on, const QString& text) {
        return Trigger{base + suffixes.at(which), on, text, {text}};
    };
    return {
        trigger(0, reference.table,
                u"CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW WHEN %3%4"_s.arg(
                    identifier(base + suffixes.at(0)), table, newKeyMissing, refused)),
        // A row stored before the references were kept goes on being written as long as its key stays.
        trigger(
            1, reference.table,
            u"CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN %4 IS NOT OLD.%2 AND %5%6"_s.arg(
                identifier(base + suffixes.at(1)), field, table, newValue, newKeyMissing, refused)),
        trigger(2, reference.related,
                u"CREATE TRIGGER %1 BEFORE DELETE ON %2 FOR EACH ROW WHEN %3%4"_s.arg(
                    identifier(base + suffixes.at(2)), related, oldKeyReferred, kept)),
        trigger(
            3, reference.related,
            u"CREATE TRIGGER %1 BEFORE UPDATE OF %2 ON %3 FOR EACH ROW WHEN NEW.%2 IS NOT OLD.%2 AND %4%5"_s
                .arg(identifier(base + suffixes.at(3)), key, related, oldKeyReferred, kept)),
    };
}

bool SqliteDialect::isReferenceTrigger(const QString& name) const
{
    const QStringList& suffixes = referenceSuffixes();
    return std::any_of(suffixes.cbegin(), suffixes.cend(),
                       [&](const QString& suffix) { return name.endsWith(suffix, Qt::CaseInsensitive); });
}

QStringList SqliteDialect::dropReferenceTriggerSql(const Trigger& trigger, bool) const
{
    return {u"DROP TRIGGER %1"_s.arg(identifier(trigger.name))};
}

} // namespace quelmar::db
