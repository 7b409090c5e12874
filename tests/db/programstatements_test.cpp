// Every statement the program sent to the translator in the demonstration office's sessions (lists, panels,
// grids, payments, status changes, administration), with the SQLite and PostgreSQL text the translator wrote
// for it when the table was recorded. A change to the translator that changes any of these texts fails here
// with the statement, so that a change of output is always a decision and never a side effect.
//
// The table is tests/db/statements/program.txt: for each statement a "jet:" line, then either "error:" with
// the error's number and text, or "sqlite:" and "postgres:" lines (a crosstab gives its pivot-values query
// and its final statement for a fixed list of values, one line each). Recording it again:
//     QUELMAR_RECORD_STATEMENTS=1 build/tests/db/jetsql_tests --gtest_filter='ProgramStatements.*'

#include "db/sql/jetsql.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using namespace quelmar::db;
using namespace quelmar::db::jetsql;

const QString tablePath = QStringLiteral(QUELMAR_STATEMENTS_DIR "/program.txt");

// What the translator writes for a statement in one dialect, as the table's lines.
QStringList translation(const QString& jet, const Dialect& dialect, const QString& label)
{
    const TranslatedStatement translated = translate(jet, dialect);
    if (!translated.error.ok())
        return {u"error: %1 %2"_s.arg(translated.error.number).arg(translated.error.description)};
    if (translated.kind != StatementKind::Crosstab)
        return {label + u": "_s + translated.sql};
    const QVariantList values{QVariant(), u"Conectado"_s, 2};
    return {label + u": "_s + crosstabPivotValuesSql(translated.crosstab, dialect),
            label + u": "_s + crosstabSql(translated.crosstab, values, dialect)};
}

QStringList record(const QString& jet)
{
    QStringList lines{u"jet: "_s + jet};
    const QStringList onFile = translation(jet, Dialect::sqlite(), u"sqlite"_s);
    lines << onFile;
    if (!onFile.first().startsWith(u"error: "_s))
        lines << translation(jet, Dialect::postgres(), u"postgres"_s);
    return lines;
}

// The table's records, each its lines (the first one "jet: …").
QList<QStringList> readTable()
{
    QFile file(tablePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QList<QStringList> records;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.startsWith(u"jet: "_s))
            records.append({line});
        else if (!line.isEmpty() && !records.isEmpty())
            records.last().append(line);
    }
    return records;
}

TEST(ProgramStatements, TranslateAsRecorded)
{
    const QList<QStringList> records = readTable();
    ASSERT_FALSE(records.isEmpty()) << "cannot read " << tablePath.toStdString();

    if (qEnvironmentVariableIsSet("QUELMAR_RECORD_STATEMENTS")) {
        QStringList lines;
        for (const QStringList& recorded : records)
            lines << record(recorded.first().mid(5)) << QString();
        QSaveFile file(tablePath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        file.write(lines.join(u'\n').toUtf8());
        ASSERT_TRUE(file.commit());
        return;
    }

    for (const QStringList& recorded : records) {
        const QString jet = recorded.first().mid(5);
        EXPECT_EQ(record(jet).join(u'\n').toStdString(), recorded.join(u'\n').toStdString());
    }
}

} // namespace
