#pragma once

#include "db/sql/jetfunctionrules.h"
#include "db/sql/jetfunctions.h"
#include "db/sql/sqltext.h"

#include <QString>

// Every difference between the SQL of a database file (SQLite) and of a database server (PostgreSQL) is a
// choice of one Dialect: how names are quoted, how Jet's operators and functions are written, how text
// compares and sorts, where Null sorts, the types and numbering of columns, and the text that makes tables,
// indexes and triggers. The translator, the catalogue, the copy and the server's schema take a Dialect and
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

protected:
    Dialect() = default;
};

} // namespace quelmar::db
