#include "db/sqlite/keyedsource.h"

#include "db/catalogue.h"
#include "db/database.h"
#include "db/jetvalue.h"
#include "db/sqlite/keyedkeys.h"

#include <algorithm>

namespace quelmar::db {

using catalogue::quoteName;
using keyed::keyValue;
using keyed::nullsOf;
using keysetsql::OrderTerm;

// ---------------------------------------------------------------------------------------------------------------
// Finding

qint64 KeyedSource::find(const QString& criterionSql, qint64 from, bool forward, DbError& error)
{
    return m_strategy == Strategy::Keyset ? findKeyset(criterionSql, from, forward, error)
                                          : findKeptKeys(criterionSql, from, forward, error);
}

// The first match after the row at `from` (or the last before it) by the statement's order, and its place by
// counting the rows between the two.
qint64 KeyedSource::findKeyset(const QString& criterionSql, qint64 from, bool forward, DbError& error)
{
    const auto matchesAdded = [&](std::size_t index) {
        SqliteStatement match(m_database.handle(),
                              QStringLiteral("SELECT 1 FROM %1 WHERE (%2) AND %3.rowid = ?")
                                  .arg(m_select.from, criterionSql, quoteName(m_slotReferences.first())));
        match.bind({m_added[index]});
        const bool found = match.step();
        if (!match.error().ok())
            error = match.error();
        return found;
    };
    const qint64 natural = naturalCount(error);
    if (!error.ok())
        return -1;
    // Rows added here come after the others.
    if (!forward) {
        for (qint64 i = qint64(m_added.size()) - 1; i >= 0 && error.ok(); --i) {
            if (natural + i <= from && matchesAdded(std::size_t(i)))
                return natural + i;
        }
        from = std::min(from, natural - 1);
    }
    if (from < 0 || !error.ok())
        return -1;
    if (from < natural || forward) {
        // The row at `from` bounds the search, unless the search starts at an end.
        const bool fromEnd = forward ? from == 0 : from == natural - 1;
        QVariantList bound;
        if (!fromEnd && from < natural) {
            Window* window = windowAt(from, error);
            if (!window)
                return -1;
            if (from == window->start) {
                bound = window->first;
            } else {
                // Only the ends of a window keep the order's values: read the row's from the database.
                const qint64 row = from - window->start;
                QStringList keys;
                for (int slot = 0; slot < m_stride; ++slot)
                    keys.append(QStringLiteral("%1.rowid IS ?%2")
                                    .arg(quoteName(m_slotReferences.at(slot)))
                                    .arg(slot + 1));
                QStringList terms;
                for (const OrderTerm& term : std::as_const(m_order))
                    terms.append(term.expression);
                SqliteStatement values(m_database.handle(),
                                       QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                           .arg(terms.join(QStringLiteral(", ")), m_select.from,
                                                keys.join(QStringLiteral(" AND "))));
                for (int slot = 0; slot < m_stride; ++slot)
                    values.bind(slot + 1, keyValue(window->keys[std::size_t(row * m_stride + slot)]));
                if (!values.step()) {
                    error = values.error().ok() ? DbError::make(jeterror::RecordDeleted) : values.error();
                    return -1;
                }
                for (int term = 0; term < int(m_order.size()); ++term)
                    bound.append(values.value(term));
            }
        }
        if (from < natural) {
            const QList<OrderTerm> order = forward ? m_order : keysetsql::reversed(m_order);
            QStringList terms;
            for (const OrderTerm& term : std::as_const(m_order))
                terms.append(term.expression);
            QStringList conditions{QStringLiteral("(%1)").arg(criterionSql)};
            if (!m_select.where.isEmpty())
                conditions.append(QStringLiteral("(%1)").arg(m_select.where));
            if (!bound.isEmpty())
                conditions.append(keysetsql::afterCondition(order, nullsOf(bound), 1, true));
            if (const QString added = excludeAdded(); !added.isEmpty())
                conditions.append(added);
            SqliteStatement match(m_database.handle(),
                                  QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                                      .arg(terms.join(QStringLiteral(", ")), m_from,
                                           conditions.join(QStringLiteral(" AND ")),
                                           keysetsql::orderByText(order)));
            match.bind(bound);
            if (match.step()) {
                QVariantList found;
                for (int term = 0; term < int(m_order.size()); ++term)
                    found.append(match.value(term));
                // The rows between the start and the match, by the order read the other way.
                const QList<OrderTerm> back = keysetsql::reversed(order);
                QStringList between;
                if (!m_select.where.isEmpty())
                    between.append(QStringLiteral("(%1)").arg(m_select.where));
                if (!bound.isEmpty())
                    between.append(keysetsql::afterCondition(order, nullsOf(bound), 1, true));
                between.append(keysetsql::afterCondition(back, nullsOf(found), int(bound.size()) + 1, false));
                if (const QString added = excludeAdded(); !added.isEmpty())
                    between.append(added);
                SqliteStatement count(m_database.handle(),
                                      QStringLiteral("SELECT count(*) FROM %1 WHERE %2")
                                          .arg(m_select.from, between.join(QStringLiteral(" AND "))));
                count.bind(bound + found);
                if (!count.step()) {
                    error = count.error();
                    return -1;
                }
                const qint64 start = bound.isEmpty() ? (forward ? 0 : natural - 1) : from;
                return forward ? start + count.int64(0) : start - count.int64(0);
            }
            if (!match.error().ok()) {
                error = match.error();
                return -1;
            }
        }
    }
    if (forward) {
        for (std::size_t i = 0; i < m_added.size() && error.ok(); ++i) {
            if (natural + qint64(i) >= from && matchesAdded(i))
                return natural + qint64(i);
        }
    }
    return -1;
}

qint64 KeyedSource::findKeptKeys(const QString& criterionSql, qint64 from, bool forward, DbError& error)
{
    const qint64 rows = m_keptRows - qint64(m_removed.size());
    if (rows == 0 || (forward && from >= rows))
        return -1;
    from = std::min(from, rows - 1);
    QStringList conditions;
    for (int slot = 0; slot < m_stride; ++slot)
        conditions.append(
            QStringLiteral("%1.rowid IS k.k%2").arg(quoteName(m_slotReferences.at(slot))).arg(slot));
    if (!m_select.where.isEmpty())
        conditions.append(QStringLiteral("(%1)").arg(m_select.where));
    conditions.append(QStringLiteral("(%1)").arg(criterionSql));
    conditions.append(forward ? QStringLiteral("k.rowid >= ?1") : QStringLiteral("k.rowid <= ?1"));
    SqliteStatement match(
        m_database.handle(),
        QStringLiteral("SELECT k.rowid FROM temp.%1 AS k, %2 WHERE %3 ORDER BY k.rowid %4 LIMIT 1")
            .arg(quoteName(m_keyTable), m_select.from, conditions.join(QStringLiteral(" AND ")),
                 forward ? QStringLiteral("ASC") : QStringLiteral("DESC")));
    match.bind({physicalPosition(from) + 1});
    if (!match.step()) {
        error = match.error();
        return -1;
    }
    const qint64 physical = match.int64(0) - 1;
    return physical -
           qint64(std::lower_bound(m_removed.begin(), m_removed.end(), physical) - m_removed.begin());
}

// ---------------------------------------------------------------------------------------------------------------
// Seeking, on a table in the order of one of its indexes

qint64 KeyedSource::seek(const QString& comparison, const QVariantList& keys, DbError& error)
{
    if (m_indexFields.isEmpty()) {
        error = DbError::make(jeterror::OperationNotSupported);
        return -1;
    }
    QStringList quoted;
    for (const QString& f : std::as_const(m_indexFields))
        quoted.append(quoteName(f));
    const keysetsql::SeekCondition condition = keysetsql::seekCondition(quoted, comparison, keys.size());
    if (condition.text.isEmpty()) {
        error = DbError::make(jeterror::InvalidOperation);
        return -1;
    }
    QVariantList bound;
    for (qsizetype i = 0; i < condition.used; ++i) {
        const FieldDef def = m_database.field(m_slotTables.first(), m_indexFields.at(i));
        bound.append(jetvalue::toStorage(keys.at(i), def.type, error));
        if (!error.ok())
            return -1;
    }
    const bool descending = condition.backwards;
    QStringList order;
    for (const QString& f : std::as_const(quoted))
        order.append(f + QStringLiteral(" COLLATE NOCASE") +
                     (descending ? QStringLiteral(" DESC") : QString()));
    order.append(descending ? QStringLiteral("rowid DESC") : QStringLiteral("rowid"));
    const QString sql =
        QStringLiteral("SELECT rowid FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
            .arg(quoteName(m_slotTables.first()), condition.text, order.join(QStringLiteral(", ")));
    SqliteStatement statement(m_database.handle(), sql);
    statement.bind(bound);
    if (!statement.step()) {
        error = statement.error();
        return -1;
    }
    SqliteStatement kept(
        m_database.handle(),
        QStringLiteral("SELECT rowid - 1 FROM temp.%1 WHERE k0 = ?").arg(quoteName(m_keyTable)));
    kept.bind({statement.int64(0)});
    if (!kept.step()) {
        error = kept.error();
        return -1;
    }
    const qint64 physical = kept.int64(0);
    return physical -
           qint64(std::lower_bound(m_removed.begin(), m_removed.end(), physical) - m_removed.begin());
}

} // namespace quelmar::db
