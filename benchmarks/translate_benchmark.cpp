// The translator of the system's SQL on statements the office runs (lists, a crosstab, a payment's writes, a
// name search), beside SQLite compiling the translated text (sqlite3_prepare_v2) on the office's file: the
// ratio says what translation adds to the cost of a statement before its first row.

#include "largeoffice.h"
#include "paired.h"

#include "db/database.h"
#include "db/sql/jetsql.h"

#include <benchmark/benchmark.h>

#include <sqlite3.h>

using namespace quelmar;

namespace {

const char* const statements[] = {
    "SELECT Suscriptores.Nombre, Suscriptores.Contrato, Suscriptores.Clase, Unidades, "
    "Suscriptores.Situación, "
    "Suscriptores.Instalación, Poste, Suscriptores.Vencimiento, Suscriptores.Calle, Suscriptores.Colonia, "
    "Suscriptores.Teléfono, Suscriptores.Observaciones FROM Suscriptores",
    "SELECT DISTINCTROW Suscriptores.Instalación,Suscriptores.Nombre, Suscriptores.Calle, "
    "Suscriptores.Colonia "
    "FROM Suscriptores WHERE Suscriptores.Situación = 'Conectado' ORDER BY Suscriptores.Instalación DESC",
    "SELECT Nombre,Contrato,Teléfono, Vencimiento,Situación,Clase FROM Suscriptores WHERE Vencimiento < "
    "#12-11-2026# AND Situación = 'Conectado' ORDER BY Vencimiento, Nombre",
    "SELECT Suscriptores.Nombre, Sum(Pagos.Cantidad) as Total FROM Suscriptores INNER JOIN Pagos ON "
    "Suscriptores.Clave = Pagos.Suscriptor WHERE Pagos.Fecha >= #01-01-2026# AND Pagos.Fecha <= #12-31-2026# "
    "GROUP BY Suscriptores.Nombre ORDER BY Sum(Pagos.Cantidad) DESC",
    "TRANSFORM Count(*) AS Suma SELECT Suscriptores.Colonia, Count(*) AS Total FROM Suscriptores GROUP BY "
    "Suscriptores.Colonia PIVOT Suscriptores.Situación",
    "SELECT Nombre, Contrato, Calle & ' ' & Colonia AS Dirección, Format(Vencimiento, 'dd-mmm-yyyy') AS "
    "Vence, "
    "IIf(IsNull(Teléfono), 'Sin teléfono', Teléfono) AS Tel FROM Suscriptores WHERE Nombre LIKE '*ana*' "
    "ORDER BY Nombre",
    "INSERT INTO Pagos (Suscriptor, Fecha, Concepto, Cantidad, Ticket) VALUES (17, #12-11-2026 10:30:00#, "
    "'Renta', 360, 4512)",
    "UPDATE Suscriptores SET Vencimiento = DateAdd('m', 1, Vencimiento), Situación = 'Conectado' WHERE Clave "
    "= 17",
    "SELECT Pagos.Fecha, Sum(Pagos.Cantidad) AS Total From Pagos WHERE Pagos.Fecha >= #01-01-2026# AND "
    "Pagos.Fecha <= #01-31-2026# GROUP BY Pagos.Fecha",
};

void translateAll(const db::Dialect& dialect)
{
    for (const char* statement : statements) {
        const db::jetsql::TranslatedStatement translated =
            db::jetsql::translate(QString::fromUtf8(statement), dialect);
        benchmark::DoNotOptimize(translated.sql.size() + translated.select.from.size());
    }
}

// The translated texts SQLite is given (a crosstab's as the recordset runs it, with the pivot values of a
// small office).
QList<QByteArray> translatedTexts()
{
    QList<QByteArray> texts;
    for (const char* statement : statements) {
        const db::jetsql::TranslatedStatement translated =
            db::jetsql::translate(QString::fromUtf8(statement));
        const QString sql = translated.kind == db::jetsql::StatementKind::Crosstab
                                ? db::jetsql::crosstabSql(translated.crosstab, {QStringLiteral("Conectado"),
                                                                                QStringLiteral("Cortado")})
                                : translated.sql;
        texts << sql.toUtf8();
    }
    return texts;
}

void BM_TranslateOfficeStatements(benchmark::State& state)
{
    auto database = bench::openOffice(state, bench::smallSize());
    if (!database)
        return;
    const QList<QByteArray> texts = translatedTexts();
    const bool server = state.range(0) != 0;
    bench::Paired paired(state);
    for (auto _ : state) {
        paired.ours([&] { translateAll(server ? db::Dialect::postgres() : db::Dialect::sqlite()); });
        paired.sqlite([&] {
            for (const QByteArray& text : texts) {
                sqlite3_stmt* statement = nullptr;
                if (sqlite3_prepare_v2(database->handle(), text.constData(), int(text.size()), &statement,
                                       nullptr) != SQLITE_OK)
                    state.SkipWithError(sqlite3_errmsg(database->handle()));
                sqlite3_finalize(statement);
            }
        });
    }
}
BENCHMARK(BM_TranslateOfficeStatements)->Arg(0)->Arg(1)->ArgNames({"server"})->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
