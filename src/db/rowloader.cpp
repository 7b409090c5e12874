#include "db/rowloader.h"

#include "db/database.h"
#include "db/postgres/pgconnection.h"

namespace quelmar::db {

namespace {

// Rows are gathered up to this size before they go to the server: few round trips, little memory.
constexpr qsizetype BlockBytes = 64 * 1024;

} // namespace

RowLoader::RowLoader(Database& database) : m_database(database) {}

RowLoader::~RowLoader()
{
    if (m_copying)
        m_database.server()->cancelCopy();
}

std::unique_ptr<RowLoader> RowLoader::open(Database& database, const QString& table,
                                           const QStringList& fields, DbError& error)
{
    std::unique_ptr<RowLoader> loader(new RowLoader(database));
    QStringList names;
    if (database.isServer()) {
        // A refused row is described from the catalogue, which cannot be read once the copy has failed: the
        // transaction runs nothing more until it is rolled back.
        database.fields(table);
        for (const QString& field : fields)
            names << database.dialect().identifier(field);
        error = database.server()->beginCopy(
            QStringLiteral("COPY %1 (%2) FROM STDIN")
                .arg(database.dialect().identifier(table), names.join(QStringLiteral(", "))));
        if (!error.ok())
            return nullptr;
        loader->m_copying = true;
        loader->m_block.reserve(BlockBytes + BlockBytes / 4);
        return loader;
    }
    QStringList marks;
    for (const QString& field : fields) {
        names << QLatin1Char('[') + field + QLatin1Char(']');
        marks << QStringLiteral("?");
    }
    loader->m_insert =
        database.prepare(QStringLiteral("INSERT INTO [%1] (%2) VALUES (%3)")
                             .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         error);
    if (!loader->m_insert)
        return nullptr;
    return loader;
}

DbError RowLoader::add(const QVariantList& values)
{
    if (m_insert)
        return m_insert->run(values);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            m_block.append('\t');
        appendCopyValue(m_block, values.at(i));
    }
    m_block.append('\n');
    return m_block.size() >= BlockBytes ? send() : DbError{};
}

DbError RowLoader::finish()
{
    if (m_insert)
        return {};
    if (DbError error = send())
        return error;
    m_copying = false;
    return serverError(m_database.server()->endCopy());
}

DbError RowLoader::send()
{
    if (m_block.isEmpty())
        return {};
    DbError error = m_database.server()->putCopyData(m_block);
    m_block.resize(0); // keeps its room for the next block
    if (!error.ok())
        m_copying = false; // the connection ended the copy
    return serverError(error);
}

DbError RowLoader::serverError(DbError error) const
{
    return error.ok() ? error : m_database.serverConstraint(error);
}

} // namespace quelmar::db
