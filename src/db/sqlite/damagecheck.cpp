#include "db/sqlite/damagecheck.h"

#include "db/sqlite/sqlitestatement.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace quelmar::db::files {

namespace {

// The most findings that are kept for the error log.
constexpr int Findings = 10;
// Virtual machine steps between two looks at the deadline and at the request to stop.
constexpr int ProgressSteps = 1000;

struct Limits
{
    QDeadlineTimer deadline;
    const std::atomic_bool* stop = nullptr;
};

int stopWhenAsked(void* context)
{
    const auto* limits = static_cast<const Limits*>(context);
    return limits->stop->load(std::memory_order_relaxed) || limits->deadline.hasExpired() ? 1 : 0;
}

// A read-only connection of the check's own, closed when it goes.
class ReadingConnection
{
public:
    explicit ReadingConnection(const QString& path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_handle,
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            sqlite3_close_v2(m_handle);
            m_handle = nullptr;
        }
    }
    ~ReadingConnection() { sqlite3_close_v2(m_handle); }
    ReadingConnection(const ReadingConnection&) = delete;
    ReadingConnection& operator=(const ReadingConnection&) = delete;

    sqlite3* handle() const { return m_handle; }

private:
    sqlite3* m_handle = nullptr;
};

} // namespace

DbError quickCheck(const QString& databasePath, int timeLimitMs, const std::atomic_bool& stop)
{
    const ReadingConnection connection(databasePath);
    if (!connection.handle())
        return {};
    sqlite3_extended_result_codes(connection.handle(), 1);
    Limits limits{QDeadlineTimer(timeLimitMs), &stop};
    sqlite3_progress_handler(connection.handle(), ProgressSteps, &stopWhenAsked, &limits);
    QStringList findings;
    SqliteStatement check(connection.handle(), QStringLiteral("PRAGMA quick_check(%1)").arg(Findings));
    while (check.step())
        findings.append(check.value(0).toString().simplified());
    // Stopped, out of time, or kept from the file by anything else than damage: nothing was found.
    if (!check.error().ok() && check.error().number != jeterror::CorruptDatabase)
        return {};
    if (check.error().ok() && findings == QStringList{QStringLiteral("ok")})
        return {};
    if (findings.isEmpty())
        findings.append(QStringLiteral("the file cannot be read"));
    return DbError::make(jeterror::CorruptDatabase,
                         jetDescription(jeterror::CorruptDatabase, {QDir::toNativeSeparators(databasePath)}) +
                             QStringLiteral(" Quick check: ") + findings.join(QStringLiteral("; ")));
}

} // namespace quelmar::db::files
