#include "db/references.h"

#include "core/relationrules.h"
#include "db/database.h"
#include "db/postgres/pgconnection.h"
#include "db/sqlite/sqlitestatement.h"

#include <QHash>
#include <QRegularExpression>

namespace quelmar::db {

namespace {

// The related table of a relation's table part, without the condition the choice grid may carry.
QString relatedTable(const QString& tablePart)
{
    static const QRegularExpression where(QStringLiteral("\\s+WHERE\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString table = tablePart.section(where, 0, 0).trimmed();
    if (table.startsWith(QLatin1Char('[')) && table.endsWith(QLatin1Char(']')))
        table = table.mid(1, table.size() - 2).trimmed();
    return table;
}

// The rows that name a row, with the counter key of the table when it has one.
QString rowKeyOf(Database& database, const QString& table, QString* label)
{
    for (const FieldDef& field : database.fields(table)) {
        if (field.autoNumber) {
            *label = field.name + QStringLiteral(" = ");
            return database.dialect().identifier(field.name);
        }
    }
    *label = QStringLiteral("fila ");
    return database.dialect().rowIdentity();
}

// The reference triggers the database has, by name: a file's whole statements, a server's functions.
DbError presentTriggers(Database& database, QHash<QString, Dialect::Trigger>& present)
{
    const Dialect& dialect = database.dialect();
    const auto found = [&](const QString& name, const QString& table, const QString& text) {
        if (dialect.isReferenceTrigger(name))
            present.insert(name, {name, table, text, {}});
    };
    if (database.isServer()) {
        PgRows rows;
        const DbError error = database.server()->execute(
            QStringLiteral(
                "SELECT t.tgname, c.relname, p.prosrc FROM pg_trigger t JOIN pg_class c ON c.oid = "
                "t.tgrelid JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_proc p ON p.oid = "
                "t.tgfoid WHERE NOT t.tgisinternal AND n.nspname = current_schema()"),
            {}, &rows);
        for (const QVariantList& row : std::as_const(rows.rows))
            found(row.value(0).toString(), row.value(1).toString(), row.value(2).toString());
        return error;
    }
    SqliteStatement rows(
        database.handle(),
        QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger'"));
    while (rows.step())
        found(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString());
    return rows.error();
}

// The same trigger: on the same table (as the database names it), with the same text.
bool sameTrigger(const Dialect::Trigger& a, const Dialect::Trigger& b)
{
    return a.table.compare(b.table, Qt::CaseInsensitive) == 0 && a.text == b.text;
}

} // namespace

QList<Reference> references(Database& database)
{
    // The tables of this database, read once, by their names without regard to case (a table reached in
    // another file is listed but is not this database's).
    QStringList tables;
    QHash<QString, QString> byName;
    for (const TableInfo& info : database.tables()) {
        if (database.hasTable(info.name)) {
            tables.append(info.name);
            byName.insert(info.name.toLower(), info.name);
        }
    }
    QList<Reference> found;
    for (const QString& table : std::as_const(tables)) {
        for (const FieldDef& field : database.fields(table)) {
            if (!field.isRelation())
                continue;
            const std::optional<relation::RelationDef> definition =
                relation::parseRelation(field.defaultValue);
            if (!definition)
                continue;
            // The related table as the database names it.
            const QString related = byName.value(relatedTable(definition->table).toLower());
            if (related.isEmpty())
                continue;
            const FieldDef key = database.field(related, definition->keyField());
            if (key.name.isEmpty())
                continue;
            found.append({table, field.name, field.type, related, key.name, key.type});
        }
    }
    return found;
}

QList<BrokenReference> brokenReferences(Database& database, DbError& error)
{
    error = {};
    QList<BrokenReference> broken;
    const Dialect& dialect = database.dialect();
    for (const Reference& reference : references(database)) {
        QString label;
        // The rows by a name of their own: in a table that refers to itself, the related rows are the same
        // table's.
        const QString rowKey = QStringLiteral("referring.") + rowKeyOf(database, reference.table, &label);
        const QString field = QStringLiteral("referring.") + dialect.identifier(reference.field);
        const QString sql =
            QStringLiteral(
                "SELECT CAST(%1 AS text), CAST(%2 AS text) FROM %3 AS referring WHERE %4 AND %5 ORDER BY %1")
                .arg(rowKey, field, dialect.identifier(reference.table),
                     dialect.refersToARow(field, reference.fieldType),
                     dialect.lacksRelated(reference, field));
        QList<QStringList> rows;
        if (database.isServer()) {
            PgRows found;
            error = database.server()->execute(sql, {}, &found);
            for (const QVariantList& row : std::as_const(found.rows))
                rows.append({row.value(0).toString(), row.value(1).toString()});
        } else {
            SqliteStatement statement(database.handle(), sql);
            while (statement.step())
                rows.append({statement.value(0).toString(), statement.value(1).toString()});
            error = statement.error();
        }
        if (!error.ok())
            return broken;
        for (const QStringList& row : std::as_const(rows))
            broken.append(
                {reference.table, label + row.at(0), reference.field, row.at(1), reference.related});
    }
    return broken;
}

DbError Database::ensureReferences()
{
    if (m_readOnly)
        return {};
    const Dialect& sql = dialect();
    QHash<QString, Dialect::Trigger> wanted;
    for (const Reference& reference : references(*this)) {
        for (const Dialect::Trigger& trigger : sql.referenceTriggers(reference))
            wanted.insert(trigger.name, trigger);
    }
    QHash<QString, Dialect::Trigger> present;
    if (DbError error = presentTriggers(*this, present))
        return error;
    QStringList statements;
    for (auto it = present.cbegin(); it != present.cend(); ++it) {
        const auto found = wanted.constFind(it.key());
        if (found != wanted.cend() && sameTrigger(*found, *it))
            continue;
        statements << sql.dropReferenceTriggerSql(*it, found != wanted.cend());
    }
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto found = present.constFind(it.key());
        if (found != present.cend() && sameTrigger(*found, *it))
            continue;
        statements << it->create;
    }
    if (statements.isEmpty())
        return {};
    Transaction transaction(*this);
    if (!transaction.error().ok())
        return transaction.error();
    for (const QString& statement : std::as_const(statements)) {
        if (DbError error = executeNative(statement, {}))
            return error;
    }
    return transaction.commit();
}

} // namespace quelmar::db
