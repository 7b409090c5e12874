#include "db/sql/jetparser.h"

#include "db/sql/jetfunctionrules.h"
#include "db/sql/jetfunctions.h"

#include <algorithm>
#include <optional>

namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;
using namespace syntax;

namespace {

// Nesting deeper than this is refused (as Jet does), so that no input can exhaust the stack.
constexpr int MaxDepth = 64;

} // namespace

Parser::Parser(const QString& source, QList<Token> tokens) : m_source(source)
{
    m_tree.tokens = std::move(tokens);
}

Parser::DepthGuard::DepthGuard(Parser& parser) : m_parser(parser)
{
    if (++m_parser.m_depth > MaxDepth)
        m_parser.fail(u"Query is too complex."_s);
}

// ---------------------------------------------------------------------------------------------------------------
// Tokens

const Token& Parser::take()
{
    return m_tree.tokens.at(takeIndex());
}

int Parser::takeIndex()
{
    const qsizetype index = std::min(m_position, m_tree.tokens.size() - 1);
    if (m_position < m_tree.tokens.size() - 1)
        ++m_position;
    return int(index);
}

bool Parser::atWord(QLatin1String word, qsizetype ahead) const
{
    const Token& token = peek(ahead);
    return token.type == TokenType::Word && sameWord(token.text, word);
}

bool Parser::acceptWord(QLatin1String word)
{
    if (!atWord(word))
        return false;
    take();
    return true;
}

bool Parser::atSymbol(QStringView symbol, qsizetype ahead) const
{
    const Token& token = peek(ahead);
    return token.type == TokenType::Symbol && token.text == symbol;
}

bool Parser::acceptSymbol(QStringView symbol)
{
    if (!atSymbol(symbol))
        return false;
    take();
    return true;
}

bool Parser::atNameToken(qsizetype ahead) const
{
    const Token& token = peek(ahead);
    return token.type == TokenType::Name || (token.type == TokenType::Word && !token.reserved);
}

// ---------------------------------------------------------------------------------------------------------------
// Errors

void Parser::fail(const QString& description, int number)
{
    if (m_failed)
        return;
    m_failed = true;
    m_errorNumber = number;
    m_errorDescription = description;
    m_position = m_tree.tokens.size() - 1;
}

// The statement's text from the start of the expression being read to the token at hand.
QString Parser::fragment() const
{
    const qsizetype end = std::max(peek().end, m_expressionStart);
    const QString text = m_source.mid(m_expressionStart, end - m_expressionStart).trimmed();
    return text.isEmpty() ? m_source.trimmed() : text;
}

void Parser::failSyntax()
{
    fail(u"Syntax error in query expression '%1'."_s.arg(fragment()));
}

void Parser::failMissingOperator()
{
    fail(u"Syntax error (missing operator) in query expression '%1'."_s.arg(fragment()));
}

void Parser::failMissingItem()
{
    fail(missingItemDescription(fragment()));
}

// The text of a function call, from its name to the token last taken (its closing parenthesis).
QString Parser::callText(const Token& name) const
{
    const qsizetype end = m_tree.tokens.at(std::max<qsizetype>(m_position - 1, 0)).end;
    return m_source.mid(name.start, end - name.start).trimmed();
}

void Parser::expectClose()
{
    if (!acceptSymbol(u")"))
        failMissingItem();
}

void Parser::startExpression()
{
    m_expressionStart = peek().start;
    m_inFrom = false;
}

void Parser::expectEnd()
{
    if (m_failed)
        return;
    if (atSymbol(u";") && peek(1).type == TokenType::End)
        take();
    if (atEnd())
        return;
    if (atSymbol(u";"))
        fail(u"Characters found after end of SQL statement."_s);
    else if (m_inFrom)
        fail(u"Syntax error in FROM clause."_s);
    else
        failMissingOperator();
}

// ---------------------------------------------------------------------------------------------------------------
// Nodes. Once the parser has failed it builds none: what it read is dropped.

Index Parser::add(Expression expression)
{
    if (m_failed)
        return None;
    m_tree.expressions.push_back(std::move(expression));
    return Index(m_tree.expressions.size() - 1);
}

Index Parser::operation(ExprKind kind, Index left, Index right, int token)
{
    Expression e;
    e.kind = kind;
    e.left = left;
    e.right = right;
    e.token = token;
    return add(e);
}

// Links expressions into a list; the first of them.
Index Parser::list(const std::vector<Index>& items)
{
    if (m_failed || items.empty())
        return None;
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        m_tree.expressions[std::size_t(items[i])].next = items[i + 1];
    return items.front();
}

// ---------------------------------------------------------------------------------------------------------------
// Expressions

Index Parser::expression()
{
    Index left = conjunction();
    while (!m_failed && acceptWord("OR"_L1))
        left = operation(ExprKind::Or, left, conjunction());
    return left;
}

Index Parser::conjunction()
{
    Index left = negation();
    while (!m_failed && acceptWord("AND"_L1))
        left = operation(ExprKind::And, left, negation());
    return left;
}

Index Parser::negation()
{
    if (!atWord("NOT"_L1))
        return comparisonChain();
    DepthGuard guard(*this);
    take();
    return operation(ExprKind::Not, negation(), None);
}

Index Parser::comparisonChain()
{
    Index left = concatenationChain();
    while (!m_failed) {
        const Token& token = peek();
        if (token.type == TokenType::Symbol &&
            (token.text == u"="_s || token.text == u"<>"_s || token.text == u"<"_s || token.text == u">"_s ||
             token.text == u"<="_s || token.text == u">="_s)) {
            const int op = takeIndex();
            left = comparison(left, op, concatenationChain());
            continue;
        }
        const bool negated =
            atWord("NOT"_L1) && (atWord("LIKE"_L1, 1) || atWord("IN"_L1, 1) || atWord("BETWEEN"_L1, 1));
        if (negated)
            take();
        Expression e;
        e.negated = negated;
        e.left = left;
        if (acceptWord("LIKE"_L1)) {
            e.kind = ExprKind::Like;
            e.right = concatenationChain();
        } else if (acceptWord("BETWEEN"_L1)) {
            e.kind = ExprKind::Between;
            e.right = concatenationChain();
            if (!acceptWord("AND"_L1))
                failMissingOperator();
            e.high = concatenationChain();
        } else if (acceptWord("IN"_L1)) {
            if (!acceptSymbol(u"(")) {
                failSyntax();
                break;
            }
            if (atWord("SELECT"_L1)) {
                e.kind = ExprKind::InSelect;
                e.select = subquery();
            } else {
                e.kind = ExprKind::InList;
                std::vector<Index> values;
                do {
                    values.push_back(expression());
                } while (!m_failed && acceptSymbol(u","));
                e.right = list(values);
            }
            expectClose();
        } else if (!negated && acceptWord("IS"_L1)) {
            e.kind = ExprKind::IsNull;
            e.negated = acceptWord("NOT"_L1);
            if (!acceptWord("NULL"_L1)) {
                failSyntax();
                break;
            }
        } else {
            break;
        }
        left = add(e);
    }
    return left;
}

// = and <> with Null mean "is empty" in the statements of the office.
Index Parser::comparison(Index left, int op, Index right)
{
    if (m_failed)
        return None;
    const QString& symbol = m_tree.text(op);
    const bool leftNull = m_tree.unwrapped(left).kind == ExprKind::Null;
    if ((symbol == u"="_s || symbol == u"<>"_s) &&
        (leftNull || m_tree.unwrapped(right).kind == ExprKind::Null)) {
        Expression e;
        e.kind = ExprKind::IsNull;
        e.negated = symbol == u"<>"_s;
        e.left = leftNull ? right : left;
        return add(e);
    }
    return operation(ExprKind::Compare, left, right, op);
}

Index Parser::concatenationChain()
{
    Index left = additive();
    while (!m_failed && acceptSymbol(u"&")) {
        Expression e;
        e.kind = ExprKind::Concatenate;
        e.left = left;
        e.right = additive();
        e.textual = true;
        e.nonNull = true;
        left = add(e);
    }
    return left;
}

// Jet's + also joins texts (giving Null when either is Null): it does so here when an operand is known to be
// text.
Index Parser::additive()
{
    Index left = modulo();
    while (!m_failed && (atSymbol(u"+") || atSymbol(u"-"))) {
        const int op = takeIndex();
        const Index right = modulo();
        if (m_failed)
            break;
        const Expression& l = m_tree.at(left);
        const Expression& r = m_tree.at(right);
        if (m_tree.text(op) == u"+"_s && (l.textual || r.textual)) {
            Expression e;
            e.kind = ExprKind::JoinTexts;
            e.left = left;
            e.right = right;
            e.textual = true;
            e.nonNull = l.nonNull && r.nonNull;
            left = add(e);
        } else {
            left = operation(ExprKind::Add, left, right, op);
        }
    }
    return left;
}

Index Parser::modulo()
{
    Index left = integerDivision();
    while (!m_failed && acceptWord("MOD"_L1))
        left = operation(ExprKind::Modulo, left, integerDivision());
    return left;
}

Index Parser::integerDivision()
{
    Index left = multiplicative();
    while (!m_failed && acceptSymbol(u"\\"))
        left = operation(ExprKind::IntegerDivide, left, multiplicative());
    return left;
}

Index Parser::multiplicative()
{
    Index left = unary();
    while (!m_failed && (atSymbol(u"*") || atSymbol(u"/"))) {
        const ExprKind kind = take().text == u"/"_s ? ExprKind::Divide : ExprKind::Multiply;
        left = operation(kind, left, unary());
    }
    return left;
}

Index Parser::unary()
{
    if (atSymbol(u"-") || atSymbol(u"+")) {
        DepthGuard guard(*this);
        const bool minus = take().text == u"-"_s;
        const Index inner = unary();
        return minus ? operation(ExprKind::Negate, inner, None) : inner;
    }
    return power();
}

// The exponent takes the rest of the chain ("a ^ b ^ c" is a ^ (b ^ c)): each ^ nests one level deeper.
Index Parser::power()
{
    Index left = primary();
    while (!m_failed && acceptSymbol(u"^")) {
        DepthGuard guard(*this);
        left = operation(ExprKind::Power, left, unary());
    }
    return left;
}

Index Parser::primary()
{
    DepthGuard guard(*this);
    if (m_failed)
        return None;
    const Token& token = peek();
    switch (token.type) {
    case TokenType::Number:
        return literal(ExprKind::Number);
    case TokenType::String:
        return literal(ExprKind::Text, true);
    case TokenType::Date:
        return literal(ExprKind::Date);
    case TokenType::Parameter:
        take();
        return operation(ExprKind::Parameter, None, None);
    case TokenType::Name:
        return reference();
    case TokenType::Word:
        break;
    case TokenType::Symbol:
        if (acceptSymbol(u"("))
            return group();
        failSyntax();
        return None;
    case TokenType::End:
        failSyntax();
        return None;
    }

    if (atWord("TRUE"_L1) || atWord("FALSE"_L1))
        return literal(sameWord(token.text, "TRUE"_L1) ? ExprKind::True : ExprKind::False);
    if (acceptWord("NULL"_L1))
        return operation(ExprKind::Null, None, None);
    if (atWord("EXISTS"_L1) && atSymbol(u"(", 1) && atWord("SELECT"_L1, 2)) {
        take();
        take();
        Expression e;
        e.kind = ExprKind::Exists;
        e.select = subquery();
        expectClose();
        return add(e);
    }
    const bool function = atSymbol(u"(", 1);
    if (token.reserved &&
        !(function && (sameWord(token.text, "LEFT"_L1) || sameWord(token.text, "RIGHT"_L1)))) {
        take();
        failSyntax();
        return None;
    }
    if (function)
        return functionCall(takeIndex());
    return reference();
}

// A literal: never Null.
Index Parser::literal(ExprKind kind, bool textual)
{
    Expression e;
    e.kind = kind;
    e.token = takeIndex();
    e.textual = textual;
    e.nonNull = true;
    return add(e);
}

// After "(": a subquery, or an expression in parentheses, which gives what the expression gives.
Index Parser::group()
{
    Expression e;
    if (atWord("SELECT"_L1)) {
        e.kind = ExprKind::Subquery;
        e.select = subquery();
        expectClose();
        return add(e);
    }
    e.kind = ExprKind::Group;
    e.left = expression();
    expectClose();
    if (m_failed)
        return None;
    e.textual = m_tree.at(e.left).textual;
    e.nonNull = m_tree.at(e.left).nonNull;
    return add(e);
}

// table.field, [table].[field], field, table.* (Jet's ! works as the dot).
Index Parser::reference()
{
    Expression e;
    e.kind = ExprKind::Field;
    e.token = takeIndex();
    e.names = 1;
    while (!m_failed && (atSymbol(u".") || atSymbol(u"!"))) {
        const Token& next = peek(1);
        if (next.type == TokenType::Symbol && next.text == u"*"_s) {
            take();
            take();
            e.kind = ExprKind::Star;
            return add(e);
        }
        if (next.type != TokenType::Word && next.type != TokenType::Name) {
            take();
            failSyntax();
            return None;
        }
        take();
        take();
        ++e.names;
    }
    return add(e);
}

// The parser stands on the "(" after the function's name.
Index Parser::functionCall(int name)
{
    take();
    std::vector<Index> arguments;
    bool star = false;
    if (acceptSymbol(u"*")) {
        star = true;
    } else if (!atSymbol(u")")) {
        do {
            arguments.push_back(expression());
        } while (!m_failed && acceptSymbol(u","));
    }
    expectClose();
    if (m_failed)
        return None;

    const QString& written = m_tree.text(name);
    const QString key = functionKey(written);
    if (star) {
        if (key != u"count"_s) {
            failSyntax();
            return None;
        }
        m_aggregateSeen = true;
        return operation(ExprKind::CountStar, None, None);
    }
    if (const FunctionRule* rule = findFunction(key, qsizetype(arguments.size()))) {
        m_aggregateSeen = m_aggregateSeen || rule->aggregate;
        if (rule->form != FunctionForm::Pattern)
            return readFunction(*rule, name, list(arguments));
        Expression e;
        e.kind = ExprKind::Call;
        e.function = rule->function;
        e.left = list(arguments);
        return add(e);
    }
    // Only Jet's functions are known: a name of the backend's own is never called in their place.
    if (isKnownFunction(key))
        fail(u"Wrong number of arguments used with function in query expression '%1'."_s.arg(
                 callText(m_tree.tokens.at(name))),
             jeterror::SyntaxErrorInExpression);
    else
        fail(u"Undefined function '%1' in expression."_s.arg(written), jeterror::UndefinedFunction);
    return None;
}

// Str, and the functions whose format or interval is read here (a literal text of the statement): the file's
// functions take it as written, the server's SQL is written for it.
Index Parser::readFunction(const FunctionRule& rule, int name, Index arguments)
{
    Expression e;
    e.left = arguments;
    const auto literalArgument = [&](int index) -> std::optional<QString> {
        Index argument = arguments;
        for (; index > 0; --index)
            argument = m_tree.at(argument).next;
        const Expression& value = m_tree.unwrapped(argument);
        if (value.kind != ExprKind::Text)
            return std::nullopt;
        return m_tree.text(value.token);
    };
    const auto failArgument = [&](const QString& what) {
        fail(u"Invalid %1 in query expression '%2'."_s.arg(what, callText(m_tree.tokens.at(name))),
             jeterror::SyntaxErrorInExpression);
        return None;
    };
    if (rule.form == FunctionForm::Str) {
        e.kind = ExprKind::Str;
        e.textual = true;
        return add(e);
    }
    if (rule.form == FunctionForm::Format) {
        const std::optional<QString> text = literalArgument(1);
        std::optional<jetfunctions::FormatSpec> spec = text ? jetfunctions::readFormat(*text) : std::nullopt;
        if (!spec)
            return failArgument(u"format"_s);
        e.kind = ExprKind::Format;
        e.textual = true;
        e.format = Index(m_tree.formats.size());
        m_tree.formats.push_back(std::move(*spec));
        return add(e);
    }
    const std::optional<QString> code = literalArgument(0);
    const std::optional<jetfunctions::Interval> interval =
        code ? jetfunctions::readInterval(*code) : std::nullopt;
    if (!interval)
        return failArgument(u"interval"_s);
    e.kind = rule.form == FunctionForm::DateAdd    ? ExprKind::DateAdd
             : rule.form == FunctionForm::DateDiff ? ExprKind::DateDiff
                                                   : ExprKind::DatePart;
    e.interval = *interval;
    return add(e);
}

Index Parser::standaloneExpression()
{
    startExpression();
    if (atEnd()) {
        failSyntax();
        return None;
    }
    const Index e = expression();
    if (!m_failed && !atEnd())
        failMissingOperator();
    return m_failed ? None : e;
}

} // namespace quelmar::db::jetsql
