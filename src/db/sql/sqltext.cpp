#include "db/sql/sqltext.h"

namespace quelmar::db {

using namespace Qt::StringLiterals;

QString operand(const SqlText& text, Precedence parent, bool rightSide)
{
    if (text.precedence < parent || (rightSide && text.precedence == parent))
        return u"("_s + text.sql + u")"_s;
    return text.sql;
}

QString doubleQuoted(const QString& name)
{
    QString quoted;
    quoted.reserve(name.size() + 2);
    quoted += u'"';
    if (name.contains(u'"'))
        quoted += QString(name).replace(u'"', u"\"\""_s);
    else
        quoted += name;
    quoted += u'"';
    return quoted;
}

QStringList splitTopLevel(const QString& sql)
{
    QStringList parts;
    qsizetype start = 0;
    forTopLevel(sql, [&](qsizetype i) {
        if (sql.at(i) == u',') {
            parts << sql.mid(start, i - start).trimmed();
            start = i + 1;
        }
    });
    const QString last = sql.mid(start).trimmed();
    if (!last.isEmpty())
        parts << last;
    return parts;
}

bool isCompound(const QString& sql)
{
    bool compound = false;
    forTopLevel(sql, [&](qsizetype i) { compound = compound || sql.at(i).isSpace(); });
    return compound;
}

} // namespace quelmar::db
