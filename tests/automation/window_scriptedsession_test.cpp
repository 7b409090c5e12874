// Whole scripted sessions of the window a person has: the menu and the panels are laid out again when the
// window is resized or maximised, no value is cut, and the next start gives the window back as it was left.
#include "officesession.h"

#include <QRect>
#include <QRegularExpression>

namespace {

class WindowSession : public quelmar::automationtest::OfficeSession
{
protected:
    // The places a "[menu] layout" or "[panel] area" line gives, by name ("98", "1"…, "area", a field's
    // name).
    static QMap<QString, QRect> places(const QString& line)
    {
        static const QRegularExpression place(QStringLiteral("^(.*?) ?(-?\\d+),(-?\\d+) (\\d+)×(\\d+)"));
        QMap<QString, QRect> found;
        for (const QString& part : line.split(QStringLiteral(" | "))) {
            QString named = part.trimmed();
            if (named.startsWith(u'['))
                named = named.mid(named.indexOf(u']') + 2);
            const QRegularExpressionMatch match = place.match(named);
            if (match.hasMatch())
                found.insert(match.captured(1), QRect(match.captured(2).toInt(), match.captured(3).toInt(),
                                                      match.captured(4).toInt(), match.captured(5).toInt()));
        }
        return found;
    }

    // The lines that start so, in order.
    static QStringList linesStarting(const QStringList& transcript, const QString& start)
    {
        QStringList found;
        for (const QString& line : transcript) {
            if (line.startsWith(start))
                found.append(line);
        }
        return found;
    }

    // The contract of a subscriber who has a complaint with a technician.
    QString contractWithAComplaint()
    {
        return query(QStringLiteral("SELECT Min(Suscriptores.Contrato) FROM Quejas, Suscriptores "
                                    "WHERE Suscriptores.Clave = Quejas.Cliente AND Quejas.Técnico > 0"));
    }
};

TEST_F(WindowSession, theMenuArcIsLaidOutAgainForEverySizeAndStaysInsideTheWindow)
{
    QStringList transcript;
    ASSERT_EQ(
        run(QStringLiteral("window 1000x700\nwindow 1366x768\nwindow maximized\nmenu 10\n"), &transcript), 0)
        << transcript.join(u'\n').toStdString();
    const QStringList sizes = linesStarting(transcript, QStringLiteral("[window] "));
    const QStringList arcs = linesStarting(transcript, QStringLiteral("[menu] layout"));
    ASSERT_EQ(sizes.size(), 3);
    ASSERT_EQ(arcs.size(), 3);
    EXPECT_EQ(sizes.at(0), QStringLiteral("[window] 1000×700 normal"));
    EXPECT_EQ(sizes.at(1), QStringLiteral("[window] 1366×768 normal"));
    EXPECT_TRUE(sizes.at(2).endsWith(QStringLiteral(" maximizada"))) << sizes.at(2).toStdString();
    int previousCentre = 0;
    int previousLast = 0;
    for (qsizetype i = 0; i < arcs.size(); ++i) {
        static const QRegularExpression size(QStringLiteral("(\\d+)×(\\d+)"));
        const QRegularExpressionMatch window = size.match(sizes.at(i));
        const QRect inside(0, 0, window.captured(1).toInt(), window.captured(2).toInt());
        const QMap<QString, QRect> arc = places(arcs.at(i));
        ASSERT_EQ(arc.size(), 12) << arcs.at(i).toStdString(); // centre, ten options, explanation
        for (auto it = arc.cbegin(); it != arc.cend(); ++it)
            EXPECT_TRUE(inside.contains(it.value()))
                << sizes.at(i).toStdString() << ": " << it.key().toStdString();
        // A larger window spreads the arc: the centre moves right and the last option down.
        EXPECT_GT(arc.value(QStringLiteral("98")).x(), previousCentre);
        EXPECT_GT(arc.value(QStringLiteral("10")).y(), previousLast);
        previousCentre = arc.value(QStringLiteral("98")).x();
        previousLast = arc.value(QStringLiteral("10")).y();
        EXPECT_EQ(arc.value(QStringLiteral("explicación")).width(), inside.width());
    }
}

TEST_F(WindowSession, aPanelTakesTheWindowsWidthAndShowsItsRelationFieldsWhole)
{
    const QString contract = contractWithAComplaint();
    ASSERT_FALSE(contract.isEmpty());
    QStringList transcript;
    run(QStringLiteral("window 1000x700\nmenu 6\nmenu 2\nanswer C\nanswer %1\ndblclick\n"
                       "window 1900x1000\nwindow 1000x700\npress Termina\nmenu 10\n")
            .arg(contract),
        &transcript);
    const QStringList panels = linesStarting(transcript, QStringLiteral("[panel] area"));
    ASSERT_EQ(panels.size(), 2) << transcript.join(u'\n').toStdString();
    const QMap<QString, QRect> wide = places(panels.at(0));
    const QMap<QString, QRect> narrow = places(panels.at(1));
    // The panel is the form's width less 500 twips (33 pixels) at either size, and nothing in it is cut.
    EXPECT_TRUE(panels.at(0).contains(QStringLiteral(" in 1900×1000")));
    EXPECT_EQ(wide.value(QStringLiteral("area")).width(), 1900 - 33);
    EXPECT_EQ(narrow.value(QStringLiteral("area")).width(), 1000 - 33);
    for (const QString& line : panels)
        EXPECT_FALSE(line.contains(QStringLiteral("(cortado)"))) << line.toStdString();
    for (const QString& field : {QStringLiteral("Cliente"), QStringLiteral("Técnico")}) {
        ASSERT_TRUE(narrow.contains(field));
        EXPECT_LE(narrow.value(field).right(), narrow.value(QStringLiteral("area")).width());
    }
    // The panel stayed where it was: only its width changed.
    EXPECT_EQ(wide.value(QStringLiteral("area")).topLeft(), narrow.value(QStringLiteral("area")).topLeft());
}

TEST_F(WindowSession, aChartsOptionsStayUnderItWhenTheWindowGrows)
{
    QStringList transcript;
    ASSERT_EQ(
        run(QStringLiteral("window 1000x700\nmenu 2\nmenu 4\nmenu 3\nanswer %1 %2\npress Gráfica\nlayout\n"
                           "window 1900x1000\nlayout\nanswer F\npress Termina\nmenu 10\n")
                .arg(shownDate(QDate::currentDate().addYears(-1)), shownDate(QDate::currentDate())),
            &transcript),
        0)
        << transcript.join(u'\n').toStdString();
    const QStringList rows = linesStarting(transcript, QStringLiteral("[buttons] layout"));
    ASSERT_GE(rows.size(), 2) << transcript.join(u'\n').toStdString();
    const QMap<QString, QRect> small = places(rows.constFirst());
    const QMap<QString, QRect> large = places(rows.constLast());
    for (const auto& [row, height] : {std::pair{small, 700}, std::pair{large, 1000}}) {
        ASSERT_TRUE(row.contains(QStringLiteral("Finaliza")) && row.contains(QStringLiteral("mensaje")));
        // The row keeps to the bottom of the window, under its message, whatever the window's height.
        EXPECT_GT(row.value(QStringLiteral("Finaliza")).top(), height * 3 / 4);
        EXPECT_LT(row.value(QStringLiteral("Finaliza")).bottom(), height);
        EXPECT_LE(row.value(QStringLiteral("mensaje")).bottom(), row.value(QStringLiteral("Finaliza")).top());
    }
    EXPECT_GT(large.value(QStringLiteral("Estilo")).top(), small.value(QStringLiteral("Estilo")).top());
}

TEST_F(WindowSession, theNextStartGivesTheWindowBackAsItWasLeft)
{
    struct Case
    {
        const char* left;     // the window as the first session leaves it
        const char* expected; // what the next start shows
    };
    const Case cases[] = {
        {"window 1200x800", "[window] 1200×800 normal"},
        {"window maximized", " maximizada"},
        {"window fullscreen", "[window] 1920×1080 pantalla completa"},
        {"window 1100x720\nmenu 1\nmenu 4\nmenu 1\npress Termina", "[window] 1100×720 normal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.left);
        QStringList transcript;
        ASSERT_EQ(run(QString::fromUtf8(c.left) + QStringLiteral("\nmenu 10\n"), &transcript), 0)
            << transcript.join(u'\n').toStdString();
        ASSERT_EQ(run(QStringLiteral("layout\nmenu 10\n"), &transcript), 0);
        const QStringList sizes = linesStarting(transcript, QStringLiteral("[window] "));
        ASSERT_EQ(sizes.size(), 1);
        EXPECT_TRUE(sizes.constFirst().contains(QString::fromUtf8(c.expected)))
            << sizes.constFirst().toStdString();
    }
}

} // namespace
