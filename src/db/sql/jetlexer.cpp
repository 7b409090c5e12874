#include "db/sql/jetlexer.h"

#include "core/datetext.h"

#include <QDate>
#include <QStringList>
#include <QTime>

#include <algorithm>
#include <iterator>
#include <optional>

namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;

namespace {

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}

bool isWordPart(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_';
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// "h:mm[:ss] [AM|PM]".
std::optional<QTime> timeOfDay(QString text)
{
    text = text.trimmed().toUpper();
    int hourShift = -1;
    if (text.endsWith(u"AM"_s) || text.endsWith(u"PM"_s)) {
        hourShift = text.endsWith(u"PM"_s) ? 12 : 0;
        text.chop(2);
        text = text.trimmed();
    }
    const QStringList parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return std::nullopt;
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts.at(i).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (hourShift >= 0) {
        if (values[0] < 1 || values[0] > 12)
            return std::nullopt;
        values[0] = values[0] % 12 + hourShift;
    }
    const QTime time(values[0], values[1], values[2]);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// The inside of #…#: a date, optionally followed by a time. Gives the ISO text the database keeps.
std::optional<QString> isoDate(const QString& literal)
{
    const QString text = literal.trimmed();
    const qsizetype blank = text.indexOf(u' ');
    const QString datePart = blank < 0 ? text : text.left(blank);
    QDate date = datetext::parseLiteral(datePart);
    if (!date.isValid() &&
        std::any_of(datePart.begin(), datePart.end(), [](QChar c) { return c.isLetter(); }))
        date = datetext::parse(datePart);
    if (!date.isValid())
        return std::nullopt;
    QString iso = date.toString(Qt::ISODate);
    if (blank >= 0) {
        const std::optional<QTime> time = timeOfDay(text.mid(blank + 1));
        if (!time)
            return std::nullopt;
        iso += u' ' + time->toString(u"HH:mm:ss"_s);
    }
    return iso;
}

qsizetype numberEnd(const QString& text, qsizetype i)
{
    const qsizetype size = text.size();
    while (i < size && isDigit(text.at(i)))
        ++i;
    if (i < size && text.at(i) == u'.') {
        ++i;
        while (i < size && isDigit(text.at(i)))
            ++i;
    }
    if (i < size && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype j = i + 1;
        if (j < size && (text.at(j) == u'+' || text.at(j) == u'-'))
            ++j;
        if (j < size && isDigit(text.at(j))) {
            i = j;
            while (i < size && isDigit(text.at(i)))
                ++i;
        }
    }
    return i;
}

// Whether an ASCII word is the reserved word (in lower case), in any letter case.
bool sameAsciiWord(const QString& word, QLatin1String reserved)
{
    if (word.size() != reserved.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word.at(i).unicode();
        if ((c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c) != char16_t(reserved.at(i).unicode()))
            return false;
    }
    return true;
}

// Statement words that never name a field or a table.
bool isReserved(const QString& word)
{
    static const QLatin1String words[] = {
        "select"_L1,      "from"_L1,     "where"_L1, "group"_L1,  "by"_L1,        "having"_L1,  "order"_L1,
        "as"_L1,          "on"_L1,       "join"_L1,  "inner"_L1,  "left"_L1,      "right"_L1,   "outer"_L1,
        "union"_L1,       "pivot"_L1,    "into"_L1,  "values"_L1, "set"_L1,       "and"_L1,     "or"_L1,
        "not"_L1,         "xor"_L1,      "like"_L1,  "is"_L1,     "in"_L1,        "between"_L1, "asc"_L1,
        "desc"_L1,        "distinct"_L1, "top"_L1,   "mod"_L1,    "transform"_L1, "exists"_L1,  "all"_L1,
        "distinctrow"_L1, "percent"_L1};
    // A word of other letters than ASCII is lowered first, as some of them lower to ASCII (the Kelvin sign to
    // k).
    if (std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.unicode() >= 0x80; })) {
        const QString lowered = word.toLower();
        return std::any_of(std::begin(words), std::end(words),
                           [&](QLatin1String reserved) { return lowered == reserved; });
    }
    return std::any_of(std::begin(words), std::end(words),
                       [&](QLatin1String reserved) { return sameAsciiWord(word, reserved); });
}

} // namespace

QString missingItemDescription(const QString& fragment)
{
    return u"Missing ), ], or Item in query expression '%1'."_s.arg(fragment);
}

bool tokenize(const QString& text, QList<Token>& tokens, QString& error)
{
    static const QString singleSymbols = u"=<>&+-*/\\^(),.;!"_s;
    const qsizetype size = text.size();
    tokens.reserve(size / 3 + 8);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token token;
        token.start = i;
        const bool afterName = !tokens.isEmpty() && (tokens.last().type == TokenType::Word ||
                                                     tokens.last().type == TokenType::Name);
        if (isWordStart(c)) {
            while (i < size && isWordPart(text.at(i)))
                ++i;
            // A function's name may end in "$" (Format$, Left$: the same function, giving text).
            qsizetype after = i + 1;
            while (after < size && text.at(after).isSpace())
                ++after;
            if (i < size && text.at(i) == u'$' && after < size && text.at(after) == u'(')
                ++i;
            token.type = TokenType::Word;
            token.text = text.mid(token.start, i - token.start);
            token.reserved = isReserved(token.text);
        } else if (isDigit(c) || (c == u'.' && !afterName && i + 1 < size && isDigit(text.at(i + 1)))) {
            i = numberEnd(text, i);
            token.type = TokenType::Number;
            token.text = text.mid(token.start, i - token.start);
        } else if (c == u'[' || c == u'`') {
            const qsizetype close = text.indexOf(c == u'[' ? u']' : u'`', i + 1);
            if (close < 0) {
                error = missingItemDescription(text.mid(i).trimmed());
                return false;
            }
            token.type = TokenType::Name;
            token.text = text.mid(i + 1, close - i - 1);
            i = close + 1;
            if (token.text.trimmed().isEmpty()) {
                error =
                    u"Syntax error in query expression '%1'."_s.arg(text.mid(token.start, i - token.start));
                return false;
            }
        } else if (c == u'\'' || c == u'"') {
            bool closed = false;
            for (++i; i < size; ++i) {
                if (text.at(i) == c) {
                    if (i + 1 < size && text.at(i + 1) == c) {
                        token.text += c;
                        ++i;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                token.text += text.at(i);
            }
            if (!closed) {
                error = u"Syntax error in string in query expression '%1'."_s.arg(
                    text.mid(token.start).trimmed());
                return false;
            }
            token.type = TokenType::String;
        } else if (c == u'#') {
            const qsizetype close = text.indexOf(u'#', i + 1);
            const std::optional<QString> iso =
                close < 0 ? std::nullopt : isoDate(text.mid(i + 1, close - i - 1));
            if (!iso) {
                const QString fragment = close < 0 ? text.mid(i) : text.mid(i, close - i + 1);
                error = u"Syntax error in date in query expression '%1'."_s.arg(fragment.trimmed());
                return false;
            }
            token.type = TokenType::Date;
            token.text = *iso;
            i = close + 1;
        } else if (c == u'?') {
            token.type = TokenType::Parameter;
            token.text = u"?"_s;
            ++i;
        } else {
            const QString pair = text.mid(i, 2);
            if (pair == u"<>"_s || pair == u"<="_s || pair == u">="_s) {
                token.text = pair;
                i += 2;
            } else if (singleSymbols.contains(c)) {
                token.text = c;
                ++i;
            } else {
                error = u"Syntax error in query expression '%1'."_s.arg(text.mid(i).trimmed());
                return false;
            }
            token.type = TokenType::Symbol;
        }
        token.end = i;
        tokens.append(token);
    }
    Token end;
    end.start = end.end = size;
    tokens.append(end);
    return true;
}

} // namespace quelmar::db::jetsql
