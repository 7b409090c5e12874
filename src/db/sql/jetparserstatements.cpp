// The statements of the parser: SELECT with its clauses, unions and joins, TRANSFORM … PIVOT, INSERT, UPDATE,
// DELETE, and the statements passed through.

#include "db/sql/jetparser.h"

#include <algorithm>

namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;
using namespace syntax;

// ---------------------------------------------------------------------------------------------------------------
// SELECT

// The expression a clause begins with (WHERE, ON, a term of GROUP BY): its errors quote it from there.
Index Parser::clauseExpression()
{
    startExpression();
    return expression();
}

// A SELECT inside parentheses; the parser stands on its SELECT and is left on the closing parenthesis.
Index Parser::subquery()
{
    const qsizetype expressionStart = m_expressionStart;
    const bool aggregateSeen = m_aggregateSeen;
    const bool inFrom = m_inFrom;
    take(); // SELECT
    const Index select = selectStatement();
    m_expressionStart = expressionStart;
    m_aggregateSeen = aggregateSeen;
    m_inFrom = inFrom;
    return select;
}

Item Parser::selectItem(int& expressionNumber)
{
    startExpression();
    Item item;
    if (acceptSymbol(u"*")) {
        item.star = true;
        return item;
    }
    m_aggregateSeen = false;
    item.expression = expression();
    item.aggregate = m_aggregateSeen;
    if (m_failed)
        return item;
    const Expression& e = m_tree.at(item.expression);
    if (e.kind == ExprKind::Star) {
        item.star = true;
        return item;
    }
    // A field's column is named by the field (its last name).
    const bool field = e.kind == ExprKind::Field;
    const QString fieldName = field ? m_tree.text(e.token + 2 * (e.names - 1)) : QString();
    if (acceptWord("AS"_L1)) {
        const Token& alias = take();
        if (alias.type == TokenType::Word || alias.type == TokenType::Name || alias.type == TokenType::String)
            item.alias = alias.text;
        else
            failSyntax();
    }
    if (!item.alias.isEmpty())
        item.name = item.alias;
    else if (field)
        item.name = fieldName;
    else
        item.name = u"Expr%1"_s.arg(expressionNumber++);
    return item;
}

// The parser stands after SELECT.
Index Parser::selectCore()
{
    Select select;
    if (acceptWord("DISTINCT"_L1))
        select.distinct = true;
    else if (!acceptWord("DISTINCTROW"_L1))
        acceptWord("ALL"_L1);
    if (atWord("TOP"_L1)) {
        startExpression();
        take();
        const Token& count = take();
        bool ok = count.type == TokenType::Number;
        select.top = ok ? count.text.toInt(&ok) : -1;
        if (!ok || select.top < 0)
            failSyntax();
        else if (atWord("PERCENT"_L1))
            fail(u"TOP … PERCENT is not supported."_s);
    }
    int expressionNumber = 1000;
    do {
        select.items.push_back(selectItem(expressionNumber));
    } while (!m_failed && acceptSymbol(u","));
    if (atWord("INTO"_L1))
        fail(u"SELECT … INTO is not supported."_s);
    if (acceptWord("FROM"_L1)) {
        m_inFrom = true;
        fromList(select);
    }
    if (acceptWord("WHERE"_L1))
        select.where = clauseExpression();
    if (atWord("GROUP"_L1) && atWord("BY"_L1, 1)) {
        take();
        take();
        select.groupBy = expressionList();
    }
    if (acceptWord("HAVING"_L1))
        select.having = clauseExpression();
    if (atWord("ORDER"_L1) && atWord("BY"_L1, 1)) {
        take();
        take();
        select.orderBy = orderList();
    }
    select.hasAggregates = !select.groupBy.empty() || select.having != None ||
                           std::any_of(select.items.cbegin(), select.items.cend(),
                                       [](const Item& item) { return item.aggregate; });
    m_tree.selects.push_back(std::move(select));
    return Index(m_tree.selects.size() - 1);
}

// A SELECT and the members UNION adds to it; the parser stands after the first SELECT.
Index Parser::selectStatement()
{
    const Index first = selectCore();
    while (!m_failed && acceptWord("UNION"_L1)) {
        const bool all = acceptWord("ALL"_L1);
        if (!acceptWord("SELECT"_L1)) {
            startExpression();
            failSyntax();
            break;
        }
        const Index member = selectCore();
        m_tree.selects[std::size_t(first)].unions.push_back({all, member});
    }
    return first;
}

void Parser::fromList(Select& select)
{
    do {
        select.from.push_back(joinChain(select));
    } while (!m_failed && acceptSymbol(u","));
}

Index Parser::joinChain(Select& select)
{
    DepthGuard guard(*this);
    JoinChain chain{Join{QString(), tablePrimary(select), None}};
    while (!m_failed) {
        Join join;
        if (acceptWord("INNER"_L1)) {
            join.keyword = u"INNER JOIN"_s;
        } else if (atWord("LEFT"_L1) || atWord("RIGHT"_L1)) {
            join.keyword = take().text.toUpper() + u" JOIN"_s;
            acceptWord("OUTER"_L1);
        } else {
            break;
        }
        if (!acceptWord("JOIN"_L1)) {
            fail(u"Syntax error in JOIN operation."_s);
            break;
        }
        join.table = tablePrimary(select);
        if (!acceptWord("ON"_L1)) {
            fail(u"Syntax error in JOIN operation."_s);
            break;
        }
        join.condition = clauseExpression();
        m_inFrom = true;
        chain.push_back(std::move(join));
    }
    m_tree.joins.push_back(std::move(chain));
    return Index(m_tree.joins.size() - 1);
}

// A table, a parenthesized join or a subquery.
TableSource Parser::tablePrimary(Select& select)
{
    TableSource source;
    if (acceptSymbol(u"(")) {
        if (atWord("SELECT"_L1)) {
            source.select = subquery();
            expectClose();
            source.alias = tableAlias();
            select.tables << TableReference{source.alias, source.alias, true};
            source.number = select.tables.size();
            return source;
        }
        source.joins = joinChain(select);
        if (!acceptSymbol(u")"))
            fail(u"Syntax error in FROM clause."_s);
        return source;
    }
    if (!atNameToken()) {
        fail(u"Syntax error in FROM clause."_s);
        return source;
    }
    source.name = take().text;
    source.alias = tableAlias();
    select.tables << TableReference{source.name, source.alias.isEmpty() ? source.name : source.alias, false};
    return source;
}

QString Parser::tableAlias()
{
    if (acceptWord("AS"_L1)) {
        if (peek().type == TokenType::Word || peek().type == TokenType::Name)
            return take().text;
        fail(u"Syntax error in FROM clause."_s);
        return {};
    }
    return atNameToken() ? take().text : QString();
}

std::vector<Index> Parser::expressionList()
{
    std::vector<Index> terms;
    do {
        terms.push_back(clauseExpression());
    } while (!m_failed && acceptSymbol(u","));
    return terms;
}

std::vector<OrderTerm> Parser::orderList()
{
    std::vector<OrderTerm> terms;
    do {
        OrderTerm term;
        term.expression = clauseExpression();
        term.descending = acceptWord("DESC"_L1);
        if (!term.descending)
            acceptWord("ASC"_L1);
        terms.push_back(term);
    } while (!m_failed && acceptSymbol(u","));
    return terms;
}

// ---------------------------------------------------------------------------------------------------------------
// Other statements

void Parser::crosstab()
{
    Statement& statement = m_tree.statement;
    const QString syntaxError = u"Syntax error in TRANSFORM statement."_s;
    startExpression();
    static const QStringList aggregates = {u"sum"_s, u"count"_s, u"avg"_s, u"min"_s, u"max"_s};
    const Token& function = take();
    statement.aggregateFunction = function.text.toLower();
    if (function.type != TokenType::Word || !aggregates.contains(statement.aggregateFunction) ||
        !acceptSymbol(u"(")) {
        fail(syntaxError);
        return;
    }
    if (acceptSymbol(u"*")) {
        if (statement.aggregateFunction != u"count"_s)
            fail(syntaxError);
    } else {
        statement.aggregateArgument = expression();
    }
    expectClose();
    if (acceptWord("AS"_L1)) {
        if (peek().type == TokenType::Word || peek().type == TokenType::Name)
            take();
        else
            fail(syntaxError);
    }
    if (!acceptWord("SELECT"_L1)) {
        fail(syntaxError);
        return;
    }
    statement.select = selectCore();
    if (!acceptWord("PIVOT"_L1)) {
        fail(syntaxError);
        return;
    }
    // The pivot is a value: read below the comparisons, so that IN stays with PIVOT.
    startExpression();
    statement.pivot = concatenationChain();
    if (acceptWord("IN"_L1)) {
        if (!acceptSymbol(u"(")) {
            failSyntax();
            return;
        }
        do {
            statement.fixedValues.push_back(expression());
        } while (!m_failed && acceptSymbol(u","));
        expectClose();
    }
}

// A column of INSERT or UPDATE: its table, when written, is dropped (SQLite does not allow it there).
QString Parser::columnName()
{
    if (!atNameToken()) {
        failSyntax();
        return {};
    }
    QString name = take().text;
    while (!m_failed && atSymbol(u".")) {
        take();
        if (!atNameToken()) {
            failSyntax();
            return {};
        }
        name = take().text;
    }
    return name;
}

void Parser::insert()
{
    Statement& statement = m_tree.statement;
    statement.kind = StatementKind::Insert;
    startExpression();
    if (!acceptWord("INTO"_L1) || !atNameToken()) {
        fail(u"Syntax error in INSERT INTO statement."_s);
        return;
    }
    statement.target = take().text;
    if (acceptSymbol(u"(")) {
        do {
            statement.columns << columnName();
        } while (!m_failed && acceptSymbol(u","));
        expectClose();
    }
    if (acceptWord("VALUES"_L1)) {
        startExpression();
        if (!acceptSymbol(u"(")) {
            failSyntax();
            return;
        }
        do {
            statement.values.push_back(expression());
        } while (!m_failed && acceptSymbol(u","));
        expectClose();
    } else if (acceptWord("SELECT"_L1)) {
        statement.select = selectStatement();
    } else {
        fail(u"Syntax error in INSERT INTO statement."_s);
    }
}

void Parser::update()
{
    Statement& statement = m_tree.statement;
    statement.kind = StatementKind::Update;
    startExpression();
    if (!atNameToken()) {
        fail(u"Syntax error in UPDATE statement."_s);
        return;
    }
    statement.target = take().text;
    statement.alias = tableAlias();
    if (atWord("INNER"_L1) || atWord("LEFT"_L1) || atWord("RIGHT"_L1) || atSymbol(u",")) {
        fail(u"UPDATE of joined tables is not supported."_s);
        return;
    }
    if (!acceptWord("SET"_L1)) {
        fail(u"Syntax error in UPDATE statement."_s);
        return;
    }
    do {
        startExpression();
        statement.columns << columnName();
        if (!acceptSymbol(u"=")) {
            failMissingOperator();
            return;
        }
        statement.values.push_back(expression());
    } while (!m_failed && acceptSymbol(u","));
    if (acceptWord("WHERE"_L1))
        statement.where = clauseExpression();
}

// DELETE [* | table.*] FROM table [WHERE …]: what stands between DELETE and FROM is dropped.
void Parser::remove()
{
    Statement& statement = m_tree.statement;
    statement.kind = StatementKind::Delete;
    const QString syntaxError = u"Syntax error in DELETE statement."_s;
    while (!m_failed && !atWord("FROM"_L1)) {
        const Token& token = take();
        const bool allowed = token.type == TokenType::Name ||
                             (token.type == TokenType::Word && !token.reserved) ||
                             (token.type == TokenType::Symbol &&
                              (token.text == u"*"_s || token.text == u"."_s || token.text == u","_s));
        if (!allowed)
            fail(syntaxError);
    }
    if (!acceptWord("FROM"_L1) || !atNameToken()) {
        fail(syntaxError);
        return;
    }
    statement.target = take().text;
    statement.alias = tableAlias();
    if (atWord("INNER"_L1) || atWord("LEFT"_L1) || atWord("RIGHT"_L1) || atSymbol(u",")) {
        fail(u"DELETE from joined tables is not supported."_s);
        return;
    }
    if (acceptWord("WHERE"_L1))
        statement.where = clauseExpression();
}

// Statements this translator does not take apart (DDL and the like): their tokens are kept, each translated
// on its own, with the blanks between them as SQL writes them.
void Parser::passThrough()
{
    std::vector<PassedToken>& passed = m_tree.statement.passed;
    int depth = 0;
    const Token* previous = nullptr;
    while (!m_failed && !atEnd()) {
        const int index = takeIndex();
        const Token& token = m_tree.tokens.at(index);
        const bool symbol = token.type == TokenType::Symbol;
        if (symbol && token.text == u";"_s) {
            if (!atEnd())
                fail(u"Characters found after end of SQL statement."_s);
            break;
        }
        const bool previousWord = previous != nullptr && previous->type == TokenType::Word;
        const bool previousSymbol = previous != nullptr && previous->type == TokenType::Symbol;
        // A common table expression inside another statement (CREATE TABLE … AS WITH …) is refused as at the
        // start of one; Jet's own WITH (CREATE INDEX … WITH PRIMARY) follows a name or a closing parenthesis.
        const bool previousOpens = (previousWord && sameWord(previous->text, "AS"_L1)) ||
                                   (previousSymbol && previous->text == u"("_s);
        if (token.type == TokenType::Word && sameWord(token.text, "WITH"_L1) &&
            (previousOpens || atWord("RECURSIVE"_L1))) {
            fail(jetDescription(jeterror::InvalidStatement), jeterror::InvalidStatement);
            break;
        }
        if (symbol && token.text == u"("_s)
            ++depth;
        else if (symbol && token.text == u")"_s && --depth < 0)
            failMissingItem();
        const bool afterOpening = previousSymbol && (previous->text == u"("_s || previous->text == u"."_s);
        const bool closing = symbol && (token.text == u","_s || token.text == u")"_s ||
                                        token.text == u"."_s || (token.text == u"("_s && previousWord));
        passed.push_back({index, !passed.empty() && !afterOpening && !closing});
        previous = &token;
    }
    if (depth > 0)
        failMissingItem();
}

bool Parser::statement()
{
    Statement& statement = m_tree.statement;
    if (atEnd() || (atSymbol(u";") && peek(1).type == TokenType::End)) {
        fail(u"Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."_s);
        return false;
    }
    if (acceptWord("SELECT"_L1)) {
        statement.kind = StatementKind::Select;
        statement.select = selectStatement();
    } else if (acceptWord("TRANSFORM"_L1)) {
        statement.kind = StatementKind::Crosstab;
        crosstab();
    } else if (acceptWord("INSERT"_L1)) {
        insert();
    } else if (acceptWord("UPDATE"_L1)) {
        update();
    } else if (acceptWord("DELETE"_L1)) {
        remove();
    } else if (atWord("WITH"_L1)) {
        // Common table expressions are not Jet's (and a recursive one may never end).
        fail(jetDescription(jeterror::InvalidStatement), jeterror::InvalidStatement);
    } else {
        statement.kind = StatementKind::Other;
        passThrough();
    }
    expectEnd();
    return !m_failed;
}

} // namespace quelmar::db::jetsql
