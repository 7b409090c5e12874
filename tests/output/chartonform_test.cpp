// A statistics chart on the main form of a demonstration office: its title, and its place and labels as the
// form is resized while it is shown.
#include "engine/officefixture.h"

#include "engine/bdats.h"
#include "output/outputservices.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QChartView>

namespace quelmar::output {
namespace {

class ChartOnFormTest : public engine::testing::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        session.engine.services = std::make_shared<OutputServices>();
    }

    // The chart's state as the form shows it now.
    struct Shown
    {
        QRect area;
        QString title;
        int angle = 0;
        QStringList labels;
    };
    Shown shown()
    {
        Shown now;
        if (auto* area = form->findChild<QScrollArea*>(QStringLiteral("GraficaArea")))
            now.area = area->geometry();
        auto* view = form->findChild<QChartView*>(QStringLiteral("Grafica"));
        if (!view)
            return now;
        now.title = view->chart()->title();
        const QList<QAbstractAxis*> axes = view->chart()->axes(Qt::Horizontal);
        if (auto* rows = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis*>(axes.first())) {
            now.angle = rows->labelsAngle();
            now.labels = rows->categories();
        }
        return now;
    }

    void resizeForm(int width, int height)
    {
        form->resize(width, height);
        QCoreApplication::processEvents();
    }
};

TEST_F(ChartOnFormTest, theChartFollowsTheFormAndItsLabelsStandAsTheNewSizeLetsThem)
{
    resizeForm(700, 600);
    Shown narrow;
    Shown wide;
    user.then([this](const WaitContext&) { press(QStringLiteral("&Gráfica")); });
    user.then([&](const WaitContext& context) {
        narrow = shown();
        resizeForm(2600, 1000);
        wide = shown();
        EXPECT_TRUE(context.respond(QStringLiteral("answer"), QStringLiteral("F")));
    });
    user.then([this](const WaitContext&) { press(QStringLiteral("&Termina")); });
    engine::BDats(
        session, QStringLiteral("TabPre"), 2, QStringLiteral("Pagos Totales por Colonia "),
        QStringLiteral("SELECT Suscriptores.Colonia, Sum(Pagos.Cantidad) as Total FROM Suscriptores "
                       "INNER JOIN Pagos ON Suscriptores.Clave = Pagos.Suscriptor GROUP BY "
                       "Suscriptores.Colonia"),
        QStringLiteral("ET 1"));

    // The title is the statistics' own, without the grid's count of rows.
    EXPECT_EQ(narrow.title, QStringLiteral("PAGOS TOTALES POR COLONIA"));
    const QStringList colonies = transcript(QStringLiteral("chart"))
                                     .value(0)
                                     .section(QStringLiteral("filas: "), 1)
                                     .split(QStringLiteral("; "));
    ASSERT_GT(colonies.size(), 4);
    // Narrow, the colonies' names stand slanted or upright; wide, level and whole, across the form's new
    // width.
    EXPECT_NE(narrow.angle, 0);
    EXPECT_EQ(wide.angle, 0);
    ASSERT_EQ(wide.labels.size(), colonies.size());
    for (const QString& label : wide.labels)
        EXPECT_FALSE(label.contains(QChar(0x2026))) << label.toStdString();
    EXPECT_GT(wide.area.width(), narrow.area.width() + 1500);
    EXPECT_GT(wide.area.height(), narrow.area.height() + 300);
    // The chart is gone with its options.
    EXPECT_EQ(form->findChild<QScrollArea*>(QStringLiteral("GraficaArea")), nullptr);
}

} // namespace
} // namespace quelmar::output
