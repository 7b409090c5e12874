#include "db/sql/jetemitter.h"

#include <QVarLengthArray>

namespace quelmar::db::jetsql {

using namespace Qt::StringLiterals;
using namespace syntax;

namespace {

// A pattern of a dialect with the arguments put in: $n as written, @n as one operand.
QString applyPattern(QLatin1String pattern, const QVarLengthArray<SqlText, 4>& arguments)
{
    QString sql;
    const char* text = pattern.data();
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const char c = text[i];
        if ((c == '$' || c == '@') && i + 1 < pattern.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const SqlText& argument = arguments.at(text[i + 1] - '1');
            sql += c == '$' ? argument.sql : operand(argument, Precedence::Atom);
            ++i;
        } else {
            sql += QLatin1Char(c);
        }
    }
    return sql;
}

QString notText(const Expression& e)
{
    return e.negated ? u" NOT"_s : QString();
}

// The left operand's text as the start of an operation's, in parentheses when it binds more loosely. The text
// is kept and added to, so that a long run of operations is written in time proportional to its length.
QString leading(SqlText&& left, Precedence level)
{
    if (left.precedence < level)
        return u"("_s + left.sql + u")"_s;
    return std::move(left.sql);
}

// left op right, under an operator of the given precedence.
SqlText binary(SqlText&& left, QStringView op, const SqlText& right, Precedence level)
{
    QString sql = leading(std::move(left), level);
    sql += op;
    sql += operand(right, level, true);
    return {std::move(sql), level};
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Expressions

QString Emitter::expression(Index index) const
{
    return write(index).sql;
}

// The parser builds a run of operations ("a OR b OR c …", "a + b - c …") in a loop, as a chain of left
// operands however long it is: the chain is written from its innermost operand out, in a loop too. Everything
// else nests no deeper than the parser allows.
SqlText Emitter::write(Index index) const
{
    QVarLengthArray<Index, 16> chain;
    while (isOperation(m_tree.at(index).kind)) {
        chain.append(index);
        index = m_tree.at(index).left;
    }
    SqlText text = writeOperand(m_tree.at(index));
    for (qsizetype i = chain.size(); i-- > 0;)
        text = writeOperation(m_tree.at(chain[i]), std::move(text));
    return text;
}

SqlText Emitter::writeOperand(const Expression& e) const
{
    switch (e.kind) {
    case ExprKind::Number:
        return {m_tree.text(e.token)};
    case ExprKind::Text:
    case ExprKind::Date:
        return {quote(m_tree.text(e.token))};
    case ExprKind::Parameter:
        return {u"?"_s};
    case ExprKind::Null:
        return {u"NULL"_s};
    case ExprKind::True:
        return {u"1"_s};
    case ExprKind::False:
        return {u"0"_s};
    case ExprKind::Field:
        return {writeField(e)};
    case ExprKind::Star:
        return {writeField(e) + u".*"_s};
    case ExprKind::Group:
        return {u"("_s + write(e.left).sql + u")"_s};
    case ExprKind::Subquery:
        return {u"("_s + subquery(e.select) + u")"_s};
    case ExprKind::Exists:
        return {u"EXISTS ("_s + subquery(e.select) + u")"_s};
    case ExprKind::CountStar:
        return {u"count(*)"_s};
    case ExprKind::Not:
        return {u"NOT "_s + operand(write(e.left), Precedence::Not), Precedence::Not};
    case ExprKind::Negate:
        return {u"-"_s + operand(write(e.left), Precedence::Unary, true), Precedence::Unary};
    case ExprKind::Call:
    case ExprKind::Str:
    case ExprKind::Format:
    case ExprKind::DateAdd:
    case ExprKind::DateDiff:
    case ExprKind::DatePart:
        return writeCall(e);
    default: // the operations, which writeOperation() writes
        return {};
    }
}

QString Emitter::writeField(const Expression& e) const
{
    QString sql = m_dialect.identifier(m_tree.text(e.token));
    for (int name = 1; name < e.names; ++name)
        sql += u'.' + m_dialect.identifier(m_tree.text(e.token + 2 * name));
    return sql;
}

SqlText Emitter::writeCall(const Expression& e) const
{
    QVarLengthArray<SqlText, 4> arguments;
    for (Index argument = e.left; argument != None; argument = m_tree.at(argument).next) {
        arguments.append(write(argument));
        m_tooLong = m_tooLong || arguments.last().sql.size() > MaxText;
        if (m_tooLong)
            return {};
    }
    switch (e.kind) {
    case ExprKind::Str:
        return {m_dialect.str(arguments.at(0).sql)};
    case ExprKind::Format:
        return {m_dialect.format(arguments.at(0).sql, literalText(m_tree.at(e.left).next),
                                 m_tree.formats.at(std::size_t(e.format)))};
    case ExprKind::DateAdd:
        return {m_dialect.dateAdd(literalText(e.left), e.interval, arguments.at(1).sql, arguments.at(2).sql)};
    case ExprKind::DateDiff:
        return {
            m_dialect.dateDiff(literalText(e.left), e.interval, arguments.at(1).sql, arguments.at(2).sql)};
    case ExprKind::DatePart:
        return {m_dialect.datePart(literalText(e.left), e.interval, arguments.at(1).sql)};
    default:
        return {applyPattern(m_dialect.functionPattern(e.function), arguments)};
    }
}

// A text literal (a format, an interval) as a literal on its own, without the parentheses it may be written
// in.
QString Emitter::literalText(Index index) const
{
    return quote(m_tree.text(m_tree.unwrapped(index).token));
}

SqlText Emitter::writeOperation(const Expression& e, SqlText left) const
{
    switch (e.kind) {
    case ExprKind::Or:
        return binary(std::move(left), u" OR ", write(e.right), Precedence::Or);
    case ExprKind::And:
        return binary(std::move(left), u" AND ", write(e.right), Precedence::And);
    case ExprKind::Compare:
        return comparison(e, std::move(left));
    case ExprKind::IsNull: {
        QString sql = leading(std::move(left), Precedence::Equality);
        sql += e.negated ? u" IS NOT NULL"_s : u" IS NULL"_s;
        return {std::move(sql), Precedence::Equality};
    }
    case ExprKind::Like:
        return m_dialect.like(left, write(e.right), e.negated);
    case ExprKind::Between:
        return between(e, left);
    case ExprKind::InList: {
        QStringList values;
        for (Index value = e.right; value != None; value = m_tree.at(value).next)
            values << write(value).sql;
        return {operand(left, Precedence::Equality) + notText(e) + u" IN ("_s + values.join(u", "_s) + u")"_s,
                Precedence::Equality};
    }
    case ExprKind::InSelect:
        return {operand(left, Precedence::Equality) + notText(e) + u" IN ("_s + subquery(e.select) + u")"_s,
                Precedence::Equality};
    case ExprKind::Concatenate: {
        QString sql = concatenationPiece(std::move(left), e.left, false);
        sql += u" || "_s;
        sql += concatenationPiece(write(e.right), e.right, true);
        return {std::move(sql), Precedence::Concatenation};
    }
    case ExprKind::JoinTexts:
        return binary(std::move(left), u" || ", write(e.right), Precedence::Concatenation);
    case ExprKind::Add:
        return binary(std::move(left), QString(u' ' + m_tree.text(e.token) + u' '), write(e.right),
                      Precedence::Additive);
    case ExprKind::Modulo:
        return m_dialect.modulo(left, write(e.right));
    case ExprKind::IntegerDivide:
        return m_dialect.integerDivision(left, write(e.right));
    case ExprKind::Multiply:
        return binary(std::move(left), u" * ", write(e.right), Precedence::Multiplicative);
    case ExprKind::Divide:
        return {m_dialect.realDividend(left.sql) + u" / "_s +
                    operand(write(e.right), Precedence::Multiplicative, true),
                Precedence::Multiplicative};
    case ExprKind::Power:
        return {m_dialect.power(left.sql, write(e.right).sql)};
    default:
        return left;
    }
}

// Text compares without regard to case, as in Jet: a textual operand says so in the dialect.
SqlText Emitter::caselessText(SqlText text, Index index) const
{
    const Expression& e = m_tree.at(index);
    if (!e.textual)
        return text;
    return m_dialect.caseless(text, m_tree.unwrapped(index).kind != ExprKind::Text);
}

SqlText Emitter::comparison(const Expression& e, SqlText left) const
{
    const QString& op = m_tree.text(e.token);
    const Precedence level = (op == u"="_s || op == u"<>"_s) ? Precedence::Equality : Precedence::Relational;
    return binary(caselessText(std::move(left), e.left), QString(u' ' + op + u' '),
                  caselessText(write(e.right), e.right), level);
}

SqlText Emitter::between(const Expression& e, const SqlText& left) const
{
    const SqlText low = caselessText(write(e.right), e.right);
    const SqlText high = caselessText(write(e.high), e.high);
    return {operand(left, Precedence::Equality) + notText(e) + u" BETWEEN "_s +
                operand(low, Precedence::Relational) + u" AND "_s + operand(high, Precedence::Relational),
            Precedence::Equality};
}

// Jet's & joins texts and treats Null as empty text; SQL's || gives Null.
QString Emitter::concatenationPiece(SqlText text, Index index, bool rightSide) const
{
    if (!m_tree.at(index).nonNull)
        return m_dialect.nullAsEmpty(text.sql);
    return rightSide ? operand(text, Precedence::Concatenation, true)
                     : leading(std::move(text), Precedence::Concatenation);
}

// ---------------------------------------------------------------------------------------------------------------
// SELECT

QString Emitter::clause(Index expression) const
{
    return expression == None ? QString() : write(expression).sql;
}

QString Emitter::list(const std::vector<Index>& expressions) const
{
    QStringList texts;
    for (const Index expression : expressions)
        texts << write(expression).sql;
    return texts.join(u", "_s);
}

SelectParts Emitter::selectParts(const Select& select) const
{
    SelectParts parts;
    parts.dialect = &m_dialect;
    parts.distinct = select.distinct;
    parts.top = select.top;
    for (const syntax::Item& item : select.items)
        parts.items << jetsql::SelectItem{item.expression == None ? u"*"_s : write(item.expression).sql,
                                          item.alias, item.name, item.aggregate, item.star};
    parts.from = from(select);
    parts.tables = select.tables;
    parts.where = clause(select.where);
    parts.groupBy = list(select.groupBy);
    parts.having = clause(select.having);
    parts.orderBy = orderBy(select.orderBy);
    parts.hasAggregates = select.hasAggregates;
    return parts;
}

// A SELECT and the members UNION adds to it. The ORDER BY of the last member sorts the whole union; any other
// member that sorts or limits its rows becomes a subquery, since SQLite allows neither inside a union.
QString Emitter::selectStatement(Index index, SelectParts& parts) const
{
    const Select& select = m_tree.selects.at(std::size_t(index));
    parts = selectParts(select);
    if (select.unions.empty())
        return parts.toSql();

    QList<SelectParts> members{parts};
    for (const UnionMember& member : select.unions)
        members << selectParts(m_tree.selects.at(std::size_t(member.select)));
    QString orderBy;
    if (members.last().top < 0) {
        orderBy = members.last().orderBy;
        members.last().orderBy.clear();
    }
    QString sql;
    for (qsizetype i = 0; i < members.size(); ++i) {
        const SelectParts& member = members.at(i);
        if (i > 0)
            sql += select.unions.at(std::size_t(i - 1)).all ? u" UNION ALL "_s : u" UNION "_s;
        const bool wrap = member.top >= 0 || !member.orderBy.isEmpty();
        sql += wrap ? u"SELECT * FROM ("_s + member.toSql() + u")"_s +
                          m_dialect.unnamedSubquery("union"_L1, i + 1)
                    : member.toSql();
    }
    if (!orderBy.isEmpty())
        sql += u" ORDER BY "_s + orderBy;
    parts.hasUnion = true;
    parts.orderBy = orderBy;
    return sql;
}

QString Emitter::subquery(Index select) const
{
    SelectParts parts;
    return selectStatement(select, parts);
}

QString Emitter::from(const Select& select) const
{
    QStringList chains;
    for (const Index chain : select.from)
        chains << joins(chain);
    return chains.join(u", "_s);
}

QString Emitter::joins(Index chain) const
{
    const JoinChain& steps = m_tree.joins.at(std::size_t(chain));
    QString sql = tableSource(steps.front().table, true);
    for (std::size_t i = 1; i < steps.size(); ++i) {
        const Join& join = steps.at(i);
        sql += u' ' + join.keyword + u' ' + tableSource(join.table, false) + u" ON "_s +
               write(join.condition).sql;
    }
    return sql;
}

// "(A INNER JOIN B ON …) INNER JOIN C ON …", the way Jet writes joins of three tables, comes out without the
// parentheses, which change nothing there; joins in parentheses on the right of a join keep them.
QString Emitter::tableSource(const TableSource& source, bool leftmost) const
{
    const QString alias = source.alias.isEmpty() ? QString() : u" AS "_s + m_dialect.identifier(source.alias);
    if (source.select != None) {
        const QString sql = u"("_s + subquery(source.select) + u")"_s;
        return sql + (alias.isEmpty() ? m_dialect.unnamedSubquery("subquery"_L1, source.number) : alias);
    }
    if (source.joins != None) {
        const QString inner = joins(source.joins);
        return leftmost ? inner : u"("_s + inner + u")"_s;
    }
    return m_dialect.identifier(source.name) + alias;
}

// Terms compare as text does, without regard to case, and Null sorts before every value.
QString Emitter::orderBy(const std::vector<OrderTerm>& terms) const
{
    QStringList texts;
    for (const OrderTerm& term : terms) {
        const Expression& e = m_tree.at(term.expression);
        const bool computed = e.textual && m_tree.unwrapped(term.expression).kind != ExprKind::Text;
        texts << m_dialect.caseless(write(term.expression), computed).sql +
                     m_dialect.sortDirection(term.descending);
    }
    return texts.join(u", "_s);
}

// ---------------------------------------------------------------------------------------------------------------
// Statements

TranslatedStatement Emitter::statement() const
{
    const Statement& statement = m_tree.statement;
    TranslatedStatement result;
    result.kind = statement.kind;
    switch (statement.kind) {
    case StatementKind::Select:
        select(result);
        break;
    case StatementKind::Crosstab:
        crosstab(result);
        break;
    case StatementKind::Insert:
        result.targetTable = statement.target;
        result.sql = insert();
        break;
    case StatementKind::Update:
        result.targetTable = statement.target;
        result.sql = update();
        break;
    case StatementKind::Delete:
        result.targetTable = statement.target;
        result.sql = remove();
        break;
    case StatementKind::Other:
        result.sql = passThrough();
        break;
    }
    return result;
}

void Emitter::select(TranslatedStatement& result) const
{
    result.sql = selectStatement(m_tree.statement.select, result.select);
    SelectParts& select = result.select;
    if (m_dialect.ordersGroups() && select.orderBy.isEmpty() && !select.groupBy.isEmpty() &&
        !select.distinct && !select.hasUnion) {
        select.orderBy = groupOrder(select.groupBy, m_dialect);
        result.sql = select.toSql();
    }
}

void Emitter::crosstab(TranslatedStatement& result) const
{
    const Statement& statement = m_tree.statement;
    CrosstabParts& crosstab = result.crosstab;
    crosstab.aggregateFunction = statement.aggregateFunction;
    crosstab.aggregateArgument =
        statement.aggregateArgument == None ? u"*"_s : write(statement.aggregateArgument).sql;
    crosstab.select = selectParts(m_tree.selects.at(std::size_t(statement.select)));
    crosstab.pivot = write(statement.pivot).sql;
    for (const Index value : statement.fixedValues)
        crosstab.fixedValues << write(value).sql;
    result.select = crosstab.select;
}

QString Emitter::tableWithAlias() const
{
    const Statement& statement = m_tree.statement;
    return m_dialect.identifier(statement.target) +
           (statement.alias.isEmpty() ? QString() : u" AS "_s + m_dialect.identifier(statement.alias));
}

QString Emitter::insert() const
{
    const Statement& statement = m_tree.statement;
    QString sql = u"INSERT INTO "_s + m_dialect.identifier(statement.target);
    if (!statement.columns.isEmpty()) {
        QStringList columns;
        for (const QString& column : statement.columns)
            columns << m_dialect.identifier(column);
        sql += u" ("_s + columns.join(u", "_s) + u")"_s;
    }
    if (statement.select != None) {
        SelectParts parts;
        return sql + u' ' + selectStatement(statement.select, parts);
    }
    return sql + u" VALUES ("_s + list(statement.values) + u")"_s;
}

QString Emitter::update() const
{
    const Statement& statement = m_tree.statement;
    QStringList assignments;
    for (qsizetype i = 0; i < statement.columns.size(); ++i)
        assignments << m_dialect.identifier(statement.columns.at(i)) + u" = "_s +
                           write(statement.values.at(std::size_t(i))).sql;
    QString sql = u"UPDATE "_s + tableWithAlias() + u" SET "_s + assignments.join(u", "_s);
    if (statement.where != None)
        sql += u" WHERE "_s + write(statement.where).sql;
    return sql;
}

QString Emitter::remove() const
{
    const Statement& statement = m_tree.statement;
    QString sql = u"DELETE FROM "_s + tableWithAlias();
    if (statement.where != None)
        sql += u" WHERE "_s + write(statement.where).sql;
    return sql;
}

// Names, strings, dates and True/False are translated one by one; everything else is kept.
QString Emitter::passThrough() const
{
    QString sql;
    for (const PassedToken& passed : m_tree.statement.passed) {
        const Token& token = m_tree.tokens.at(passed.token);
        if (passed.spaced)
            sql += u' ';
        switch (token.type) {
        case TokenType::Name:
            sql += m_dialect.identifier(token.text);
            break;
        case TokenType::String:
        case TokenType::Date:
            sql += quote(token.text);
            break;
        case TokenType::Word:
            sql += sameWord(token.text, "TRUE"_L1)    ? u"1"_s
                   : sameWord(token.text, "FALSE"_L1) ? u"0"_s
                                                      : token.text;
            break;
        case TokenType::Symbol:
            sql += token.text == u"&"_s ? u"||"_s : token.text;
            break;
        default:
            sql += token.text;
            break;
        }
    }
    return sql;
}

QString groupOrder(const QString& groupBy, const Dialect& dialect)
{
    QStringList terms;
    for (const QString& term : splitTopLevel(groupBy))
        terms << dialect.caselessTerm(term) + dialect.sortDirection(false);
    return terms.join(u", "_s);
}

} // namespace quelmar::db::jetsql
