#include "db/sqlite/keyedsource.h"

#include "db/catalogue.h"
#include "db/database.h"
#include "db/jetvalue.h"
#include "db/sql/validationrule.h"

#include <algorithm>

#include <sqlite3.h>

namespace quelmar::db {

using catalogue::quoteName;

namespace {

DbError notUpdatable()
{
    return DbError::make(jeterror::ReadOnly);
}

bool sameValue(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a == b;
}

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Writing

DbError KeyedSource::checkField(const FieldInfo& field, const QVariant& stored)
{
    const QString qualified = field.sourceTable + QLatin1Char('.') + field.sourceField;
    const FieldDef& def = field.def;
    const bool isNull = !stored.isValid() || stored.isNull();
    if (isNull && (def.required && !def.autoNumber))
        return DbError::make(jeterror::RequiredFieldNull,
                             jetDescription(jeterror::RequiredFieldNull, {qualified}));
    if (!isNull && stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text.isEmpty() && !def.allowZeroLength)
            return DbError::make(jeterror::ZeroLengthString,
                                 jetDescription(jeterror::ZeroLengthString, {qualified}));
        if (def.type == jettype::Text && def.size > 0 && text.size() > def.size)
            return DbError::make(3163,
                                 QStringLiteral("The field is too small to accept the amount of data you "
                                                "attempted to add.  Try inserting or pasting less data."));
    }
    if (def.validationRule.trimmed().isEmpty())
        return {};
    const QString condition = validationrule::condition(def.validationRule, QStringLiteral("?1"));
    if (condition.isEmpty())
        return {};
    SqliteStatement check(m_database.handle(), QStringLiteral("SELECT %1 IS NOT 0").arg(condition));
    check.bind({stored});
    if (check.step() && check.int64(0) == 0) {
        const QString text = def.validationText.isEmpty() ? jetDescription(jeterror::ValidationRuleViolated,
                                                                           {def.validationRule, qualified})
                                                          : def.validationText;
        return DbError::make(jeterror::ValidationRuleViolated, text);
    }
    return {};
}

DbError KeyedSource::update(qint64 position, const QVariantList& original, const QVariantList& values,
                            const QList<bool>& dirty)
{
    if (!m_writable)
        return notUpdatable();
    Transaction transaction(m_database);
    if (!transaction.error().ok())
        return transaction.error();

    DbError error;
    const qint64* at = keysAt(position, error);
    if (!at)
        return error.ok() ? DbError::make(jeterror::NoCurrentRecord) : error;
    const std::vector<qint64> keys(at, at + m_stride);
    // Someone else may have changed or deleted the row since it was read.
    QVariantList current;
    if (!rowByKeys(keys.data(), current, error))
        return error;
    for (int i = 0; i < current.size() && i < original.size(); ++i) {
        if (!sameValue(current.at(i), original.at(i)))
            return DbError::make(jeterror::ConcurrentChange);
    }

    for (int slot = 0; slot < m_stride; ++slot) {
        QStringList assignments;
        QVariantList bound;
        for (int i = 0; i < m_fields.size(); ++i) {
            const FieldInfo& field = m_fields.at(i);
            if (!dirty.value(i) || !field.writable || slotOf(field.sourceTable) != slot)
                continue;
            const QVariant stored = jetvalue::toStorage(values.at(i), field.type(), error);
            if (!error.ok())
                return error;
            error = checkField(field, stored);
            if (!error.ok())
                return error;
            assignments.append(quoteName(field.sourceField) + QStringLiteral(" = ?"));
            bound.append(stored);
        }
        if (assignments.isEmpty())
            continue;
        bound.append(keys[std::size_t(slot)]);
        error = m_database.executeNative(
            QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?")
                .arg(quoteName(m_slotTables.at(slot)), assignments.join(QStringLiteral(", "))),
            bound);
        if (!error.ok())
            return error;
    }
    return transaction.commit();
}

DbError KeyedSource::insert(const QVariantList& values, const QList<bool>& dirty, int& addedIndex)
{
    if (!m_writable)
        return notUpdatable();
    if (m_stride != 1)
        return DbError::make(jeterror::OperationNotSupported,
                             QStringLiteral("Cannot add records to a statement that joins tables."));
    DbError error;
    QStringList columns;
    QStringList marks;
    QVariantList bound;
    QStringList given;
    for (int i = 0; i < m_fields.size(); ++i) {
        const FieldInfo& field = m_fields.at(i);
        if (!field.writable)
            continue;
        given.append(field.sourceField);
        const QVariant stored = jetvalue::toStorage(values.at(i), field.type(), error);
        if (!error.ok())
            return error;
        error = checkField(field, stored);
        if (!error.ok())
            return error;
        if (!dirty.value(i) || !stored.isValid() || columns.contains(field.sourceField, Qt::CaseInsensitive))
            continue;
        columns.append(quoteName(field.sourceField));
        marks.append(QStringLiteral("?"));
        bound.append(stored);
    }
    // The fields the statement leaves out take their default values from the catalogue, as a new record of
    // the table would.
    for (const auto& [name, value] : m_database.defaultsOfOtherFields(m_slotTables.first(), given)) {
        columns.append(quoteName(name));
        marks.append(QStringLiteral("?"));
        bound.append(value);
    }
    const QString table = quoteName(m_slotTables.first());
    const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table)
                                          : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                .arg(table, columns.join(QStringLiteral(", ")),
                                                     marks.join(QStringLiteral(", ")));
    error = m_database.executeNative(sql, bound);
    if (!error.ok())
        return error;
    const qint64 rowid = sqlite3_last_insert_rowid(m_database.handle());
    if (m_strategy == Strategy::KeptKeys) {
        error =
            runSql(m_database.handle(),
                   QStringLiteral("INSERT INTO temp.%1 (k0) VALUES (?)").arg(quoteName(m_keyTable)), {rowid});
        if (!error.ok())
            return error;
        m_addedPositions.push_back(m_keptRows - qint64(m_removed.size()));
        ++m_keptRows;
        addedIndex = int(m_addedPositions.size()) - 1;
        return {};
    }
    // The statements leave the rows added here to the end.
    m_added.push_back(rowid);
    m_statements.clear();
    addedIndex = int(m_added.size()) - 1;
    return {};
}

void KeyedSource::shiftAfter(qint64 position)
{
    std::map<qint64, Window> windows;
    for (auto& [start, window] : m_windows) {
        if (start > position)
            window.start = start - 1;
        windows.emplace(window.start, std::move(window));
    }
    m_windows = std::move(windows);
    std::map<qint64, QVariantList> anchors;
    for (auto& [at, values] : m_anchors)
        anchors.emplace(at > position ? at - 1 : at, std::move(values));
    m_anchors = std::move(anchors);
    for (qint64& added : m_addedPositions) {
        if (added > position)
            --added;
    }
}

DbError KeyedSource::remove(qint64 position)
{
    if (!m_writable)
        return notUpdatable();
    DbError error;
    const qint64* at = keysAt(position, error);
    if (!at)
        return error.ok() ? DbError::make(jeterror::NoCurrentRecord) : error;
    // From a join, the row of the last table goes (the detail of a master-detail pair).
    const int slot = m_stride - 1;
    const qint64 key = at[slot];
    qint64 changed = 0;
    error = m_database.executeNative(
        QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quoteName(m_slotTables.at(slot))), {key},
        &changed);
    if (!error.ok())
        return error;
    if (changed == 0)
        return DbError::make(jeterror::RecordDeleted);

    // The rows after it move up one place.
    auto it = m_windows.upper_bound(position);
    if (it != m_windows.begin() && position < std::prev(it)->second.end()) {
        Window& window = std::prev(it)->second;
        const qint64 row = position - window.start;
        window.values.erase(window.values.begin() + row);
        window.keys.erase(window.keys.begin() + row * m_stride, window.keys.begin() + (row + 1) * m_stride);
        if (window.values.empty())
            m_windows.erase(std::prev(it));
        if (m_naturalCount > 0)
            --m_naturalCount;
        if (m_naturalEnd > 0)
            --m_naturalEnd;
        if (m_strategy == Strategy::KeptKeys) {
            const qint64 physical = physicalPosition(position);
            m_removed.insert(std::upper_bound(m_removed.begin(), m_removed.end(), physical), physical);
            std::erase(m_addedPositions, position);
        }
    } else if (m_strategy == Strategy::Keyset) {
        std::erase(m_added, key);
        m_statements.clear();
    }
    shiftAfter(position);
    return {};
}

} // namespace quelmar::db
