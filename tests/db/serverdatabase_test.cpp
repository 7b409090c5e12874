// Database and Recordset on a PostgreSQL server, named by a URI where a file's path would be.

#include "pgtestserver.h"

#include "testtables.h"

#include "db/database.h"
#include "db/databasecopy.h"
#include "db/postgres/serversource.h"
#include "db/recordset.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace quelmar::db {
namespace {

using testing::testServerUri;

using testsupport::field;

QList<TableDef> schema()
{
    TableDef clientes;
    clientes.name = QStringLiteral("Clientes");
    FieldDef clave = field("Clave", jettype::Long);
    clave.autoNumber = true;
    FieldDef nombre = field("Nombre", jettype::Text, 40);
    nombre.required = true;
    FieldDef unidades = field("Unidades", jettype::Integer);
    unidades.validationRule = QStringLiteral("Between 1 And 50");
    unidades.validationText = QStringLiteral("Las unidades van de 1 a 50");
    unidades.defaultValue = QStringLiteral("1");
    FieldDef activo = field("Activo", jettype::Boolean);
    activo.defaultValue = QStringLiteral("True");
    clientes.fields = {clave, nombre, unidades, field("Fecha de Alta", jettype::Date), activo};

    TableDef cobros;
    cobros.name = QStringLiteral("Cobros");
    cobros.fields = {field("Ticket", jettype::Long), field("Cliente", jettype::Long),
                     field("Monto", jettype::Currency), field("Estación", jettype::Text, 20)};
    cobros.indexes = {{QStringLiteral("Ticket"), {QStringLiteral("Ticket")}, true, false}};

    TableDef parametros;
    parametros.name = QStringLiteral("Parametros");
    FieldDef secuen = field("Secuen", jettype::Long);
    secuen.numberedWithin = QStringLiteral("Clase");
    parametros.fields = {field("Clase", jettype::Text, 20), secuen, field("Nombre", jettype::Text, 50),
                         field("Contenido", jettype::Text, 255)};
    parametros.indexes = {
        {QStringLiteral("Clase"), {QStringLiteral("Clase"), QStringLiteral("Secuen")}, false, false}};
    return {clientes, cobros, parametros};
}

// The test server's URI naming another database (or another user and password).
QString uriFor(const QString& database, const QString& password = {})
{
    QUrl url(testServerUri());
    url.setPath(QLatin1Char('/') + database);
    if (!password.isEmpty())
        url.setPassword(password);
    return url.toString();
}

class ServerDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (testServerUri().isEmpty())
            GTEST_SKIP()
                << "no PostgreSQL test server: QUELMAR_TEST_PG_URI is not set (scripts/test.sh sets it)";
        static int serial = 0;
        m_name = QStringLiteral("quelmar_office_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
        DbError error;
        m_db = Database::create(uriFor(m_name), error);
        ASSERT_TRUE(m_db) << error.description.toStdString();
        ASSERT_TRUE(m_db->createTables(schema()).ok());
        exec("INSERT INTO Clientes (Nombre, Unidades, [Fecha de Alta]) VALUES ('Ana', 3, #03/01/2024#)");
        exec("INSERT INTO Clientes (Nombre, Unidades, [Fecha de Alta], Activo) VALUES ('beto', 5, Null, "
             "False)");
        exec("INSERT INTO Parametros (Clase, Nombre, Contenido) VALUES ('Ticket', 'Ultimo', '100')");
        exec("INSERT INTO Parametros (Clase, Nombre, Contenido) VALUES ('Ticket', 'Otro', '7')");
    }

    void TearDown() override
    {
        m_db.reset();
        if (m_name.isEmpty())
            return;
        DbError error;
        if (auto admin = PgConnection::open(testServerUri(), error))
            admin->execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name));
    }

    void exec(const char* jet)
    {
        const DbError error = m_db->execute(QString::fromUtf8(jet));
        ASSERT_TRUE(error.ok()) << jet << ": " << error.description.toStdString();
    }

    std::unique_ptr<Recordset> open(const char* jet, RecordsetType type)
    {
        DbError error;
        auto recordset = m_db->openRecordset(QString::fromUtf8(jet), type, error);
        EXPECT_TRUE(recordset) << jet << ": " << error.description.toStdString();
        return recordset;
    }

    QString m_name;
    std::unique_ptr<Database> m_db;
};

TEST_F(ServerDatabaseTest, TheCatalogueKeepsNamesAndRulesAsGiven)
{
    EXPECT_TRUE(m_db->isServer());
    QStringList names;
    for (const TableInfo& table : m_db->tables())
        names << table.name;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Clientes"), QStringLiteral("Cobros"), QStringLiteral("MSysFields"),
                           QStringLiteral("MSysQueries"), QStringLiteral("Parametros")}));
    const FieldDef alta = m_db->field(QStringLiteral("clientes"), QStringLiteral("FECHA DE ALTA"));
    EXPECT_EQ(alta.name, QStringLiteral("Fecha de Alta"));
    EXPECT_EQ(alta.type, jettype::Date);
    EXPECT_TRUE(m_db->field(QStringLiteral("Clientes"), QStringLiteral("Clave")).autoNumber);
    EXPECT_EQ(m_db->field(QStringLiteral("Clientes"), QStringLiteral("Unidades")).validationRule,
              QStringLiteral("Between 1 And 50"));
    // Numbered within its class, by the server.
    auto rows = open("SELECT Secuen FROM Parametros ORDER BY Secuen", RecordsetType::Snapshot);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), 2);
    EXPECT_EQ(rows->value(0).toLongLong(), 1);
    rows->moveNext();
    EXPECT_EQ(rows->value(0).toLongLong(), 2);
}

TEST_F(ServerDatabaseTest, RecordsetsShowValuesAndNamesAsOnAFile)
{
    auto rows =
        open("SELECT Clave, Nombre, [Fecha de Alta], Activo, Unidades * 2 AS Doble FROM Clientes ORDER BY "
             "Nombre",
             RecordsetType::Snapshot);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->field(2).name, QStringLiteral("Fecha de Alta"));
    EXPECT_EQ(rows->field(2).sourceTable, QStringLiteral("Clientes"));
    EXPECT_EQ(rows->field(4).name, QStringLiteral("Doble"));
    EXPECT_EQ(rows->value(QStringLiteral("Fecha de Alta")), QVariant(QDate(2024, 3, 1)));
    EXPECT_EQ(rows->value(QStringLiteral("Activo")), QVariant(true));
    EXPECT_EQ(rows->value(QStringLiteral("Doble")).toLongLong(), 6);
    EXPECT_FALSE(rows->isUpdatable());
    EXPECT_TRUE(rows->findFirst(QStringLiteral("Nombre = 'BETO'")));
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 2);
    EXPECT_FALSE(rows->value(QStringLiteral("Fecha de Alta")).isValid());

    // "*" gives the names the catalogue keeps.
    auto all = open("Clientes", RecordsetType::Dynaset);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->field(0).name, QStringLiteral("Clave"));
    EXPECT_EQ(all->recordCount(), 2);
}

TEST_F(ServerDatabaseTest, DynasetsWriteByTheKeyAndRulesRefuseWithTheirText)
{
    auto rows = open("SELECT * FROM Clientes", RecordsetType::Dynaset);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->isUpdatable());
    ASSERT_TRUE(rows->edit().ok());
    ASSERT_TRUE(rows->setValue(QStringLiteral("Unidades"), 9).ok());
    ASSERT_TRUE(rows->update().ok());

    ASSERT_TRUE(rows->addNew().ok());
    ASSERT_TRUE(rows->setValue(QStringLiteral("Nombre"), QStringLiteral("Carla")).ok());
    ASSERT_TRUE(rows->update().ok()) << rows->lastError().description.toStdString();

    ASSERT_TRUE(rows->addNew().ok());
    ASSERT_TRUE(rows->setValue(QStringLiteral("Nombre"), QStringLiteral("Dora")).ok());
    rows->setValue(QStringLiteral("Unidades"), 80);
    const DbError refused = rows->update();
    EXPECT_EQ(refused.number, jeterror::ValidationRuleViolated);
    EXPECT_EQ(refused.description, QStringLiteral("Las unidades van de 1 a 50"));
    rows->cancelUpdate();

    auto check =
        open("SELECT Nombre, Unidades, Activo FROM Clientes ORDER BY Clave", RecordsetType::Snapshot);
    ASSERT_TRUE(check);
    QStringList seen;
    for (; !check->eof(); check->moveNext())
        seen << check->value(0).toString() + QLatin1Char('|') + check->value(1).toString() +
                    QLatin1Char('|') + check->value(2).toString();
    // The new row took the catalogue's defaults.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Ana|9|true"), QStringLiteral("beto|5|false"),
                                 QStringLiteral("Carla|1|true")}));

    rows->moveFirst();
    ASSERT_TRUE(rows->remove().ok());
    EXPECT_EQ(open("Clientes", RecordsetType::Snapshot)->recordCount(), 2);
}

// A dynaset whose statement does not show what finds its rows again (a table without a key, or a key left
// out of the list) still adds, edits twice and deletes rows, as on a file.
TEST_F(ServerDatabaseTest, DynasetsWriteWhenTheStatementDoesNotShowTheKey)
{
    struct Case
    {
        const char* statement;
        const char* table;
        const char* field; // the field written
        const char* keep;  // a second field, its value kept
    };
    const Case cases[] = {
        {"SELECT Monto, [Estación] FROM Cobros WHERE Cliente = 7", "Cobros", "Monto", "Estación"},
        {"SELECT Cobros.Monto, Cobros.[Estación] FROM Cobros WHERE Cobros.Cliente = 7", "Cobros", "Monto",
         "Estación"},
        {"SELECT * FROM Cobros WHERE Cliente = 7", "Cobros", "Monto", "Estación"},
        {"SELECT Unidades, Nombre FROM Clientes WHERE Nombre = 'Caja 7'", "Clientes", "Unidades", "Nombre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        exec("DELETE FROM Cobros");
        exec("DELETE FROM Clientes WHERE Nombre = 'Caja 7'");
        if (QString::fromUtf8(c.table) == QStringLiteral("Cobros"))
            exec("INSERT INTO Cobros (Ticket, Cliente, Monto, [Estación]) VALUES (1, 7, 10, 'Caja 7')");
        else
            exec("INSERT INTO Clientes (Nombre, Unidades) VALUES ('Caja 7', 3)");
        auto rows = open(c.statement, RecordsetType::Dynaset);
        ASSERT_TRUE(rows);
        ASSERT_TRUE(rows->isUpdatable());
        const QString field = QString::fromUtf8(c.field);
        const QString keep = QString::fromUtf8(c.keep);
        EXPECT_EQ(rows->fieldCount(), QString::fromUtf8(c.statement).contains(u'*') ? 4 : 2);

        // Two edits of one row: the second finds the row the first one wrote.
        for (int value : {4, 5}) {
            ASSERT_TRUE(rows->edit().ok());
            ASSERT_TRUE(rows->setValue(field, value).ok());
            const DbError updated = rows->update();
            ASSERT_TRUE(updated.ok()) << updated.description.toStdString();
        }
        EXPECT_EQ(rows->value(field).toInt(), 5);
        EXPECT_EQ(rows->value(keep).toString(), QStringLiteral("Caja 7"));

        // A row added through the dynaset, then the first one deleted.
        ASSERT_TRUE(rows->addNew().ok());
        ASSERT_TRUE(rows->setValue(field, 6).ok());
        ASSERT_TRUE(rows->setValue(keep, QStringLiteral("Caja 7")).ok());
        const DbError added = rows->update();
        ASSERT_TRUE(added.ok()) << added.description.toStdString();
        rows->moveFirst();
        const DbError removed = rows->remove();
        ASSERT_TRUE(removed.ok()) << removed.description.toStdString();

        auto left = open(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'Caja 7'")
                             .arg(field, QString::fromUtf8(c.table), QStringLiteral("[%1]").arg(keep))
                             .toUtf8()
                             .constData(),
                         RecordsetType::Snapshot);
        ASSERT_TRUE(left);
        EXPECT_EQ(left->recordCount(), 1);
        EXPECT_EQ(left->value(0).toInt(), 6);
    }
}

TEST_F(ServerDatabaseTest, ATransactionGivenBackLeavesNothingAndAFailedStatementDoesNotEndIt)
{
    {
        Transaction transaction(*m_db);
        ASSERT_TRUE(transaction.error().ok());
        exec("INSERT INTO Cobros VALUES (1, 1, 10, 'A')");
        // A refused statement fails alone, as in a file: the transaction goes on.
        EXPECT_EQ(m_db->execute(QStringLiteral("INSERT INTO Cobros VALUES (1, 2, 20, 'B')")).number,
                  jeterror::DuplicateKey);
        exec("INSERT INTO Cobros VALUES (2, 1, 30, 'A')");
        EXPECT_EQ(open("Cobros", RecordsetType::Snapshot)->recordCount(), 2);
    }
    EXPECT_EQ(open("Cobros", RecordsetType::Snapshot)->recordCount(), 0);
    qint64 value = 0;
    ASSERT_TRUE(m_db->takeCounter(QStringLiteral("Ticket"), value).ok());
    EXPECT_EQ(value, 101); // the first row of the class, by Secuen
    ASSERT_TRUE(m_db->takeCounter(QStringLiteral("ticket"), value).ok());
    EXPECT_EQ(value, 102);
    ASSERT_TRUE(m_db->takeCounter(QStringLiteral("Nada"), value).ok());
    EXPECT_EQ(value, 0);
}

TEST_F(ServerDatabaseTest, ConnectionFailuresNameWhatFailedAndNeverThePassword)
{
    const struct
    {
        QString uri;
        int number;
    } cases[] = {
        {uriFor(m_name, QStringLiteral("secreto-falso")), jeterror::InvalidPassword},
        {uriFor(QStringLiteral("no_hay_tal_base")), jeterror::FileNotFound},
        {QStringLiteral("postgresql://quelmar:secreto-falso@127.0.0.1:1/%1").arg(m_name),
         jeterror::DiskError},
    };
    for (const auto& c : cases) {
        DbError error;
        EXPECT_FALSE(Database::open(c.uri, {}, error));
        EXPECT_EQ(error.number, c.number) << error.description.toStdString();
        EXPECT_FALSE(error.description.contains(QLatin1String("secreto-falso")))
            << error.description.toStdString();
        EXPECT_FALSE(error.statement.contains(QLatin1String("secreto-falso")));
    }
    // A database of the server that holds no office is not taken for one.
    DbError error;
    EXPECT_FALSE(Database::open(uriFor(QStringLiteral("postgres")), {}, error));
    EXPECT_EQ(error.number, jeterror::UnrecognizedFormat);
}

// A table longer than what is read at once: rows come in windows, in the statement's order with the key
// breaking ties, and a row removed moves the rest up.
TEST_F(ServerDatabaseTest, ALongTableIsReadInWindowsInOneOrder)
{
    {
        Transaction transaction(*m_db);
        DbError error;
        auto insert =
            m_db->prepare(QStringLiteral("INSERT INTO Clientes (Nombre, Unidades) VALUES (?, ?)"), error);
        ASSERT_TRUE(insert) << error.description.toStdString();
        for (int i = 0; i < 1300; ++i)
            ASSERT_TRUE(insert->run({QStringLiteral("Cliente %1").arg(i % 10), 1 + i % 50}).ok());
        ASSERT_TRUE(transaction.commit().ok());
    }
    // 1302 rows: Ana, beto, then 130 of each "Cliente n" in the order of their keys.
    auto rows = open("SELECT Clave, Nombre FROM Clientes ORDER BY Nombre DESC", RecordsetType::Dynaset);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), 1302);
    const struct
    {
        qint64 position;
        qint64 clave;
        const char* nombre;
    } cases[] = {
        {0, 12, "Cliente 9"},     {129, 1302, "Cliente 9"},  {130, 11, "Cliente 8"}, {499, 1099, "Cliente 6"},
        {500, 1109, "Cliente 6"}, {1299, 1293, "Cliente 0"}, {1300, 2, "beto"},      {1301, 1, "Ana"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(rows->setAbsolutePosition(c.position)) << c.position;
        EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), c.clave) << c.position;
        EXPECT_EQ(rows->value(QStringLiteral("Nombre")).toString(), QString::fromUtf8(c.nombre))
            << c.position;
    }
    ASSERT_TRUE(rows->setAbsolutePosition(499));
    ASSERT_TRUE(rows->remove().ok());
    rows->moveLast();
    EXPECT_EQ(rows->value(QStringLiteral("Nombre")).toString(), QStringLiteral("Ana"));
    EXPECT_EQ(rows->recordCount(), 1301);
    ASSERT_TRUE(rows->setAbsolutePosition(499));
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 1109);
}

// Clientes 3 to rows + 2 after Ana and beto, written on the server at once: "Cliente n" (n = clave % 10) with
// Unidades as unidadesOf() gives them.
void addClientes(Database& database, int rows)
{
    const DbError error = database.server()->execute(
        QStringLiteral(
            "INSERT INTO clientes (nombre, unidades) SELECT 'Cliente ' || ((i + 3) % 10), 1 + (i * "
            "13) % 50 FROM generate_series(0, ?) AS i"),
        {rows - 1});
    ASSERT_TRUE(error.ok()) << error.description.toStdString();
}

qint64 unidadesOf(qint64 clave)
{
    return clave == 1 ? 3 : clave == 2 ? 5 : 1 + ((clave - 3) * 13) % 50;
}

// Rows of one table without an order of their own come in the order of its key and are found by it: from
// either end, from a window read before, or between two windows; with a condition or without, written back
// or only read.
TEST_F(ServerDatabaseTest, RowsInTheirKeysOrderAreFoundByTheKey)
{
    addClientes(*m_db, 1300);
    const struct
    {
        const char* statement;
        RecordsetType type;
        qint64 above; // the rows with more Unidades than this
    } cases[] = {
        {"SELECT Clave, Nombre FROM Clientes", RecordsetType::Dynaset, 0},
        {"SELECT Clave, Unidades FROM Clientes WHERE Unidades > 10", RecordsetType::Dynaset, 10},
        {"SELECT Clave, Unidades FROM Clientes WHERE Unidades > 10", RecordsetType::Snapshot, 10},
        {"SELECT * FROM Clientes", RecordsetType::Snapshot, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        QList<qint64> claves;
        for (qint64 clave = 1; clave <= 1302; ++clave) {
            if (unidadesOf(clave) > c.above)
                claves << clave;
        }
        auto rows = open(c.statement, c.type);
        ASSERT_TRUE(rows);
        const qint64 count = claves.size();
        EXPECT_EQ(rows->recordCount(), count);
        rows->moveLast();
        EXPECT_EQ(rows->absolutePosition(), count - 1);
        EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), claves.last());
        for (const qint64 position : {qint64(700), qint64(1), count - 300, qint64(499), qint64(500),
                                      count - 2, qint64(0), count / 2}) {
            ASSERT_TRUE(rows->setAbsolutePosition(position)) << position;
            EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), claves.at(position)) << position;
        }
        // Back from the last row across windows: every row once, in order.
        rows->moveLast();
        for (qint64 position = count - 1; position >= count - 600; --position) {
            ASSERT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), claves.at(position)) << position;
            rows->movePrevious();
        }
        EXPECT_TRUE(rows->findLast(QStringLiteral("Clave < 900")));
        EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 899);
        EXPECT_EQ(rows->absolutePosition(), claves.indexOf(899));
    }
}

// A row added through a dynaset that goes by its key comes after all the others, also once the rows next to
// it are read again from the last one; a requery puts it in its place.
TEST_F(ServerDatabaseTest, ARowAddedToRowsInTheirKeysOrderComesOnceAfterTheOthers)
{
    addClientes(*m_db, 1300);
    auto rows = open("SELECT Clave, Nombre FROM Clientes", RecordsetType::Dynaset);
    ASSERT_TRUE(rows);
    ASSERT_TRUE(rows->addNew().ok());
    ASSERT_TRUE(rows->setValue(QStringLiteral("Nombre"), QStringLiteral("Nueva")).ok());
    ASSERT_TRUE(rows->update().ok()) << rows->lastError().description.toStdString();
    ASSERT_TRUE(rows->setAbsolutePosition(600));
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 601);
    ASSERT_TRUE(rows->remove().ok());
    // 1301 rows of the table as it was, then the new one.
    EXPECT_EQ(rows->recordCount(), 1302);
    rows->moveLast();
    EXPECT_EQ(rows->absolutePosition(), 1301);
    EXPECT_EQ(rows->value(QStringLiteral("Nombre")).toString(), QStringLiteral("Nueva"));
    rows->movePrevious();
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 1302);
    ASSERT_TRUE(rows->setAbsolutePosition(600));
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 602);

    ASSERT_TRUE(rows->requery().ok());
    EXPECT_EQ(rows->recordCount(), 1302);
    rows->moveLast();
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 1303);
    rows->movePrevious();
    EXPECT_EQ(rows->value(QStringLiteral("Clave")).toLongLong(), 1302);
}

// A table recordset follows its index and seeks on it, as a file's does.
// Rows without one fixed order (a table without a key, a join), only read, come a window at a time too: every
// row once, the count exact, and a requery sees the rows written since.
TEST_F(ServerDatabaseTest, ALongResultWithoutAnOrderIsReadInWindows)
{
    {
        Transaction transaction(*m_db);
        DbError error;
        auto insert = m_db->prepare(
            QStringLiteral("INSERT INTO Cobros (Ticket, Cliente, Monto) VALUES (?, ?, 10)"), error);
        ASSERT_TRUE(insert) << error.description.toStdString();
        for (int ticket = 1; ticket <= 1203; ++ticket)
            ASSERT_TRUE(insert->run({ticket, ticket % 2 == 0 ? 1 : 2}).ok());
        ASSERT_TRUE(transaction.commit().ok());
    }
    const struct
    {
        const char* statement;
        qint64 count;
    } cases[] = {
        {"SELECT Ticket FROM Cobros", 1203},
        {"SELECT Cobros.Ticket, Clientes.Nombre FROM Cobros INNER JOIN Clientes ON Cobros.Cliente = "
         "Clientes.Clave",
         1203},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.statement);
        auto rows = open(c.statement, RecordsetType::Snapshot);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->recordCount(), c.count);
        QSet<qint64> seen;
        for (; !rows->eof(); rows->moveNext())
            seen.insert(rows->value(0).toLongLong());
        EXPECT_EQ(seen.size(), c.count);
        ASSERT_TRUE(rows->setAbsolutePosition(c.count - 1));
        EXPECT_TRUE(seen.contains(rows->value(0).toLongLong()));
        ASSERT_TRUE(rows->setAbsolutePosition(500));
        EXPECT_TRUE(seen.contains(rows->value(0).toLongLong()));

        exec("INSERT INTO Cobros (Ticket, Cliente, Monto) VALUES (5000, 1, 10)");
        ASSERT_TRUE(rows->requery().ok());
        EXPECT_EQ(rows->recordCount(), c.count + 1);
        exec("DELETE FROM Cobros WHERE Ticket = 5000");
    }
}

// A result without one fixed order, too long to be held whole from the start, is read a window at a time, and
// the server may plan the statement that gives the later windows otherwise than the one that gave the first
// (here forced by the planner's settings, changed after the first window was read): still every row comes
// once, and going back finds the same row at the same place.
TEST_F(ServerDatabaseTest, AResultWithoutAnOrderKeepsOneOrderWhenTheServerPlansItAgain)
{
    const qint64 tickets = ServerSource::CursorRows + 603;
    PgConnection& server = *m_db->server();
    ASSERT_TRUE(server
                    .execute(QStringLiteral("INSERT INTO clientes (nombre) SELECT 'Cliente ' || i FROM "
                                            "generate_series(3, 40) AS i"))
                    .ok());
    // The tickets written in an order that is not their clients' order.
    ASSERT_TRUE(
        server
            .execute(QStringLiteral("INSERT INTO cobros (ticket, cliente, monto) SELECT t, 1 + (t * 7) "
                                    "% 40, 10 FROM generate_series(1, ?) AS t"),
                     {tickets})
            .ok());
    const char* join =
        "SELECT Cobros.Ticket, Clientes.Nombre FROM Cobros INNER JOIN Clientes ON Cobros.Cliente = "
        "Clientes.Clave";
    const char* top = "SELECT TOP 10400 Cobros.Ticket, Clientes.Nombre FROM Cobros INNER JOIN Clientes ON "
                      "Cobros.Cliente = Clientes.Clave";
    // In the order of a field that many rows share: the order is kept, rows of one name in any order.
    const char* byName =
        "SELECT Cobros.Ticket, Clientes.Nombre FROM Cobros INNER JOIN Clientes ON Cobros.Cliente = "
        "Clientes.Clave ORDER BY Clientes.Nombre DESC";
    const struct
    {
        const char* statement;
        qint64 count;
        QStringList laterPlans; // settings in force once the first window was read
    } cases[] = {
        {byName,
         tickets,
         {QStringLiteral("SET enable_hashjoin = off"), QStringLiteral("SET enable_nestloop = off")}},
        {join, tickets, {}},
        {join,
         tickets,
         {QStringLiteral("SET enable_hashjoin = off"), QStringLiteral("SET enable_nestloop = off")}},
        {join,
         tickets,
         {QStringLiteral("SET enable_mergejoin = off"), QStringLiteral("SET enable_nestloop = off")}},
        {top,
         10400,
         {QStringLiteral("SET enable_hashjoin = off"), QStringLiteral("SET enable_nestloop = off")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.statement) + " / " + c.laterPlans.join(u';').toStdString());
        auto rows = open(c.statement, RecordsetType::Snapshot);
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->recordCount(), c.count);
        ASSERT_TRUE(m_db->server()->executeAll(c.laterPlans).ok());
        QList<qint64> order;
        QStringList names;
        for (; !rows->eof(); rows->moveNext()) {
            order << rows->value(0).toLongLong();
            names << rows->value(1).toString();
        }
        if (c.statement == byName) {
            for (qsizetype i = 1; i < names.size(); ++i)
                ASSERT_GE(names.at(i - 1).compare(names.at(i), Qt::CaseInsensitive), 0) << i;
        }
        EXPECT_EQ(order.size(), c.count);
        EXPECT_EQ(QSet<qint64>(order.cbegin(), order.cend()).size(), c.count);
        for (const qint64 position :
             {qint64(0), qint64(499), qint64(500), qint64(1001), c.count / 2, c.count - 1}) {
            ASSERT_TRUE(rows->setAbsolutePosition(position)) << position;
            EXPECT_EQ(rows->value(0).toLongLong(), order.value(position)) << position;
        }
        ASSERT_TRUE(m_db->server()->execute(QStringLiteral("RESET ALL")).ok());
    }
}

// Rows in a fixed order read past their first window while a transaction is open go by their place: a cursor
// made in the transaction would go when it is given back, and the later windows with it.
TEST_F(ServerDatabaseTest, WindowsReadInATransactionGivenBackLeaveTheRowsReadable)
{
    const int added = int(ServerSource::CursorRows) + 300;
    addClientes(*m_db, added);
    // Ana, beto, then "Cliente 0" to "Cliente 9", each by its key.
    QList<qint64> claves{1, 2};
    for (qint64 n = 0; n < 10; ++n) {
        for (qint64 clave = 3; clave < added + 3; ++clave) {
            if (clave % 10 == n)
                claves << clave;
        }
    }
    auto rows = open("SELECT Clave, Nombre FROM Clientes ORDER BY Nombre", RecordsetType::Snapshot);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), claves.size());
    {
        Transaction transaction(*m_db);
        ASSERT_TRUE(transaction.error().ok());
        ASSERT_TRUE(rows->setAbsolutePosition(700));
        EXPECT_EQ(rows->value(0).toLongLong(), claves.at(700));
    }
    for (const qint64 position : {qint64(5000), qint64(701), claves.size() - 1}) {
        ASSERT_TRUE(rows->setAbsolutePosition(position)) << rows->lastError().description.toStdString();
        EXPECT_EQ(rows->value(0).toLongLong(), claves.at(position)) << position;
    }
}

// A row as the connection writes it whole is the text the server writes for it (CAST(row AS text)), whatever
// its values hold: what tells rows without a key apart.
TEST_F(ServerDatabaseTest, AWholeRowReadsAsTheServerWritesIt)
{
    const QString values = QStringLiteral(R"sql((VALUES
        (CAST('plain' AS text), CAST(1.5 AS double precision), CAST('2024-03-01 10:30:00' AS timestamp), true,
         CAST('Ca sa' AS citext)),
        ('two words', -2, NULL, false, ''),
        ('', 3.25, '2024-03-01', NULL, 'a,b'),
        ('say "hi"', 0.1, NULL, true, '(x)'),
        (E'back\slash', 1e20, NULL, true, E'tab	here'),
        (E'line
break', NULL, NULL, NULL, 'ñandú'),
        (NULL, 7, NULL, false, NULL)) AS v(t, n, d, b, c))sql");
    PgRows rows;
    rows.withRowTexts = true;
    ASSERT_TRUE(m_db->server()->execute(QStringLiteral("SELECT * FROM ") + values, {}, &rows).ok());
    PgRows server;
    ASSERT_TRUE(
        m_db->server()->execute(QStringLiteral("SELECT CAST(v AS text) FROM ") + values, {}, &server).ok());
    ASSERT_EQ(rows.rowTexts.size(), server.rows.size());
    for (qsizetype i = 0; i < server.rows.size(); ++i)
        EXPECT_EQ(QString::fromUtf8(rows.rowTexts.at(i)), server.rows.at(i).value(0).toString()) << i;
}

// Contains-searches (LIKE '*…*') on a server are served by a trigram index on the expression the search is
// translated to: added to a database made before it, made with a table that describes it, and left out of a
// copy to a file, which keeps no such index.
TEST_F(ServerDatabaseTest, ContainsSearchesAreServedByATrigramIndex)
{
    IndexDef byName{QStringLiteral("Nombre contiene"), {QStringLiteral("Nombre")}, false, false};
    byName.contains = true;
    QList<TableDef> tables = schema();
    tables[0].indexes << byName;
    PgConnection& server = *m_db->server();
    const auto indexes = [&] {
        PgRows found;
        server.execute(
            QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename = 'clientes' ORDER BY 1"), {},
            &found);
        QStringList names;
        for (const QVariantList& row : std::as_const(found.rows))
            names << row.value(0).toString();
        return names;
    };
    ASSERT_TRUE(m_db->ensureSearchIndexes(tables).ok());
    const QStringList made = indexes();
    EXPECT_TRUE(made.contains(QStringLiteral("clientes.nombre contiene"))) << made.join(u',').toStdString();
    ASSERT_TRUE(m_db->ensureSearchIndexes(tables).ok());
    EXPECT_EQ(indexes(), made);

    const QString search =
        jetsql::translate(QStringLiteral("SELECT Clave FROM Clientes WHERE Nombre LIKE '*ana*'"),
                          Dialect::postgres())
            .sql;
    PgRows plan;
    ASSERT_TRUE(server.execute(QStringLiteral("SET enable_seqscan = off")).ok());
    ASSERT_TRUE(server.execute(QStringLiteral("EXPLAIN ") + search, {}, &plan).ok());
    ASSERT_TRUE(server.execute(QStringLiteral("RESET enable_seqscan")).ok());
    QStringList lines;
    for (const QVariantList& row : std::as_const(plan.rows))
        lines << row.value(0).toString();
    EXPECT_TRUE(
        lines.join(u'\n').contains(QStringLiteral("Bitmap Index Scan on \"clientes.nombre contiene\"")))
        << lines.join(u'\n').toStdString();
    auto found = open("SELECT Nombre FROM Clientes WHERE Nombre LIKE '*AN*'", RecordsetType::Snapshot);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->value(0).toString(), QStringLiteral("Ana"));

    TableDef zonas;
    zonas.name = QStringLiteral("Zonas");
    zonas.fields = {field("Nombre", jettype::Text, 40)};
    zonas.indexes = {byName};
    ASSERT_TRUE(m_db->createTables({zonas}).ok());
    PgRows zoneIndex;
    ASSERT_TRUE(server
                    .execute(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"),
                             {QStringLiteral("\"zonas.nombre contiene\"")}, &zoneIndex)
                    .ok());
    EXPECT_EQ(zoneIndex.rows.value(0).value(0).toLongLong(), 1);

    QTemporaryDir folder;
    const DbError copied = copyDatabase(uriFor(m_name), folder.filePath(QStringLiteral("Copia.mdb")));
    EXPECT_TRUE(copied.ok()) << copied.description.toStdString();
}

TEST_F(ServerDatabaseTest, ATableRecordsetSeeksOnItsIndex)
{
    exec("INSERT INTO Parametros (Clase, Nombre) VALUES ('A', 'a1')");
    exec("INSERT INTO Parametros (Clase, Nombre) VALUES ('A', 'a2')");
    exec("INSERT INTO Parametros (Clase, Nombre) VALUES ('Z', 'z1')");
    DbError error;
    auto table = m_db->openTable(QStringLiteral("Parametros"), QStringLiteral("Clase"), error);
    ASSERT_TRUE(table) << error.description.toStdString();
    EXPECT_EQ(table->index(), QStringLiteral("Clase"));
    EXPECT_EQ(table->value(QStringLiteral("Nombre")).toString(), QStringLiteral("a1"));
    const struct
    {
        const char* comparison;
        QVariantList keys;
        const char* found; // empty: no match
    } cases[] = {
        {"=", {QStringLiteral("Ticket")}, "Ultimo"}, {"=", {QStringLiteral("ticket"), 2}, "Otro"},
        {">=", {QStringLiteral("B")}, "Ultimo"},     {">", {QStringLiteral("Ticket"), 2}, "z1"},
        {"<", {QStringLiteral("Ticket")}, "a2"},     {"<=", {QStringLiteral("A"), 1}, "a1"},
        {"=", {QStringLiteral("Nada")}, ""},
    };
    for (const auto& c : cases) {
        const bool found = table->seek(QString::fromUtf8(c.comparison), c.keys);
        EXPECT_EQ(found, *c.found != 0) << c.comparison;
        EXPECT_EQ(table->noMatch(), *c.found == 0) << c.comparison;
        if (found) {
            EXPECT_EQ(table->value(QStringLiteral("Nombre")).toString(), QString::fromUtf8(c.found))
                << c.comparison;
        }
    }
}

// Find and Seek on a result longer than a window answer with the place the rows have as they are scrolled:
// the first match after the current row, the last before it, from the first or the last row, or none.
TEST_F(ServerDatabaseTest, FindAndSeekAnswerWithThePlaceInTheRowsOrder)
{
    {
        Transaction transaction(*m_db);
        DbError error;
        auto cliente =
            m_db->prepare(QStringLiteral("INSERT INTO Clientes (Nombre, Unidades) VALUES (?, ?)"), error);
        ASSERT_TRUE(cliente) << error.description.toStdString();
        auto parametro = m_db->prepare(
            QStringLiteral("INSERT INTO Parametros (Clase, Secuen, Nombre) VALUES (?, ?, ?)"), error);
        ASSERT_TRUE(parametro) << error.description.toStdString();
        for (int i = 0; i < 1300; ++i) {
            ASSERT_TRUE(cliente->run({QStringLiteral("Cliente %1").arg(i % 10), 1 + (i * 13) % 50}).ok());
            // Classes written out of their order, each numbered from 1.
            const QChar clase = QLatin1Char(char('A' + (i * 7) % 12));
            ASSERT_TRUE(parametro->run({QString(clase), 1 + i / 12, QStringLiteral("p%1").arg(i)}).ok());
        }
        ASSERT_TRUE(transaction.commit().ok());
    }

    auto clientes =
        open("SELECT Clave, Nombre, Unidades FROM Clientes ORDER BY Nombre DESC", RecordsetType::Dynaset);
    ASSERT_TRUE(clientes);
    QList<qint64> unidades; // by place, as scrolled
    QList<qint64> claves;
    for (; !clientes->eof(); clientes->moveNext()) {
        claves << clientes->value(QStringLiteral("Clave")).toLongLong();
        unidades << clientes->value(QStringLiteral("Unidades")).toLongLong();
    }
    ASSERT_EQ(unidades.size(), 1302);
    const auto scrolled = [&](qint64 wanted, qint64 from, bool forward) -> qint64 {
        for (qint64 p = from; p >= 0 && p < unidades.size(); p += forward ? 1 : -1) {
            if (unidades.at(p) == wanted)
                return p;
        }
        return -1;
    };
    enum Move
    {
        First,
        Last,
        Next,
        Previous
    };
    const struct
    {
        Move move;
        qint64 current;
        qint64 wanted; // Unidades = wanted
        qint64 from;   // where the rows are searched from, in the scrolled order
    } finds[] = {
        {First, 700, 37, 0},   {Last, 10, 37, 1301}, {Next, 600, 37, 601}, {Previous, 600, 37, 599},
        {Next, 1299, 3, 1300}, {Previous, 2, 3, 1},  {Next, 499, 12, 500}, {First, 0, 99, 0},
    };
    for (const auto& f : finds) {
        SCOPED_TRACE(::testing::Message()
                     << "move " << f.move << " from " << f.current << " Unidades = " << f.wanted);
        ASSERT_TRUE(clientes->setAbsolutePosition(f.current));
        const QString criterion = QStringLiteral("Unidades = %1").arg(f.wanted);
        const bool found = f.move == First  ? clientes->findFirst(criterion)
                           : f.move == Last ? clientes->findLast(criterion)
                           : f.move == Next ? clientes->findNext(criterion)
                                            : clientes->findPrevious(criterion);
        const qint64 expected = scrolled(f.wanted, f.from, f.move == First || f.move == Next);
        EXPECT_EQ(found, expected >= 0);
        EXPECT_EQ(clientes->noMatch(), expected < 0);
        EXPECT_EQ(clientes->absolutePosition(), expected >= 0 ? expected : f.current);
        if (expected >= 0) {
            EXPECT_EQ(clientes->value(QStringLiteral("Clave")).toLongLong(), claves.at(expected));
        }
    }

    DbError error;
    auto parametros = m_db->openTable(QStringLiteral("Parametros"), QStringLiteral("Clase"), error);
    ASSERT_TRUE(parametros) << error.description.toStdString();
    QList<QPair<QString, qint64>> keys; // (Clase, Secuen) by place, as scrolled
    QStringList nombres;
    for (; !parametros->eof(); parametros->moveNext()) {
        keys << qMakePair(parametros->value(QStringLiteral("Clase")).toString(),
                          parametros->value(QStringLiteral("Secuen")).toLongLong());
        nombres << parametros->value(QStringLiteral("Nombre")).toString();
    }
    ASSERT_EQ(keys.size(), 1302);
    const struct
    {
        const char* comparison;
        QVariantList key;
        std::function<bool(const QPair<QString, qint64>&)> meets;
        bool backwards;
    } seeks[] = {
        {"=",
         {QStringLiteral("f"), 40},
         [](const auto& k) { return k.first == u"F" && k.second == 40; },
         false},
        {">=",
         {QStringLiteral("Ga")},
         [](const auto& k) { return k.first.compare(u"Ga", Qt::CaseInsensitive) >= 0; },
         false},
        {">",
         {QStringLiteral("K")},
         [](const auto& k) { return k.first.compare(u"K", Qt::CaseInsensitive) > 0; },
         false},
        {"<",
         {QStringLiteral("C"), 50},
         [](const auto& k) { return k.first < u"C" || (k.first == u"C" && k.second < 50); },
         true},
        {"<=",
         {QStringLiteral("Ticket")},
         [](const auto& k) { return k.first.compare(u"Ticket", Qt::CaseInsensitive) <= 0; },
         true},
        {"=", {QStringLiteral("M")}, [](const auto&) { return false; }, false},
    };
    for (const auto& s : seeks) {
        SCOPED_TRACE(::testing::Message() << s.comparison << " " << s.key.value(0).toString().toStdString());
        qint64 expected = -1;
        for (qint64 p = 0; p < keys.size(); ++p) {
            if (s.meets(keys.at(p)) && (expected < 0 || s.backwards))
                expected = p;
        }
        ASSERT_TRUE(parametros->setAbsolutePosition(650));
        const bool found = parametros->seek(QString::fromUtf8(s.comparison), s.key);
        EXPECT_EQ(found, expected >= 0);
        EXPECT_EQ(parametros->noMatch(), expected < 0);
        if (expected >= 0) {
            EXPECT_EQ(parametros->absolutePosition(), expected);
            EXPECT_EQ(parametros->value(QStringLiteral("Nombre")).toString(), nombres.at(expected));
        }
    }
}

// The server goes away in the middle of a payment: the program is told of a network error, and the server
// keeps nothing of the payment (neither its row nor its ticket).
TEST_F(ServerDatabaseTest, AConnectionLostInAPaymentLeavesNothingHalfWritten)
{
    // The server's own function, asked on the office's connection (the office's SQL knows only Jet's).
    PgRows backend;
    ASSERT_TRUE(m_db->server()->execute(QStringLiteral("SELECT pg_backend_pid()"), {}, &backend).ok());
    ASSERT_EQ(backend.rows.size(), 1);
    const qint64 pid = backend.rows.at(0).value(0).toLongLong();
    {
        Transaction transaction(*m_db);
        ASSERT_TRUE(transaction.error().ok());
        qint64 ticket = 0;
        ASSERT_TRUE(m_db->takeCounter(QStringLiteral("Ticket"), ticket).ok());
        exec("INSERT INTO Cobros VALUES (101, 1, 10, 'A')");
        DbError error;
        auto admin = PgConnection::open(testServerUri(), error);
        ASSERT_TRUE(admin) << error.description.toStdString();
        ASSERT_TRUE(admin->execute(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid}).ok());
        const DbError lost = transaction.commit();
        EXPECT_EQ(lost.number, jeterror::DiskError) << lost.description.toStdString();
    }
    DbError error;
    auto again = Database::open(uriFor(m_name), {}, error);
    ASSERT_TRUE(again) << error.description.toStdString();
    auto rows = again->openRecordset(QStringLiteral("Cobros"), RecordsetType::Snapshot, error);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), 0);
    qint64 next = 0;
    ASSERT_TRUE(again->takeCounter(QStringLiteral("Ticket"), next).ok());
    EXPECT_EQ(next, 101);
}

// Four workstations record payments at the same time for a while: each payment takes the next ticket and
// writes its row in one transaction. No ticket twice, no payment lost or half written, the counter at the
// highest.
TEST_F(ServerDatabaseTest, FourWorkstationsNeverGiveTwoPaymentsTheSameTicket)
{
    std::atomic<int> recorded{0};
    std::atomic<int> failures{0};
    const auto workstation = [&](int station) {
        DbError error;
        auto db = Database::open(uriFor(m_name), {}, error);
        if (!db) {
            ++failures;
            return;
        }
        const QDeadlineTimer deadline(1500);
        while (!deadline.hasExpired()) {
            Transaction transaction(*db);
            qint64 ticket = 0;
            DbError step = transaction.error();
            if (step.ok())
                step = db->takeCounter(QStringLiteral("Ticket"), ticket);
            if (step.ok())
                step = db->execute(
                    QStringLiteral("INSERT INTO Cobros (Ticket, Cliente, Monto, [Estación]) VALUES "
                                   "(?, 1, 10, ?)"),
                    {ticket, QStringLiteral("Caja %1").arg(station)});
            if (step.ok())
                step = transaction.commit();
            if (step.ok())
                ++recorded;
            else if (!step.isLock())
                ++failures;
        }
    };
    std::vector<std::thread> stations;
    for (int station = 1; station <= 4; ++station)
        stations.emplace_back(workstation, station);
    for (std::thread& station : stations)
        station.join();

    EXPECT_EQ(failures.load(), 0);
    ASSERT_GT(recorded.load(), 4);
    auto rows = open("SELECT Ticket FROM Cobros ORDER BY Ticket", RecordsetType::Snapshot);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->recordCount(), recorded.load());
    QSet<qint64> tickets;
    qint64 highest = 0;
    for (; !rows->eof(); rows->moveNext()) {
        const qint64 ticket = rows->value(0).toLongLong();
        EXPECT_FALSE(tickets.contains(ticket)) << ticket;
        tickets.insert(ticket);
        highest = std::max(highest, ticket);
    }
    // Consecutive from the counter's first value: none taken without its payment.
    EXPECT_EQ(highest, 100 + recorded.load());
    auto counter = open("SELECT Contenido FROM Parametros WHERE Clase = 'Ticket' ORDER BY Secuen",
                        RecordsetType::Snapshot);
    ASSERT_TRUE(counter);
    EXPECT_EQ(counter->value(0).toString().toLongLong(), highest);
}

} // namespace
} // namespace quelmar::db
