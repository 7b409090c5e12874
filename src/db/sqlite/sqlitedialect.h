#pragma once

#include "db/sql/dialect.h"

namespace quelmar::db {

// The SQL of database files: names as written, COLLATE NOCASE where Jet compares text without regard to case,
// like() and the Jet functions SQLite lacks answered by the program's own functions (sqlitefunctions.h).
class SqliteDialect final : public Dialect
{
public:
    SqliteDialect() = default;

    QString identifier(const QString& name) const override;
};

} // namespace quelmar::db
