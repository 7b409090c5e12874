#pragma once

#include <QString>
#include <QStringList>

// Pieces of SQL as the translator writes them and a Dialect receives and returns them: the text, and how
// tightly its outermost operator binds, so that an operand gets parentheses only where it needs them.
namespace quelmar::db {

// SQLite's operator precedence, loosest first (the server's agrees for every operator the translator writes).
enum class Precedence
{
    Or = 1,
    And,
    Not,
    Equality, // = <> IS IN LIKE BETWEEN
    Relational,
    Additive,
    Multiplicative,
    Concatenation,
    Collate,
    Unary,
    Atom
};

// A piece of SQL and the precedence of its outermost operator.
struct SqlText
{
    QString sql;
    Precedence precedence = Precedence::Atom;
};

// The piece as the operand of an operator of the given precedence: in parentheses when its own operator binds
// more loosely, or as loosely on the right-hand side (the operators group from the left).
QString operand(const SqlText& text, Precedence parent, bool rightSide = false);

// A name between double quotes, a double quote in it doubled.
QString doubleQuoted(const QString& name);

// Walks SQL text of our own making, calling visit(index) for every character outside quotes, names and
// parentheses.
template <typename Visit> void forTopLevel(const QString& sql, Visit visit)
{
    int depth = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0)
            visit(i);
    }
}

// The comma-separated terms of a clause ("a, f(b, c)" gives "a" and "f(b, c)").
QStringList splitTopLevel(const QString& sql);

// Whether the text is an operation rather than one operand: it has a blank outside quotes and parentheses.
bool isCompound(const QString& sql);

} // namespace quelmar::db
