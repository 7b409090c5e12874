#pragma once

#include "db/dberror.h"
#include "db/sql/jetlexer.h"
#include "db/sql/jetsyntax.h"

#include <QList>
#include <QString>

#include <algorithm>

// The parser of the system's SQL: recursive descent over Jet's grammar, building the syntax tree of one
// statement or expression. It writes no SQL; it finds every error a statement can have, with the number and
// description Jet gives, so that a tree it gives back always translates.
namespace quelmar::db::jetsql {

class Parser
{
public:
    Parser(const QString& source, QList<Token> tokens);

    // Reads the whole source as a statement, into tree().statement. False when it does not parse.
    bool statement();
    // Reads the whole source as one expression. None when it does not parse.
    syntax::Index standaloneExpression();

    const syntax::Tree& tree() const { return m_tree; }
    bool failed() const { return m_failed; }
    int errorNumber() const { return m_errorNumber; }
    QString errorDescription() const { return m_errorDescription; }

private:
    using Index = syntax::Index;

    class DepthGuard
    {
    public:
        explicit DepthGuard(Parser& parser);
        ~DepthGuard() { --m_parser.m_depth; }
        DepthGuard(const DepthGuard&) = delete;
        DepthGuard& operator=(const DepthGuard&) = delete;

    private:
        Parser& m_parser;
    };

    // Tokens
    const Token& peek(qsizetype ahead = 0) const
    {
        return m_tree.tokens.at(std::min(m_position + ahead, m_tree.tokens.size() - 1));
    }
    bool atEnd() const { return peek().type == TokenType::End; }
    // The token taken and its place.
    const Token& take();
    int takeIndex();
    bool atWord(QLatin1String word, qsizetype ahead = 0) const;
    bool acceptWord(QLatin1String word);
    bool atSymbol(QStringView symbol, qsizetype ahead = 0) const;
    bool acceptSymbol(QStringView symbol);
    bool atNameToken(qsizetype ahead = 0) const;

    // Errors. After the first one the parser sits at the end, so every loop stops.
    void fail(const QString& description, int number = jeterror::TooFewParameters);
    QString fragment() const;
    void failSyntax();
    void failMissingOperator();
    void failMissingItem();
    QString callText(const Token& name) const;
    void expectClose();
    void startExpression();
    void expectEnd();

    // Nodes
    Index add(syntax::Expression expression);
    Index operation(syntax::ExprKind kind, Index left, Index right, int token = -1);
    Index list(const std::vector<Index>& items);

    // Expressions, loosest first
    Index expression();
    Index conjunction();
    Index negation();
    Index comparisonChain();
    Index comparison(Index left, int op, Index right);
    Index concatenationChain();
    Index additive();
    Index modulo();
    Index integerDivision();
    Index multiplicative();
    Index unary();
    Index power();
    Index primary();
    Index literal(syntax::ExprKind kind, bool textual = false);
    Index group();
    Index reference();
    Index functionCall(int name);
    Index readFunction(const jetsql::FunctionRule& rule, int name, Index arguments);
    Index clauseExpression();
    Index subquery();

    // Statements
    syntax::Item selectItem(int& expressionNumber);
    Index selectCore();
    Index selectStatement();
    void fromList(syntax::Select& select);
    Index joinChain(syntax::Select& select);
    syntax::TableSource tablePrimary(syntax::Select& select);
    QString tableAlias();
    std::vector<Index> expressionList();
    std::vector<syntax::OrderTerm> orderList();
    QString columnName();
    void crosstab();
    void insert();
    void update();
    void remove();
    void passThrough();

    const QString& m_source;
    syntax::Tree m_tree;
    qsizetype m_position = 0;
    bool m_failed = false;
    int m_errorNumber = jeterror::TooFewParameters;
    QString m_errorDescription;
    qsizetype m_expressionStart = 0;
    int m_depth = 0;
    bool m_aggregateSeen = false; // an aggregate function in the current select item
    bool m_inFrom = false;        // inside FROM, outside its ON conditions
};

} // namespace quelmar::db::jetsql
