// The network mode: a satellite that reaches the central database's table of affiliates, one that works on
// the central database itself over the share, a central database that cannot be reached, and the switch
// between the two roles behind an access key.
#include "shell/shellfixture.h"

#include "db/database.h"
#include "db/recordset.h"
#include "panels/errortrap.h"
#include "session/session.h"
#include "shell/networkmode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quelmar::shelltest {
namespace {

using namespace Qt::StringLiterals;

class NetworkModeTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(QDir().mkpath(path(u"central"_s)));
        createDatabase(u"Quelmar.mdb"_s, {{u"LOCAL"_s, u"local"_s, u""_s, u"1"_s}});
        createDatabase(u"central/Quelmar.mdb"_s, {{u"CENTRAL"_s, u"central"_s, u""_s, u"1"_s}});
        addAffiliates(central(), 3);
        session.shell.CompanyData = QStringList(13, QString());
        session.shell.CompanyData[3] = u"Quelmar"_s;
    }

    QString central() const { return path(u"central/Quelmar.mdb"_s); }

    static void addAffiliates(const QString& database, int count)
    {
        db::DbError error;
        auto opened = db::Database::open(database, {}, error);
        ASSERT_TRUE(opened) << error.description.toStdString();
        ASSERT_TRUE(opened->execute(u"CREATE TABLE Afiliados (Numero INTEGER, Nombre TEXT)"_s).ok());
        for (int i = 1; i <= count; ++i)
            ASSERT_TRUE(opened
                            ->execute(u"INSERT INTO Afiliados (Numero, Nombre) VALUES (?, ?)"_s,
                                      {i, u"Afiliado %1"_s.arg(i)})
                            .ok());
    }

    qint64 count(const QString& table)
    {
        db::DbError error;
        auto rows = session.database.CurrentDatabase->openRecordset(u"SELECT Count(*) FROM "_s + table,
                                                                    db::RecordsetType::Snapshot, error);
        EXPECT_TRUE(rows) << error.description.toStdString();
        return rows ? rows->value(0).toLongLong() : -1;
    }

    void start(QString& database)
    {
        QString mode = u"Inicia"_s;
        database = u"Quelmar.mdb"_s;
        startup::NetworkMode(session, mode, database);
        EXPECT_EQ(mode, u"base"_s);
    }
};

TEST_F(NetworkModeTest, aLinkedSatelliteReachesTheCentralAffiliatesFromItsLocalDatabase)
{
    writeFile(u"Quelmar.red"_s, "\"V\",\"" + central().toUtf8() + "\"\r\n");
    QString database;
    start(database);
    EXPECT_EQ(database, path(u"Quelmar.mdb"_s));
    EXPECT_EQ(session.database.CurrentDatabase->path(), path(u"Quelmar.mdb"_s));
    EXPECT_EQ(count(u"Afiliados"_s), 3);
    EXPECT_EQ(count(u"Parametros WHERE Clase = 'LOCAL'"_s), 1);
    EXPECT_TRUE(std::any_of(session.database.TableList.cbegin(), session.database.TableList.cend(),
                            [](const TableListRow& row) { return row.name == u"Afiliados"_s; }));
    // What the satellite writes there, the central database has.
    ASSERT_TRUE(session.database.CurrentDatabase
                    ->execute(u"INSERT INTO Afiliados (Numero, Nombre) VALUES (4, 'Nuevo')"_s)
                    .ok());
    session.database.CurrentDatabase.reset();
    db::DbError error;
    auto opened = db::Database::open(central(), {}, error);
    ASSERT_TRUE(opened);
    auto rows =
        opened->openRecordset(u"SELECT Count(*) FROM Afiliados"_s, db::RecordsetType::Snapshot, error);
    EXPECT_EQ(rows->value(0).toLongLong(), 4);
    EXPECT_TRUE(transcriptLines().isEmpty());
}

TEST_F(NetworkModeTest, aLocalTableOfThatNameStaysInUseAndTheStartGoesOn)
{
    addAffiliates(path(u"Quelmar.mdb"_s), 1);
    writeFile(u"Quelmar.red"_s, "V," + central().toUtf8());
    QString database;
    start(database);
    EXPECT_EQ(count(u"Afiliados"_s), 1);
    EXPECT_TRUE(transcriptLines().isEmpty());
}

TEST_F(NetworkModeTest, aRemoteSatelliteCopiesTheCentralDatabaseAndWorksOnIt)
{
    writeFile(u"Quelmar.red"_s, "BDR," + central().toUtf8());
    user.answer(u"OK"_s);
    QString database;
    start(database);
    EXPECT_EQ(
        transcriptLines(),
        QStringList{u"[message] Quelmar: Debe tener encendida la Computadora Central, pero sin ejecutar el "
                    u"Programa Quelmar [Aceptar]"_s});
    EXPECT_EQ(database, central());
    EXPECT_EQ(session.shell.company(4), path(u"central/Quelmar"_s));
    EXPECT_EQ(session.database.CurrentDatabase->path(), central());
    EXPECT_EQ(count(u"Parametros WHERE Clase = 'CENTRAL'"_s), 1);
    EXPECT_TRUE(QFileInfo(path(u"QuelmarResp.mdb"_s)).size() > 0);
    // Reached over a share, the central file keeps its journal beside it, with no write-ahead log.
    ASSERT_TRUE(session.database.CurrentDatabase->execute(u"INSERT INTO Notas (Texto) VALUES ('x')"_s).ok());
    EXPECT_FALSE(QFileInfo::exists(central() + u"-wal"_s));
}

TEST_F(NetworkModeTest, aCentralDatabaseThatCannotBeReachedEndsTheProgramWithWhatToDo)
{
    const QString missing = path(u"apagada/Quelmar.mdb"_s);
    writeFile(u"Quelmar.red"_s, "BDR," + missing.toUtf8());
    // The copy fails: Retry asks again, Cancel goes on to open it, which fails too.
    user.answer(u"OK"_s);
    user.answer(u"Retry"_s);
    user.answer(u"OK"_s);
    user.answer(u"Cancel"_s);
    user.answer(u"OK"_s);
    QString database;
    QString mode = u"Inicia"_s;
    database = u"Quelmar.mdb"_s;
    EXPECT_THROW(startup::NetworkMode(session, mode, database), ProgramEnded);
    const QStringList shown = transcriptLines();
    ASSERT_EQ(shown.size(), 5) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(
        shown.at(1).startsWith(u"[message] Quelmar: No pudo respaldarse la Base de Datos "_s + missing))
        << shown.at(1).toStdString();
    EXPECT_TRUE(
        shown.at(4).contains(u"No hay acceso a la Base de Datos central. /  / Si no funciona la "
                             u"Computadora Central o la Red, puede cambiar el modo de operación de ésta "
                             u"computadora, usando Utilerias-Red.  El Programa terminará"_s))
        << shown.at(4).toStdString();
    EXPECT_EQ(session.database.CurrentDatabase, nullptr);
    EXPECT_TRUE(user.refused.isEmpty());
}

class NetworkChangeTest : public NetworkModeTest
{
protected:
    void SetUp() override
    {
        NetworkModeTest::SetUp();
        session.keys.AccessKeys = {{u"llave3"_s, u"Gerente"_s, u"3"_s}, {u"llave1"_s, u"Cajero"_s, u"1"_s}};
        QString database;
        QString mode = u"Inicia"_s;
        database = u"Quelmar.mdb"_s;
        startup::NetworkMode(session, mode, database);
        session.transcript.mark();
    }

    void change()
    {
        QString mode = u"Cambia"_s;
        QString database;
        startup::NetworkMode(session, mode, database);
    }
};

TEST_F(NetworkChangeTest, aCentralComputerBecomesASatelliteAgainBehindALevelThreeKey)
{
    writeFile(u"QuelmarSat.red"_s, "BDR," + central().toUtf8());
    // Cancel changes nothing.
    user.answer(u"Cancel"_s);
    change();
    EXPECT_FALSE(QFileInfo::exists(path(u"Quelmar.red"_s)));
    transcriptLines();

    user.answer(u"OK"_s);
    user.answer(u"llave3"_s);
    user.answer(u"OK"_s);
    change();
    const QStringList shown = transcriptLines();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(),
              u"[message] RED DE COMPUTADORAS: Este Programa está configurado como Centro /  / "
              u"Para cambiarlo, requiere una Clave de acceso [Aceptar] [Cancelar]"_s);
    EXPECT_EQ(shown.last(), u"[message] Quelmar: Se configuró como Satelite, usando la Base de Datos: "_s +
                                central() + u" [Aceptar]"_s);
    EXPECT_TRUE(QFileInfo::exists(path(u"Quelmar.red"_s)));
    EXPECT_FALSE(QFileInfo::exists(path(u"QuelmarSat.red"_s)));
    // The database in use stays open until the next start.
    EXPECT_NE(session.database.CurrentDatabase, nullptr);
}

TEST_F(NetworkChangeTest, withoutAParkedFileTheSwitchToSatelliteIsARunTimeErrorAndNothingChanges)
{
    user.answer(u"OK"_s);
    user.answer(u"llave3"_s);
    EXPECT_THROW(change(), quelmar::RuntimeError);
    EXPECT_FALSE(QFileInfo::exists(path(u"Quelmar.red"_s)));
}

TEST_F(NetworkChangeTest, aSatelliteBecomesCentralAndKeepsWorkingWhenTheBackupIsNotWanted)
{
    writeFile(u"Quelmar.red"_s, "BDR," + central().toUtf8());
    user.answer(u"OK"_s);
    user.answer(u"llave3"_s);
    user.answer(u"No"_s);
    change();
    EXPECT_FALSE(QFileInfo::exists(path(u"Quelmar.red"_s)));
    EXPECT_TRUE(QFileInfo::exists(path(u"QuelmarSat.red"_s)));
    const QStringList shown = transcriptLines();
    EXPECT_EQ(shown.last(),
              u"[question] Base de Datos: Se configuró como Centro /  / ¿Desea usar el Respaldo de "
              u"la Base de Datos? [Sí] [No]"_s);
    EXPECT_NE(session.database.CurrentDatabase, nullptr);
}

TEST_F(NetworkChangeTest, aSatelliteBecomingCentralTakesTheBackupCopyAsItsDatabaseAndEnds)
{
    writeFile(u"Quelmar.red"_s, "BDR," + central().toUtf8());
    ASSERT_TRUE(QFile::copy(central(), path(u"QuelmarResp.mdb"_s)));
    user.answer(u"OK"_s);
    user.answer(u"llave3"_s);
    user.answer(u"Yes"_s);
    user.answer(u"OK"_s);
    EXPECT_THROW(change(), ProgramEnded);
    const QStringList shown = transcriptLines();
    EXPECT_TRUE(
        shown.last().contains(u"El Respaldo de la Base de Datos se actualizó la última vez que ejecutó "
                              u"este Programa"_s))
        << shown.last().toStdString();
    // The old local database was replaced by the backup copy of the central one.
    EXPECT_FALSE(QFileInfo::exists(path(u"QuelmarResp.mdb"_s)));
    db::DbError error;
    auto opened = db::Database::open(path(u"Quelmar.mdb"_s), {}, error);
    ASSERT_TRUE(opened);
    auto rows = opened->openRecordset(u"SELECT Count(*) FROM Parametros WHERE Clase = 'CENTRAL'"_s,
                                      db::RecordsetType::Snapshot, error);
    EXPECT_EQ(rows->value(0).toLongLong(), 1);
}

// A database on a server, named by a URI wherever a file would be: the URI reaches the database layer whole
// (not taken as a file in the folder, no copy of it made), and a server out of reach ends the program with
// what failed and what to do, never showing the password.
TEST_F(NetworkModeTest, aServerOutOfReachIsToldWithoutThePasswordWhereverItsUriIsNamed)
{
    const QString uri = u"postgresql://cajero:CLAVE-SECRETA@127.0.0.1:1/oficina"_s;
    struct Case
    {
        const char* how;
        QByteArray networkFile; // empty: none
        bool reopen;            // through the company file's line 4 (a reopening after maintenance)
    };
    const Case cases[] = {
        {"the company file's database", {}, false},
        {"the company file, reopened", {}, true},
        {"a remote satellite's network file", "BDR," + uri.toUtf8(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QFile::remove(path(u"Quelmar.red"_s));
        if (!c.networkFile.isEmpty())
            writeFile(u"Quelmar.red"_s, c.networkFile);
        session.transcript.mark();
        user.answer(u"OK"_s);
        session.shell.CompanyData[3] = uri;
        if (c.reopen) {
            session.shell.DebugSwitches.clear();
            EXPECT_THROW(startup::ReopenDatabase(session), ProgramEnded);
        } else {
            QString mode = u"Inicia"_s;
            QString database = uri + u".mdb"_s;
            EXPECT_THROW(startup::NetworkMode(session, mode, database), ProgramEnded);
        }
        const QString shown = transcriptLines().join(u'\n');
        EXPECT_TRUE(
            shown.contains(u"No se pudo abrir la Base de Datos: postgresql://cajero@127.0.0.1:1/oficina"_s))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(u"No hay conexión con el servidor de Base de Datos."_s))
            << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"CLAVE-SECRETA"_s)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"Debe tener encendida"_s)) << shown.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(u"QuelmarResp.mdb"_s)));
        EXPECT_EQ(session.database.CurrentDatabase, nullptr);
    }
}

} // namespace
} // namespace quelmar::shelltest
