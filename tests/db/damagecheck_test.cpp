// The start-up's look for damage in a database file that the session has open.
#include "damagedfile.h"
#include "db/database.h"
#include "db/sqlite/damagecheck.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quelmar::db;

namespace {

// A database with a table of `rows` notes that take several pages, closed again.
QString databaseWithNotes(const QTemporaryDir& dir, const QString& name, int rows)
{
    const QString path = dir.filePath(name);
    DbError error;
    auto database = Database::create(path, error);
    EXPECT_TRUE(error.ok()) << error.description.toStdString();
    FieldDef text;
    text.name = QStringLiteral("Texto");
    text.type = jettype::Text;
    text.size = 200;
    EXPECT_TRUE(database->createTables({TableDef{QStringLiteral("Notas"), {text}, {}}}).ok());
    Transaction transaction(*database);
    for (int i = 0; i < rows; ++i)
        database->execute(QStringLiteral("INSERT INTO Notas (Texto) VALUES (?)"),
                          {QStringLiteral("nota %1 ").arg(i).repeated(12)});
    EXPECT_TRUE(transaction.commit().ok());
    return path;
}

class DamageCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        sound = databaseWithNotes(dir, QStringLiteral("Sana.mdb"), 300);
        damaged = databaseWithNotes(dir, QStringLiteral("Dañada.mdb"), 300);
        quelmar::testsupport::damageLastPages(damaged, 2);
        QFile text(dir.filePath(QStringLiteral("Texto.mdb")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write(QByteArray(8192, 'x'));
    }

    QTemporaryDir dir;
    QString sound;
    QString damaged;
};

TEST_F(DamageCheck, FindsDamageInAFileTheSessionHoldsOpenAndNothingWhenItCannotLook)
{
    const struct
    {
        const char* name;
        QString path;
        int timeLimitMs;
        bool stopped;
        bool damage;
    } cases[] = {
        {"a sound file", sound, 5000, false, false},
        {"a damaged file", damaged, 5000, false, true},
        {"no time to look", damaged, 0, false, false},
        {"told to stop before it began", damaged, 5000, true, false},
        {"a missing file", dir.filePath(QStringLiteral("Falta.mdb")), 5000, false, false},
        {"a file that is no database", dir.filePath(QStringLiteral("Texto.mdb")), 5000, false, false},
    };
    // The session works on the sound file meanwhile, with rows of its own still in the write-ahead log.
    DbError error;
    auto working = Database::open(sound, {}, error);
    ASSERT_TRUE(working) << error.description.toStdString();
    ASSERT_TRUE(working->execute(QStringLiteral("INSERT INTO Notas (Texto) VALUES ('abierta')")).ok());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = Database::open(c.path, {}, error);
        const std::atomic_bool stop{c.stopped};
        const DbError found = files::quickCheck(c.path, c.timeLimitMs, stop);
        EXPECT_EQ(found.number, c.damage ? jeterror::CorruptDatabase : jeterror::None)
            << found.description.toStdString();
        if (c.damage) {
            EXPECT_TRUE(found.description.contains(QStringLiteral("Quick check: ")));
            EXPECT_TRUE(found.description.contains(QStringLiteral("Dañada.mdb")));
        }
    }
    // The checks left the file to the session as they found it.
    EXPECT_TRUE(working->execute(QStringLiteral("INSERT INTO Notas (Texto) VALUES ('sigue')")).ok());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Falta.mdb"))));
}

} // namespace
