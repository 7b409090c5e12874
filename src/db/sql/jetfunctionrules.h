#pragma once

#include <QLatin1String>
#include <QString>

// The functions of Jet a statement may call. A Dialect writes each JetFunction from a pattern of its own; the
// translator knows of every function how many arguments it takes and whether it sums up the rows of a group,
// and reads the format or interval of Str, Format, DateAdd, DateDiff and DatePart itself.
namespace quelmar::db {

// A function by its name and, where that changes what it does, its number of arguments.
enum class JetFunction
{
    Sum,
    Count,
    Avg,
    Min,
    Max,
    UCase,
    LCase,
    Len,
    Trim,
    LTrim,
    RTrim,
    MidToEnd, // Mid(text, start)
    Mid,      // Mid(text, start, length)
    Left,
    Right,
    NzEmpty, // Nz(value): Null as empty text
    Nz,      // Nz(value, instead)
    IIf,
    Year,
    Month,
    Day,
    Hour,
    Minute,
    Second,
    Weekday,
    Val,
    CStr,
    CInt,
    CLng,
    CDbl,
    CSng,
    CCur,
    Fix,
    Abs,
    Round,         // Round(number)
    RoundDecimals, // Round(number, decimals)
    InStr,
    IsNull,
    Chr,
    Asc,
    Replace,
    Date,
    Time,
    Now,
    Int,
    Sgn,
    First,
    Last,
    StDev,
    StDevP,
    Var,
    VarP
};

namespace jetsql {

// How a call is written: from its dialect's pattern, or by the dialect from what the translator read of it.
enum class FunctionForm
{
    Pattern,
    Str,
    Format,
    DateAdd,
    DateDiff,
    DatePart
};

struct FunctionRule
{
    QLatin1String jetName; // lower case
    int arguments;
    FunctionForm form;
    JetFunction function; // for Pattern
    bool aggregate;
};

// The function a name written in a statement calls, in lower case: "Format$" is "format". Only the functions
// that have a "$" form drop it.
QString functionKey(const QString& written);

// The rule of the function of this key called with this many arguments; null when there is none.
const FunctionRule* findFunction(const QString& key, qsizetype arguments);

// Whether a function of this key is known (with any number of arguments).
bool isKnownFunction(const QString& key);

} // namespace jetsql
} // namespace quelmar::db
