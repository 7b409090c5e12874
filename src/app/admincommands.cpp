#include "app/admincommands.h"

#include "db/database.h"
#include "db/databasecopy.h"
#include "db/filemaintenance.h"
#include "db/jetsql.h"
#include "db/recordset.h"
#include "db/textrows.h"
#include "legacy/importcommand.h"
#include "maintenance/databasefiles.h"
#include "shell/companyfile.h"
#include "shell/textlines.h"
#include "subscribers/demooffice.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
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

void reportError(QTextStream& err, const QString& what, const DbError& error)
{
    err << "quelmar-admin: " << what << ": error " << error.number << ": " << error.description << '\n';
    if (!error.statement.isEmpty())
        err << "  statement: " << error.statement << '\n';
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
int printRows(db::TextRows& rows, QTextStream& out, QTextStream& err)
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
        reportError(err, u"reading the rows failed"_s, rows.error());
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
    err << "quelmar-admin: '" << db::Database::shownPath(database) << "' is a database on a server; its "
        << operation << " is done with the server's own tools (pg_dump, pg_restore, VACUUM).\n";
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
        << "' is in use; nobody may use it during this operation. It is held by:\n";
    for (const QString& holder : holders)
        err << "  " << holder << '\n';
    err.flush();
    return true;
}

} // namespace

QString adminUsage()
{
    return u"Usage:\n"
           u"  quelmar-admin create-demo FOLDER [--subscribers N] [--years Y] [--seed S]\n"
           u"                            [--database URI]\n"
           u"      Creates a complete office folder with made-up data (defaults: 600 subscribers,\n"
           u"      3 years of history, seed 1). Refuses a folder that already has Quelmar.mdb.\n"
           u"      With --database the data goes to that server's database (created when missing,\n"
           u"      refused when it holds an office), and the company file names it.\n"
           u"  quelmar-admin query DATABASE 'STATEMENT'\n"
           u"      Runs a statement in the office's SQL. A SELECT (or a table or &query name) prints\n"
           u"      its column names and its rows, tab-separated; an action statement prints\n"
           u"      \"Rows affected: N\".\n"
           u"  quelmar-admin copy SOURCE TARGET\n"
           u"      Copies a whole office database into a new one; either may be a file or a server\n"
           u"      (postgresql://user:password@host:port/database). A server's database is created\n"
           u"      when missing and must hold no office yet.\n"
           u"  quelmar-admin backup FOLDER|DATABASE\n"
           u"      Backs up and compacts the database of each company of the office folder: the\n"
           u"      old file is kept as .bak. Exit status 3 while a program holds the database.\n"
           u"  quelmar-admin check DATABASE\n"
           u"      Integrity check, field catalogue against the tables, ticket counter against the\n"
           u"      tickets recorded. Exit status 1 when anything is wrong.\n"
           u"  quelmar-admin repair DATABASE\n"
           u"      Rebuilds a damaged database from what can be read; the damaged file is kept\n"
           u"      beside it. Exit status 3 while a program holds the database.\n"
           u"  quelmar-admin import-mdb LEGACY.mdb FOLDER\n"
           u"      Imports a Jet (Access) database into the office folder as LEGACY.mdb of this\n"
           u"      program, with the report LEGACY.importacion.txt beside it.\n"_s;
}

int createDemo(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    subscribers::DemoOptions options;
    QString folder;
    for (int i = 0; i < arguments.size(); ++i) {
        QString argument = arguments.at(i);
        if (!argument.startsWith(u"--"_s)) {
            if (!folder.isEmpty())
                return usageError(err, u"create-demo takes one folder, not also '%1'"_s.arg(argument));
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
            return usageError(err, u"%1 needs a value"_s.arg(argument));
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
            return usageError(err, u"%1: '%2' is not an accepted number"_s.arg(argument, text));
        else
            return usageError(err, u"unknown option '%1'"_s.arg(argument));
    }
    if (folder.isEmpty())
        return usageError(err, u"create-demo needs the folder to create"_s);

    subscribers::DemoSummary summary;
    const DbError error = subscribers::createDemoOffice(folder, options, &summary);
    if (!error.ok()) {
        reportError(err, u"the demonstration office was not created"_s, error);
        return exitcode::Failure;
    }
    out << "Demonstration office created in " << QDir::toNativeSeparators(folder) << '\n';
    if (!options.database.isEmpty())
        out << "Database\t" << db::Database::shownPath(options.database) << '\n';
    for (const auto& [table, rows] : std::as_const(summary.rowCounts))
        out << table << '\t' << rows << '\n';
    out << "Last ticket (CDT)\t" << summary.lastTicket << '\n';
    out.flush();
    return exitcode::Success;
}

int query(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 2)
        return usageError(err, u"query needs the database and one statement"_s);
    const QString path = arguments.at(0);
    const QString statement = arguments.at(1).trimmed();

    bool returnsRows = isSourceName(statement);
    if (!returnsRows) {
        const db::jetsql::TranslatedStatement translated = db::jetsql::translate(statement);
        if (!translated.error.ok()) {
            reportError(err, u"the statement cannot be read"_s, translated.error);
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
        reportError(err, u"cannot open '%1'"_s.arg(db::displayName(path)), error);
        return exitcode::Failure;
    }

    if (!returnsRows) {
        qint64 affected = 0;
        error = database->execute(statement, {}, &affected);
        if (!error.ok()) {
            reportError(err, u"the statement failed"_s, error);
            return exitcode::Failure;
        }
        out << "Rows affected: " << affected << '\n';
        out.flush();
        return exitcode::Success;
    }

    const std::unique_ptr<db::TextRows> rows = db::TextRows::open(*database, statement, error);
    if (!rows) {
        reportError(err, u"the statement failed"_s, error);
        return exitcode::Failure;
    }
    return printRows(*rows, out, err);
}

int copyDatabase(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 2)
        return usageError(err, u"copy needs the database to copy and the new one"_s);
    const auto shown = [](const QString& path) { return db::displayName(path); };
    QList<std::pair<QString, qint64>> counts;
    const DbError error = db::copyDatabase(arguments.at(0), arguments.at(1), &counts);
    if (!error.ok()) {
        reportError(err, u"'%1' was not copied to '%2'"_s.arg(shown(arguments.at(0)), shown(arguments.at(1))),
                    error);
        return exitcode::Failure;
    }
    out << "Copied " << shown(arguments.at(0)) << " to " << shown(arguments.at(1)) << '\n';
    for (const auto& [table, rows] : std::as_const(counts))
        out << table << '\t' << rows << '\n';
    out.flush();
    return exitcode::Success;
}

int backup(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1)
        return usageError(err, u"backup needs the office folder (or the database file)"_s);
    const QFileInfo given(arguments.first());
    const QStringList databases = db::Database::isServerUri(arguments.first()) ? arguments
                                  : given.isDir() ? officeDatabases(given.absoluteFilePath())
                                                  : QStringList{given.absoluteFilePath()};
    int status = exitcode::Success;
    for (const QString& database : databases) {
        const QString shown = QDir::toNativeSeparators(database);
        if (refusedOnServer(database, u"backup"_s, err)) {
            status = exitcode::Failure;
            continue;
        }
        if (refusedInUse(database, err)) {
            status = exitcode::InUse;
            continue;
        }
        const maintenance::DatabaseFiles files = maintenance::DatabaseFiles::of(databaseBase(database));
        const DbError error =
            maintenance::backUpDatabase(files, progressLines(out, u"Compacting "_s + shown));
        if (!error.ok()) {
            reportError(err, u"the backup of '%1' failed"_s.arg(shown), error);
            if (QFileInfo::exists(files.source) && !QFileInfo::exists(files.database))
                err << "  The data is in '" << QDir::toNativeSeparators(files.source) << "': rename it to '"
                    << shown << "' before the office program is started again.\n";
            err.flush();
            status = exitcode::Failure;
            continue;
        }
        out << "Backed up " << shown << " (" << QFileInfo(files.backup).size() << " bytes) as "
            << QDir::toNativeSeparators(files.backup) << "; compacted to " << QFileInfo(files.database).size()
            << " bytes\n";
        out.flush();
    }
    return status;
}

int check(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 1)
        return usageError(err, u"check needs the database"_s);
    const bool onServer = db::Database::isServerUri(arguments.first());
    const QString path = onServer ? arguments.first() : QFileInfo(arguments.first()).absoluteFilePath();
    QStringList findings;
    DbError error;
    QStringList problems;
    if (onServer) {
        // The server keeps its own files sound; the catalogue and the counter are checked as in a file.
        out << "Integrity: kept by the server\n";
    } else {
        error = db::files::integrityCheck(path, findings);
        if (!error.ok()) {
            reportError(err, u"cannot check '%1'"_s.arg(QDir::toNativeSeparators(path)), error);
            return exitcode::Failure;
        }
        for (const QString& finding : std::as_const(findings))
            problems.append(u"integrity: "_s + finding);
        if (findings.isEmpty())
            out << "Integrity: ok\n";
    }

    const std::unique_ptr<db::Database> database = db::Database::open(path, {false, true}, error);
    if (!database) {
        reportError(err, u"cannot open '%1'"_s.arg(db::displayName(path)), error);
        return exitcode::Failure;
    }
    // Every row of the field catalogue names a table and a column that exist.
    if (database->hasTable(u"MSysFields"_s)) {
        const auto rows = database->openRecordset(u"SELECT TableName, FieldName FROM MSysFields"_s,
                                                  db::RecordsetType::Snapshot, error);
        int catalogued = 0;
        if (!rows) {
            reportError(err, u"cannot read the field catalogue"_s, error);
            return exitcode::Failure;
        }
        for (rows->moveFirst(); !rows->eof(); rows->moveNext()) {
            ++catalogued;
            const QString table = rows->value(0).toString();
            const QString field = rows->value(1).toString();
            if (!database->hasTable(table))
                problems.append(u"catalogue: field %1 of table %2, which does not exist"_s.arg(field, table));
            else if (database->field(table, field).name.isEmpty())
                problems.append(u"catalogue: field %1 of table %2 is not in the table"_s.arg(field, table));
        }
        out << "Catalogue: " << catalogued << " fields described\n";
    }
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
            out << "Ticket counter: " << next << ", highest ticket: " << last << '\n';
            if (next < last)
                problems.append(
                    u"counters: the ticket counter (CDT) is %1, behind the highest ticket %2"_s.arg(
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
        return usageError(err, u"repair needs the database"_s);
    if (refusedOnServer(arguments.first(), u"repair"_s, err))
        return exitcode::Failure;
    const QString path = QFileInfo(arguments.first()).absoluteFilePath();
    if (refusedInUse(path, err))
        return exitcode::InUse;
    const maintenance::DatabaseFiles files = maintenance::DatabaseFiles::of(databaseBase(path));
    maintenance::RepairOutcome outcome;
    const DbError error = maintenance::repairDatabase(files, outcome, progressLines(out, u"Rebuilding"_s));
    if (!error.ok()) {
        reportError(err, u"the repair of '%1' failed"_s.arg(QDir::toNativeSeparators(path)), error);
        return exitcode::Failure;
    }
    if (outcome.findings.isEmpty()) {
        out << "No damage found in " << QDir::toNativeSeparators(path) << '\n';
        out.flush();
        return exitcode::Success;
    }
    for (const QString& finding : std::as_const(outcome.findings))
        out << "damage: " << finding << '\n';
    if (outcome.damagedKeptAs.isEmpty()) {
        out.flush();
        err << "quelmar-admin: nothing could be read from '" << QDir::toNativeSeparators(path)
            << "'; it is left as it is. Restore the last backup (.bak).\n";
        err.flush();
        return exitcode::Failure;
    }
    for (const db::files::TableRescue& table : std::as_const(outcome.tables)) {
        out << table.table << ": " << table.saved << " rows saved, ";
        if (table.lost < 0)
            out << "rows lost unknown\n";
        else
            out << table.lost << " lost\n";
    }
    for (const QString& note : std::as_const(outcome.notes))
        out << "not rebuilt: " << note << '\n';
    out << "Damaged file kept as " << QDir::toNativeSeparators(outcome.damagedKeptAs) << '\n';
    out.flush();
    return exitcode::Success;
}

int importMdb(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.size() != 2)
        return usageError(err, u"import-mdb needs the Jet database file and the office folder"_s);
    return legacy::importIntoFolder(arguments.at(0), arguments.at(1), out, err) ? exitcode::Success
                                                                                : exitcode::Failure;
}

int runAdmin(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    if (arguments.isEmpty())
        return usageError(err, u"no command given"_s);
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
    return usageError(err, u"unknown command '%1'"_s.arg(command));
}

} // namespace quelmar::app
