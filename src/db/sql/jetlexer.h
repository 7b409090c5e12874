#pragma once

#include <QList>
#include <QString>

// The first stage of the translator: a statement of the system's SQL split into tokens.
namespace quelmar::db::jetsql {

enum class TokenType
{
    Word,      // a name or keyword as written
    Name,      // [bracketed name]: text is the name
    String,    // text is the value, quotes removed
    Date,      // text is the ISO date (and time)
    Number,    // as written
    Parameter, // ?
    Symbol,    // operator or punctuation
    End
};

struct Token
{
    TokenType type = TokenType::End;
    QString text;
    qsizetype start = 0; // where the token stands in the statement
    qsizetype end = 0;
    bool reserved =
        false; // a Word of the statements' own (SELECT, AND, …): never a field's or a table's name
};

// Splits a statement into tokens, the last one End. False, with a description, for an unterminated string,
// name or date, an invalid date, or a character that has no place in a statement.
bool tokenize(const QString& text, QList<Token>& tokens, QString& error);

// The description of a statement whose parentheses or brackets are left open at the fragment.
QString missingItemDescription(const QString& fragment);

// Whether the text is the word, in any letter case.
inline bool sameWord(const QString& text, QLatin1String word)
{
    return text.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace quelmar::db::jetsql
