// A whole office database copied from a file to a server and back.

#include "pgtestserver.h"
#include "testdatabase.h"
#include "testtables.h"

#include "../filesizelimit.h"

#include "db/databasecopy.h"
#include "db/sqlite/sqlitestatement.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTime>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace quelmar::db {
namespace {

using namespace Qt::StringLiterals;

// A table's rows as lines, sorted: the copy keeps rows, not the order a statement without ORDER BY shows.
QStringList sortedRows(Database& database, const QString& source)
{
    DbError error;
    auto rows = database.openRecordset(source, RecordsetType::Snapshot, error);
    EXPECT_TRUE(rows) << source.toStdString() << ": " << error.description.toStdString();
    if (!rows)
        return {};
    QStringList lines = testing::rowsOf(*rows).split(QLatin1Char('\n'));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A table whose rows the database numbers within their group, with an index named after no field.
TableDef numberedTable()
{
    TableDef turnos;
    turnos.name = QStringLiteral("Turnos");
    FieldDef grupo = testsupport::field("Grupo", jettype::Text, 10);
    FieldDef numero = testsupport::field("Numero", jettype::Long);
    numero.numberedWithin = grupo.name;
    turnos.fields = {grupo, numero, testsupport::field("Nota", jettype::Text, 40)};
    turnos.indexes = {{QStringLiteral("PorGrupoYNumero"), {grupo.name, numero.name}, true, false}};
    return turnos;
}

// The database's own names of its indexes, sorted.
QStringList indexNames(Database& database)
{
    DbError error;
    QStringList names;
    if (database.isServer()) {
        PgRows rows;
        database.server()->execute(
            QStringLiteral(
                "SELECT coalesce(obj_description(c.oid, 'pg_class'), c.relname) FROM pg_class c JOIN "
                "pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'i' AND n.nspname = "
                "current_schema() AND c.relname NOT LIKE '%pkey' AND c.relname NOT LIKE 'msys%'"),
            {}, &rows);
        for (const QVariantList& row : std::as_const(rows.rows))
            names << row.value(0).toString();
    } else {
        SqliteStatement list(
            database.handle(),
            QStringLiteral("SELECT substr(name, instr(name, '.') + 1) FROM sqlite_master WHERE "
                           "type = 'index' AND sql IS NOT NULL AND tbl_name NOT LIKE 'MSys%'"));
        while (list.step())
            names << list.value(0).toString();
    }
    names.sort();
    return names;
}

// A row written without its number gets the next of its group.
QString numberedRows(Database& database)
{
    for (const char* grupo : {"A", "A", "B"})
        EXPECT_TRUE(database
                        .execute(QStringLiteral("INSERT INTO Turnos (Grupo, Nota) VALUES (?, 'nuevo')"),
                                 {QString::fromLatin1(grupo)})
                        .ok());
    const QStringList rows =
        sortedRows(database, QStringLiteral("SELECT Grupo, Numero FROM Turnos WHERE Nota = 'nuevo'"));
    return rows.join(QLatin1Char(' '));
}

// A new database of the test's own on the test server, dropped when the test ends.
class ServerTarget
{
public:
    explicit ServerTarget(const char* what)
        : m_name(QStringLiteral("quelmar_copy_%1_%2")
                     .arg(QString::fromLatin1(what))
                     .arg(QCoreApplication::applicationPid()))
    {
        QUrl url(testing::testServerUri());
        url.setPath(QLatin1Char('/') + m_name);
        m_uri = url.toString();
    }
    ~ServerTarget()
    {
        DbError error;
        if (auto admin = PgConnection::open(testing::testServerUri(), error))
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }
    ServerTarget(const ServerTarget&) = delete;
    ServerTarget& operator=(const ServerTarget&) = delete;

    QString uri() const { return m_uri; }
    // Whether the server has the database at all.
    bool exists() const
    {
        DbError error;
        PgRows found;
        if (auto admin = PgConnection::open(testing::testServerUri(), error))
            admin->execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {m_name}, &found);
        return !found.rows.isEmpty();
    }

private:
    QString m_name;
    QString m_uri;
};

// Every value of a statement's rows, as the program reads them.
QList<QVariantList> valuesOf(Database& database, const QString& sql)
{
    DbError error;
    QList<QVariantList> rows;
    auto recordset = database.openRecordset(sql, RecordsetType::Snapshot, error);
    EXPECT_TRUE(recordset) << sql.toStdString() << ": " << error.description.toStdString();
    for (; recordset && !recordset->eof(); recordset->moveNext()) {
        QVariantList row;
        for (int i = 0; i < recordset->fieldCount(); ++i)
            row << recordset->value(i);
        rows << row;
    }
    return rows;
}

// A table with a field of every type, keyed by an AutoNumber.
TableDef everyTypeTable()
{
    TableDef raros;
    raros.name = QStringLiteral("Raros");
    FieldDef clave = testsupport::field("Clave", jettype::Long);
    clave.autoNumber = true;
    raros.fields = {clave,
                    testsupport::field("Texto", jettype::Text, 255),
                    testsupport::field("Nota", jettype::Memo),
                    testsupport::field("Largo", jettype::Long),
                    testsupport::field("Corto", jettype::Integer),
                    testsupport::field("Octeto", jettype::Byte),
                    testsupport::field("SiNo", jettype::Boolean),
                    testsupport::field("Moneda", jettype::Currency),
                    testsupport::field("Simple", jettype::Single),
                    testsupport::field("Doble", jettype::Double),
                    testsupport::field("Fecha", jettype::Date)};
    return raros;
}

// A table of many rows, more than the copy sends to a server at once.
TableDef readingsTable()
{
    TableDef lecturas;
    lecturas.name = QStringLiteral("Lecturas");
    FieldDef clave = testsupport::field("Clave", jettype::Long);
    clave.autoNumber = true;
    FieldDef valor = testsupport::field("Valor", jettype::Double);
    valor.validationRule = QStringLiteral(">=0");
    valor.validationText = QStringLiteral("La lectura no puede ser negativa");
    lecturas.fields = {clave, testsupport::field("Texto", jettype::Text, 80), valor,
                       testsupport::field("Fecha", jettype::Date)};
    return lecturas;
}

// Fills Lecturas with that many rows, numbered from 1, each with a text that changes from row to row.
void addReadings(Database& database, int count)
{
    DbError error;
    Transaction transaction(database);
    auto insert = database.prepare(
        QStringLiteral("INSERT INTO Lecturas (Texto, Valor, Fecha) VALUES (?, ?, ?)"), error);
    ASSERT_TRUE(insert) << error.description.toStdString();
    for (int i = 1; i <= count; ++i) {
        error = insert->run({QStringLiteral("lectura número %1\tcon\\marcas\n").arg(i), i * 0.25,
                             QDate(2020, 1, 1).addDays(i % 2000)});
        ASSERT_TRUE(error.ok()) << error.description.toStdString();
    }
    ASSERT_TRUE(transaction.commit().ok());
}

TEST(DatabaseCopy, AFileCopiedToAServerAndBackHasEveryTableRowForRow)
{
    if (testing::testServerUri().isEmpty())
        GTEST_SKIP() << "no PostgreSQL test server: QUELMAR_TEST_PG_URI is not set (scripts/test.sh sets it)";
    testing::TestDatabase original;
    ASSERT_TRUE(
        original.db()
            .createStoredQuery(QStringLiteral("Conectados"),
                               QStringLiteral("SELECT Nombre FROM Clientes WHERE Situación = 'Conectado'"))
            .ok());
    ASSERT_TRUE(original.db().createTables({numberedTable()}).ok());
    original.exec(QStringLiteral("INSERT INTO Turnos (Grupo, Numero, Nota) VALUES ('A', 7, 'viejo')"));
    const QString name = QStringLiteral("quelmar_copy_%1").arg(QCoreApplication::applicationPid());
    QUrl url(testing::testServerUri());
    url.setPath(QLatin1Char('/') + name + QStringLiteral(".mdb")); // as an office names its database
    const QString server = url.toString();
    const QString back = original.folder() + QStringLiteral("/Copia.mdb");

    QList<std::pair<QString, qint64>> counts;
    DbError error = copyDatabase(original.path(), server, &counts);
    ASSERT_TRUE(error.ok()) << error.description.toStdString();
    EXPECT_TRUE(counts.contains({QStringLiteral("Clientes"), 5}));
    error = copyDatabase(server, back);
    ASSERT_TRUE(error.ok()) << error.description.toStdString();
    // The target must be new.
    EXPECT_EQ(copyDatabase(original.path(), server).number, 3204);

    {
        auto onServer = Database::open(server, {}, error);
        ASSERT_TRUE(onServer) << error.description.toStdString();
        auto copied = Database::open(back, {}, error);
        ASSERT_TRUE(copied) << error.description.toStdString();
        int tables = 0;
        for (const TableInfo& table : original.db().tables()) {
            if (table.name.startsWith(QLatin1String("MSys")))
                continue;
            ++tables;
            SCOPED_TRACE(table.name.toStdString());
            const QStringList rows = sortedRows(original.db(), table.name);
            EXPECT_EQ(sortedRows(*onServer, table.name), rows);
            EXPECT_EQ(sortedRows(*copied, table.name), rows);
            EXPECT_EQ(copied->fields(table.name).size(), original.db().fields(table.name).size());
            for (const FieldDef& field : original.db().fields(table.name)) {
                const FieldDef kept = copied->field(table.name, field.name);
                EXPECT_EQ(kept.type, field.type) << field.name.toStdString();
                EXPECT_EQ(kept.validationRule, field.validationRule) << field.name.toStdString();
                EXPECT_EQ(kept.defaultValue, field.defaultValue) << field.name.toStdString();
                EXPECT_EQ(kept.autoNumber, field.autoNumber) << field.name.toStdString();
            }
        }
        EXPECT_EQ(tables, 4);
        // Indexes keep their names as they were given, and numbered fields their numbering, both ways.
        EXPECT_EQ(indexNames(*onServer), indexNames(original.db()));
        EXPECT_EQ(indexNames(*copied), indexNames(original.db()));
        EXPECT_EQ(numberedRows(*onServer), QStringLiteral("A|8 A|9 B|1"));
        EXPECT_EQ(numberedRows(*copied), QStringLiteral("A|8 A|9 B|1"));
        EXPECT_EQ(sortedRows(*copied, QStringLiteral("&Conectados")),
                  sortedRows(original.db(), QStringLiteral("&Conectados")));
        // The server's AutoNumber goes on after the rows copied.
        ASSERT_TRUE(onServer->execute(QStringLiteral("INSERT INTO Clientes (Nombre) VALUES ('Nueva')")).ok());
        EXPECT_EQ(sortedRows(*onServer, QStringLiteral("SELECT Clave FROM Clientes WHERE Nombre = 'Nueva'")),
                  QStringList{QStringLiteral("6")});
    }
    if (auto admin = PgConnection::open(testing::testServerUri(), error))
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
}

// The values a server's copy has to write as text and read back: texts with the marks of that text (tabs,
// line ends, backslashes, "\N"), quotes and accents, Null in every type, the ends of every number's range and
// dates with and without a time; the file copied back from the server has them too.
TEST(DatabaseCopy, EveryKindOfValueComesBackFromTheServerAsItWas)
{
    if (testing::testServerUri().isEmpty())
        GTEST_SKIP() << "no PostgreSQL test server: QUELMAR_TEST_PG_URI is not set (scripts/test.sh sets it)";
    testing::TestDatabase original;
    ASSERT_TRUE(original.db().createTables({everyTypeTable()}).ok());
    const QVariant none;
    const QList<QVariantList> rows = {
        // Texts with what the copy's text format escapes, and texts that look like its marks.
        {u"con\ttabulador"_s, u"dos\nlíneas\r\ny retorno\r"_s, 1, 1, 1, true, 1.5, 1.5, 1.5,
         QDate(2024, 3, 1)},
        {u"barra \\ invertida\\"_s, u"\\N"_s, 2, 2, 2, false, 2.0, 2.0, 2.0, QDate(2024, 3, 2)},
        {u"\\N"_s, u"\\.\n\\.\n"_s, 3, 3, 3, true, 3.0, 3.0, 3.0, QDate(2024, 3, 3)},
        {u"comillas 'simples' y \"dobles\""_s, u"acentos: ñandú, pingüino, €, 東京"_s, 4, 4, 4, false, 4.0,
         4.0, 4.0, QDate(2024, 3, 4)},
        // An empty text is not Null.
        {u""_s, u""_s, 0, 0, 0, false, 0.0, 0.0, 0.0, QDate(2024, 3, 5)},
        // Null in every field.
        {none, none, none, none, none, none, none, none, none, none},
        // The ends of every range.
        {u"mínimos"_s, u"x"_s, -2147483647 - 1, -32768, 0, false, -99999999999.9999, -3.4e38, -1e308,
         QDate(100, 1, 1)},
        {u"máximos"_s, u"y"_s, 2147483647, 32767, 255, true, 99999999999.9999, 3.4e38, 1e308,
         QDate(9999, 12, 31)},
        // Decimals a short text would round, numbers near zero, and dates with a time.
        {u"decimales"_s, u"z"_s, 7, 7, 7, true, 12.3456, 0.1, 0.1,
         QDateTime(QDate(2024, 3, 1), QTime(10, 30, 45))},
        {u"pequeños"_s, u"w"_s, -7, -7, 7, false, 0.0001, 1.17549435e-38, 2.2250738585072014e-308,
         QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59))},
    };
    for (const QVariantList& row : rows)
        original.exec(QStringLiteral("INSERT INTO Raros (Texto, Nota, Largo, Corto, Octeto, SiNo, Moneda, "
                                     "Simple, Doble, Fecha) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      row);
    ServerTarget server("values");
    const QString back = original.folder() + QStringLiteral("/Copia.mdb");
    DbError error = copyDatabase(original.path(), server.uri());
    ASSERT_TRUE(error.ok()) << error.description.toStdString();
    error = copyDatabase(server.uri(), back);
    ASSERT_TRUE(error.ok()) << error.description.toStdString();

    auto onServer = Database::open(server.uri(), {}, error);
    ASSERT_TRUE(onServer) << error.description.toStdString();
    auto copied = Database::open(back, {}, error);
    ASSERT_TRUE(copied) << error.description.toStdString();
    const QString all = QStringLiteral("SELECT * FROM Raros ORDER BY Clave");
    const QList<QVariantList> written = valuesOf(original.db(), all);
    ASSERT_EQ(written.size(), rows.size());
    for (const auto& [what, database] :
         {std::pair{"server", onServer.get()}, std::pair{"back", copied.get()}}) {
        const QList<QVariantList> read = valuesOf(*database, all);
        ASSERT_EQ(read.size(), written.size()) << what;
        for (qsizetype r = 0; r < read.size(); ++r) {
            for (qsizetype f = 0; f < read.at(r).size(); ++f)
                EXPECT_EQ(read.at(r).at(f), written.at(r).at(f))
                    << what << ", row " << r << ", field " << everyTypeTable().fields.at(f).name.toStdString()
                    << ": " << read.at(r).at(f).toString().toStdString() << " instead of "
                    << written.at(r).at(f).toString().toStdString();
        }
    }
}

// A table larger than what goes to the server at once arrives whole, its AutoNumber goes on after it, and
// the copy tells how far it went while it goes.
TEST(DatabaseCopy, ATableOfManyRowsArrivesWholeAndItsProgressIsTold)
{
    if (testing::testServerUri().isEmpty())
        GTEST_SKIP() << "no PostgreSQL test server: QUELMAR_TEST_PG_URI is not set (scripts/test.sh sets it)";
    testing::TestDatabase original;
    ASSERT_TRUE(original.db().createTables({readingsTable()}).ok());
    constexpr int Rows = 30000;
    addReadings(original.db(), Rows);
    ServerTarget server("many");
    QList<std::pair<QString, qint64>> counts;
    QList<CopyProgress> told;
    const DbError error = copyDatabase(original.path(), server.uri(), &counts, [&](const CopyProgress& step) {
        if (step.table == QLatin1String("Lecturas"))
            told << step;
    });
    ASSERT_TRUE(error.ok()) << error.description.toStdString();
    EXPECT_TRUE(counts.contains({QStringLiteral("Lecturas"), Rows}));
    ASSERT_GT(told.size(), 2);
    for (qsizetype i = 1; i < told.size(); ++i)
        EXPECT_GT(told.at(i).rows, told.at(i - 1).rows);
    EXPECT_TRUE(
        std::none_of(told.cbegin(), told.cend() - 1, [](const CopyProgress& p) { return p.finished; }));
    EXPECT_TRUE(told.last().finished);
    EXPECT_EQ(told.last().rows, Rows);

    DbError openError;
    auto onServer = Database::open(server.uri(), {}, openError);
    ASSERT_TRUE(onServer) << openError.description.toStdString();
    EXPECT_EQ(sortedRows(*onServer, QStringLiteral("Lecturas")),
              sortedRows(original.db(), QStringLiteral("Lecturas")));
    ASSERT_TRUE(
        onServer->execute(QStringLiteral("INSERT INTO Lecturas (Texto, Valor) VALUES ('nueva', 1)")).ok());
    EXPECT_EQ(sortedRows(*onServer, QStringLiteral("SELECT Clave FROM Lecturas WHERE Texto = 'nueva'")),
              QStringList{QString::number(Rows + 1)});
}

// A row the server refuses, or a value the copy cannot convert, fails the copy with its own error wherever it
// lies in a long table, and the server keeps nothing of the copy.
TEST(DatabaseCopy, ARowThatCannotBeCopiedFailsTheCopyAndLeavesNothing)
{
    if (testing::testServerUri().isEmpty())
        GTEST_SKIP() << "no PostgreSQL test server: QUELMAR_TEST_PG_URI is not set (scripts/test.sh sets it)";
    constexpr int Rows = 20000;
    struct Case
    {
        const char* what;
        int row;
        const char* change; // written as it is, past the file's own rules
        int number;
        const char* description;
    };
    const Case cases[] = {
        {"refused, first", 1, "Valor = -1", jeterror::ValidationRuleViolated,
         "La lectura no puede ser negativa"},
        {"refused, last", Rows, "Valor = -1", jeterror::ValidationRuleViolated,
         "La lectura no puede ser negativa"},
        {"not a date, in the middle", Rows / 2, "Fecha = 'mucho'", jeterror::DataTypeConversion, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TestDatabase original;
        ASSERT_TRUE(original.db().createTables({readingsTable()}).ok());
        addReadings(original.db(), Rows);
        runSql(original.db().handle(), QStringLiteral("PRAGMA ignore_check_constraints = ON"));
        ASSERT_TRUE(runSql(original.db().handle(), QStringLiteral("UPDATE Lecturas SET %1 WHERE Clave = %2")
                                                       .arg(QString::fromLatin1(c.change))
                                                       .arg(c.row))
                        .ok());
        ServerTarget server("refused");
        const DbError error = copyDatabase(original.path(), server.uri());
        EXPECT_EQ(error.number, c.number) << error.description.toStdString();
        if (c.description != nullptr) {
            EXPECT_EQ(error.description.toStdString(), c.description);
        }
        EXPECT_FALSE(server.exists());
    }
}

// A copy that fails half-way leaves no file under the target's name, nor any part of one, and can be done
// again once the disk has room.
TEST(DatabaseCopy, AFailedCopyToAFileLeavesNothingAndCanBeDoneAgain)
{
    testing::TestDatabase original;
    Transaction notes(original.db());
    for (int i = 0; i < 4000; ++i)
        original.exec(
            QStringLiteral("INSERT INTO Parametros (Clase, Secuen, Nombre, Contenido) VALUES ('N', ?, "
                           "'nota', ?)"),
            {i, QStringLiteral("contenido de la nota %1 ").arg(i).repeated(4)});
    ASSERT_TRUE(notes.commit().ok());
    QTemporaryDir folder;
    const QString target = folder.filePath(QStringLiteral("Quelmar.mdb"));
    for (const rlim_t bytesLeft : {rlim_t(8 * 1024), rlim_t(128 * 1024), rlim_t(512 * 1024)}) {
        SCOPED_TRACE(bytesLeft);
        DbError error;
        {
            const testsupport::FileSizeLimit full(bytesLeft);
            error = copyDatabase(original.path(), target);
        }
        EXPECT_EQ(error.number, jeterror::DiskError) << error.description.toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
    const DbError again = copyDatabase(original.path(), target);
    ASSERT_TRUE(again.ok()) << again.description.toStdString();
    DbError openError;
    auto copied = Database::open(target, {}, openError);
    ASSERT_TRUE(copied) << openError.description.toStdString();
    EXPECT_EQ(sortedRows(*copied, QStringLiteral("SELECT Count(*) FROM Parametros WHERE Clase = 'N'")),
              QStringList{QStringLiteral("4000")});
}

// A copy to a server that fails half-way leaves the server as it found it: the database the copy made is
// dropped, and one that was there before holds no office again; either way the copy can be done again.
TEST(DatabaseCopy, AFailedCopyToAServerLeavesItAsItWasAndCanBeDoneAgain)
{
    if (testing::testServerUri().isEmpty())
        GTEST_SKIP() << "no PostgreSQL test server: QUELMAR_TEST_PG_URI is not set (scripts/test.sh sets it)";
    testing::TestDatabase original;
    // A row the server's rule refuses, which the file took before its rule was there.
    runSql(original.db().handle(), QStringLiteral("PRAGMA ignore_check_constraints = ON"));
    original.exec(QStringLiteral("INSERT INTO Clientes (Nombre, Unidades) VALUES ('Fuera de regla', 99)"));
    DbError error;
    auto admin = PgConnection::open(testing::testServerUri(), error);
    ASSERT_TRUE(admin) << error.description.toStdString();
    for (const bool thereBefore : {false, true}) {
        SCOPED_TRACE(thereBefore ? "a database that was there" : "a database the copy makes");
        const QString name = QStringLiteral("quelmar_copy_failed_%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(int(thereBefore));
        QUrl url(testing::testServerUri());
        url.setPath(QLatin1Char('/') + name);
        const QString server = url.toString();
        if (thereBefore) {
            ASSERT_TRUE(admin->execute(QStringLiteral("CREATE DATABASE %1").arg(name)).ok());
        }

        error = copyDatabase(original.path(), server);
        EXPECT_EQ(error.number, jeterror::ValidationRuleViolated) << error.description.toStdString();
        PgRows found;
        admin->execute(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {name}, &found);
        EXPECT_EQ(found.rows.size(), thereBefore ? 1 : 0);
        if (thereBefore) {
            DbError openError;
            auto left = PgConnection::open(server, openError);
            ASSERT_TRUE(left) << openError.description.toStdString();
            PgRows tables;
            left->execute(
                QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = current_schema()"), {},
                &tables);
            EXPECT_EQ(tables.rows.value(0).value(0).toLongLong(), 0);
        }

        original.exec(QStringLiteral("DELETE FROM Clientes WHERE Unidades = 99"));
        error = copyDatabase(original.path(), server);
        EXPECT_TRUE(error.ok()) << error.description.toStdString();
        original.exec(
            QStringLiteral("INSERT INTO Clientes (Nombre, Unidades) VALUES ('Fuera de regla', 99)"));
        admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    }
}

} // namespace
} // namespace quelmar::db
