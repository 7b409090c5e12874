#pragma once

#include "db/dberror.h"
#include "db/fielddef.h"

#include <QList>
#include <QString>
#include <QStringList>

struct sqlite3;

// The field properties of the schema: kept in the table MSysFields, one row per field, which the dialect's
// statements make and write (Dialect::createCatalogueSql, insertCatalogueRowSql), and read back here with a
// file's declared columns.
namespace quelmar::db::catalogue {

inline constexpr auto TableName = "MSysFields";

// The catalogue's row of a field, in its column order.
QVariantList catalogueRow(const FieldDef& field);

// The fields of a table: declared columns, completed by the catalogue's rows where it has them.
QList<FieldDef> readFields(sqlite3* handle, const QString& table);

// A name quoted for SQLite, as written: "Situación Anterior" (Dialect::sqlite().identifier).
QString quoteName(const QString& name);

} // namespace quelmar::db::catalogue
