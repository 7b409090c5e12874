// The schema of a database on a server.

#include "db/postgres/postgresdialect.h"

#include "db/sql/jetsql.h"

#include <QCryptographicHash>

namespace quelmar::db {

using namespace Qt::StringLiterals;

namespace {

// The server's names are at most 63 bytes long.
constexpr qsizetype NameLimit = 63;

// What the triggers of a reference (and their functions) are called: by the table and field of the relation,
// then what they guard.
const QString& referringSuffix()
{
    static const QString suffix = u" reference"_s;
    return suffix;
}

const QString& referredSuffix()
{
    static const QString suffix = u" referenced"_s;
    return suffix;
}

// A name the server keeps whole: a long one is shortened to a digest of the relation.
QString triggerName(const Reference& reference, const QString& suffix)
{
    const QString base = reference.table + u'.' + reference.field;
    const QString name = (base + suffix).toLower();
    if (name.toUtf8().size() <= NameLimit)
        return name;
    const QByteArray digest =
        QCryptographicHash::hash(base.toLower().toUtf8(), QCryptographicHash::Sha1).toHex();
    return u"ref "_s + QString::fromLatin1(digest.left(24)) + suffix;
}

enum class Kind
{
    Number,
    Text,
    Other
};

Kind kindOf(int type)
{
    if (type == jettype::Boolean || jettype::isNumeric(type))
        return Kind::Number;
    if (type == jettype::Text || type == jettype::Memo)
        return Kind::Text;
    return Kind::Other;
}

} // namespace

// The citext extension (text compared and sorted without regard to case), pg_trgm (the indexes of
// contains-searches) and the functions the translated statements call: quelmar_like_regex (Jet's LIKE pattern
// as a regular expression), quelmar_val (Val) and quelmar_truth (a number or a condition as IIf's test).
QStringList PostgresDialect::functionsSql() const
{
    return {
        u"CREATE EXTENSION IF NOT EXISTS citext"_s,
        u"CREATE EXTENSION IF NOT EXISTS pg_trgm"_s,
        // * any run, ? one character, # one digit, [abc] [a-z] [!abc] classes, [] nothing, every other
        // character itself.
        uR"sql(CREATE OR REPLACE FUNCTION quelmar_like_regex(pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $body$
DECLARE
    result text := '^';
    i integer := 1;
    n integer := length(pattern);
    c text;
    stop integer;
    inside text;
BEGIN
    WHILE i <= n LOOP
        c := substr(pattern, i, 1);
        IF c = '*' THEN
            result := result || '.*';
        ELSIF c = '?' THEN
            result := result || '.';
        ELSIF c = '#' THEN
            result := result || '[0-9]';
        ELSIF c = '[' AND strpos(substr(pattern, i + 1), ']') > 0 THEN
            stop := i + strpos(substr(pattern, i + 1), ']');
            inside := substr(pattern, i + 1, stop - i - 1);
            IF inside = '!' THEN
                result := result || '.';
            ELSIF left(inside, 1) = '!' THEN
                result := result || '[^' || regexp_replace(substr(inside, 2), '([\\\[\^])', '\\\1', 'g') || ']';
            ELSIF inside <> '' THEN
                result := result || '[' || regexp_replace(inside, '([\\\[\^])', '\\\1', 'g') || ']';
            END IF;
            i := stop;
        ELSIF c ~ '^[[:alnum:]]$' THEN
            result := result || c;
        ELSE
            result := result || '\' || c;
        END IF;
        i := i + 1;
    END LOOP;
    RETURN result || '$';
END
$body$)sql"_s,
        // Val: the number a text begins with, 0 when it begins with none.
        uR"sql(CREATE OR REPLACE FUNCTION quelmar_val(value text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$
SELECT CASE WHEN value IS NULL THEN NULL ELSE coalesce(CAST(substring(value FROM
    '^\s*([-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?)') AS double precision), 0) END
$body$)sql"_s,
        u"CREATE OR REPLACE FUNCTION quelmar_truth(value boolean) RETURNS boolean "
        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$ SELECT value $body$"_s,
        u"CREATE OR REPLACE FUNCTION quelmar_truth(value double precision) RETURNS boolean "
        "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $body$ SELECT value <> 0 $body$"_s,
    };
}

// The catalogue of fields and the table of stored queries.
QStringList PostgresDialect::createCatalogueSql() const
{
    return {
        u"CREATE TABLE IF NOT EXISTS \"msysfields\" (\"tablename\" citext NOT NULL, "
        "\"fieldname\" citext NOT NULL, \"position\" integer, \"type\" integer, \"size\" integer, "
        "\"defaultvalue\" citext, \"validationrule\" citext, \"validationtext\" citext, "
        "\"required\" integer, \"allowzerolength\" integer, PRIMARY KEY (\"tablename\", \"fieldname\"))"_s,
        u"CREATE TABLE IF NOT EXISTS \"msysqueries\" (\"name\" citext PRIMARY KEY, \"sql\" citext)"_s};
}

QString PostgresDialect::insertCatalogueRowSql() const
{
    return u"INSERT INTO \"msysfields\" (\"tablename\", \"fieldname\", \"position\", \"type\", \"size\", "
           "\"defaultvalue\", \"validationrule\", \"validationtext\", \"required\", \"allowzerolength\") "
           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (\"tablename\", \"fieldname\") DO UPDATE SET "
           "\"position\" = EXCLUDED.\"position\", \"type\" = EXCLUDED.\"type\", \"size\" = "
           "EXCLUDED.\"size\", "
           "\"defaultvalue\" = EXCLUDED.\"defaultvalue\", \"validationrule\" = EXCLUDED.\"validationrule\", "
           "\"validationtext\" = EXCLUDED.\"validationtext\", \"required\" = EXCLUDED.\"required\", "
           "\"allowzerolength\" = EXCLUDED.\"allowzerolength\""_s;
}

QStringList PostgresDialect::createStoredQuerySql(const QString& name, const QString& select) const
{
    return {u"CREATE OR REPLACE VIEW %1 AS %2"_s.arg(identifier(name), select)};
}

QString PostgresDialect::insertStoredQuerySql() const
{
    return u"INSERT INTO \"msysqueries\" (\"name\", \"sql\") VALUES (?, ?) ON CONFLICT (\"name\") DO UPDATE "
           u"SET "
           "\"sql\" = EXCLUDED.\"sql\""_s;
}

// citext for texts, smallint for Yes/No (1 and 0, as True and False translate), double precision for every
// other number that is not whole, timestamp(0) for dates.
QString PostgresDialect::columnType(const FieldDef& field) const
{
    switch (field.type) {
    case jettype::Boolean:
    case jettype::Byte:
    case jettype::Integer:
        return u"smallint"_s;
    case jettype::Long:
        return u"integer"_s;
    case jettype::Currency:
    case jettype::Single:
    case jettype::Double:
        return u"double precision"_s;
    case jettype::Date:
        return u"timestamp(0)"_s;
    case jettype::Text:
    case jettype::Memo:
    default:
        return u"citext"_s;
    }
}

QString PostgresDialect::autoNumberColumn() const
{
    return u"integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s;
}

// The identity's sequence goes on after the highest number there is.
QString PostgresDialect::continueAutoNumberSql(const QString& table, const QString& field) const
{
    return u"SELECT setval(pg_get_serial_sequence(%3, %4), coalesce(max(%1), 0) + 1, false) FROM %2"_s.arg(
        identifier(field), identifier(table), jetsql::quote(identifier(table)),
        jetsql::quote(field.toLower()));
}

// The server folds the name to lower case; the name as it was given is kept beside it.
QStringList PostgresDialect::keepIndexNameSql(const QString& index, const QString& given) const
{
    return {u"COMMENT ON INDEX %1 IS %2"_s.arg(index, jetsql::quote(given))};
}

// The trigrams of the field's text, on the expression LIKE is translated to (CAST(field AS text) ~*
// pattern), which a trigram index serves without regard to case.
QStringList PostgresDialect::containsIndexSql(const QString& index, const QString& table,
                                              const QString& field) const
{
    return {u"CREATE INDEX %1 ON %2 USING gin ((CAST(%3 AS text)) gin_trgm_ops)"_s.arg(
        index, identifier(table), identifier(field))};
}

// A function and its trigger, both under the given name: one above the highest of the group.
QStringList PostgresDialect::numberingSql(const QString& name, const QString& table,
                                          const FieldDef& field) const
{
    const QString function = identifier(name);
    const QString target = identifier(table);
    return {
        u"CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$ "
        "BEGIN IF NEW.%3 IS NULL THEN SELECT coalesce(max(%3), 0) + 1 INTO NEW.%3 FROM %2 "
        "WHERE %4 IS NOT DISTINCT FROM NEW.%4; END IF; RETURN NEW; END $body$"_s.arg(
            function, target, identifier(field.name), identifier(field.numberedWithin)),
        u"CREATE TRIGGER %1 BEFORE INSERT ON %2 FOR EACH ROW EXECUTE FUNCTION %1()"_s.arg(function, target)};
}

QString PostgresDialect::rowIdentity() const
{
    return u"ctid"_s;
}

// By the column's type: the server compares a number only with numbers.
QString PostgresDialect::refersToARow(const QString& value, int type) const
{
    switch (kindOf(type)) {
    case Kind::Number:
        return u"%1 IS NOT NULL AND %1 <> 0"_s.arg(value);
    case Kind::Text:
        return u"%1 IS NOT NULL AND %1 <> '' AND %1 <> '0'"_s.arg(value);
    case Kind::Other:
        break;
    }
    return u"%1 IS NOT NULL"_s.arg(value);
}

// A number and a text compare as texts.
QString PostgresDialect::sameKey(const QString& key, int keyType, const QString& value, int valueType) const
{
    if (kindOf(keyType) == kindOf(valueType))
        return u"%1 = %2"_s.arg(key, value);
    return u"CAST(%1 AS text) = CAST(%2 AS text)"_s.arg(key, value);
}

QString PostgresDialect::nullSafeDiffers() const
{
    return u"IS DISTINCT FROM"_s;
}

// Two triggers, each running a function of its name: the referring table's on insert and on a change of the
// field, the related table's on delete and on a change of the key.
QList<Dialect::Trigger> PostgresDialect::referenceTriggers(const Reference& reference) const
{
    const QString table = identifier(reference.table);
    const QString related = identifier(reference.related);
    const QString field = identifier(reference.field);
    const QString key = identifier(reference.key);
    const QString newValue = u"NEW."_s + field;
    const QString oldKey = u"OLD."_s + key;
    // "when" is what the trigger runs on: "INSERT OR UPDATE OF field ON table".
    const auto trigger = [&](const QString& name, const QString& on, const QString& body,
                             const QString& when) {
        const QString function = identifier(name);
        return Trigger{
            name,
            on.toLower(),
            body,
            {u"CREATE OR REPLACE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $body$%2$body$"_s.arg(
                 function, body),
             u"CREATE TRIGGER %1 BEFORE %2 FOR EACH ROW EXECUTE FUNCTION %1()"_s.arg(function, when)}};
    };
    return {
        trigger(triggerName(reference, referringSuffix()), reference.table,
                u" BEGIN IF TG_OP = 'UPDATE' THEN IF %1 IS NOT DISTINCT FROM OLD.%2 THEN RETURN NEW; "
                "END IF; END IF; IF %3 AND %4 THEN RAISE EXCEPTION USING ERRCODE = '23503', MESSAGE = "
                "%5; END IF; RETURN NEW; END "_s.arg(
                    newValue, field, refersToARow(newValue, reference.fieldType),
                    lacksRelated(reference, newValue), missingRelatedText(reference)),
                u"INSERT OR UPDATE OF %1 ON %2"_s.arg(field, table)),
        trigger(triggerName(reference, referredSuffix()), reference.related,
                u" BEGIN IF TG_OP = 'UPDATE' THEN IF NEW.%1 IS NOT DISTINCT FROM %2 THEN RETURN NEW; "
                "END IF; END IF; IF %3 AND %4 THEN RAISE EXCEPTION USING ERRCODE = '23503', MESSAGE = "
                "%5; END IF; IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END "_s.arg(
                    key, oldKey, refersToARow(oldKey, reference.keyType), stillReferred(reference),
                    stillReferredText(reference)),
                u"DELETE OR UPDATE OF %1 ON %2"_s.arg(key, related)),
    };
}

bool PostgresDialect::isReferenceTrigger(const QString& name) const
{
    return name.endsWith(referringSuffix(), Qt::CaseInsensitive) ||
           name.endsWith(referredSuffix(), Qt::CaseInsensitive);
}

// A trigger's function goes with it, unless a trigger of the same name takes it over.
QStringList PostgresDialect::dropReferenceTriggerSql(const Trigger& trigger, bool replaced) const
{
    QStringList statements{
        u"DROP TRIGGER %1 ON %2"_s.arg(identifier(trigger.name), identifier(trigger.table))};
    if (!replaced)
        statements << u"DROP FUNCTION IF EXISTS %1()"_s.arg(identifier(trigger.name));
    return statements;
}

} // namespace quelmar::db
