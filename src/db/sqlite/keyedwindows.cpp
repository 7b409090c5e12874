#include "db/sqlite/keyedsource.h"

#include "db/catalogue.h"
#include "db/database.h"
#include "db/sqlite/keyedkeys.h"

#include <algorithm>
#include <limits>

#include <sqlite3.h>

namespace quelmar::db {

using catalogue::quoteName;
using keyed::keyValue;
using keyed::NullKey;
using keyed::nullsOf;
using keysetsql::OrderTerm;

namespace {

constexpr qint64 Unbounded = std::numeric_limits<qint64>::max();
// How long values read with a window are trusted before the database is asked whether anyone wrote.
constexpr qint64 VersionCheckMs = 2;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Windows

QString KeyedSource::excludeAdded() const
{
    if (m_added.empty())
        return {};
    QStringList keys;
    for (qint64 key : m_added)
        keys.append(QString::number(key));
    return QStringLiteral("%1.rowid NOT IN (%2)")
        .arg(quoteName(m_slotReferences.first()), keys.join(QStringLiteral(", ")));
}

QString KeyedSource::windowSql(bool backward, const QList<bool>* nullBound, bool inclusive) const
{
    if (m_strategy == Strategy::KeptKeys) {
        QStringList columns;
        for (int slot = 0; slot < m_stride; ++slot)
            columns.append(QStringLiteral("k%1").arg(slot));
        return QStringLiteral("SELECT rowid, %1 FROM temp.%2 WHERE rowid >= ?1 ORDER BY rowid LIMIT ?2")
            .arg(columns.join(QStringLiteral(", ")), quoteName(m_keyTable));
    }
    const QList<OrderTerm> terms = backward ? keysetsql::reversed(m_order) : m_order;
    QStringList columns{m_select.selectList()};
    for (const OrderTerm& term : m_order)
        columns.append(term.expression);
    QStringList conditions;
    if (!m_select.where.isEmpty())
        conditions.append(QStringLiteral("(%1)").arg(m_select.where));
    if (nullBound)
        conditions.append(keysetsql::afterCondition(terms, *nullBound, 1, inclusive));
    if (const QString added = excludeAdded(); !added.isEmpty())
        conditions.append(added);
    const int limit = nullBound ? int(m_order.size()) + 1 : 1;
    QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), m_from);
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    return sql + QStringLiteral(" ORDER BY %1 LIMIT ?%2 OFFSET ?%3")
                     .arg(keysetsql::orderByText(terms))
                     .arg(limit)
                     .arg(limit + 1);
}

SqliteStatement* KeyedSource::windowStatement(bool backward, const QList<bool>* nullBound, bool inclusive,
                                              DbError& error)
{
    const QString sql = windowSql(backward, nullBound, inclusive);
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        SqliteStatement statement(m_database.handle(), sql);
        if (!statement.isValid()) {
            error = statement.error();
            return nullptr;
        }
        it = m_statements.emplace(sql, std::move(statement)).first;
    }
    return &it->second;
}

qint64 KeyedSource::dataVersion()
{
    if (!m_versionStatement.isValid())
        m_versionStatement = SqliteStatement(m_database.handle(), QStringLiteral("PRAGMA data_version"));
    if (m_versionStatement.step())
        m_version = m_versionStatement.int64(0);
    m_versionStatement.reset();
    m_versionAge.start();
    return m_version;
}

// Values read with a window show the database as it is while nobody has written since (a snapshot too, so
// that a row deleted meanwhile is noticed as it always was): this connection's own writes are counted by
// SQLite, and others' are told by the database's version, asked at most every few milliseconds (so that
// reading a window's rows one after another asks once).
bool KeyedSource::valuesServe(const Window& window)
{
    if (sqlite3_total_changes64(m_database.handle()) != window.changes)
        return false;
    if (!m_versionAge.isValid() || m_versionAge.elapsed() > VersionCheckMs)
        dataVersion();
    return m_version == window.version;
}

qint64 KeyedSource::forwardWindowRows(const Window* before, qint64 position)
{
    if (before && before->end() == position)
        m_followingRows = std::min(m_followingRows * 2, LongestWindowRows);
    else
        m_followingRows = WindowRows;
    return m_followingRows;
}

KeyedSource::Window* KeyedSource::keep(Window window)
{
    window.used = ++m_useTick;
    const qint64 start = window.start;
    Window* kept = &m_windows.insert_or_assign(start, std::move(window)).first->second;
    while (m_windows.size() > MaxWindows) {
        auto oldest = m_windows.begin();
        for (auto it = m_windows.begin(); it != m_windows.end(); ++it) {
            if (it->second.used < oldest->second.used)
                oldest = it;
        }
        // A window let go leaves its first row behind as a place to read from again.
        if (m_strategy == Strategy::Keyset && !oldest->second.values.empty())
            m_anchors[oldest->first] = oldest->second.first;
        m_windows.erase(oldest);
    }
    if (m_anchors.size() > MaxAnchors) {
        bool drop = false;
        for (auto it = m_anchors.begin(); it != m_anchors.end();) {
            it = drop ? m_anchors.erase(it) : std::next(it);
            drop = !drop;
        }
    }
    return kept;
}

KeyedSource::Window* KeyedSource::windowAt(qint64 position, DbError& error)
{
    if (position < 0)
        return nullptr;
    auto it = m_windows.upper_bound(position);
    if (it != m_windows.begin()) {
        Window& window = std::prev(it)->second;
        if (position < window.end()) {
            window.used = ++m_useTick;
            return &window;
        }
    }
    return m_strategy == Strategy::Keyset ? readKeyset(position, error) : readKeptKeys(position, error);
}

// Reads the window that holds the position from the nearest row whose place is known: forward from one before
// it (or from the first row), or backward from one after it (or from the last row).
KeyedSource::Window* KeyedSource::readKeyset(qint64 position, DbError& error)
{
    if (m_naturalEnd >= 0 && position >= m_naturalEnd)
        return nullptr;
    const auto next = m_windows.upper_bound(position);
    const Window* before = next == m_windows.begin() ? nullptr : &std::prev(next)->second;
    const Window* after = next == m_windows.end() ? nullptr : &next->second;
    const qint64 gapStart = before ? before->end() : 0;
    qint64 gapEnd = after ? after->start : Unbounded;
    if (m_naturalEnd >= 0)
        gapEnd = std::min(gapEnd, m_naturalEnd);

    // Forward: the first row the statement gives, and what it starts from.
    qint64 forwardFrom = 0;
    const QVariantList* forwardBound = nullptr;
    bool forwardInclusive = false;
    if (before) {
        forwardFrom = before->end();
        forwardBound = &before->last;
    }
    if (auto anchor = m_anchors.upper_bound(position); anchor != m_anchors.begin()) {
        --anchor;
        if (anchor->first >= forwardFrom) {
            forwardFrom = anchor->first;
            forwardBound = &anchor->second;
            forwardInclusive = true;
        }
    }
    // Backward: from the window after, an anchor after, or the last row.
    qint64 backwardFrom = -1;
    const QVariantList* backwardBound = nullptr;
    bool backwardInclusive = false;
    const bool backwardSeeks = keysetsql::hasLeadingRange(keysetsql::reversed(m_order));
    if (after && backwardSeeks) {
        backwardFrom = after->start - 1;
        backwardBound = &after->first;
    }
    if (auto anchor = m_anchors.lower_bound(position); anchor != m_anchors.end() && backwardSeeks &&
                                                       anchor->first < gapEnd &&
                                                       (backwardFrom < 0 || anchor->first < backwardFrom)) {
        backwardFrom = anchor->first;
        backwardBound = &anchor->second;
        backwardInclusive = true;
    }
    const qint64 knownCount = m_naturalEnd >= 0 ? m_naturalEnd : m_naturalCount;
    if (!after && knownCount > position && (backwardFrom < 0 || knownCount - 1 < backwardFrom)) {
        backwardFrom = knownCount - 1;
        backwardBound = nullptr;
        backwardInclusive = false;
    }
    const bool backward = backwardFrom >= position && backwardFrom - position < position - forwardFrom;

    const QVariantList* bound = backward ? backwardBound : forwardBound;
    const QList<bool> nulls = bound ? nullsOf(*bound) : QList<bool>();
    SqliteStatement* statement = windowStatement(backward, bound ? &nulls : nullptr,
                                                 backward ? backwardInclusive : forwardInclusive, error);
    if (!statement)
        return nullptr;
    const qint64 offset = backward ? backwardFrom - position : position - forwardFrom;
    const qint64 limit = backward ? std::min(WindowRows, position - gapStart + 1)
                                  : std::min(forwardWindowRows(before, position), gapEnd - position);

    Window window;
    window.version = dataVersion();
    window.changes = sqlite3_total_changes64(m_database.handle());
    statement->reset();
    int parameter = 1;
    if (bound) {
        for (const QVariant& value : *bound)
            statement->bind(parameter++, value);
    }
    statement->bind(parameter, limit);
    statement->bind(parameter + 1, offset);
    const int items = int(m_fields.size());
    const int terms = int(m_order.size());
    window.values.reserve(std::size_t(limit));
    window.keys.reserve(std::size_t(limit * m_stride));
    // The order's values are kept for the first and the last row only; the rowids of every row.
    const int ordered = terms - m_stride;
    QVariantList firstRead;
    QVariantList lastRead(ordered);
    while (statement->step()) {
        window.values.push_back(readRow(*statement, m_fields));
        for (int term = 0; term < ordered; ++term)
            lastRead[term] = statement->value(items + term);
        for (int slot = 0; slot < m_stride; ++slot) {
            const int column = items + ordered + slot;
            window.keys.push_back(statement->isNull(column) ? NullKey : statement->int64(column));
        }
        if (window.values.size() == 1)
            firstRead = lastRead;
    }
    error = statement->error();
    statement->reset();
    if (!error.ok())
        return nullptr;
    const qint64 rows = qint64(window.values.size());
    if (!backward && rows < limit && (rows > 0 || offset == 0) && gapEnd == Unbounded) {
        m_naturalEnd = position + rows; // the last row of the statement was read
        m_naturalCount = m_naturalEnd;
    }
    if (rows == 0)
        return nullptr;
    const auto withKeys = [&](QVariantList values, qint64 row) {
        values.detach();
        for (int slot = 0; slot < m_stride; ++slot)
            values.append(keyValue(window.keys[std::size_t(row * m_stride + slot)]));
        return values;
    };
    window.first = withKeys(firstRead, 0);
    window.last = withKeys(lastRead, rows - 1);
    if (backward) {
        std::reverse(window.values.begin(), window.values.end());
        std::swap(window.first, window.last);
        std::vector<qint64> keys;
        keys.reserve(window.keys.size());
        for (qint64 row = rows - 1; row >= 0; --row)
            keys.insert(keys.end(), window.keys.begin() + row * m_stride,
                        window.keys.begin() + (row + 1) * m_stride);
        window.keys = std::move(keys);
        window.start = position - rows + 1;
    } else {
        window.start = position;
    }
    Window* kept = keep(std::move(window));
    return position >= kept->start && position < kept->end() ? kept : nullptr;
}

qint64 KeyedSource::physicalPosition(qint64 position) const
{
    qint64 physical = position;
    for (qint64 removed : m_removed) {
        if (removed > physical)
            break;
        ++physical;
    }
    return physical;
}

// Kept keys: the window's rowids by their numbers, and each row by its rowids.
KeyedSource::Window* KeyedSource::readKeptKeys(qint64 position, DbError& error)
{
    const qint64 rows = m_keptRows - qint64(m_removed.size());
    if (position >= rows)
        return nullptr;
    const auto next = m_windows.upper_bound(position);
    const qint64 gapEnd = next == m_windows.end() ? rows : next->second.start;
    const qint64 limit = std::min(WindowRows, gapEnd - position);
    SqliteStatement* statement = windowStatement(false, nullptr, false, error);
    if (!statement)
        return nullptr;
    Window window;
    window.start = position;
    window.version = dataVersion();
    window.changes = sqlite3_total_changes64(m_database.handle());
    statement->reset();
    statement->bind(1, physicalPosition(position) + 1);
    statement->bind(2, limit + qint64(m_removed.size()));
    while (qint64(window.values.size()) < limit && statement->step()) {
        const qint64 physical = statement->int64(0) - 1;
        if (std::binary_search(m_removed.begin(), m_removed.end(), physical))
            continue;
        for (int slot = 0; slot < m_stride; ++slot)
            window.keys.push_back(statement->isNull(slot + 1) ? NullKey : statement->int64(slot + 1));
        window.values.emplace_back();
    }
    error = statement->error();
    statement->reset();
    if (!error.ok() || window.values.empty())
        return nullptr;
    for (std::size_t row = 0; row < window.values.size(); ++row) {
        DbError missing;
        if (!rowByKeys(&window.keys[row * std::size_t(m_stride)], window.values[row], missing) &&
            missing.number != jeterror::RecordDeleted) {
            error = missing;
            return nullptr;
        }
    }
    Window* kept = keep(std::move(window));
    return kept;
}

bool KeyedSource::rowByKeys(const qint64* keys, QVariantList& values, DbError& error)
{
    m_rowStatement.reset();
    for (int slot = 0; slot < m_stride; ++slot)
        m_rowStatement.bind(slot + 1, keyValue(keys[slot]));
    const bool found = m_rowStatement.step();
    if (found)
        values = readRow(m_rowStatement, m_fields);
    else
        error = m_rowStatement.error().ok() ? DbError::make(jeterror::RecordDeleted) : m_rowStatement.error();
    m_rowStatement.reset();
    return found;
}

void KeyedSource::forgetWindows()
{
    m_windows.clear();
    m_anchors.clear();
}

// ---------------------------------------------------------------------------------------------------------------
// Reading

const qint64* KeyedSource::keysAt(qint64 position, DbError& error)
{
    if (Window* window = windowAt(position, error))
        return &window->keys[std::size_t((position - window->start) * m_stride)];
    if (!error.ok() || m_added.empty())
        return nullptr;
    const qint64 added = position - naturalCount(error);
    if (!error.ok() || added < 0 || added >= qint64(m_added.size()))
        return nullptr;
    return &m_added[std::size_t(added)];
}

bool KeyedSource::hasRow(qint64 position, DbError& error)
{
    return keysAt(position, error) != nullptr;
}

bool KeyedSource::row(qint64 position, QVariantList& values, DbError& error, bool fresh)
{
    if (Window* window = windowAt(position, error)) {
        const std::size_t row = std::size_t(position - window->start);
        if (!fresh && !window->values[row].isEmpty() && valuesServe(*window)) {
            values = window->values[row];
            return true;
        }
        const std::vector<qint64> keys(window->keys.begin() + qint64(row) * m_stride,
                                       window->keys.begin() + qint64(row + 1) * m_stride);
        return rowByKeys(keys.data(), values, error);
    }
    const qint64* keys = keysAt(position, error);
    return keys && rowByKeys(keys, values, error);
}

bool KeyedSource::rows(qint64 first, qint64 count, QList<QVariantList>& rows, DbError& error)
{
    const qint64 end = first + count;
    qint64 position = first;
    bool gone = false;
    while (position < end) {
        Window* window = windowAt(position, error);
        if (!window) { // past the rows of the statement: the rows added here, if any
            if (!error.ok() || !Source::rows(position, end - position, rows, error))
                return false;
            break;
        }
        // Reading a row again by its key stays inside this window, so the window stays kept meanwhile.
        const bool serve = valuesServe(*window);
        for (const qint64 last = std::min(end, window->end()); position < last; ++position) {
            const QVariantList& kept = window->values[std::size_t(position - window->start)];
            if (serve && !kept.isEmpty()) {
                rows.append(kept);
                continue;
            }
            QVariantList values;
            if (!row(position, values, error, false)) {
                if (error.number != jeterror::RecordDeleted)
                    return false;
                error = {};
                gone = true;
                values = QVariantList(m_fields.size());
            }
            rows.append(values);
        }
    }
    if (gone && error.ok())
        error = DbError::make(jeterror::RecordDeleted);
    return true;
}

bool KeyedSource::addedRow(int addedIndex, QVariantList& values, DbError& error)
{
    if (m_strategy == Strategy::KeptKeys)
        return addedIndex >= 0 && addedIndex < int(m_addedPositions.size()) &&
               row(m_addedPositions[std::size_t(addedIndex)], values, error, true);
    return addedIndex >= 0 && addedIndex < int(m_added.size()) &&
           rowByKeys(&m_added[std::size_t(addedIndex)], values, error);
}

qint64 KeyedSource::positionOfAdded(int addedIndex, DbError& error)
{
    if (m_strategy == Strategy::KeptKeys)
        return addedIndex >= 0 && addedIndex < int(m_addedPositions.size())
                   ? m_addedPositions[std::size_t(addedIndex)]
                   : -1;
    if (addedIndex < 0 || addedIndex >= int(m_added.size()))
        return -1;
    return naturalCount(error) + addedIndex;
}

} // namespace quelmar::db
