#include "app/admincommands.h"

#include "core/errormessages.h"

#include "db/database.h"
#include "db/databasecopy.h"
#include "db/recordset.h"
#include "db/references.h"
#include "db/sql/jetsql.h"
#include "db/sqlite/filemaintenance.h"
#include "db/textrows.h"
#include "legacy/importcommand.h"
#include "maintenance/databasefiles.h"
#include "shell/companyfile.h"
#include "shell/textlines.h"
#include "subscribers/demooffice.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cmath>
#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace quelmar::app {

namespace {

using db::DbError;

// The engine's "database already exists".
constexpr int DatabaseExists = 3204;

// What is wrong with the database file at `path` that the error met, and what to do about it; the error
// number's own text when the file is not to blame.
QString fileAdvice(const QString& path, const DbError& error)
{
    using db::jeterror::CorruptDatabase, db::jeterror::FileNotFound, db::jeterror::InvalidPath,
        db::jeterror::UnrecognizedFormat;
    const bool aboutTheFile = error.number == FileNotFound || error.number == InvalidPath ||
                              error.number == UnrecognizedFormat || error.number == CorruptDatabase;
    if (path.isEmpty() || db::Database::isServerUri(path) || !aboutTheFile)
        return errormessages::forNumber(error.number);
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    switch (db::Database::fileKind(path)) {
    case db::Database::FileKind::Missing:
        return u"No existe el archivo '%1'.  Revise el nombre y la carpeta que escribió."_s.arg(shown);
    case db::Database::FileKind::NotAFile:
        return u"'%1' no es un archivo sino una carpeta.  Escriba el nombre del archivo de la Base de Datos "
               u"(por ejemplo, Quelmar.mdb)."_s.arg(shown);
    case db::Database::FileKind::Empty:
        return u"El archivo '%1' está vacío (mide 0 bytes): no es una Base de Datos de este Programa.  "
               u"Reemplácelo por su copia de respaldo más reciente (.bak); el archivo no se modificó."_s.arg(
                   shown);
    case db::Database::FileKind::Jet:
        return u"El archivo '%1' es una Base de Datos de Access (Jet): no es una Base de Datos de este "
               u"Programa.  Conviértala con la orden  quelmar-admin import-mdb \"%1\" CARPETA; el archivo no "
               u"se "
               u"modificó."_s.arg(shown);
    case db::Database::FileKind::Foreign:
        return u"El archivo '%1' no es una Base de Datos de este Programa.  Revise el nombre del archivo o "
               u"copie la Base de Datos correcta; el archivo no se modificó."_s.arg(shown);
    case db::Database::FileKind::Ours:
        break;
    }
    if (error.number == FileNotFound)
        return errormessages::forNumber(error.number);
    return u"La Base de Datos '%1' está dañada.  Repárela con la orden  quelmar-admin repair \"%1\"  o "
           u"reemplácela por su copia de respaldo más reciente (.bak)."_s.arg(shown);
}

// The error told on the error stream: what failed and what to do in Spanish, then the engine's own words.
// `path` is the database the error met, when it may be the file that is to blame.
void reportError(QTextStream& err, const QString& what, const DbError& error, const QString& path = {},
                 const QString& advice = {})
{
    err << "quelmar-admin: " << what << ": " << (advice.isEmpty() ? fileAdvice(path, error) : advice)
        << " (error " << error.number << ")\n";
    // The engine's own words, for whoever looks after the office's computers.
    if (!error.description.isEmpty())
        err << "  detalle: " << error.description << '\n';
    if (!error.statement.isEmpty())
        err << "  instrucción: " << error.statement << '\n';
    err.flush();
}

int usageError(QTextStream& err, const QString& problem)
{
    err << "quelmar-admin: " << problem << "\n\n" << adminUsage();
    err.flush();
    return exitcode::Usage;
}

std::optional<qint64> wholeNumber(const QString& text, qint64 lowest, qint64 highest)
{
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok || number < lowest || number > highest)
        return std::nullopt;
    return number;
}

// Tables, and stored queries written "&name", are opened by name; everything else is a statement.
bool isSourceName(const QString& source)
{
    static const QRegularExpression name(u"^(&?[^\\s\\[\\]]+|\\[[^\\]]+\\])$"_s);
    return name.match(source).hasMatch();
}

// The rows as text, written in large blocks straight to the output's device when it has one.
int printRows(db::TextRows& rows, const QString& path, QTextStream& out, QTextStream& err)
{
    QStringList names;
    for (const db::FieldInfo& field : rows.fields())
        names.append(field.name);
    out << names.join(u'\t') << '\n';
    out.flush();
    QIODevice* device = out.device();
    const int columns = int(rows.fields().size());
    constexpr qsizetype BlockBytes = 1 << 16;
    QByteArray block;
    block.reserve(BlockBytes + 4096);
    const auto write = [&] {
        if (device)
            device->write(block);
        else
            out << QString::fromUtf8(block);
        block.clear();
    };
    while (rows.next()) {
        for (int column = 0; column < columns; ++column) {
            rows.appendText(column, block);
            block.append(column + 1 < columns ? '\t' : '\n');
        }
        if (block.size() >= BlockBytes)
            write();
    }
    write();
    out.flush();
    if (!rows.error().ok()) {
        reportError(err, u"no se pudieron leer los registros de '%1'"_s.arg(db::displayName(path)),
                    rows.error(), path);
        return exitcode::Failure;
    }
    return exitcode::Success;
}

// Progress of long work on the terminal: a line at every tenth.
db::files::Progress progressLines(QTextStream& out, const QString& what)
{
    auto last = std::make_shared<int>(-1);
    return [&out, what, last](int percent) {
        const int tenth = percent / 10;
        if (tenth == *last)
            return;
        *last = tenth;
        out << what << ": " << tenth * 10 << "%\n";
        out.flush();
    };
}

// The database path without its extension, as the backup names its files.
QString databaseBase(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return absolute.endsWith(u".mdb"_s, Qt::CaseInsensitive) ? absolute.chopped(4) : absolute;
}

// The databases of an office folder: line 4 of each company file (the application's name when there is none),
// taken in the folder unless it is a full path.
QStringList officeDatabases(const QString& folder)
{
    const QDir dir(folder);
    QStringList databases;
    for (const QString& name : dir.entryList({u"*.emp"_s}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList lines = shell::decodeText(file.readAll()).split(QRegularExpression(u"\r\n|\n"_s));
        const QString database =
            shell::companyDataFromLines(lines, QStringList(shell::CompanyDataCount, QString()), 0)
                .value(3)
                .trimmed();
        const QString named = (database.isEmpty() ? u"Quelmar"_s : database) + u".mdb"_s;
        const QString path = db::Database::isServerUri(named) ? named : dir.absoluteFilePath(named);
        if (!databases.contains(path))
            databases.append(path);
    }
    if (databases.isEmpty())
        databases.append(dir.absoluteFilePath(u"Quelmar.mdb"_s));
    return databases;
}

// Backup, compaction and repair work on a database file; a server's database is looked after by the server's
// own tools. True (told on the error stream) when the database is on a server.
bool refusedOnServer(const QString& database, const QString& operation, QTextStream& err)
{
    if (!db::Database::isServerUri(database))
        return false;
    err << "quelmar-admin: '" << db::Database::shownPath(database)
        << "' es una Base de Datos en un servidor; " << operation
        << " se hace con las herramientas del propio servidor (pg_dump, pg_restore, VACUUM).\n";
    err.flush();
    return true;
}

// The programs that hold the database, told on the error stream; true when there are any.
bool refusedInUse(const QString& database, QTextStream& err)
{
    const QStringList holders = db::files::holdersOf(database);
    if (holders.isEmpty())
        return false;
    err << "quelmar-admin: '" << QDir::toNativeSeparators(database)
        << "' está en uso y nadie puede usarla durante esta operación.  Pida que salgan del Programa a:\n";
    for (const QString& holder : holders)
        err << "  " << holder << '\n';
    err.flush();
    return true;
}

} // namespace

QString adminUsage()
{
    return u"Uso:\n"
           u"  quelmar-admin create-demo CARPETA [--subscribers N] [--years A] [--seed S]\n"
           u"                            [--database URI]\n"
           u"      Crea una carpeta de oficina completa con datos inventados (si no se indica: 600\n"
           u"      suscriptores, 3 años de historia, semilla 1). No toca una carpeta que ya tenga\n"
           u"      archivos de una oficina (.mdb, .emp, .men, Avisos.txt...). Con --database los datos\n"
           u"      van a esa base del servidor (se crea si falta; no se toca si ya tiene una oficina), y\n"
           u"      el archivo de la empresa la nombra.\n"
           u"  quelmar-admin query BASE 'INSTRUCCIÓN'\n"
           u"      Ejecuta una instrucción en el SQL de la oficina. Un SELECT (o el nombre de una tabla\n"
           u"      o de una &consulta) escribe los nombres de sus columnas y sus registros separados\n"
           u"      por tabuladores; una instrucción de acción escribe \"Registros afectados: N\".\n"
           u"  quelmar-admin copy ORIGEN DESTINO\n"
           u"      Copia toda la Base de Datos de una oficina a otra nueva; cada una puede ser un\n"
           u"      archivo o un servidor (postgresql://usuario:contraseña@equipo:puerto/base). La base\n"
           u"      del servidor se crea si falta y no debe tener ya una oficina. Mientras copia,\n"
           u"      escribe en la salida de errores cada tabla copiada con sus registros.\n"
           u"  quelmar-admin backup CARPETA|BASE\n"
           u"      Respalda y compacta la Base de Datos de cada empresa de la carpeta de la oficina:\n"
           u"      el archivo anterior queda como .bak. Termina con 3 mientras un Programa la usa.\n"
           u"  quelmar-admin check BASE\n"
           u"      Revisa la integridad, el catálogo de campos contra las tablas, las claves de los\n"
           u"      campos de relación (cada una debe existir en su tabla) y el contador de recibos\n"
           u"      contra los recibos registrados. Termina con 1 si algo está mal.\n"
           u"  quelmar-admin repair BASE\n"
           u"      Reconstruye una Base de Datos dañada con lo que puede leerse; el archivo dañado\n"
           u"      queda a su lado. Termina con 3 mientras un Programa la usa.\n"
           u"  quelmar-admin import-mdb ANTERIOR.mdb CARPETA\n"
           u"      Importa una Base de Datos Jet (Access) a la carpeta de la oficina como ANTERIOR.mdb\n"
           u"      de este Programa, con el informe ANTERIOR.importacion.txt a su lado.\n"_s;
}

int createDemo(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    subscribers::DemoOptions options;
    QString folder;
    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (!argument.startsWith(u"--"_s)) {
            if (!folder.isEmpty())
                return usageError(err, u"create-demo toma una sola carpeta, no también '%1'"_s.arg(argument));
            folder = argument;
            continue;
        }
        QString text;
        const qsizetype equals = argument.indexOf(u'=');
        if (equals >= 0) {
            text = argument.mid(equals + 1);
            argument.truncate(equals);
        } else if (i + 1 < arguments.size()) {
            text = arguments.at(++i);
        } else {
            return usageError(err, u"%1 necesita un valor"_s.arg(argument));
        }
        std::optional<qint64> number;
        if (argument == u"--subscribers"_s && (number = wholeNumber(text, 0, 10'000'000)))
            options.subscribers = int(*number);
        else if (argument == u"--years"_s && (number = wholeNumber(text, 1, 100)))
            options.years = int(*number);
        else if (argument == u"--seed"_s && (number = wholeNumber(text, 0, 0xFFFFFFFFLL)))
            options.seed = quint32(*number);
        else if (argument == u"--database"_s)
            options.database = text;
        else if (argument == u"--subscribers"_s || argument == u"--years"_s || argument == u"--seed"_s)
            return usageError(err, u"%1: '%2' no es un número aceptado"_s.arg(argument, text));
        else
            return usageError(err, u"opción desconocida '%1'"_s.arg(argument));
    }
    if (folder.isEmpty())
        return usageError(err, u"create-demo necesita la carpeta que debe crear"_s);

    subscribers::DemoSummary summary;
    const DbError error = subscribers::createDemoOffice(folder, options, &summary);
    if (!error.ok()) {
        const QString shownFolder = QDir::toNativeSeparators(QFileInfo(folder).absoluteFilePath());
        QString advice;
        if (error.number == DatabaseExists) {
            const QString found = subscribers::existingOfficeFile(folder);
            if (!found.isEmpty())
                advice =
                    u"la carpeta '%1' ya tiene archivos de una oficina ('%2'), que no se tocan.  Elija una "
                    u"carpeta nueva o vacía."_s.arg(shownFolder, QDir::toNativeSeparators(found));
            else if (db::Database::isServerUri(options.database))
                advice = u"la Base de Datos '%1' del servidor ya tiene una oficina, que no se toca.  Indique "
                         u"otra con --database."_s.arg(db::Database::shownPath(options.database));
            else
                advice =
                    u"la Base de Datos '%1' ya existe, y no se toca.  Indique otro nombre con --database."_s
                        .arg(QDir::toNativeSeparators(QFileInfo(options.database).absoluteFilePath()));
        } else if (error.number == db::jeterror::DiskError || error.number == db::jeterror::InvalidPath ||
                   error.number == db::jeterror::CorruptDatabase) {
            advice = u"un archivo no pudo escribirse entero (el detalle lo nombra).  Revise que haya espacio "
                     u"libre en el disco y permiso de escritura junto a '%1', y vuelva a ejecutar la orden; "
                     u"la carpeta quedó como estaba."_s.arg(shownFolder);
        }
        reportError(err, u"no se creó la oficina de demostración en '%1'"_s.arg(shownFolder), error, {},
                    advice);
        return exitcode::Failure;
    }
    out << "Oficina de demostración creada en " << QDir::toNativeSeparators(folder) << '\n';
    if (!options.database.isEmpty())
        out << "Base de Datos\t" << db::Database::shownPath(options.database) << '\n';
    for (const auto& [table, rows] : std::as_const(summary.rowCounts))
        out << table << '\t' << rows << '\n';
    out << "Último recibo (CDT)\t" << summary.lastTicket << '\n';
    out.flush();
    return exitcode::Success;
}

int query(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 2)
        return usageError(err, u"query necesita la Base de Datos y una instrucción"_s);
    const QString path = arguments.at(0);
    const QString statement = arguments.at(1).trimmed();

    bool returnsRows = isSourceName(statement);
    if (!returnsRows) {
        const db::jetsql::TranslatedStatement translated = db::jetsql::translate(statement);
        if (!translated.error.ok()) {
            reportError(err, u"la instrucción no puede leerse"_s, translated.error);
            return exitcode::Failure;
        }
        returnsRows = translated.kind == db::jetsql::StatementKind::Select ||
                      translated.kind == db::jetsql::StatementKind::Crosstab;
    }

    DbError error;
    db::Database::OpenOptions openOptions;
    openOptions.readOnly = returnsRows;
    const std::unique_ptr<db::Database> database = db::Database::open(path, openOptions, error);
    if (!database) {
        reportError(err, u"no se pudo abrir '%1'"_s.arg(db::displayName(path)), error, path);
        return exitcode::Failure;
    }

    if (!returnsRows) {
        qint64 affected = 0;
        error = database->execute(statement, {}, &affected);
        if (!error.ok()) {
            reportError(err, u"la instrucción falló en '%1'"_s.arg(db::displayName(path)), error, path);
            return exitcode::Failure;
        }
        out << "Registros afectados: " << affected << '\n';
        out.flush();
        return exitcode::Success;
    }

    const std::unique_ptr<db::TextRows> rows = db::TextRows::open(*database, statement, error);
    if (!rows) {
        reportError(err, u"la instrucción falló en '%1'"_s.arg(db::displayName(path)), error, path);
        return exitcode::Failure;
    }
    return printRows(*rows, path, out, err);
}

// The progress of a copy on the error stream, so that the results alone go to the output: each table once
// its rows are in, and a line every few seconds while a long table goes on (a log keeps a handful).
db::CopyObserver copyProgressLines(QTextStream& err)
{
    constexpr qint64 EveryMs = 5000;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [&err, clock](const db::CopyProgress& step) {
        if (!step.finished && !clock->hasExpired(EveryMs))
            return;
        clock->restart();
        err << "Tabla " << step.table << ": " << step.rows
            << (step.finished ? " registros copiados\n" : " registros hasta ahora...\n");
        err.flush();
    };
}

int copyDatabase(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 2)
        return usageError(err, u"copy necesita la Base de Datos que copia y la nueva"_s);
    const auto shown = [](const QString& path) { return db::displayName(path); };
    QList<std::pair<QString, qint64>> counts;
    const DbError error = db::copyDatabase(arguments.at(0), arguments.at(1), &counts, copyProgressLines(err));
    if (!error.ok()) {
        reportError(err, u"no se copió '%1' a '%2'"_s.arg(shown(arguments.at(0)), shown(arguments.at(1))),
                    error, arguments.at(0));
        return exitcode::Failure;
    }
    out << "Copiada " << shown(arguments.at(0)) << " a " << shown(arguments.at(1)) << '\n';
    for (const auto& [table, rows] : std::as_const(counts))
        out << table << '\t' << rows << '\n';
    out.flush();
    return exitcode::Success;
}

int backup(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1)
        return usageError(err,
                          u"backup necesita la carpeta de la oficina (o el archivo de la Base de Datos)"_s);
    const QFileInfo given(arguments.first());
    const QStringList databases = db::Database::isServerUri(arguments.first()) ? arguments
                                  : given.isDir() ? officeDatabases(given.absoluteFilePath())
                                                  : QStringList{given.absoluteFilePath()};
    int status = exitcode::Success;
    for (const QString& database : databases) {
        const QString shown = QDir::toNativeSeparators(database);
        if (refusedOnServer(database, u"su respaldo"_s, err)) {
            status = exitcode::Failure;
            continue;
        }
        if (refusedInUse(database, err)) {
            status = exitcode::InUse;
            continue;
        }
        const maintenance::DatabaseFiles files = maintenance::DatabaseFiles::of(databaseBase(database));
        const DbError error =
            maintenance::backUpDatabase(files, progressLines(out, u"Compactando "_s + shown));
        if (!error.ok()) {
            reportError(err, u"falló el respaldo de '%1'"_s.arg(shown), error, database);
            if (QFileInfo::exists(files.source) && !QFileInfo::exists(files.database))
                err << "  Los datos están en '" << QDir::toNativeSeparators(files.source)
                    << "': cámbiele el nombre a '" << shown << "' antes de volver a iniciar el Programa.\n";
            err.flush();
            status = exitcode::Failure;
            continue;
        }
        out << "Respaldada " << shown << " (" << QFileInfo(files.backup).size() << " bytes) como "
            << QDir::toNativeSeparators(files.backup) << "; compactada a " << QFileInfo(files.database).size()
            << " bytes\n";
        out.flush();
    }
    return status;
}

int check(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1)
        return usageError(err, u"check necesita la Base de Datos"_s);
    const bool onServer = db::Database::isServerUri(arguments.first());
    const QString path = onServer ? arguments.first() : QFileInfo(arguments.first()).absoluteFilePath();
    QStringList findings;
    DbError error;
    QStringList problems;
    if (onServer) {
        // The server keeps its own files sound; the catalogue and the counter are checked as in a file.
        out << "Integridad: la cuida el servidor\n";
    } else {
        error = db::files::integrityCheck(path, findings);
        if (!error.ok()) {
            reportError(err, u"no se pudo revisar '%1'"_s.arg(QDir::toNativeSeparators(path)), error, path);
            return exitcode::Failure;
        }
        for (const QString& finding : std::as_const(findings))
            problems.append(u"integridad: "_s + finding);
        if (findings.isEmpty())
            out << "Integridad: correcta\n";
        else
            problems.append(fileAdvice(path, DbError::make(db::jeterror::CorruptDatabase)));
    }

    const std::unique_ptr<db::Database> database = db::Database::open(path, {false, true}, error);
    if (!database) {
        reportError(err, u"no se pudo abrir '%1'"_s.arg(db::displayName(path)), error, path);
        return exitcode::Failure;
    }
    // Every row of the field catalogue names a table and a column that exist.
    if (database->hasTable(u"MSysFields"_s)) {
        const auto rows = database->openRecordset(u"SELECT TableName, FieldName FROM MSysFields"_s,
                                                  db::RecordsetType::Snapshot, error);
        int catalogued = 0;
        if (!rows) {
            reportError(
                err,
                u"no se pudo leer el catálogo de campos (MSysFields) de '%1'"_s.arg(db::displayName(path)),
                error, path);
            return exitcode::Failure;
        }
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            ++catalogued;
            const QString table = rows->value(0).toString();
            const QString field = rows->value(1).toString();
            if (!database->hasTable(table))
                problems.append(u"catálogo: campo %1 de la tabla %2, que no existe"_s.arg(field, table));
            else if (database->field(table, field).name.isEmpty())
                problems.append(
                    u"catálogo: el campo %1 de la tabla %2 no está en la tabla"_s.arg(field, table));
        }
        out << "Catálogo: " << catalogued << " campos descritos\n";
    }
    // Every relation key names a row of its related table; a damaged file may not let them all be read.
    const QList<db::BrokenReference> broken = db::brokenReferences(*database, error);
    if (!error.ok())
        problems.append(u"relaciones: no se pudieron revisar todas: "_s +
                        errormessages::forNumber(error.number));
    for (const db::BrokenReference& row : broken)
        problems.append(u"relaciones: %1, %2: %3 = %4, que no existe en %5"_s.arg(
            row.table, row.row, row.field, row.value, row.related));
    out << "Relaciones: " << broken.size() << " claves que no existen\n";
    // The ticket counter is never behind the tickets recorded, or the next payment would repeat a number.
    if (database->hasTable(u"Parametros"_s) && database->hasTable(u"Pagos"_s)) {
        const auto counter =
            database->openRecordset(u"SELECT Contenido FROM Parametros WHERE Clase = 'CDT' ORDER BY Secuen"_s,
                                    db::RecordsetType::Snapshot, error);
        const auto highest =
            database->openRecordset(u"SELECT Max(Ticket) FROM Pagos"_s, db::RecordsetType::Snapshot, error);
        if (counter && highest) {
            const qint64 next = counter->eof() ? 0 : counter->value(0).toLongLong();
            const qint64 last = highest->eof() ? 0 : highest->value(0).toLongLong();
            out << "Contador de recibos: " << next << ", recibo más alto: " << last << '\n';
            if (next < last)
                problems.append(
                    u"contadores: el contador de recibos (CDT) es %1, menor que el recibo más alto %2; el "
                    u"próximo pago "
                    u"repetiría un número: corríjalo en Administración, Contador de tickets"_s.arg(
                        QString::number(next), QString::number(last)));
        }
    }
    out.flush();
    for (const QString& problem : std::as_const(problems))
        err << "quelmar-admin: " << problem << '\n';
    err.flush();
    return problems.isEmpty() ? exitcode::Success : exitcode::Failure;
}

int repair(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1)
        return usageError(err, u"repair necesita la Base de Datos"_s);
    if (refusedOnServer(arguments.first(), u"su reparación"_s, err))
        return exitcode::Failure;
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (refusedInUse(path, err))
        return exitcode::InUse;
    const maintenance::DatabaseFiles files = maintenance::DatabaseFiles::of(databaseBase(path));
    maintenance::RepairOutcome outcome;
    const DbError error =
        maintenance::repairDatabase(files, outcome, progressLines(out, u"Reconstruyendo"_s));
    if (!error.ok()) {
        reportError(err, u"falló la reparación de '%1'"_s.arg(QDir::toNativeSeparators(path)), error, path);
        return exitcode::Failure;
    }
    if (outcome.findings.isEmpty()) {
        out << "No se encontró ningún daño en " << QDir::toNativeSeparators(path) << '\n';
        out.flush();
        return exitcode::Success;
    }
    for (const QString& finding : std::as_const(outcome.findings))
        out << "daño: " << finding << '\n';
    if (outcome.damagedKeptAs.isEmpty()) {
        out.flush();
        err << "quelmar-admin: no pudo leerse nada de '" << QDir::toNativeSeparators(path)
            << "'; queda como estaba. Recupere el último respaldo (.bak).\n";
        err.flush();
        return exitcode::Failure;
    }
    for (const db::files::TableRescue& table : std::as_const(outcome.tables)) {
        out << table.table << ": " << table.saved << " registros salvados, ";
        if (table.lost < 0)
            out << "perdidos: se desconoce cuántos\n";
        else
            out << table.lost << " perdidos\n";
    }
    for (const QString& note : std::as_const(outcome.notes))
        out << "no reconstruido: " << note << '\n';
    out << "El archivo dañado se guardó como " << QDir::toNativeSeparators(outcome.damagedKeptAs) << '\n';
    out.flush();
    return exitcode::Success;
}

int importMdb(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 2)
        return usageError(
            err, u"import-mdb necesita el archivo de la Base de Datos Jet y la carpeta de la oficina"_s);
    return legacy::importIntoFolder(arguments.at(0), arguments.at(1), out, err) ? exitcode::Success
                                                                                : exitcode::Failure;
}

int runAdmin(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty())
        return usageError(err, u"falta la orden"_s);
    const QString command = arguments.first();
    if (command == u"help"_s || command == u"--help"_s || command == u"-h"_s) {
        out << adminUsage();
        out.flush();
        return exitcode::Success;
    }
    if (command == u"create-demo"_s)
        return createDemo(arguments.mid(1), out, err);
    if (command == u"query"_s)
        return query(arguments.mid(1), out, err);
    if (command == u"copy"_s)
        return copyDatabase(arguments.mid(1), out, err);
    if (command == u"backup"_s)
        return backup(arguments.mid(1), out, err);
    if (command == u"check"_s)
        return check(arguments.mid(1), out, err);
    if (command == u"repair"_s)
        return repair(arguments.mid(1), out, err);
    if (command == u"import-mdb"_s)
        return importMdb(arguments.mid(1), out, err);
    return usageError(err, u"orden desconocida '%1'"_s.arg(command));
}

} // namespace quelmar::app
