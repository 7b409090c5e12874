#include "db/sql/jetsql.h"

#include "core/datetext.h"
#include "db/sql/jetemitter.h"
#include "db/sql/jetlexer.h"
#include "db/sql/jetparser.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

// The translator works in three stages: the lexer splits a statement into tokens (jetlexer.h), the parser
// reads them into a syntax tree and finds every error (jetparser.h), and the emitter writes the tree in a
// Dialect (jetemitter.h). A crosstab's final SELECT is put together once its pivot values are known
// (jetcrosstab.cpp).
namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;

namespace {

// Whether SQLite names the result column of the expression by the name already: the expression is
// `"table"."field"` or `"field"`, and the field is the name.
bool hasNaturalName(const QString& expression, const QString& name, Qt::CaseSensitivity sensitivity)
{
    qsizetype start = 0;
    qsizetype end = 0;
    bool doubled = false; // the last name has a quote in it, written twice
    qsizetype i = 0;
    while (i < expression.size()) {
        if (expression.at(i) != u'"')
            return false;
        start = ++i;
        doubled = false;
        for (;;) {
            if (i >= expression.size())
                return false;
            if (expression.at(i) == u'"') {
                if (i + 1 < expression.size() && expression.at(i + 1) == u'"') {
                    doubled = true;
                    i += 2;
                    continue;
                }
                end = i++;
                break;
            }
            ++i;
        }
        if (i < expression.size()) {
            if (expression.at(i) != u'.')
                return false;
            ++i;
        }
    }
    const QStringView field = QStringView(expression).mid(start, end - start);
    if (doubled)
        return field.toString().replace(u"\"\""_s, u"\""_s).compare(name, sensitivity) == 0;
    return field.compare(name, sensitivity) == 0;
}

QString tooComplex()
{
    return u"Query is too complex."_s;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return u"NULL"_s;
    if (value == 0.0)
        return u"0"_s;
    const double magnitude = std::abs(value);
    const char format = magnitude >= 1e-6 && magnitude < 1e15 ? 'f' : 'g';
    return QString::number(value, format, QLocale::FloatingPointShortest);
}

} // namespace

QString SelectParts::selectList() const
{
    QStringList list;
    for (const SelectItem& item : items) {
        const bool named = item.isStar || item.name.isEmpty() ||
                           hasNaturalName(item.expression, item.name, dialect->resultNameCase());
        list << (named ? item.expression : item.expression + u" AS "_s + dialect->identifier(item.name));
    }
    return list.join(u", "_s);
}

QString SelectParts::toSql() const
{
    QString sql = distinct ? u"SELECT DISTINCT "_s : u"SELECT "_s;
    sql += selectList();
    const auto clause = [&](QLatin1String keyword, const QString& text) {
        if (text.isEmpty())
            return;
        sql += keyword;
        sql += text;
    };
    clause(" FROM "_L1, from);
    clause(" WHERE "_L1, where);
    clause(" GROUP BY "_L1, groupBy);
    clause(" HAVING "_L1, having);
    clause(" ORDER BY "_L1, orderBy);
    if (top >= 0)
        clause(" LIMIT "_L1, QString::number(top));
    return sql;
}

TranslatedStatement translate(const QString& jetSql, const Dialect& dialect)
{
    QList<Token> tokens;
    QString description;
    int number = jeterror::TooFewParameters;
    if (tokenize(jetSql, tokens, description)) {
        Parser parser(jetSql, std::move(tokens));
        if (parser.statement()) {
            const Emitter emitter(parser.tree(), dialect);
            TranslatedStatement result = emitter.statement();
            if (!emitter.tooLong())
                return result;
            description = tooComplex();
        } else {
            number = parser.errorNumber();
            description = parser.errorDescription();
        }
    }
    TranslatedStatement failed;
    failed.error = DbError::make(number, description, jetSql);
    return failed;
}

QString translateExpression(const QString& jetExpression, DbError* error, const Dialect& dialect)
{
    QList<Token> tokens;
    QString description;
    int number = jeterror::TooFewParameters;
    if (tokenize(jetExpression, tokens, description)) {
        Parser parser(jetExpression, std::move(tokens));
        const syntax::Index expression = parser.standaloneExpression();
        if (!parser.failed()) {
            const Emitter emitter(parser.tree(), dialect);
            const QString sql = emitter.expression(expression);
            if (!emitter.tooLong()) {
                if (error)
                    *error = DbError{};
                return sql;
            }
            description = tooComplex();
        } else {
            number = parser.errorNumber();
            description = parser.errorDescription();
        }
    }
    if (error)
        *error = DbError::make(number, description, jetExpression);
    return {};
}

QString quote(const QString& text)
{
    QString inner = text;
    inner.replace(u'\'', u"''"_s);
    return u"'"_s + inner + u"'"_s;
}

QString literal(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return u"NULL"_s;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        return date.isValid() ? datetext::jetLiteral(date) : u"NULL"_s;
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            return u"NULL"_s;
        const QString jet = datetext::jetLiteral(moment.date());
        return jet.left(jet.size() - 1) + u' ' + moment.time().toString(u"HH:mm:ss"_s) + u'#';
    }
    default:
        return quote(value.toString());
    }
}

} // namespace quelmar::db::jetsql
