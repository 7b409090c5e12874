// Measures the start-up to the menu on the offices of a small and a large company (a tenth of
// QUELMAR_BENCH_SUBSCRIBERS and all of it): the program started on the office's folder, as a person starts
// it, until its menu waits for the first choice. Beside it, in the same iteration, SQLite opening the same
// file and reading its schema. The time should not grow with the office.

#include "largeoffice.h"

#include "office/office.h"
#include "panels/mainform.h"
#include "session/session.h"
#include "shell/menuform.h"
#include "shell/startup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <optional>

using namespace quelmar;

namespace {

// What session.exitProcess throws, so that the program's end comes back to the benchmark.
struct ProgramEnded
{
};

// A person at the office: takes the time when the menu first waits, then ends the program from the menu's
// centre. Like a person, it does not hold the start-up until the background checks end.
class MenuTimer : public UserStandIn
{
public:
    explicit MenuTimer(const QElapsedTimer& started) : m_started(started) {}

    void act(const WaitContext& context) override
    {
        if (context.kind == WaitKind::Menu && !m_elapsedNs)
            m_elapsedNs = m_started.nsecsElapsed();
        if (context.respond && context.respond(QStringLiteral("menu"), QStringLiteral("98")))
            return;
        // Any other wait is no start-up to measure: the program is left there.
        m_unexpected = context.description;
        throw ProgramEnded{};
    }
    bool needsRepeatableRuns() const override { return false; }

    std::optional<qint64> elapsedNs() const { return m_elapsedNs; }
    QString unexpected() const { return m_unexpected; }

private:
    const QElapsedTimer& m_started;
    std::optional<qint64> m_elapsedNs;
    QString m_unexpected;
};

// The program from its start to its menu; the seconds it took, or nothing when it did not get there.
std::optional<double> startToMenu(const QString& folder, QString& problem)
{
    Session session;
    office::install(session);
    session.shell.WorkingFolder = QDir(folder);
    session.exitProcess = [](int) { throw ProgramEnded{}; };
    QElapsedTimer started;
    MenuTimer person(started);
    session.wait.setStandIn(&person);
    std::optional<double> seconds;
    {
        MainForm form(session);
        session.k = &form;
        form.show();
        started.start();
        try {
            startup::ProgramStart(session);
        } catch (const ProgramEnded&) {
        }
        if (person.elapsedNs())
            seconds = double(*person.elapsedNs()) * 1e-9;
        problem = person.unexpected();
        delete session.Mn;
        session.Mn = nullptr;
        session.k = nullptr;
    }
    return seconds;
}

// SQLite's own start on the same file: open it and read its schema.
double sqliteOpen(const QString& path)
{
    QElapsedTimer elapsed;
    elapsed.start();
    sqlite3* handle = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_exec(handle, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close_v2(handle);
    return double(elapsed.nsecsElapsed()) * 1e-9;
}

void BM_StartToMenu(benchmark::State& state)
{
    const QString database = bench::officeDatabase(int(state.range(0)));
    const QString folder = QFileInfo(database).absolutePath();
    double ours = 0;
    double sqlite = 0;
    for (auto _ : state) {
        QString problem;
        const std::optional<double> seconds = startToMenu(folder, problem);
        if (!seconds || !problem.isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("the menu did not come: ") + problem));
            return;
        }
        state.SetIterationTime(*seconds);
        ours += *seconds;
        sqlite += sqliteOpen(database);
    }
    const double iterations = double(state.iterations());
    state.counters["subscribers"] = double(state.range(0));
    state.counters["ours_ms"] = ours * 1000 / iterations;
    state.counters["sqlite_ms"] = sqlite * 1000 / iterations;
    state.counters["ratio"] = sqlite > 0 ? ours / sqlite : 0;
}
BENCHMARK(BM_StartToMenu)
    ->Arg(bench::smallSize())
    ->Arg(bench::largeSize())
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
