#pragma once

#include "db/dberror.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace quelmar::db {

// A database's path as messages show it: a file's in the system's form, a server's URI without its password.
QString displayName(const QString& path);

// How far a copy has gone: the table whose rows it is copying and how many of them are in; finished once they
// all are.
struct CopyProgress
{
    QString table;
    qint64 rows = 0;
    bool finished = false;
};
// Told every few thousand rows of a table and at its end.
using CopyObserver = std::function<void(const CopyProgress&)>;

// Copies a whole office database into a new one: every table with its fields as the catalogue describes them,
// its rows, its indexes and its numbering, then the references and the stored queries. Either side may be a
// file or a server's URI; the target must not hold an office yet (a file must not exist). counts receives
// each table's name and its rows; progress is told as the rows go.
DbError copyDatabase(const QString& source, const QString& target,
                     QList<std::pair<QString, qint64>>* counts = nullptr, const CopyObserver& progress = {});

} // namespace quelmar::db
