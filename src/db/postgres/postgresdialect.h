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

    // ---- The translator's choices

    SqlText caseless(const SqlText& text, bool computed) const override;
    QString caselessTerm(const QString& sql) const override;
    QString textEquals(const QString& value, const QString& text) const override;
    QString sortDirection(bool descending) const override;
    bool ordersGroups() const override;
    QString nullAsEmpty(const QString& sql) const override;
    SqlText like(const SqlText& value, const SqlText& pattern, bool negated) const override;
    SqlText modulo(const SqlText& left, const SqlText& right) const override;
    SqlText integerDivision(const SqlText& left, const SqlText& right) const override;
    QString realDividend(const QString& sql) const override;
    QString power(const QString& base, const QString& exponent) const override;
    QLatin1String functionPattern(JetFunction function) const override;
    QString str(const QString& value) const override;
    QString format(const QString& value, const QString& formatLiteral,
                   const jetfunctions::FormatSpec& spec) const override;
    QString dateAdd(const QString& intervalLiteral, jetfunctions::Interval interval, const QString& number,
                    const QString& date) const override;
    QString dateDiff(const QString& intervalLiteral, jetfunctions::Interval interval, const QString& first,
                     const QString& second) const override;
    QString datePart(const QString& intervalLiteral, jetfunctions::Interval interval,
                     const QString& date) const override;
    QString unnamedSubquery(QLatin1String kind, qsizetype number) const override;
    Qt::CaseSensitivity resultNameCase() const override;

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
