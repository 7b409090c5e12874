// The copy of an office's database from its file to a new database on a server (as `quelmar-admin copy`
// makes it), beside psql loading the same rows with \copy from files and building the same indexes, in the
// same iteration (see serveroffice.h). The files are written once, before the timing, from the office the
// benchmarks keep on the server.

#include "largeoffice.h"
#include "serveroffice.h"

#include "db/database.h"
#include "db/databasecopy.h"
#include "db/postgres/pgconnection.h"
#include "db/sql/dialect.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QUrl>

using namespace quelmar;

namespace {

// The schema psql loads into, beside the office's own tables.
const QString PsqlSchema = QStringLiteral("bench_psql_copy");

QString uriOf(const QString& database)
{
    QUrl url(bench::serverUri());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

QString quoted(const QString& name)
{
    return db::Dialect::postgres().identifier(name);
}

// What psql needs to load the office's rows as the copy loads them: a file of each table's rows, and the
// statements that make the tables (empty) and their indexes in a schema of their own.
struct PsqlLoad
{
    QTemporaryDir files;
    QStringList makeTables;
    QStringList load;
};

bool preparePsqlLoad(db::PgConnection& office, bench::Psql& psql, PsqlLoad& plan, QString& failure)
{
    db::PgRows tables;
    db::PgRows indexes;
    db::DbError error = office.execute(
        QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                       "WHERE c.relkind = 'r' AND n.nspname = 'public' AND c.relname NOT LIKE 'msys%'"),
        {}, &tables);
    if (error.ok())
        error = office.execute(
            QStringLiteral("SELECT pg_get_indexdef(x.indexrelid) FROM pg_index x JOIN pg_class c ON c.oid = "
                           "x.indrelid JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = "
                           "'public' AND c.relname NOT LIKE 'msys%'"),
            {}, &indexes);
    if (!error.ok()) {
        failure = error.description;
        return false;
    }
    QStringList exports;
    plan.makeTables = {QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;").arg(PsqlSchema),
                       QStringLiteral("CREATE SCHEMA %1;").arg(PsqlSchema)};
    for (const QVariantList& row : std::as_const(tables.rows)) {
        const QString table = quoted(row.value(0).toString());
        const QString file = plan.files.filePath(row.value(0).toString() + QStringLiteral(".copy"));
        exports << QStringLiteral("\\copy public.%1 TO '%2'").arg(table, file);
        plan.makeTables << QStringLiteral("CREATE TABLE %1.%2 (LIKE public.%2 INCLUDING DEFAULTS INCLUDING "
                                          "CONSTRAINTS INCLUDING IDENTITY);")
                               .arg(PsqlSchema, table);
        plan.load << QStringLiteral("\\copy %1.%2 FROM '%3'").arg(PsqlSchema, table, file);
    }
    for (const QVariantList& row : std::as_const(indexes.rows))
        plan.load << row.value(0).toString().replace(QStringLiteral(" ON public."),
                                                     QStringLiteral(" ON %1.").arg(PsqlSchema)) +
                         QLatin1Char(';');
    if (!psql.run(exports)) {
        failure = psql.failure();
        return false;
    }
    return true;
}

// The whole office, file to server: the tables with their rows, indexes, rules, numbering, references and
// stored queries. The target database is made empty before each copy, outside the timing, as psql's tables
// are.
void BM_CopyOfficeToServer(benchmark::State& state)
{
    const int subscribers = int(state.range(0));
    auto office = bench::openServerOffice(state, subscribers);
    if (!office)
        return;
    bench::Psql psql(bench::serverOfficeUri(subscribers));
    if (!psql.isReady()) {
        state.SkipWithError(qPrintable(QStringLiteral("psql did not start: ") + psql.failure()));
        return;
    }
    PsqlLoad plan;
    QString failure;
    if (!preparePsqlLoad(*office->server(), psql, plan, failure)) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    db::DbError error;
    auto admin = db::PgConnection::open(bench::serverUri(), error);
    if (!admin) {
        state.SkipWithError(qPrintable(error.description));
        return;
    }
    const QString target = QStringLiteral("quelmar_bench_copy_%1").arg(subscribers);
    const QString source = bench::officeDatabase(subscribers);
    bench::ServerPaired paired(state);
    for (auto _ : state) {
        state.PauseTiming();
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(target));
        error = admin->execute(
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(target));
        if (!error.ok() || !psql.run(plan.makeTables)) {
            state.SkipWithError(qPrintable(error.ok() ? psql.failure() : error.description));
            break;
        }
        state.ResumeTiming();
        paired.ours([&] { error = db::copyDatabase(source, uriOf(target)); });
        if (!error.ok()) {
            state.SkipWithError(qPrintable(error.description));
            break;
        }
        paired.psql([&] {
            if (!psql.run(plan.load))
                state.SkipWithError(qPrintable(psql.failure()));
        });
    }
    psql.run({QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;").arg(PsqlSchema)});
    admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(target));
}
BENCHMARK(BM_CopyOfficeToServer)
    ->Arg(bench::largeSize())
    ->ArgNames({"subscribers"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
