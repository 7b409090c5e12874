#pragma once

// Other offices on the demonstration office's data: folders of their own whose company file names the
// office's database file (another workstation) or a copy of it on the test's database server.
#include "officesession.h"

#include "db/postgres/pgconnection.h"

#include <QDir>
#include <QUrl>
#include <QUuid>

namespace quelmar::automationtest {

class SecondOfficeSession : public OfficeSession
{
protected:
    using OfficeSession::OfficeSession;

    void TearDown() override
    {
        if (!m_serverName.isEmpty())
            dropServerCopy();
        OfficeSession::TearDown();
    }

    // The test's database server (QUELMAR_TEST_PG_URI, which scripts/test.sh sets); empty when there is none.
    static QString testServer() { return qEnvironmentVariable("QUELMAR_TEST_PG_URI"); }

    // Makes the folder an office on the database (a file's path without its extension, or a server's
    // address): it gets the office's files but its database, and its company file names the database.
    ::testing::AssertionResult makeOfficeOn(const QString& folder, const QString& database) const
    {
        if (!QDir().mkpath(folder))
            return ::testing::AssertionFailure() << "cannot make " << folder.toStdString();
        const QDir files(office());
        for (const QString& name : files.entryList(QDir::Files)) {
            if (name.startsWith(QStringLiteral("Quelmar.mdb")))
                continue;
            if (!QFile::copy(files.filePath(name), folder + QLatin1Char('/') + name))
                return ::testing::AssertionFailure() << "cannot copy " << name.toStdString();
        }
        // Every line kept, the empty ones too: each entry of the company file is known by its line, the
        // database by the fourth.
        QFile company(folder + QStringLiteral("/Quelmar.emp"));
        if (!company.open(QIODevice::ReadOnly))
            return ::testing::AssertionFailure() << "the office has no company file";
        const QString text = QString::fromUtf8(company.readAll());
        company.close();
        const QString separator =
            text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
        QStringList entries = text.split(separator);
        if (entries.size() < 4)
            return ::testing::AssertionFailure() << "the company file has no database entry";
        entries[3] = database;
        if (!company.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            company.write(entries.join(separator).toUtf8()) < 0)
            return ::testing::AssertionFailure() << "cannot write " << company.fileName().toStdString();
        return ::testing::AssertionSuccess();
    }

    // Copies the office's database to a new database of the test's own on the test's server, which TearDown
    // drops; its address is serverCopy().
    ::testing::AssertionResult copyToServer()
    {
        QUrl url(testServer());
        m_serverName =
            QStringLiteral("quelmar_oficina_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
        url.setPath(QLatin1Char('/') + m_serverName);
        m_serverCopy = url.toString();
        if (admin({QStringLiteral("copy"), office() + QStringLiteral("/Quelmar.mdb"), m_serverCopy}) != 0)
            return ::testing::AssertionFailure() << m_adminErrors.toStdString();
        return ::testing::AssertionSuccess();
    }

    QString serverCopy() const { return m_serverCopy; }

    // Runs the companion command and gives its exit status (-1 when it did not end or crashed); what it
    // printed goes to `output`, its error output to m_adminErrors.
    int admin(const QStringList& arguments, QString* output = nullptr)
    {
        m_adminErrors.clear();
        if (output != nullptr)
            output->clear();
        QProcess command;
        command.start(QStringLiteral(QUELMAR_ADMIN), arguments);
        if (!command.waitForFinished(ProcessTimeout)) {
            command.kill();
            command.waitForFinished();
            return -1;
        }
        m_adminErrors = QString::fromUtf8(command.readAllStandardError());
        if (output != nullptr)
            *output = QString::fromUtf8(command.readAllStandardOutput());
        return command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    }

    QString m_adminErrors;

private:
    void dropServerCopy()
    {
        db::DbError error;
        auto server = db::PgConnection::open(testServer(), error);
        ASSERT_TRUE(server) << error.description.toStdString();
        const db::DbError dropped =
            server->execute(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_serverName));
        EXPECT_FALSE(dropped) << dropped.description.toStdString();
    }

    QString m_serverName; // the copy's database on the server; empty: none made
    QString m_serverCopy;
};

} // namespace quelmar::automationtest
