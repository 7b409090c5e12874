#pragma once

#include "db/dberror.h"
#include "db/fielddef.h"
#include "db/sql/jetsql.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>
#include <utility>

struct sqlite3;

namespace quelmar::db {

class PgConnection;
struct PgRows;
class PreparedStatement;
class Recordset;
class SqliteStatement;
class UsersFile;

enum class RecordsetType
{
    Table,      // a whole table in the order of one of its indexes; Seek works on it
    Dynaset,    // rows by key, read as they are needed, updatable when the statement allows it
    Snapshot,   // read-only
    ForwardOnly // read-only, read once from the first row to the last (exports, printing, totals)
};

struct TableInfo
{
    QString name;
    bool updatable = true;
};

// The open database: an SQLite file at the path the office knows as X + ".mdb", or a database on a PostgreSQL
// server when that path is a connection URI ("postgresql://user:password@host/database"). Everything outside
// src/db speaks the system's SQL to it and reads data through Recordset, whichever it is.
class Database
{
public:
    struct OpenOptions
    {
        bool exclusive = false;
        bool readOnly = false;
        // Reached by other computers through a file share: the file is used with a rollback journal, since
        // a write-ahead log needs memory shared on one machine. A file on a network file system is always
        // used so.
        bool overShare = false;
    };

    // True when the file lies on a network file system (NFS, SMB/CIFS and the like).
    static bool isOnNetworkShare(const QString& path);

    // What a file at a database's path holds, told from its first bytes without changing it.
    enum class FileKind
    {
        Missing,  // nothing at the path
        NotAFile, // a folder or something else that is not a file
        Empty,    // a file of 0 bytes
        Jet,      // a Jet (Access) database, which has to be imported first
        Ours,     // a database of this program's backend
        Foreign,  // any other file
    };
    static FileKind fileKind(const QString& path);
    // The one check of what a file holds, before anything opens, backs up, compacts or repairs it: the error
    // open() gives for a path that is not a database file of ours (3024 missing, 3044 not a file, 3343 an
    // empty file, a Jet file or any other file, each with its own description); no error for one of ours.
    static DbError fileProblem(const QString& path);

    // True when the path names a database server rather than a file.
    static bool isServerUri(const QString& path);
    // The path as messages and the error log show it: a server's URI without its password, a file's path with
    // the system's separators.
    static QString shownPath(const QString& path);

    // Opens an existing database; the file is read before anything is written to it, and never created.
    // A server URI connects to it instead: 3043 when the server cannot be reached, 3031 for a refused user or
    // password, 3024 when the server has no database of that name, 3343 when the database is not an office's.
    // Errors: 3024 missing file, 3044 not a file, 3343 not a database of ours (an empty file, a Jet file or
    // any other file, each with its own description), 3027 when writing is wanted and the file or its folder
    // cannot be written, 3051 when another program has it in exclusive use, 3045 when exclusive use is asked
    // and others have it open, 3049 damaged file.
    static std::unique_ptr<Database> open(const QString& path, const OpenOptions& options, DbError& error);
    // Creates a new, empty database file; fails when the file exists. On a server, the database named by the
    // URI is created when missing, and must hold no tables of an office.
    static std::unique_ptr<Database> create(const QString& path, DbError& error);
    // True when the file begins like a Jet database.
    static bool isJetFile(const QString& path);
    // Takes back a database that create() made, for work that failed half-way, and closes it: a file goes
    // with its journal and users files; a server's database goes when create() made it, otherwise the tables
    // it got since create() are dropped, so that the database holds no office again.
    static DbError discardCreated(std::unique_ptr<Database> database);

    // Makes the table of another database file reachable under its own name, as if it were one of this
    // database's tables (the other file is attached, in rollback-journal mode since it is reached over a
    // share). Errors: 3012 when this database has a table of that name (it is left as it is), 3024 when the
    // file is missing, 3078 when it has no such table.
    DbError linkTable(const QString& table, const QString& databasePath);

    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    QString path() const { return m_path; }
    bool isReadOnly() const { return m_readOnly; }
    // On a server (the path is a URI) rather than in a file.
    bool isServer() const { return m_server != nullptr; }
    // The dialect the database's statements are translated to.
    const Dialect& dialect() const { return isServer() ? Dialect::postgres() : Dialect::sqlite(); }

    // Runs an action statement (INSERT, UPDATE, DELETE, DDL) written in the system's SQL. Values bound to
    // "?" placeholders in order. rowsAffected receives the count when given.
    DbError execute(const QString& jetSql, const QVariantList& values = {}, qint64* rowsAffected = nullptr);

    // An action statement prepared once and run many times with different values (bulk writes).
    std::unique_ptr<PreparedStatement> prepare(const QString& jetSql, DbError& error);

    // Opens a statement, a table name or "&" + the name of a stored query.
    std::unique_ptr<Recordset> openRecordset(const QString& source, RecordsetType type, DbError& error);
    // The database's own SQL that reads a source of openRecordset() once from its first row to its last.
    QString forwardSql(const QString& source, DbError& error);
    // Opens a table in the order of one of its indexes, for Seek.
    std::unique_ptr<Recordset> openTable(const QString& table, const QString& index, DbError& error);

    // Tables (not views), by name without regard to case; "MSys" tables included as the engine lists them.
    QList<TableInfo> tables();
    bool hasTable(const QString& name);
    // The SELECT of a stored query (a view), as stored; empty when there is none of that name.
    QString storedQuerySql(const QString& name);
    // The system's SQL of a source: a table's SELECT, a stored query's text ("&name" or a bare name) or the
    // statement itself.
    QString sourceStatement(const QString& source, DbError& error);
    // The catalogue's description of a table's fields (declared columns when the catalogue has no row).
    QList<FieldDef> fields(const QString& table);
    // One field; a FieldDef with an empty name when the table has no such field.
    FieldDef field(const QString& table, const QString& name);
    // Forgets what was read of the catalogue (after the schema changed).
    void reloadCatalogue();

    // The catalogue's default values of the fields of a table that a new row is written without (those not
    // in givenFields), as they are stored: "Date()" and "Now()" by the program's clock, constants as written.
    // Fields without a default, counters and the "!C"/"!R" markers give none.
    QList<std::pair<QString, QVariant>> defaultsOfOtherFields(const QString& table,
                                                              const QStringList& givenFields);

    // Creates tables, their indexes, their catalogue rows and the numbering of their numbered fields in one
    // transaction.
    // Indexes made with their tables, or after a bulk load has filled them (one sort instead of keeping every
    // index up to date row by row): createIndexes() then makes them.
    enum class Indexes
    {
        WithTables,
        Later
    };
    DbError createTables(const QList<TableDef>& tables, Indexes indexes = Indexes::WithTables);
    DbError createIndexes(const QList<TableDef>& tables);
    // Numbers new rows after the highest AutoNumber, once rows were written with numbers of their own (a
    // copy).
    DbError continueAutoNumbers(const TableDef& table);
    // A bulk load keeps a large cache of pages while it writes; false gives the usual cache back.
    void setBulkLoad(bool on);
    // Brings a database made before these tables were described up to them: creates, in one transaction, the
    // tables it lacks (as createTables does) and the numbering the others lack. A table that exists keeps its
    // columns and its rows. Writes nothing (and takes no lock) when nothing is missing.
    DbError ensureTables(const QList<TableDef>& tables);
    // Brings a database on a server made before its contains-searches had indexes up to the tables'
    // descriptions: makes, in one transaction, the indexes for contains-searches (IndexDef::contains) that
    // the tables it has lack. Writes nothing when none is missing, on a file (which keeps no such index), nor
    // in a database opened read-only.
    DbError ensureSearchIndexes(const QList<TableDef>& tables);
    // Makes the database keep the references of the catalogue's relation fields (references.h): adds what it
    // lacks, replaces what no longer matches the catalogue and removes what no relation field asks for any
    // more, in one transaction. Writes nothing when all is in place, nor in a database opened read-only.
    DbError ensureReferences();
    // Creates a stored query (a view) from a statement in the system's SQL.
    DbError createStoredQuery(const QString& name, const QString& jetSql);

    // Transactions for writes that belong together. begin() takes the write lock at once, so that a
    // transaction never fails half-way for a lock it could have waited for. Nesting is counted: only the
    // outermost commit writes.
    DbError beginTransaction();
    DbError commit();
    void rollback();
    bool inTransaction() const { return m_transactionDepth > 0; }

    // Adds one to the counter kept as a number in Contenido of the first Parametros row of the class (by
    // Secuen) and gives the new value, in one atomic step. 0 when the class has no row.
    DbError takeCounter(const QString& parameterClass, qint64& value);

    // Writes what is cached to the file (the engine's "idle with refresh").
    void refresh();

    sqlite3* handle() const { return m_handle; }
    // Expires when the database is closed: what may outlive it (a recordset kept by a screen) asks before
    // touching it.
    std::weak_ptr<const int> lifetime() const { return m_lifetime; }
    // The server's connection; null for a file.
    PgConnection* server() const { return m_server.get(); }

private:
    friend class KeyedSource;
    friend class PreparedStatement;
    friend class RowLoader;
    friend class ServerSource;

    Database() = default;

    // The same work on a server (serverdatabase.cpp).
    static std::unique_ptr<Database> openServer(const QString& uri, const OpenOptions& options,
                                                DbError& error);
    static std::unique_ptr<Database> createServer(const QString& uri, DbError& error);
    static DbError discardServer(std::unique_ptr<Database> database);
    // A statement of the server's dialect, in a savepoint of its own inside a transaction (so that it fails
    // alone, as a statement does in a file); rows receives what it returns.
    DbError serverExecute(const QString& sql, const QVariantList& values, qint64* rowsAffected = nullptr,
                          PgRows* rows = nullptr);
    DbError serverConstraint(DbError error);
    std::unique_ptr<Recordset> serverRecordset(const QString& jetSql, RecordsetType type, DbError& error);
    QList<TableInfo> serverTables();
    QString serverStoredQuerySql(const QString& name);
    QList<FieldDef> serverFields(const QString& table);
    DbError serverTakeCounter(const QString& parameterClass, qint64& value);

    // Runs a statement already in the database's dialect (the layer's own statements, with bound values).
    DbError executeNative(const QString& sql, const QVariantList& values, qint64* rowsAffected = nullptr);
    // Error numbers of constraint failures completed from the catalogue (rule, validation text, field).
    DbError describeConstraint(DbError error, int extendedCode, const QString& message);
    DbError openHandle(const QString& path, int flags);
    const QList<FieldDef>& catalogueFor(const QString& table);
    // True when the database has a trigger of that name (a server's names are in lower case).
    bool hasTrigger(const QString& name);
    // The SQL that reads a translated SELECT or TRANSFORM once (a crosstab's pivot values read first).
    QString forwardSql(const jetsql::TranslatedStatement& translated, DbError& error);

    QString m_path;
    bool m_readOnly = false;
    sqlite3* m_handle = nullptr;
    int m_transactionDepth = 0;
    std::unique_ptr<UsersFile> m_users;
    QHash<QString, QList<FieldDef>> m_catalogue; // key: lower-case table name
    QStringList m_linked;                        // tables reached in other files (linkTable)
    std::shared_ptr<const int> m_lifetime = std::make_shared<const int>(0);
    QSet<QString> m_ensured; // tables ensureTables found complete (lower-case names)
    // What a server said of the tables results come from (their names, columns and keys), by the tables'
    // numbers (serversource.cpp); forgotten with the catalogue.
    QHash<unsigned, QList<QVariantList>> m_serverTableColumns;
    std::unique_ptr<PgConnection> m_server;
    // What create() found on a server: whether it made the database, and the tables there were before.
    bool m_madeServerDatabase = false;
    QSet<QString> m_serverTablesBefore; // lower-case names
};

// An action statement of the system's SQL, translated and prepared once.
class PreparedStatement
{
public:
    PreparedStatement(Database& database, std::unique_ptr<SqliteStatement> statement, QString jetSql);
    // On a server: the statement in its dialect, sent with each run's values.
    PreparedStatement(Database& database, QString serverSql, QString jetSql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement&) = delete;
    PreparedStatement& operator=(const PreparedStatement&) = delete;

    // Runs the statement with values bound to its "?" placeholders in order.
    DbError run(const QVariantList& values, qint64* rowsAffected = nullptr);

private:
    Database& m_database;
    std::unique_ptr<SqliteStatement> m_statement;
    QString m_jetSql;
    QString m_serverSql;
};

// Begins a transaction and rolls it back unless commit() was called: for writes that belong together.
class Transaction
{
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    const DbError& error() const { return m_error; }
    DbError commit();

private:
    Database& m_database;
    DbError m_error;
    bool m_open = false;
};

} // namespace quelmar::db
