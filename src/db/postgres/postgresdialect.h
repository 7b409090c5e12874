#pragma once

#include "db/sql/dialect.h"

namespace quelmar::db {

// The SQL of database servers: names folded to lower case; text columns are citext, so comparisons and
// ordering ignore case without COLLATE; LIKE and the Jet functions the server lacks go through the functions
// installed with the database; Null sorts first, as on a file.
class PostgresDialect final : public Dialect
{
public:
    PostgresDialect() = default;

    QString identifier(const QString& name) const override;

    // ---- The schema
    // Written in postgresschema.cpp.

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
