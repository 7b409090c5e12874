#pragma once

#include "db/sql/dialect.h"

namespace quelmar::db {

// The SQL of database servers: names folded to lower case; text columns are citext, so comparisons and
// ordering ignore case without COLLATE; LIKE and the Jet functions the server lacks go through the functions
// installed with the database; Null sorts first, as on a file.
class PostgresDialect final : public Dialect
{
public:
    PostgresDialect() = default;

    QString identifier(const QString& name) const override;
};

} // namespace quelmar::db
