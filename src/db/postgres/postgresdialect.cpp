#include "db/postgres/postgresdialect.h"

namespace quelmar::db {

using namespace Qt::StringLiterals;

QString PostgresDialect::identifier(const QString& name) const
{
    QString inner = name.toLower();
    inner.replace(u'"', u"\"\""_s);
    return u'"' + inner + u'"';
}

} // namespace quelmar::db
