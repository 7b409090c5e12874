#pragma once

#include "db/sql/dialect.h"
#include "db/sql/jetsql.h"
#include "db/sql/jetsyntax.h"

#include <QString>

// The last stage of the translator: a statement's syntax tree written in a Dialect.
namespace quelmar::db::jetsql {

class Emitter
{
public:
    Emitter(const syntax::Tree& tree, const Dialect& dialect) : m_tree(tree), m_dialect(dialect) {}

    // The tree's statement.
    TranslatedStatement statement() const;
    // One expression of the tree.
    QString expression(syntax::Index index) const;
    // True when a text written grew past what a database takes in one statement: a function whose text
    // repeats its argument (Int, Sgn), nested in itself, doubles or triples the text at each level, so a
    // short statement could otherwise ask for more memory than there is. What was written is then incomplete.
    bool tooLong() const { return m_tooLong; }

    // The longest text written, SQLite's own limit on the length of a statement.
    static constexpr qsizetype MaxText = 1'000'000;

private:
    using Index = syntax::Index;

    // Expressions
    SqlText write(Index index) const;
    SqlText writeOperand(const syntax::Expression& e) const;
    SqlText writeOperation(const syntax::Expression& e, SqlText left) const;
    SqlText writeCall(const syntax::Expression& e) const;
    QString writeField(const syntax::Expression& e) const;
    SqlText caselessText(SqlText text, Index index) const;
    SqlText comparison(const syntax::Expression& e, SqlText left) const;
    SqlText between(const syntax::Expression& e, const SqlText& left) const;
    QString concatenationPiece(SqlText text, Index index, bool rightSide) const;
    QString literalText(Index index) const;

    // SELECT
    SelectParts selectParts(const syntax::Select& select) const;
    QString selectStatement(Index select, SelectParts& parts) const;
    QString subquery(Index select) const;
    QString from(const syntax::Select& select) const;
    QString joins(Index chain) const;
    QString tableSource(const syntax::TableSource& source, bool leftmost) const;
    QString orderBy(const std::vector<syntax::OrderTerm>& terms) const;
    QString list(const std::vector<Index>& expressions) const;
    QString clause(Index expression) const;

    // Statements
    void select(TranslatedStatement& result) const;
    void crosstab(TranslatedStatement& result) const;
    QString insert() const;
    QString update() const;
    QString remove() const;
    QString passThrough() const;
    QString tableWithAlias() const;

    const syntax::Tree& m_tree;
    const Dialect& m_dialect;
    mutable bool m_tooLong = false;
};

// The order of grouped rows when the statement gives none: by their groups, as a file's engine gives them.
QString groupOrder(const QString& groupBy, const Dialect& dialect);

} // namespace quelmar::db::jetsql
