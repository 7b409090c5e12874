#include "db/postgres/serversource.h"

#include "db/database.h"
#include "db/sql/jetsql.h"

#include <QHash>
#include <QSet>

namespace quelmar::db {

namespace {

// The names of a table's columns by their number, and the table's own name, as the server keeps them.
struct ServerTable
{
    QString name;
    QHash<int, QString> columns;
    QStringList primaryKey;
};

// The tables a result's columns come from: as the server described them before (kept by the database with
// its catalogue, by the tables' numbers), or asked in one question when a table or one of the columns is new
// to it.
QHash<unsigned, ServerTable> describeTables(PgConnection& server, const PgRows& result,
                                            QHash<unsigned, QList<QVariantList>>& described)
{
    QSet<unsigned> asked;
    for (int c = 0; c < result.sourceTables.size(); ++c) {
        const unsigned oid = result.sourceTables.at(c);
        const int column = result.sourceColumns.value(c);
        const auto known = described.constFind(oid);
        if (oid != 0 && column > 0 &&
            (known == described.cend() ||
             std::none_of(known->cbegin(), known->cend(),
                          [&](const QVariantList& row) { return row.value(2).toLongLong() == column; })))
            asked.insert(oid);
    }
    if (!asked.isEmpty()) {
        QStringList numbers;
        for (const unsigned oid : std::as_const(asked))
            numbers << QString::number(oid);
        PgRows rows;
        if (server
                .execute(
                    QStringLiteral(
                        "SELECT c.oid, c.relname, a.attnum, a.attname, coalesce(a.attnum = ANY(i.indkey), "
                        "false) FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid LEFT JOIN "
                        "pg_index i ON i.indrelid = c.oid AND i.indisprimary WHERE c.oid = ANY(CAST(? AS "
                        "oid[])) AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.oid, a.attnum"),
                    {QStringLiteral("{%1}").arg(numbers.join(u','))}, &rows)
                .ok()) {
            for (const unsigned oid : std::as_const(asked))
                described.remove(oid);
            for (const QVariantList& row : std::as_const(rows.rows))
                described[unsigned(row.value(0).toLongLong())] << row;
        }
    }
    QHash<unsigned, ServerTable> tables;
    for (const unsigned oid : result.sourceTables) {
        if (oid == 0 || tables.contains(oid))
            continue;
        ServerTable& table = tables[oid];
        for (const QVariantList& row : described.value(oid)) {
            table.name = row.value(1).toString();
            table.columns.insert(int(row.value(2).toLongLong()), row.value(3).toString());
            if (row.value(4).toLongLong() != 0)
                table.primaryKey << row.value(3).toString();
        }
    }
    return tables;
}

} // namespace

QString ServerSource::name(const QString& text)
{
    return Dialect::postgres().identifier(text);
}

ServerSource::ServerSource(Database& database, const Statement& statement)
    : m_database(database), m_statement(statement), m_sql(statement.sql)
{}

void ServerSource::Statement::orderByKey(const jetsql::SelectParts& run, const QString& keyExpression)
{
    keyed = run;
    keyed.orderBy.clear();
    jetsql::SelectItem item;
    item.expression = keyExpression;
    item.name = QStringLiteral("quelmar_key");
    keyed.items << item;
    ++hiddenColumns;
    key = keyExpression;
    jetsql::SelectParts inOrder = keyed;
    inOrder.orderBy = keyExpression;
    sql = inOrder.toSql();
    ordered = true;
}

int ServerSource::addRowKey(Database& database, jetsql::SelectParts& parts)
{
    if (parts.tables.size() != 1 || parts.tables.first().isSubquery || parts.hasAggregates ||
        parts.distinct || parts.hasUnion || !parts.groupBy.isEmpty())
        return 0;
    const jetsql::TableReference& table = parts.tables.first();
    const QString qualifier =
        name(table.reference.isEmpty() ? table.name : table.reference) + QLatin1Char('.');
    const bool star = std::any_of(parts.items.cbegin(), parts.items.cend(),
                                  [](const jetsql::SelectItem& item) { return item.isStar; });
    QStringList key;
    for (const FieldDef& field : database.fields(table.name)) {
        if (field.autoNumber)
            key << field.name;
    }
    int added = 0;
    const auto add = [&](const QString& column, const QString& shownAs) {
        jetsql::SelectItem item;
        item.expression = qualifier + column;
        item.name = shownAs;
        parts.items << item;
        ++added;
    };
    if (key.isEmpty()) {
        // A table without a key: its rows are found again by their place in the table, as a file finds
        // them by their row number.
        add(QStringLiteral("ctid"), QStringLiteral("ctid"));
        return added;
    }
    for (const QString& field : std::as_const(key)) {
        const bool shown =
            star ||
            std::any_of(parts.items.cbegin(), parts.items.cend(), [&](const jetsql::SelectItem& item) {
                return item.expression.compare(qualifier + name(field), Qt::CaseInsensitive) == 0 ||
                       item.expression.compare(name(field), Qt::CaseInsensitive) == 0;
            });
        if (!shown)
            add(name(field), field);
    }
    return added;
}

std::unique_ptr<ServerSource> ServerSource::create(Database& database, const Statement& statement,
                                                   const jetsql::SelectParts* select, bool updatable,
                                                   DbError& error)
{
    std::unique_ptr<ServerSource> source(new ServerSource(database, statement));
    source->m_readOnly = !updatable;
    source->m_isSelect = select != nullptr;
    PgRows rows;
    error = source->open(&rows);
    if (!error.ok())
        return nullptr;

    // The server gives the names it was sent in lower case; the result shows them as the statement wrote
    // them.
    const bool plainItems =
        select != nullptr && std::none_of(select->items.cbegin(), select->items.cend(),
                                          [](const jetsql::SelectItem& item) { return item.isStar; });
    // A field named without an alias shows the table's own spelling of its name, as on a file.
    const QStringList& columnNames = statement.columnNames;
    QStringList shownNames = columnNames;
    QList<bool> aliased(columnNames.size(), true);
    QHash<QString, QString> spelled;
    if (select != nullptr) {
        for (const jetsql::SelectItem& item : select->items) {
            if (plainItems && columnNames.isEmpty()) {
                shownNames << item.name;
                aliased << !item.alias.isEmpty();
            }
            if (!item.isStar)
                spelled.insert(item.name.toLower(), item.name);
        }
    }
    const QHash<unsigned, ServerTable> tables =
        describeTables(*database.server(), rows, database.m_serverTableColumns);
    QList<unsigned> origins;
    const int shownColumns = std::max(0, int(rows.columns.size()) - statement.hiddenColumns);
    source->m_columnCount = int(rows.columns.size());
    if (!statement.key.isEmpty())
        source->m_keyColumn = source->m_columnCount - 1;
    for (int c = 0; c < rows.columns.size(); ++c) {
        const unsigned oid = rows.sourceTables.value(c);
        if (c >= shownColumns) {
            origins << oid;
            continue;
        }
        FieldInfo info;
        if (oid != 0) {
            const ServerTable table = tables.value(oid);
            info.def = database.field(table.name, table.columns.value(rows.sourceColumns.value(c)));
            if (!info.def.name.isEmpty()) {
                info.sourceTable = info.def.table.isEmpty() ? table.name : info.def.table;
                info.sourceField = info.def.name;
            }
        }
        if (c < shownNames.size() && (aliased.at(c) || info.def.name.isEmpty()))
            info.name = shownNames.at(c);
        else if (!info.def.name.isEmpty())
            info.name = info.def.name;
        else
            info.name = spelled.value(rows.columns.at(c), rows.columns.at(c));
        if (info.def.name.isEmpty()) {
            info.def.name = info.name;
            const QVariant sample = rows.rows.isEmpty() ? QVariant() : rows.rows.first().value(c);
            info.def.type = sample.typeId() == QMetaType::LongLong ? jettype::Long
                            : sample.typeId() == QMetaType::Double ? jettype::Double
                                                                   : jettype::Text;
        }
        source->m_fields << info;
        origins << oid;
    }

    // Written back by the primary key when the statement reads one table and shows all of the key.
    const bool oneTable = select != nullptr && select->tables.size() == 1 &&
                          !select->tables.first().isSubquery && !select->hasAggregates && !select->distinct &&
                          !select->hasUnion;
    if (updatable && oneTable && !origins.isEmpty() && !source->m_fields.isEmpty()) {
        const unsigned oid = origins.first();
        const ServerTable table = tables.value(oid);
        QStringList keyColumns = table.primaryKey;
        if (keyColumns.isEmpty() && rows.columns.mid(shownColumns).contains(QStringLiteral("ctid")))
            keyColumns << QStringLiteral("ctid");
        bool complete = !keyColumns.isEmpty();
        QList<int> keyIndex;
        for (const QString& key : std::as_const(keyColumns)) {
            int found = -1;
            for (int c = 0; c < rows.columns.size() && found < 0; ++c) {
                if (key == QLatin1String("ctid")
                        ? c >= shownColumns && rows.columns.at(c) == key
                        : origins.at(c) == oid && table.columns.value(rows.sourceColumns.value(c)) == key)
                    found = c;
            }
            complete = complete && found >= 0;
            keyIndex << found;
        }
        if (complete) {
            source->m_table = source->m_fields.first().sourceTable;
            source->m_keyIndex = keyIndex;
            source->m_keyColumns = keyColumns;
            for (int c = 0; c < source->m_fields.size(); ++c)
                source->m_fields[c].writable =
                    origins.at(c) == oid && !source->m_fields.at(c).sourceField.isEmpty();
        }
    }
    return source;
}

ServerSource::~ServerSource()
{
    if (!m_cursor.isEmpty() && m_database.server() != nullptr && m_database.server()->isConnected())
        m_database.server()->execute(QStringLiteral("CLOSE %1").arg(m_cursor));
}

std::unique_ptr<Recordset> ServerSource::openTable(Database& database, const QString& table,
                                                   const QString& index, DbError& error)
{
    const QList<FieldDef> fields = database.fields(table);
    if (fields.isEmpty()) {
        error =
            DbError::make(jeterror::TableNotFound, jetDescription(jeterror::TableNotFound, {table}), table);
        return nullptr;
    }
    // The index's fields, by the catalogue's names.
    QStringList indexFields;
    if (!index.isEmpty()) {
        PgRows rows;
        error = database.server()->execute(
            QStringLiteral(
                "SELECT a.attname FROM pg_index ix JOIN pg_class i ON i.oid = ix.indexrelid CROSS JOIN "
                "unnest(ix.indkey) WITH ORDINALITY AS k(n, o) JOIN pg_attribute a ON a.attrelid = "
                "ix.indrelid AND a.attnum = k.n WHERE ix.indrelid = to_regclass(?) AND (i.relname = ? OR "
                "(ix.indisprimary AND lower(?) = 'primarykey')) ORDER BY k.o"),
            {name(table), (table + QLatin1Char('.') + index).toLower(), index}, &rows);
        if (!error.ok())
            return nullptr;
        for (const QVariantList& row : std::as_const(rows.rows)) {
            for (const FieldDef& field : fields) {
                if (field.name.compare(row.value(0).toString(), Qt::CaseInsensitive) == 0)
                    indexFields << field.name;
            }
        }
        if (indexFields.isEmpty()) {
            error = DbError::make(jeterror::ItemNotFound, {}, table + QLatin1Char('.') + index);
            return nullptr;
        }
    }
    // In the index's order, the key breaking ties: read in windows.
    QStringList order;
    for (const QString& field : std::as_const(indexFields))
        order << name(field) + QStringLiteral(" NULLS FIRST");
    QString autoNumber;
    for (const FieldDef& field : fields) {
        if (field.autoNumber) {
            autoNumber = name(field.name);
            order << autoNumber;
        }
    }
    PgRows keys;
    database.server()->execute(
        QStringLiteral("SELECT a.attname FROM pg_index ix CROSS JOIN unnest(ix.indkey) AS k(n) "
                       "JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = k.n "
                       "WHERE ix.indrelid = to_regclass(?) AND ix.indisprimary"),
        {name(table)}, &keys);
    for (const QVariantList& key : std::as_const(keys.rows)) {
        const QString column = Dialect::postgres().identifier(key.value(0).toString());
        if (!order.contains(column))
            order << column;
    }
    const jetsql::TranslatedStatement translated =
        jetsql::translate(QStringLiteral("SELECT * FROM [%1]").arg(table), Dialect::postgres());
    jetsql::SelectParts select = translated.select;
    select.orderBy = order.join(QStringLiteral(", "));
    jetsql::SelectParts run = select;
    Statement statement;
    statement.hiddenColumns = database.isReadOnly() ? 0 : addRowKey(database, run);
    if (order == QStringList{autoNumber}) {
        statement.orderByKey(run, autoNumber);
    } else {
        statement.sql =
            select.orderBy.isEmpty() && statement.hiddenColumns == 0 ? translated.sql : run.toSql();
        run.orderBy.clear();
        statement.countSql = run.toSql();
        statement.ordered = !keys.rows.isEmpty();
    }
    auto source = create(database, statement, &select, !database.isReadOnly(), error);
    if (!source)
        return nullptr;
    source->m_indexName = index;
    source->m_indexFields = indexFields;
    return std::make_unique<Recordset>(database, RecordsetType::Table, table, std::move(source));
}

} // namespace quelmar::db
