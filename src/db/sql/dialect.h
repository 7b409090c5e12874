#pragma once

#include <QString>

// Every difference between the SQL of a database file (SQLite) and of a database server (PostgreSQL) is a
// choice of one Dialect: how names are quoted, how Jet's operators and functions are written, how text
// compares and sorts, where Null sorts, the types and numbering of columns, and the text that makes tables,
// indexes and triggers. The translator, the catalogue, the copy and the server's schema take a Dialect and
// never ask which backend they write for. A Dialect is pure text work and holds no state: the two objects are
// shared.
namespace quelmar::db {

class Dialect
{
public:
    virtual ~Dialect() = default;
    Dialect(const Dialect&) = delete;
    Dialect& operator=(const Dialect&) = delete;

    // The dialect of database files, and of database servers.
    static const Dialect& sqlite();
    static const Dialect& postgres();

    // ---- Names

    // A name quoted for the dialect: "Situación Anterior" on a file; folded to lower case on a server, whose
    // quoted names do not ignore case as Jet's do.
    virtual QString identifier(const QString& name) const = 0;

protected:
    Dialect() = default;
};

} // namespace quelmar::db
