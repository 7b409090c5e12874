#pragma once

#include "db/sql/jetfunctionrules.h"
#include "db/sql/jetfunctions.h"
#include "db/sql/jetlexer.h"
#include "db/sql/jetsql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The statement as the parser reads it and the emitter writes it: a small syntax tree of the system's SQL,
// with nothing of a dialect in it. Its nodes live in the vectors of a Tree and refer to each other by index.
namespace quelmar::db::jetsql::syntax {

using Index = int;
constexpr Index None = -1;

enum class ExprKind : quint8
{
    // Operands
    Number, // the token as written
    Text,   // the token's value
    Date,   // the token's ISO text
    Parameter,
    Null,
    True,
    False,
    Field,     // table.field: `names` names from `token`, every other token (a dot or ! between)
    Star,      // table.*: the same, before the star
    Group,     // ( left )
    Subquery,  // ( select )
    Exists,    // EXISTS ( select )
    Call,      // `function`, from its dialect's pattern; arguments from `left`, each linked to the next
    CountStar, // Count(*)

    // Str, Format, DateAdd, DateDiff and DatePart: arguments as for Call, with the `format` or `interval` the
    // parser read.
    Str,
    Format,
    DateAdd,
    DateDiff,
    DatePart,
    Not,    // NOT left
    Negate, // -left

    // Operations on `left` and what follows it. The parser builds them in loops, so a long run of them ("a OR
    // b OR c …") is a long chain of left operands: isOperation() tells them, for walking such a chain in a
    // loop.
    Or,
    And,
    Compare,     // left op right, op the token
    IsNull,      // left IS [NOT] NULL (also "= Null" and "<> Null")
    Like,        // left [NOT] LIKE right
    Between,     // left [NOT] BETWEEN right AND high
    InList,      // left [NOT] IN (right, …), the values linked by next
    InSelect,    // left [NOT] IN (select)
    Concatenate, // left & right
    JoinTexts,   // left + right, where either is text
    Add,         // left + right, left - right: op the token
    Modulo,
    IntegerDivide,
    Multiply,
    Divide,
    Power
};

inline bool isOperation(ExprKind kind)
{
    return kind >= ExprKind::Or;
}

struct Expression
{
    ExprKind kind = ExprKind::Null;
    bool negated = false; // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    bool textual = false; // gives text: a text literal, a concatenation, Str, Format
    bool nonNull = false; // never Null: literals and & concatenations
    int token = -1;       // a literal's or an operator's token; the first name of a Field or Star
    int names = 0;        // Field and Star
    // The operand of ( ), NOT and -; the left operand of an operation; the first argument of a call.
    Index left = None;
    Index right = None;
    Index high = None;   // Between
    Index next = None;   // the next argument or value of a list
    Index select = None; // Subquery, Exists, InSelect
    JetFunction function = JetFunction::Sum;
    Index format = None; // in Tree::formats
    jetfunctions::Interval interval = jetfunctions::Interval::Day;
};

struct Item
{
    Index expression = None; // None for "*"
    QString alias;           // given with AS; empty when none
    QString name;            // the column name the result shows
    bool aggregate = false;
    bool star = false; // "*" or "table.*"
};

struct OrderTerm
{
    Index expression = None;
    bool descending = false;
};

// What FROM names: a table, a subquery or joins in parentheses.
struct TableSource
{
    QString name;         // a table
    Index select = None;  // a subquery
    Index joins = None;   // joins in parentheses, in Tree::joins
    QString alias;        // empty when none
    qsizetype number = 0; // a subquery's place among the tables of FROM, from 1
};

struct Join
{
    QString keyword; // "INNER JOIN", "LEFT JOIN", "RIGHT JOIN"; none for the first table of a chain
    TableSource table;
    Index condition = None;
};

using JoinChain = std::vector<Join>;

struct UnionMember
{
    bool all = false;
    Index select = None;
};

struct Select
{
    bool distinct = false; // DISTINCT (DISTINCTROW is dropped: it never changes our results)
    int top = -1;          // TOP n, -1 when absent
    std::vector<Item> items;
    std::vector<Index> from;      // join chains in Tree::joins, between commas; empty without FROM
    QList<TableReference> tables; // tables of FROM, in order
    Index where = None;
    std::vector<Index> groupBy;
    Index having = None;
    std::vector<OrderTerm> orderBy;
    bool hasAggregates = false;
    std::vector<UnionMember> unions; // the members UNION adds, in order
};

// A token of a statement passed through, and whether a blank goes before it.
struct PassedToken
{
    int token = -1;
    bool spaced = false;
};

struct Statement
{
    StatementKind kind = StatementKind::Other;
    Index select = None; // Select; the SELECT of a crosstab; INSERT … SELECT
    // TRANSFORM aggregate(argument) … PIVOT pivot [IN (fixedValues)]
    QString aggregateFunction;      // lower case
    Index aggregateArgument = None; // None for *
    Index pivot = None;
    std::vector<Index> fixedValues;
    // INSERT, UPDATE, DELETE
    QString target;
    QString alias;
    QStringList columns;       // INSERT's columns; the columns UPDATE sets
    std::vector<Index> values; // INSERT's VALUES; the values UPDATE sets, one per column
    Index where = None;
    // Other statements
    std::vector<PassedToken> passed;
};

struct Tree
{
    QList<Token> tokens;
    std::vector<Expression> expressions;
    std::vector<Select> selects;
    std::vector<JoinChain> joins;
    std::vector<jetfunctions::FormatSpec> formats;
    Statement statement;

    const Expression& at(Index index) const { return expressions[std::size_t(index)]; }
    const QString& text(int token) const { return tokens.at(token).text; }
    // The expression inside any parentheses around it.
    const Expression& unwrapped(Index index) const
    {
        const Expression* e = &at(index);
        while (e->kind == ExprKind::Group)
            e = &at(e->left);
        return *e;
    }
};

} // namespace quelmar::db::jetsql::syntax
