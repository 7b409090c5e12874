#pragma once

#include "db/sql/dialect.h"

namespace quelmar::db {

// The SQL of database files: names as written, COLLATE NOCASE where Jet compares text without regard to case,
// like() and the Jet functions SQLite lacks answered by the program's own functions (sqlitefunctions.h).
class SqliteDialect final : public Dialect
{
public:
    SqliteDialect() = default;

    QString identifier(const QString& name) const override;

    // ---- The schema
    // Written in sqliteschema.cpp.

    QStringList functionsSql() const override;
    QStringList createCatalogueSql() const override;
    QString insertCatalogueRowSql() const override;
    QStringList createStoredQuerySql(const QString& name, const QString& select) const override;
    QString insertStoredQuerySql() const override;
    QString columnType(const FieldDef& field) const override;
    QString continueAutoNumberSql(const QString& table, const QString& field) const override;
    QString rowIdentity() const override;
    QString refersToARow(const QString& value, int type) const override;
    QList<Trigger> referenceTriggers(const Reference& reference) const override;
    bool isReferenceTrigger(const QString& name) const override;
    QStringList dropReferenceTriggerSql(const Trigger& trigger, bool replaced) const override;

private:
    QString autoNumberColumn() const override;
    QStringList keepIndexNameSql(const QString& index, const QString& given) const override;
    QStringList containsIndexSql(const QString& index, const QString& table,
                                 const QString& field) const override;
    QStringList numberingSql(const QString& name, const QString& table, const FieldDef& field) const override;
    QString sameKey(const QString& key, int keyType, const QString& value, int valueType) const override;
    QString nullSafeDiffers() const override;
};

} // namespace quelmar::db
