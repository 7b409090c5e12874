#pragma once

#include "db/fielddef.h"
#include "db/sql/jetfunctionrules.h"
#include "db/sql/jetfunctions.h"
#include "db/sql/sqltext.h"

#include <QList>
#include <QString>
#include <QStringList>

// Every difference between the SQL of a database file (SQLite) and of a database server (PostgreSQL) is a
// choice of one Dialect: how names are quoted, how Jet's operators and functions are written, how text
// compares and sorts, where Null sorts, the types and numbering of columns, and the text that makes tables,
// indexes and triggers. The translator, the making of tables, the references and the copy take a Dialect and
// never ask which backend they write for. A Dialect is pure text work and holds no state: the two objects are
// shared.
namespace quelmar::db {

class Dialect
{
public:
    virtual ~Dialect() = default;
    Dialect(const Dialect&) = delete;
    Dialect& operator=(const Dialect&) = delete;

    // The dialect of database files, and of database servers.
    static const Dialect& sqlite();
    static const Dialect& postgres();

    // ---- Names

    // A name quoted for the dialect: "Situación Anterior" on a file; folded to lower case on a server, whose
    // quoted names do not ignore case as Jet's do.
    virtual QString identifier(const QString& name) const = 0;

    // ---- The translator's choices

    // A text operand made to compare and sort without regard to case, as Jet's text does. `computed` tells a
    // text the statement works out (a concatenation, Format) from a column, a literal or a value not text.
    virtual SqlText caseless(const SqlText& text, bool computed) const = 0;
    // The same for a term of a clause already written (a group, a crosstab's pivot).
    virtual QString caselessTerm(const QString& sql) const = 0;
    // value = text, a literal text compared without regard to case (a crosstab's column takes its rows so).
    virtual QString textEquals(const QString& value, const QString& text) const = 0;
    // What follows a term of ORDER BY: its direction, and Null before every value as Jet sorts it.
    virtual QString sortDirection(bool descending) const = 0;
    // Whether the groups of a statement that gives no order have to be ordered by them (as Jet gives them).
    virtual bool ordersGroups() const = 0;
    // The piece of Jet's & for a value that may be Null: & treats Null as empty text.
    virtual QString nullAsEmpty(const QString& sql) const = 0;
    // value [NOT] LIKE pattern, with Jet's pattern (* ? # [a-z]) as the statement gives it.
    virtual SqlText like(const SqlText& value, const SqlText& pattern, bool negated) const = 0;
    // a Mod b, of whole numbers truncated.
    virtual SqlText modulo(const SqlText& left, const SqlText& right) const = 0;
    // a \ b: both rounded to whole numbers, the quotient truncated.
    virtual SqlText integerDivision(const SqlText& left, const SqlText& right) const = 0;
    // The dividend of Jet's /, which always divides as real numbers.
    virtual QString realDividend(const QString& sql) const = 0;
    // base ^ exponent.
    virtual QString power(const QString& base, const QString& exponent) const = 0;
    // A Jet function's text: $n is the n-th argument as written, @n the same as one operand (in parentheses
    // unless it is one).
    virtual QLatin1String functionPattern(JetFunction function) const = 0;
    // Str(value), Format(value, format), DateAdd, DateDiff and DatePart: the format and the interval as the
    // statement's literals ('dd-mm-yyyy', 'm') and as read.
    virtual QString str(const QString& value) const = 0;
    virtual QString format(const QString& value, const QString& formatLiteral,
                           const jetfunctions::FormatSpec& spec) const = 0;
    virtual QString dateAdd(const QString& intervalLiteral, jetfunctions::Interval interval,
                            const QString& number, const QString& date) const = 0;
    virtual QString dateDiff(const QString& intervalLiteral, jetfunctions::Interval interval,
                             const QString& first, const QString& second) const = 0;
    virtual QString datePart(const QString& intervalLiteral, jetfunctions::Interval interval,
                             const QString& date) const = 0;
    // What names a subquery of FROM that the statement leaves unnamed (a union's member, a subquery without
    // alias): " AS \"union2\"" for the given kind and number, or nothing.
    virtual QString unnamedSubquery(QLatin1String kind, qsizetype number) const = 0;
    // How the name a result column has by itself compares with the name it is to show.
    virtual Qt::CaseSensitivity resultNameCase() const = 0;

    // ---- The schema

    // What a database needs before translated statements run on it: none on a file, whose functions are
    // registered with each connection. Safe to run again.
    virtual QStringList functionsSql() const = 0;
    // The catalogue's tables, made when missing: the fields' descriptions (and on a server the stored
    // queries).
    virtual QStringList createCatalogueSql() const = 0;
    // Writes a field's catalogue row (catalogue::catalogueRow's values), replacing the one there was.
    virtual QString insertCatalogueRowSql() const = 0;
    // Makes a stored query: the view of its translated SELECT, and the table that keeps the stored queries'
    // statements when the catalogue lacks it.
    virtual QStringList createStoredQuerySql(const QString& name, const QString& select) const = 0;
    // Keeps a stored query's statement (its name and its text, in that order), replacing the one there was.
    virtual QString insertStoredQuerySql() const = 0;

    // The type of a field's column, with what makes it compare text without regard to case, as Jet does.
    virtual QString columnType(const FieldDef& field) const = 0;
    // CREATE TABLE: each field with its type, NOT NULL, its constant default and its validation rule as a
    // CHECK constraint named "Table.Field"; then the primary key, unless an AutoNumber field is the key.
    QString createTableSql(const TableDef& table) const;
    // CREATE [UNIQUE] INDEX for each index that is not the primary key, and the index of each field searched
    // for a part of its text where the database keeps one. Index names are per database, per table in the
    // catalogue: the table's name prefixes the index's. An index read back without fields (on an expression
    // of a field, as an index for contains-searches is) is not made again.
    QStringList createIndexSql(const TableDef& table) const;

    // What numbers the new rows of a field numbered within a group: its name ("Table.Field numbering") and
    // the statements that make it.
    struct Numbering
    {
        QString name;
        QStringList statements;
    };
    QList<Numbering> numbering(const TableDef& table) const;
    // Makes an AutoNumber go on after the highest number of its table once rows were written with numbers of
    // their own (a copy); empty where the database does so by itself.
    virtual QString continueAutoNumberSql(const QString& table, const QString& field) const = 0;

    // What names a row of any table: the column no table declares.
    virtual QString rowIdentity() const = 0;
    // The condition that a relation field's value refers to a row: not Null, not empty and not 0.
    virtual QString refersToARow(const QString& value, int type) const = 0;
    // "NOT EXISTS (SELECT 1 FROM Suscriptores WHERE Suscriptores.Clave = value)".
    QString lacksRelated(const Reference& reference, const QString& value) const;

    // A trigger that keeps a reference, as the database keeps it: its name and table, and the text the
    // database gives back for it (the whole CREATE TRIGGER on a file, its function's body on a server). A
    // trigger whose text differs from the wanted one is made again.
    struct Trigger
    {
        QString name;
        QString table;
        QString text;
        QStringList create; // the statements that make it
    };
    // The triggers that refuse a key the related table lacks and the deletion or change of key of a row
    // others still refer to.
    virtual QList<Trigger> referenceTriggers(const Reference& reference) const = 0;
    // True for the name of a trigger referenceTriggers() makes.
    virtual bool isReferenceTrigger(const QString& name) const = 0;
    // Removes such a trigger; replaced when one of the same name is made again at once.
    virtual QStringList dropReferenceTriggerSql(const Trigger& trigger, bool replaced) const = 0;

protected:
    Dialect() = default;

    // The column of an AutoNumber field: numbered by the database, the table's key.
    virtual QString autoNumberColumn() const = 0;
    // What keeps an index's name as it was given, where the database does not.
    virtual QStringList keepIndexNameSql(const QString& index, const QString& given) const = 0;
    // The index (under the quoted name) that finds the rows whose text field holds a given part (LIKE
    // '*…*'); none where the database has no such index.
    virtual QStringList containsIndexSql(const QString& index, const QString& table,
                                         const QString& field) const = 0;
    // The statements that number the new rows of the field (numberedWithin), under the given name.
    virtual QStringList numberingSql(const QString& name, const QString& table,
                                     const FieldDef& field) const = 0;

    // The key and the relation field's value are equal.
    virtual QString sameKey(const QString& key, int keyType, const QString& value, int valueType) const = 0;
    // The operator that tells two values apart, Null from any other.
    virtual QString nullSafeDiffers() const = 0;
    // "EXISTS (SELECT 1 FROM Pagos WHERE Pagos.Suscriptor = OLD.Clave)": rows still refer to the old key (a
    // row of a table that refers to itself is not counted for its own key).
    QString stillReferred(const Reference& reference) const;
    // The errors the triggers raise, as quoted texts.
    static QString missingRelatedText(const Reference& reference);
    static QString stillReferredText(const Reference& reference);
};

} // namespace quelmar::db
