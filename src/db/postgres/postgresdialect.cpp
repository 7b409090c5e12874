#include "db/postgres/postgresdialect.h"

namespace quelmar::db {

using namespace Qt::StringLiterals;

QString PostgresDialect::identifier(const QString& name) const
{
    return doubleQuoted(name.toLower());
}

// ---------------------------------------------------------------------------------------------------------------
// The translator's choices
//
// PostgreSQL's own functions want their argument types exactly, so texts are cast to text (a citext column
// reaches them case-sensitive, as SQLite's do) and numbers rounded through numeric (which rounds halves away
// from zero, as SQLite does).

// Columns and literals compare without regard to case already (a literal takes the citext of the column it
// meets); a text that is worked out (a concatenation) is made citext.
SqlText PostgresDialect::caseless(const SqlText& text, bool computed) const
{
    if (!computed)
        return text;
    return {u"CAST("_s + text.sql + u" AS citext)"_s, Precedence::Atom};
}

QString PostgresDialect::caselessTerm(const QString& sql) const
{
    return sql;
}

QString PostgresDialect::textEquals(const QString& value, const QString& text) const
{
    return value + u" = "_s + text;
}

// The server puts Null after every value unless told.
QString PostgresDialect::sortDirection(bool descending) const
{
    return descending ? u" DESC NULLS LAST"_s : u" NULLS FIRST"_s;
}

// The server gives groups in any order.
bool PostgresDialect::ordersGroups() const
{
    return true;
}

QString PostgresDialect::nullAsEmpty(const QString& sql) const
{
    return u"coalesce(CAST("_s + sql + u" AS text), '')"_s;
}

// Jet's pattern becomes a regular expression on the server; for a constant pattern the function (immutable)
// is worked out once, when the statement is planned.
SqlText PostgresDialect::like(const SqlText& value, const SqlText& pattern, bool negated) const
{
    return {u"CAST("_s + value.sql + (negated ? u" AS text) !~* "_s : u" AS text) ~* "_s) +
                u"quelmar_like_regex(CAST("_s + pattern.sql + u" AS text))"_s,
            Precedence::Equality};
}

// Both sides whole numbers, truncated, as SQLite's % takes them.
SqlText PostgresDialect::modulo(const SqlText& left, const SqlText& right) const
{
    return {u"CAST(trunc(CAST("_s + left.sql + u" AS numeric)) AS bigint) % CAST(trunc(CAST("_s + right.sql +
                u" AS numeric)) AS bigint)"_s,
            Precedence::Multiplicative};
}

SqlText PostgresDialect::integerDivision(const SqlText& left, const SqlText& right) const
{
    return {u"CAST(round(CAST("_s + left.sql + u" AS numeric)) AS bigint) / CAST(round(CAST("_s + right.sql +
                u" AS numeric)) AS bigint)"_s,
            Precedence::Multiplicative};
}

QString PostgresDialect::realDividend(const QString& sql) const
{
    return u"CAST("_s + sql + u" AS double precision)"_s;
}

QString PostgresDialect::power(const QString& base, const QString& exponent) const
{
    return u"power("_s + base + u", "_s + exponent + u")"_s;
}

QLatin1String PostgresDialect::functionPattern(JetFunction function) const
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
        return "upper(CAST($1 AS text))"_L1;
    case F::LCase:
        return "lower(CAST($1 AS text))"_L1;
    case F::Len:
        return "length(CAST($1 AS text))"_L1;
    case F::Trim:
        return "btrim(CAST($1 AS text))"_L1;
    case F::LTrim:
        return "ltrim(CAST($1 AS text))"_L1;
    case F::RTrim:
        return "rtrim(CAST($1 AS text))"_L1;
    case F::MidToEnd:
        return "substr(CAST($1 AS text), CAST($2 AS integer))"_L1;
    case F::Mid:
        return "substr(CAST($1 AS text), CAST($2 AS integer), CAST($3 AS integer))"_L1;
    case F::Left:
        return "left(CAST($1 AS text), CAST($2 AS integer))"_L1;
    case F::Right:
        return "right(CAST($1 AS text), CAST($2 AS integer))"_L1;
    case F::NzEmpty:
        return "coalesce($1, '')"_L1;
    case F::Nz:
        return "coalesce($1, $2)"_L1;
    case F::IIf:
        return "CASE WHEN quelmar_truth($1) THEN $2 ELSE $3 END"_L1;
    case F::Year:
        return "CAST(EXTRACT(YEAR FROM CAST($1 AS timestamp)) AS integer)"_L1;
    case F::Month:
        return "CAST(EXTRACT(MONTH FROM CAST($1 AS timestamp)) AS integer)"_L1;
    case F::Day:
        return "CAST(EXTRACT(DAY FROM CAST($1 AS timestamp)) AS integer)"_L1;
    case F::Hour:
        return "CAST(EXTRACT(HOUR FROM CAST($1 AS timestamp)) AS integer)"_L1;
    case F::Minute:
        return "CAST(EXTRACT(MINUTE FROM CAST($1 AS timestamp)) AS integer)"_L1;
    case F::Second:
        return "CAST(trunc(EXTRACT(SECOND FROM CAST($1 AS timestamp))) AS integer)"_L1;
    case F::Weekday:
        return "(CAST(EXTRACT(DOW FROM CAST($1 AS timestamp)) AS integer) + 1)"_L1;
    case F::Val:
        return "quelmar_val(CAST($1 AS text))"_L1;
    case F::CStr:
        return "CAST($1 AS text)"_L1;
    case F::CInt:
    case F::CLng:
        return "CAST(round(CAST($1 AS numeric)) AS bigint)"_L1;
    case F::CDbl:
    case F::CSng:
        return "CAST($1 AS double precision)"_L1;
    case F::CCur:
        return "CAST(round(CAST($1 AS numeric), 4) AS double precision)"_L1;
    case F::Fix:
        return "CAST(trunc(CAST($1 AS numeric)) AS bigint)"_L1;
    case F::Abs:
        return "abs($1)"_L1;
    case F::Round:
        return "CAST(round(CAST($1 AS numeric)) AS double precision)"_L1;
    case F::RoundDecimals:
        return "CAST(round(CAST($1 AS numeric), CAST($2 AS integer)) AS double precision)"_L1;
    case F::InStr:
        return "strpos(CAST($1 AS text), CAST($2 AS text))"_L1;
    case F::IsNull:
        return "(@1 IS NULL)"_L1;
    case F::Chr:
        return "chr(CAST($1 AS integer))"_L1;
    case F::Asc:
        return "ascii(CAST($1 AS text))"_L1;
    case F::Replace:
        return "replace(CAST($1 AS text), CAST($2 AS text), CAST($3 AS text))"_L1;
    case F::Date:
        return "CURRENT_DATE"_L1;
    case F::Time:
        return "CAST(LOCALTIME(0) AS text)"_L1;
    case F::Now:
        return "LOCALTIMESTAMP(0)"_L1;
    case F::Int:
        return "CAST(floor(CAST($1 AS double precision)) AS bigint)"_L1;
    case F::Sgn:
        return "(CASE WHEN @1 > 0 THEN 1 WHEN @1 < 0 THEN -1 WHEN @1 = 0 THEN 0 END)"_L1;
    // The value of the first and of the last row of the group, Null included, in the order the rows are read.
    case F::First:
        return "(array_agg($1))[1]"_L1;
    case F::Last:
        return "(array_agg($1))[CAST(count(*) AS integer)]"_L1;
    case F::StDev:
        return "stddev_samp(CAST($1 AS double precision))"_L1;
    case F::StDevP:
        return "stddev_pop(CAST($1 AS double precision))"_L1;
    case F::Var:
        return "var_samp(CAST($1 AS double precision))"_L1;
    case F::VarP:
        return "var_pop(CAST($1 AS double precision))"_L1;
    }
    return {};
}

// Str, Format and the date arithmetic are written out for the format or interval the statement gives
// (jetfunctions.h).
QString PostgresDialect::str(const QString& value) const
{
    return jetfunctions::strSql(value);
}

QString PostgresDialect::format(const QString& value, const QString&,
                                const jetfunctions::FormatSpec& spec) const
{
    return jetfunctions::formatSql(spec, value);
}

QString PostgresDialect::dateAdd(const QString&, jetfunctions::Interval interval, const QString& number,
                                 const QString& date) const
{
    return jetfunctions::dateAddSql(interval, number, date);
}

QString PostgresDialect::dateDiff(const QString&, jetfunctions::Interval interval, const QString& first,
                                  const QString& second) const
{
    return jetfunctions::dateDiffSql(interval, first, second);
}

QString PostgresDialect::datePart(const QString&, jetfunctions::Interval interval, const QString& date) const
{
    return jetfunctions::datePartSql(interval, date);
}

// The server wants a name for every subquery in FROM.
QString PostgresDialect::unnamedSubquery(QLatin1String kind, qsizetype number) const
{
    return u" AS \""_s + kind + QString::number(number) + u"\""_s;
}

// The server folds the names of result columns as it folds every name.
Qt::CaseSensitivity PostgresDialect::resultNameCase() const
{
    return Qt::CaseInsensitive;
}

} // namespace quelmar::db
