#include "db/sqlite/sqlitedialect.h"

namespace quelmar::db {

using namespace Qt::StringLiterals;

QString SqliteDialect::identifier(const QString& name) const
{
    QString inner = name;
    inner.replace(u'"', u"\"\""_s);
    return u'"' + inner + u'"';
}

} // namespace quelmar::db
