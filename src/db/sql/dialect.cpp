#include "db/sql/dialect.h"

#include "db/postgres/postgresdialect.h"
#include "db/sqlite/sqlitedialect.h"

namespace quelmar::db {

const Dialect& Dialect::sqlite()
{
    static const SqliteDialect dialect;
    return dialect;
}

const Dialect& Dialect::postgres()
{
    static const PostgresDialect dialect;
    return dialect;
}

} // namespace quelmar::db
