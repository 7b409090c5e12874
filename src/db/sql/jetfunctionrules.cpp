#include "db/sql/jetfunctionrules.h"

#include <QStringList>

#include <algorithm>
#include <iterator>

namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;

namespace {

using F = JetFunction;

// A function its dialect writes from a pattern.
constexpr FunctionRule fromPattern(QLatin1String name, int arguments, JetFunction function,
                                   bool aggregate = false)
{
    return {name, arguments, FunctionForm::Pattern, function, aggregate};
}

// A function the translator reads before its dialect writes it.
constexpr FunctionRule readWhenTranslated(QLatin1String name, int arguments, FunctionForm form)
{
    return {name, arguments, form, JetFunction::Sum, false};
}

const FunctionRule functionRules[] = {
    fromPattern("sum"_L1, 1, F::Sum, true),
    fromPattern("count"_L1, 1, F::Count, true),
    fromPattern("avg"_L1, 1, F::Avg, true),
    fromPattern("min"_L1, 1, F::Min, true),
    fromPattern("max"_L1, 1, F::Max, true),
    fromPattern("ucase"_L1, 1, F::UCase),
    fromPattern("lcase"_L1, 1, F::LCase),
    fromPattern("len"_L1, 1, F::Len),
    fromPattern("trim"_L1, 1, F::Trim),
    fromPattern("ltrim"_L1, 1, F::LTrim),
    fromPattern("rtrim"_L1, 1, F::RTrim),
    fromPattern("mid"_L1, 2, F::MidToEnd),
    fromPattern("mid"_L1, 3, F::Mid),
    fromPattern("left"_L1, 2, F::Left),
    fromPattern("right"_L1, 2, F::Right),
    fromPattern("nz"_L1, 1, F::NzEmpty),
    fromPattern("nz"_L1, 2, F::Nz),
    fromPattern("iif"_L1, 3, F::IIf),
    fromPattern("year"_L1, 1, F::Year),
    fromPattern("month"_L1, 1, F::Month),
    fromPattern("day"_L1, 1, F::Day),
    fromPattern("hour"_L1, 1, F::Hour),
    fromPattern("minute"_L1, 1, F::Minute),
    fromPattern("second"_L1, 1, F::Second),
    fromPattern("weekday"_L1, 1, F::Weekday),
    fromPattern("val"_L1, 1, F::Val),
    fromPattern("cstr"_L1, 1, F::CStr),
    fromPattern("cint"_L1, 1, F::CInt),
    fromPattern("clng"_L1, 1, F::CLng),
    fromPattern("cdbl"_L1, 1, F::CDbl),
    fromPattern("csng"_L1, 1, F::CSng),
    fromPattern("ccur"_L1, 1, F::CCur),
    fromPattern("fix"_L1, 1, F::Fix),
    fromPattern("abs"_L1, 1, F::Abs),
    fromPattern("round"_L1, 1, F::Round),
    fromPattern("round"_L1, 2, F::RoundDecimals),
    fromPattern("instr"_L1, 2, F::InStr),
    fromPattern("isnull"_L1, 1, F::IsNull),
    fromPattern("chr"_L1, 1, F::Chr),
    fromPattern("asc"_L1, 1, F::Asc),
    fromPattern("replace"_L1, 3, F::Replace),
    fromPattern("date"_L1, 0, F::Date),
    fromPattern("time"_L1, 0, F::Time),
    fromPattern("now"_L1, 0, F::Now),
    fromPattern("int"_L1, 1, F::Int),
    fromPattern("sgn"_L1, 1, F::Sgn),
    readWhenTranslated("str"_L1, 1, FunctionForm::Str),
    // The value of the first and of the last row of the group, Null included, in the order the rows are read.
    fromPattern("first"_L1, 1, F::First, true),
    fromPattern("last"_L1, 1, F::Last, true),
    fromPattern("stdev"_L1, 1, F::StDev, true),
    fromPattern("stdevp"_L1, 1, F::StDevP, true),
    fromPattern("var"_L1, 1, F::Var, true),
    fromPattern("varp"_L1, 1, F::VarP, true),
    // Format, DateAdd, DateDiff and DatePart have their format or interval read when the statement is
    // translated.
    readWhenTranslated("format"_L1, 2, FunctionForm::Format),
    readWhenTranslated("dateadd"_L1, 3, FunctionForm::DateAdd),
    readWhenTranslated("datediff"_L1, 3, FunctionForm::DateDiff),
    readWhenTranslated("datepart"_L1, 2, FunctionForm::DatePart),
};

} // namespace

QString functionKey(const QString& written)
{
    static const QStringList textForms = {u"chr"_s,   u"format"_s, u"lcase"_s, u"left"_s,
                                          u"ltrim"_s, u"mid"_s,    u"right"_s, u"rtrim"_s,
                                          u"str"_s,   u"trim"_s,   u"ucase"_s};
    const QString key = written.toLower();
    if (key.endsWith(u'$') && textForms.contains(key.chopped(1)))
        return key.chopped(1);
    return key;
}

const FunctionRule* findFunction(const QString& key, qsizetype arguments)
{
    const auto rule =
        std::find_if(std::begin(functionRules), std::end(functionRules),
                     [&](const FunctionRule& r) { return r.arguments == arguments && key == r.jetName; });
    return rule == std::end(functionRules) ? nullptr : rule;
}

bool isKnownFunction(const QString& key)
{
    return std::any_of(std::begin(functionRules), std::end(functionRules),
                       [&](const FunctionRule& rule) { return key == rule.jetName; });
}

} // namespace quelmar::db::jetsql
