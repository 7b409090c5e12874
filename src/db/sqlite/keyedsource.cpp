#include "db/sqlite/keyedsource.h"

#include "db/catalogue.h"
#include "db/database.h"

#include <QRegularExpression>

#include <atomic>

#include <sqlite3.h>

namespace quelmar::db {

using catalogue::quoteName;
using keysetsql::OrderTerm;

namespace {

// "\"T\".\"c\" COLLATE NOCASE" or "\"c\"": the table reference (empty when none) and the column.
bool plainColumn(const QString& expression, QString& reference, QString& column)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"re(^(?:"((?:[^"]|"")+)"\.)?"((?:[^"]|"")+)"(?:\s+COLLATE\s+NOCASE)?$)re"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(expression.trimmed());
    if (!match.hasMatch())
        return false;
    reference = match.captured(1).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    column = match.captured(2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Opening

KeyedSource::KeyedSource(Database& database, const jetsql::SelectParts& select)
    : m_database(database), m_databaseLifetime(database.lifetime()), m_select(select), m_from(select.from)
{}

KeyedSource::~KeyedSource()
{
    m_statements.clear();
    m_rowStatement = SqliteStatement();
    // Closing the database took its temporary tables with it.
    if (!m_keyTable.isEmpty() && !m_databaseLifetime.expired())
        runSql(m_database.handle(),
               QStringLiteral("DROP TABLE IF EXISTS temp.%1").arg(quoteName(m_keyTable)));
}

std::unique_ptr<KeyedSource> KeyedSource::create(Database& database, const jetsql::SelectParts& select,
                                                 bool writable, DbError& error)
{
    if (select.distinct || select.hasAggregates || select.hasUnion || !select.groupBy.isEmpty() ||
        select.tables.isEmpty())
        return nullptr;
    std::unique_ptr<KeyedSource> source(new KeyedSource(database, select));
    for (const jetsql::TableReference& table : select.tables) {
        if (table.isSubquery || !database.hasTable(table.name))
            return nullptr; // a view or a subquery has no keys of its own
        source->m_slotTables.append(table.name);
        source->m_slotReferences.append(table.reference.isEmpty() ? table.name : table.reference);
    }
    source->m_stride = static_cast<int>(source->m_slotTables.size());
    error = source->prepare(writable && !database.isReadOnly());
    if (error.ok())
        error = source->chooseStrategy();
    if (!error.ok())
        return nullptr;
    return source;
}

std::unique_ptr<KeyedSource> KeyedSource::createTable(Database& database, const QString& table,
                                                      const QString& index, DbError& error)
{
    if (!database.hasTable(table)) {
        error = DbError::make(jeterror::TableNotFound, jetDescription(jeterror::TableNotFound, {table}));
        return nullptr;
    }
    QStringList indexFields;
    if (!index.isEmpty()) {
        // Our indexes are named "Table.Index" in the database.
        for (const QString& name : {table + QLatin1Char('.') + index, index}) {
            SqliteStatement columns(database.handle(),
                                    QStringLiteral("SELECT name FROM pragma_index_info(?) ORDER BY seqno"));
            columns.bind({name});
            while (columns.step())
                indexFields.append(columns.value(0).toString());
            if (!indexFields.isEmpty())
                break;
        }
        if (indexFields.isEmpty()) {
            error = DbError::make(jeterror::ItemNotFound);
            return nullptr;
        }
    }
    jetsql::SelectParts select;
    select.from = quoteName(table);
    select.tables.append({table, table, false});
    jetsql::SelectItem all;
    all.expression = QStringLiteral("*");
    all.isStar = true;
    select.items.append(all);
    QStringList order;
    for (const QString& f : std::as_const(indexFields))
        order.append(quoteName(table) + QLatin1Char('.') + quoteName(f) + QStringLiteral(" COLLATE NOCASE"));
    select.orderBy = order.join(QStringLiteral(", "));

    std::unique_ptr<KeyedSource> source(new KeyedSource(database, select));
    source->m_slotTables = {table};
    source->m_slotReferences = {table};
    source->m_indexName = index;
    source->m_indexFields = indexFields;
    error = source->prepare(!database.isReadOnly());
    if (error.ok())
        error = source->keepKeys();
    if (!error.ok())
        return nullptr;
    return source;
}

QString KeyedSource::keySelect() const
{
    QStringList keys;
    for (const QString& reference : m_slotReferences)
        keys.append(quoteName(reference) + QStringLiteral(".rowid"));
    return keys.join(QStringLiteral(", "));
}

DbError KeyedSource::prepare(bool writable)
{
    QStringList byKey;
    for (int slot = 0; slot < m_stride; ++slot)
        byKey.append(
            QStringLiteral("%1.rowid IS ?%2").arg(quoteName(m_slotReferences.at(slot))).arg(slot + 1));
    const QString rowSql =
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(m_select.selectList(), m_select.from, byKey.join(QStringLiteral(" AND ")));
    m_rowStatement = SqliteStatement(m_database.handle(), rowSql);
    if (!m_rowStatement.isValid())
        return m_rowStatement.error();

    m_fields = describeColumns(m_database, m_rowStatement, false);
    m_writable = false;
    for (FieldInfo& field : m_fields) {
        field.writable = writable && !field.sourceTable.isEmpty() && slotOf(field.sourceTable) >= 0;
        m_writable = m_writable || field.writable;
    }
    return {};
}

// The order's terms, then the rowids, each knowing whether it can be Null.
void KeyedSource::describeKeys()
{
    const bool outerJoin = keysetsql::hasOuterJoin(m_select.from);
    for (OrderTerm& term : m_order) {
        QString reference;
        QString column;
        if (!plainColumn(term.expression, reference, column))
            continue;
        int slot = reference.isEmpty() && m_stride == 1 ? 0 : -1;
        for (int s = 0; s < m_stride && slot < 0; ++s) {
            if (m_slotReferences.at(s).compare(reference, Qt::CaseInsensitive) == 0)
                slot = s;
        }
        if (slot < 0)
            continue;
        int notNull = 0;
        int primaryKey = 0;
        if (sqlite3_table_column_metadata(
                m_database.handle(), nullptr, m_slotTables.at(slot).toUtf8().constData(),
                column.toUtf8().constData(), nullptr, nullptr, &notNull, &primaryKey, nullptr) == SQLITE_OK)
            term.notNull = notNull != 0 || primaryKey != 0;
    }
    for (int slot = 0; slot < m_stride; ++slot) {
        OrderTerm key;
        key.expression = quoteName(m_slotReferences.at(slot)) + QStringLiteral(".rowid");
        key.notNull = slot == 0 || !outerJoin;
        m_order.append(key);
    }
}

bool KeyedSource::planSorts(const QString& sql, DbError& error)
{
    SqliteStatement plan(m_database.handle(), QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    if (!plan.isValid()) {
        error = plan.error();
        return true;
    }
    bool sorts = false;
    while (plan.step())
        sorts = sorts || plan.value(3).toString().contains(QLatin1String("TEMP B-TREE FOR ORDER BY"));
    return sorts;
}

DbError KeyedSource::chooseStrategy()
{
    bool ok = false;
    m_order = keysetsql::splitOrderBy(m_select.orderBy, &ok);
    if (!ok || m_select.top >= 0)
        return keepKeys();
    describeKeys();
    if (!keysetsql::hasLeadingRange(m_order))
        return keepKeys();
    const QList<bool> noNulls(m_order.size(), false);
    const auto sorts = [&](DbError& error) {
        return planSorts(windowSql(false, nullptr, false), error) ||
               planSorts(windowSql(false, &noNulls, false), error);
    };
    DbError error;
    if (!sorts(error))
        return {};
    if (!error.ok())
        return keepKeys(); // a statement the conditions cannot be added to: its keys are kept
    // A join without an order the database can follow: the written order of its tables may give one.
    if (m_stride > 1) {
        const QString written = keysetsql::writtenJoinOrder(m_select.from);
        if (written != m_select.from) {
            m_from = written;
            if (!sorts(error) && error.ok()) {
                const qint64 rows = naturalCount(error);
                if (!error.ok())
                    return error;
                if (rows > SortedRowsKept)
                    return {};
            }
            m_from = m_select.from;
        }
    }
    return keepKeys();
}

DbError KeyedSource::keepKeys()
{
    static std::atomic<int> tables{0};
    m_strategy = Strategy::KeptKeys;
    m_statements.clear();
    QStringList columns;
    for (int slot = 0; slot < m_stride; ++slot)
        columns.append(QStringLiteral("k%1").arg(slot));
    if (m_keyTable.isEmpty()) {
        m_keyTable = QStringLiteral("quelmar_keys_%1").arg(++tables);
        const DbError error =
            runSql(m_database.handle(), QStringLiteral("CREATE TEMP TABLE %1 (%2)")
                                            .arg(quoteName(m_keyTable), columns.join(QStringLiteral(", "))));
        if (!error.ok())
            return error;
    } else {
        runSql(m_database.handle(), QStringLiteral("DELETE FROM temp.%1").arg(quoteName(m_keyTable)));
    }
    QString sql =
        QStringLiteral("INSERT INTO temp.%1 (%2) SELECT %3 FROM %4")
            .arg(quoteName(m_keyTable), columns.join(QStringLiteral(", ")), keySelect(), m_select.from);
    if (!m_select.where.isEmpty())
        sql += QStringLiteral(" WHERE ") + m_select.where;
    sql += QStringLiteral(" ORDER BY ") +
           (m_select.orderBy.isEmpty() ? keySelect() : m_select.orderBy + QStringLiteral(", ") + keySelect());
    if (m_select.top >= 0)
        sql += QStringLiteral(" LIMIT %1").arg(m_select.top);
    const DbError error = runSql(m_database.handle(), sql);
    if (!error.ok())
        return error;
    m_keptRows = sqlite3_changes64(m_database.handle());
    m_removed.clear();
    return {};
}

int KeyedSource::slotOf(const QString& table) const
{
    for (int slot = 0; slot < m_stride; ++slot) {
        if (m_slotTables.at(slot).compare(table, Qt::CaseInsensitive) == 0)
            return slot;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------------------------------
// Counting

qint64 KeyedSource::naturalCount(DbError& error)
{
    if (m_strategy == Strategy::KeptKeys)
        return m_keptRows - qint64(m_removed.size());
    if (m_naturalEnd >= 0)
        return m_naturalEnd;
    if (m_naturalCount < 0) {
        // All the rows (a plain count of a table is quick), less those added here that the statement selects.
        const auto countOf = [&](QString condition) -> qint64 {
            if (!m_select.where.isEmpty())
                condition = condition.isEmpty()
                                ? m_select.where
                                : QStringLiteral("(%1) AND %2").arg(m_select.where, condition);
            QString sql = QStringLiteral("SELECT count(*) FROM %1").arg(m_select.from);
            if (!condition.isEmpty())
                sql += QStringLiteral(" WHERE ") + condition;
            SqliteStatement statement(m_database.handle(), sql);
            if (!statement.step()) {
                error = statement.error();
                return 0;
            }
            return statement.int64(0);
        };
        qint64 rows = countOf({});
        if (error.ok() && !m_added.empty()) {
            QString added = excludeAdded();
            rows -= countOf(added.replace(QLatin1String(" NOT IN "), QLatin1String(" IN ")));
        }
        if (!error.ok())
            return 0;
        m_naturalCount = rows;
    }
    return m_naturalCount;
}

qint64 KeyedSource::count(DbError& error)
{
    return naturalCount(error) + qint64(m_added.size());
}

// ---------------------------------------------------------------------------------------------------------------
// Reading again

DbError KeyedSource::requery()
{
    m_statements.clear();
    forgetWindows();
    m_naturalCount = -1;
    m_naturalEnd = -1;
    m_added.clear();
    m_addedPositions.clear();
    if (m_strategy == Strategy::KeptKeys)
        return keepKeys();
    return {};
}

} // namespace quelmar::db
