#include "db/sqlite/sqlitedialect.h"

namespace quelmar::db {

using namespace Qt::StringLiterals;

QString SqliteDialect::identifier(const QString& name) const
{
    return doubleQuoted(name);
}

// ---------------------------------------------------------------------------------------------------------------
// The translator's choices

SqlText SqliteDialect::caseless(const SqlText& text, bool) const
{
    return {operand(text, Precedence::Collate) + u" COLLATE NOCASE"_s, Precedence::Collate};
}

QString SqliteDialect::caselessTerm(const QString& sql) const
{
    return (isCompound(sql) ? u"("_s + sql + u")"_s : sql) + u" COLLATE NOCASE"_s;
}

QString SqliteDialect::textEquals(const QString& value, const QString& text) const
{
    return value + u" = "_s + text + u" COLLATE NOCASE"_s;
}

// Null sorts before every value on a file already.
QString SqliteDialect::sortDirection(bool descending) const
{
    return descending ? u" DESC"_s : QString();
}

// A file's engine gives groups in their order.
bool SqliteDialect::ordersGroups() const
{
    return false;
}

QString SqliteDialect::nullAsEmpty(const QString& sql) const
{
    return u"ifnull("_s + sql + u", '')"_s;
}

// The file's like() is Jet's (sqlitefunctions.h).
SqlText SqliteDialect::like(const SqlText& value, const SqlText& pattern, bool negated) const
{
    return {operand(value, Precedence::Equality) + (negated ? u" NOT LIKE "_s : u" LIKE "_s) +
                operand(pattern, Precedence::Equality, true),
            Precedence::Equality};
}

SqlText SqliteDialect::modulo(const SqlText& left, const SqlText& right) const
{
    return {operand(left, Precedence::Multiplicative) + u" % "_s +
                operand(right, Precedence::Multiplicative, true),
            Precedence::Multiplicative};
}

SqlText SqliteDialect::integerDivision(const SqlText& left, const SqlText& right) const
{
    return {u"CAST(round("_s + left.sql + u") AS INTEGER) / CAST(round("_s + right.sql + u") AS INTEGER)"_s,
            Precedence::Multiplicative};
}

// SQLite's / truncates when both operands are integers.
QString SqliteDialect::realDividend(const QString& sql) const
{
    return u"CAST("_s + sql + u" AS REAL)"_s;
}

QString SqliteDialect::power(const QString& base, const QString& exponent) const
{
    return u"pow("_s + base + u", "_s + exponent + u")"_s;
}

QLatin1String SqliteDialect::functionPattern(JetFunction function) const
{
    using F = JetFunction;
    switch (function) {
    case F::Sum:
        return "sum($1)"_L1;
    case F::Count:
        return "count($1)"_L1;
    case F::Avg:
        return "avg($1)"_L1;
    case F::Min:
        return "min($1)"_L1;
    case F::Max:
        return "max($1)"_L1;
    case F::UCase:
        return "upper($1)"_L1;
    case F::LCase:
        return "lower($1)"_L1;
    case F::Len:
        return "length($1)"_L1;
    case F::Trim:
        return "trim($1)"_L1;
    case F::LTrim:
        return "ltrim($1)"_L1;
    case F::RTrim:
        return "rtrim($1)"_L1;
    case F::MidToEnd:
        return "substr($1, $2)"_L1;
    case F::Mid:
        return "substr($1, $2, $3)"_L1;
    case F::Left:
        return "substr($1, 1, $2)"_L1;
    case F::Right:
        return "substr($1, -@2)"_L1;
    case F::NzEmpty:
        return "ifnull($1, '')"_L1;
    case F::Nz:
        return "ifnull($1, $2)"_L1;
    case F::IIf:
        return "iif($1, $2, $3)"_L1;
    case F::Year:
        return "CAST(strftime('%Y', $1) AS INTEGER)"_L1;
    case F::Month:
        return "CAST(strftime('%m', $1) AS INTEGER)"_L1;
    case F::Day:
        return "CAST(strftime('%d', $1) AS INTEGER)"_L1;
    case F::Hour:
        return "CAST(strftime('%H', $1) AS INTEGER)"_L1;
    case F::Minute:
        return "CAST(strftime('%M', $1) AS INTEGER)"_L1;
    case F::Second:
        return "CAST(strftime('%S', $1) AS INTEGER)"_L1;
    case F::Weekday:
        return "(CAST(strftime('%w', $1) AS INTEGER) + 1)"_L1;
    case F::Val:
        return "CAST($1 AS REAL)"_L1;
    case F::CStr:
        return "CAST($1 AS TEXT)"_L1;
    case F::CInt:
    case F::CLng:
        return "CAST(round($1) AS INTEGER)"_L1;
    case F::CDbl:
    case F::CSng:
        return "CAST($1 AS REAL)"_L1;
    case F::CCur:
        return "round(CAST($1 AS REAL), 4)"_L1;
    case F::Fix:
        return "CAST($1 AS INTEGER)"_L1;
    case F::Abs:
        return "abs($1)"_L1;
    case F::Round:
        return "round($1)"_L1;
    case F::RoundDecimals:
        return "round($1, $2)"_L1;
    case F::InStr:
        return "instr($1, $2)"_L1;
    case F::IsNull:
        return "(@1 IS NULL)"_L1;
    case F::Chr:
        return "char($1)"_L1;
    case F::Asc:
        return "unicode($1)"_L1;
    case F::Replace:
        return "replace($1, $2, $3)"_L1;
    case F::Date:
        return "date('now', 'localtime')"_L1;
    case F::Time:
        return "time('now', 'localtime')"_L1;
    case F::Now:
        return "datetime('now', 'localtime')"_L1;
    case F::Int:
        return "(CASE WHEN @1 < CAST(@1 AS INTEGER) THEN CAST(@1 AS INTEGER) - 1 ELSE CAST(@1 AS INTEGER) END)"_L1;
    case F::Sgn:
        return "(CASE WHEN @1 > 0 THEN 1 WHEN @1 < 0 THEN -1 WHEN @1 = 0 THEN 0 END)"_L1;
    case F::First:
        return "quelmar_first($1)"_L1;
    case F::Last:
        return "quelmar_last($1)"_L1;
    case F::StDev:
        return "quelmar_stdev($1)"_L1;
    case F::StDevP:
        return "quelmar_stdevp($1)"_L1;
    case F::Var:
        return "quelmar_var($1)"_L1;
    case F::VarP:
        return "quelmar_varp($1)"_L1;
    }
    return {};
}

// Str, Format and the date arithmetic are the file's own functions, which read the format or the interval as
// written (sqlitefunctions.h).
QString SqliteDialect::str(const QString& value) const
{
    return u"quelmar_str("_s + value + u")"_s;
}

QString SqliteDialect::format(const QString& value, const QString& formatLiteral,
                              const jetfunctions::FormatSpec&) const
{
    return u"quelmar_format("_s + value + u", "_s + formatLiteral + u")"_s;
}

QString SqliteDialect::dateAdd(const QString& intervalLiteral, jetfunctions::Interval, const QString& number,
                               const QString& date) const
{
    return u"quelmar_dateadd("_s + intervalLiteral + u", "_s + number + u", "_s + date + u")"_s;
}

QString SqliteDialect::dateDiff(const QString& intervalLiteral, jetfunctions::Interval, const QString& first,
                                const QString& second) const
{
    return u"quelmar_datediff("_s + intervalLiteral + u", "_s + first + u", "_s + second + u")"_s;
}

QString SqliteDialect::datePart(const QString& intervalLiteral, jetfunctions::Interval,
                                const QString& date) const
{
    return u"quelmar_datepart("_s + intervalLiteral + u", "_s + date + u")"_s;
}

QString SqliteDialect::unnamedSubquery(QLatin1String, qsizetype) const
{
    return {};
}

// The name SQLite gives a column is the name as written.
Qt::CaseSensitivity SqliteDialect::resultNameCase() const
{
    return Qt::CaseSensitive;
}

} // namespace quelmar::db
