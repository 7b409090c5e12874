#include "db/catalogue.h"

#include "db/jetvalue.h"
#include "db/sql/dialect.h"
#include "db/sqlite/sqlitestatement.h"

namespace quelmar::db::catalogue {

QString quoteName(const QString& name)
{
    return Dialect::sqlite().identifier(name);
}

QVariantList catalogueRow(const FieldDef& field)
{
    const auto textOrNull = [](const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); };
    return {field.table,
            field.name,
            field.position,
            field.type,
            field.size,
            textOrNull(field.defaultValue),
            textOrNull(field.validationRule),
            textOrNull(field.validationText),
            field.required ? 1 : 0,
            field.allowZeroLength ? 1 : 0};
}

QList<FieldDef> readFields(sqlite3* handle, const QString& table)
{
    QList<FieldDef> fields;
    SqliteStatement info(handle,
                         QStringLiteral("SELECT name, type, \"notnull\", pk FROM pragma_table_info(?)"));
    info.bind({table});
    int primaryKeyColumns = 0;
    while (info.step()) {
        FieldDef field;
        field.table = table;
        field.name = info.value(0).toString();
        field.position = static_cast<int>(fields.size()) + 1;
        const QString declared = info.value(1).toString();
        field.type = jetvalue::typeFromDeclared(declared, &field.size);
        field.required = info.int64(2) != 0;
        if (info.int64(3) > 0) {
            ++primaryKeyColumns;
            field.autoNumber = declared.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
        }
        if (field.type == jettype::Text && field.size == 0)
            field.size = 255;
        fields.append(field);
    }
    if (primaryKeyColumns != 1) {
        for (FieldDef& field : fields)
            field.autoNumber = false;
    }

    SqliteStatement rows(handle,
                         QStringLiteral("SELECT \"FieldName\", \"Type\", \"Size\", \"DefaultValue\", "
                                        "\"ValidationRule\", \"ValidationText\", \"Required\", "
                                        "\"AllowZeroLength\" FROM \"MSysFields\" WHERE \"TableName\" = ?"));
    if (!rows.isValid())
        return fields; // a database without the catalogue table: declared columns only
    rows.bind({table});
    while (rows.step()) {
        const QString name = rows.value(0).toString();
        for (FieldDef& field : fields) {
            if (field.name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            if (!rows.isNull(1))
                field.type = static_cast<int>(rows.int64(1));
            if (!rows.isNull(2))
                field.size = static_cast<int>(rows.int64(2));
            field.defaultValue = rows.value(3).toString();
            field.validationRule = rows.value(4).toString();
            field.validationText = rows.value(5).toString();
            if (!rows.isNull(6))
                field.required = rows.int64(6) != 0;
            if (!rows.isNull(7))
                field.allowZeroLength = rows.int64(7) != 0;
        }
    }
    return fields;
}

} // namespace quelmar::db::catalogue
