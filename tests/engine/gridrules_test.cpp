#include "engine/gridrules.h"

#include <gtest/gtest.h>

namespace quelmar::engine {
namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// The options as one line: the words that are on, the totals text and the key field in brackets.
std::string describe(const GridOptions& options)
{
    QStringList words;
    const std::pair<bool, const char*> flags[] = {
        {options.updatable, "updatable"},   {options.subtotals, "subtotals"},
        {options.statistics, "statistics"}, {options.totals, "totals"},
        {options.graphButton, "graph"},     {options.selectionWait, "select"},
        {options.allButton, "all"},
    };
    for (const auto& [on, word] : flags) {
        if (on)
            words.append(QString::fromUtf8(word));
    }
    if (!options.totalsRequest.isEmpty())
        words.append(QStringLiteral("list<") + options.totalsRequest + u'>');
    if (!options.editKeyField.isEmpty())
        words.append(QStringLiteral("key<") + options.editKeyField + u'>');
    return words.join(u' ').toStdString();
}

TEST(GridOptionsTest, ReadsTheOptionWords)
{
    struct Case
    {
        const char* options;
        const char* description;
    };
    const Case cases[] = {
        {"", ""},
        {"ET 6 NoG", "statistics totals list< 6 NoG>"},
        {"ET 1", "statistics totals graph list< 1>"},
        {"E", "statistics graph"},
        {"ST =2", "updatable subtotals"},
        {"Edi ST", "updatable key<ST>"},
        {"Edi Clave", "key<Clave>"},
        {"Sel Edi [Número de Recibo], x", "select key<[Número de Recibo]>"},
        {"Sele Todos", "select all"},
        {"et 1", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(parseGridOptions(text(c.options))), c.description) << c.options;
}

TEST(GridVariantTest, ModeAndOptionsChooseVariantAndHelpTopic)
{
    struct Case
    {
        const char* mode;
        const char* options;
        GridVariant variant;
        const char* helpTopic;
    };
    const Case cases[] = {
        {"TabPre", "", GridVariant::Presentation, "13"},
        {"TabPre", "ET 6 NoG", GridVariant::Statistics, "18"},
        {"tabpre", "Edi Clave", GridVariant::Presentation, "13"},
        {"TabSel", "Sel", GridVariant::Selection, "16"},
        {"TABREL", "Sel Todos", GridVariant::Selection, "16"},
        {"TSelCont", "", GridVariant::Selection, "16"},
        {"TabEdi", "", GridVariant::Presentation, "14"},
        {"TabNue", "", GridVariant::Presentation, "14"},
        {"TabCap", "", GridVariant::Presentation, "14"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gridVariant(text(c.mode), text(c.options)), c.variant) << c.mode << " " << c.options;
        EXPECT_EQ(gridHelpTopic(text(c.mode), text(c.options)), text(c.helpTopic))
            << c.mode << " " << c.options;
    }
}

QStringList captions(const QList<GridButton>& buttons)
{
    QStringList list;
    for (const GridButton& button : buttons)
        list.append(QString::number(button.index) + u' ' + button.caption + u'|' + button.tip);
    return list;
}

TEST(GridButtonsTest, EachVariantHasItsButtonSet)
{
    struct Case
    {
        GridVariant variant;
        const char* options;
        QStringList buttons;
    };
    const Case cases[] = {
        {GridVariant::Presentation,
         "",
         {text("0 &Imprime|Imprime la Tabla"),
          text("1 &Selecciona|Escoger algunos, según el contenido de sus Datos"),
          text("2 &Ordena|Ordenarlos en la secuencia conveniente"),
          text("3 O&riginal|Cancela la Selección ú Ordenación anterior, y muestra todos")}},
        {GridVariant::Statistics,
         "ET 1",
         {text("0 &Imprime|Imprime la Tabla"), text("1 &Gráfica|Gráfica Estadística de ésta Tabla")}},
        {GridVariant::Statistics, "ET 6 NoG", {text("0 &Imprime|Imprime la Tabla")}},
        {GridVariant::Selection,
         "Sel",
         {text("0 &Búsqueda|Localiza por cualquier Dato"), text("2 &Cancela|No elegir ninguno")}},
        {GridVariant::Selection,
         "Sel Todos",
         {text("0 &Búsqueda|Localiza por cualquier Dato"), text("1 &Todos|Se consideran todos"),
          text("2 &Cancela|No elegir ninguno")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(captions(gridButtons(c.variant, text(c.options))), c.buttons) << c.options;
    EXPECT_EQ(terminaButton().caption, text("&Termina"));
    EXPECT_EQ(terminaButton().tip, text("Regresa al Menu inicial"));
}

TEST(GridActionTest, CommandsFollowTheVariantsButtons)
{
    struct Case
    {
        GridVariant variant;
        const char* options;
        int tableCommand;
        GridAction action;
    };
    const Case cases[] = {
        {GridVariant::Presentation, "", 450, GridAction::Print},
        {GridVariant::Presentation, "", 451, GridAction::Select},
        {GridVariant::Presentation, "", 452, GridAction::Order},
        {GridVariant::Presentation, "", 453, GridAction::Original},
        {GridVariant::Presentation, "", 454, GridAction::None},
        {GridVariant::Presentation, "", -1, GridAction::None},
        {GridVariant::Presentation, "", 0, GridAction::None},
        {GridVariant::Statistics, "ET 1", 450, GridAction::Print},
        {GridVariant::Statistics, "ET 1", 451, GridAction::Graph},
        {GridVariant::Statistics, "ET 6 NoG", 451, GridAction::None},
        {GridVariant::Statistics, "ET 1", 452, GridAction::None},
        {GridVariant::Selection, "Sel", 450, GridAction::Search},
        {GridVariant::Selection, "Sel", 451, GridAction::None},
        {GridVariant::Selection, "Sel Todos", 451, GridAction::All},
        {GridVariant::Selection, "Sel", 452, GridAction::Cancel},
        {GridVariant::Selection, "Sel", 453, GridAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridAction(c.variant, text(c.options), c.tableCommand), c.action)
            << c.options << " " << c.tableCommand;
}

TEST(GridCaptionTest, CaptionsOfTheGridModes)
{
    EXPECT_EQ(gridCaption(text("Pagos del día"), 12), text("Pagos del día  {12}"));
    EXPECT_EQ(gridCaption(QString(), 0), text("  {0}"));
    EXPECT_EQ(selectionCaption(text("Suscriptores")), text("Suscriptores (Doble click)"));
    EXPECT_EQ(editByRowCaption(text("Quejas  {3}")),
              text("Quejas  {3}    Modifica con INTRO, Termina con ESC"));
    const QString once = editByRowCaption(text("Quejas"));
    EXPECT_EQ(editByRowCaption(once), once);
}

TEST(RowStatementTest, TheKeyConditionGoesBeforeTheOrdering)
{
    struct Case
    {
        const char* statement;
        const char* expected;
    };
    for (const Case& c :
         {Case{"SELECT Clave, Nombre FROM Suscriptores",
               "SELECT Clave, Nombre FROM Suscriptores WHERE Clave = 5"},
          Case{"SELECT Clave FROM Suscriptores WHERE Situación = 'Baja'",
               "SELECT Clave FROM Suscriptores WHERE Situación = 'Baja' AND Clave = 5"},
          Case{"SELECT Clave FROM Suscriptores order by Nombre",
               "SELECT Clave FROM Suscriptores WHERE Clave = 5 order by Nombre"},
          Case{"SELECT Clave FROM Suscriptores WHERE Calle = 'Norte' ORDER BY Nombre DESC",
               "SELECT Clave FROM Suscriptores WHERE Calle = 'Norte' AND Clave = 5 ORDER BY Nombre DESC"}})
        EXPECT_EQ(rowStatement(QString::fromUtf8(c.statement), QStringLiteral("Clave"), QStringLiteral("5")),
                  QString::fromUtf8(c.expected));
}

TEST(GridColumnWidthTest, LargerOfCaptionAndSize)
{
    struct Case
    {
        const char* caption;
        int jetType;
        int fieldSize;
        int width;
    };
    const Case cases[] = {
        {"Nombre", 10, 50, 2650},
        {"Nombre", 10, 20, 2150},
        {"Dirección del suscriptor completa", 10, 50, 3450},
        {"Importe", 5, 8, 950},
        {"Id", 4, 4, 550},
        {"Memo", 12, 0, 550},
        {"Fecha", 8, 8, 950},
        {"", 10, 0, 150},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridColumnWidth(text(c.caption), c.jetType, c.fieldSize), c.width) << c.caption;
}

TEST(GridColumnWidthsTest, ContentsCappedHeadingsWholeTheLastColumnReachingTheRoom)
{
    struct Case
    {
        const char* name;
        QList<int> headings;
        QList<int> contents;
        int cap;
        int room;
        QList<int> userWidths;
        QList<int> widths;
    };
    const Case cases[] = {
        {"narrower than the room: the last column stretched",
         {900, 900},
         {2000, 1500},
         4500,
         6000,
         {},
         {2000, 4000}},
        {"exactly the room: as measured", {900, 900}, {2000, 4000}, 4500, 6000, {}, {2000, 4000}},
        {"wider than the room: as measured, to scroll",
         {900, 900, 900},
         {3000, 3000, 3000},
         4500,
         6000,
         {},
         {3000, 3000, 3000}},
        {"a long content is capped", {900, 900}, {9000, 1000}, 4500, 0, {}, {4500, 1000}},
        {"a heading wider than the cap is not cut", {6000, 900}, {9000, 1000}, 4500, 0, {}, {6000, 1000}},
        {"a narrow content takes its heading's width", {1500, 900}, {400, 1000}, 4500, 0, {}, {1500, 1000}},
        {"the user's width is kept, beyond the cap too",
         {900, 900, 900},
         {2000, 2000, 2000},
         4500,
         0,
         {0, 7000, 0},
         {2000, 7000, 2000}},
        {"a last column the user narrowed still reaches the room",
         {900, 900},
         {2000, 3000},
         4500,
         6000,
         {0, 1000},
         {2000, 4000}},
        {"no columns", {}, {}, 4500, 6000, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridColumnWidths(c.headings, c.contents, c.cap, c.room, c.userWidths), c.widths) << c.name;
}

// The four form sizes grids are seen on, in twips (15 to the pixel at 96 dots per inch).
struct FormSize
{
    const char* name;
    int width;
    int height;
};
constexpr FormSize Small{"960x680", 14400, 10200};
constexpr FormSize Laptop{"1366x768", 20490, 11520};
constexpr FormSize FullHd{"1920x1080", 28800, 16200};
constexpr FormSize Uhd{"3840x2160", 57600, 32400};

TEST(GridPlacementTest, PresentationGridsTakeTheFormsWidthPickGridsTheWidthTheirRowsAndCaptionNeed)
{
    struct Case
    {
        FormSize form;
        GridContent content;
        QRect grid;
    };
    const GridContent fewColumns{4500, text("Quejas"), 2000, GridWidth::Form};
    const GridContent wideRows{60000, text("Suscriptores"), 3000, GridWidth::Form};
    // A pick grid whose caption ("Define Técnico, con doble toque en Fila (Doble click)") is wider than its
    // rows: the caption decides.
    const GridContent pickByCaption{6000, text("Define Técnico, con doble toque en Fila"), 9000,
                                    GridWidth::Rows};
    const GridContent pickByRows{24000, text("Suscriptores - Elige con doble toque"), 5000, GridWidth::Rows};
    const Case cases[] = {
        {Small, fewColumns, QRect(200, 400, 13800, 8700)},
        {Laptop, fewColumns, QRect(200, 400, 19890, 10020)},
        {FullHd, fewColumns, QRect(200, 400, 28200, 14700)},
        {Uhd, fewColumns, QRect(200, 400, 57000, 30900)},
        {Small, wideRows, QRect(200, 400, 13800, 8700)},
        {Uhd, wideRows, QRect(200, 400, 57000, 30900)},
        {Small, pickByCaption, QRect(2600, 400, 9000, 8700)},
        {Laptop, pickByCaption, QRect(5645, 400, 9000, 10020)},
        {FullHd, pickByCaption, QRect(9800, 400, 9000, 14700)},
        {Uhd, pickByCaption, QRect(24200, 400, 9000, 30900)},
        {Small, pickByRows, QRect(200, 400, 13800, 8700)},
        {Laptop, pickByRows, QRect(200, 400, 19890, 10020)},
        {FullHd, pickByRows, QRect(2300, 400, 24000, 14700)},
        {Uhd, pickByRows, QRect(16700, 400, 24000, 30900)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(gridGeometry(c.form.width, c.form.height, c.content), c.grid)
            << c.form.name << " " << c.content.title.toStdString();
}

TEST(GridPlacementTest, APickGridIsNeverNarrowerThanItsTitleNorWiderThanTheForm)
{
    // 95 twips for each of the title's 29 characters, with no caption measured.
    EXPECT_EQ(gridGeometry(12000, 9000, {1000, text("Una lista con un título largo"), 0, GridWidth::Rows}),
              QRect(4522, 400, 2755, 7500));
    // A caption wider than the form: the grid takes the whole width and the caption goes on two lines.
    EXPECT_EQ(gridGeometry(6000, 9000, {100, text("Un título"), 20000, GridWidth::Rows}),
              QRect(200, 400, 5400, 7500));
    // A form smaller than its margins leaves no room rather than a negative one.
    EXPECT_EQ(gridGeometry(500, 1000, {100, text("Pagos"), 0, GridWidth::Form}), QRect(200, 400, 0, 0));
}

TEST(GridPlacementTest, AtEachFormSizeTheLastColumnReachesTheGridsRightEdgeOrTheColumnsScroll)
{
    // Row headings, frame and scroll bar take this much of the grid's width.
    constexpr int Chrome = 600;
    struct Case
    {
        FormSize form;
        int columns;   // each measuring 3000
        int lastWidth; // the last column's width
    };
    const Case cases[] = {
        {Small, 3, 7200},  {Laptop, 3, 13290}, {FullHd, 3, 21600}, {Uhd, 3, 50400},
        {Small, 12, 3000}, {Laptop, 12, 3000}, {FullHd, 12, 3000}, {Uhd, 12, 23400},
    };
    for (const Case& c : cases) {
        const QList<int> measures(c.columns, 3000);
        const QRect grid =
            gridGeometry(c.form.width, c.form.height,
                         {c.columns * 3000 + Chrome, text("Suscriptores"), 3000, GridWidth::Form});
        const int room = grid.width() - Chrome;
        const QList<int> widths = gridColumnWidths(QList<int>(c.columns, 900), measures, 4500, room);
        EXPECT_EQ(widths.constLast(), c.lastWidth) << c.form.name << " " << c.columns;
        int total = 0;
        for (const int width : widths)
            total += width;
        EXPECT_EQ(total, std::max(room, c.columns * 3000)) << c.form.name << " " << c.columns;
    }
}

TEST(GridPlacementTest, TopCentresTheFilledGridButNeverAbove100)
{
    EXPECT_EQ(gridTop(9000, 4000), 2200);
    EXPECT_EQ(gridTop(9000, 7500), 450);
    EXPECT_EQ(gridTop(9000, 8400), 100);
    EXPECT_EQ(gridTop(9000, 9000), 100);
}

TEST(GridPlacementTest, ButtonsLineUpLeftwardsFromTheGridsRightEdge)
{
    const QList<QRect> rects = gridButtonGeometry(QRect(200, 400, 6000, 3000), 2, 1200, 400);
    EXPECT_EQ(rects, QList<QRect>({QRect(5000, 3500, 1200, 400), QRect(3700, 3500, 1200, 400),
                                   QRect(2400, 3500, 1200, 400)}));
}

TEST(LockedColumnsTest, ProtectedAndFixedFieldsLockEditableGrids)
{
    struct Case
    {
        const char* protectedFields;
        const char* fixedValues;
        bool updates;
        QList<bool> locked;
    };
    const QStringList fields{text("Cliente"), text("Recibida"), text("Solución"), text("Fecha")};
    const Case cases[] = {
        {"Recibida,", "", true, {false, true, false, false}},
        {"TODO,Solución,", "", true, {true, true, false, true}},
        {"", "Quejas.Cliente = 25", true, {true, false, false, false}},
        {"Fecha,", "Quejas.Cliente = 25", true, {true, false, false, true}},
        {"TODO,", "", true, {true, true, true, true}},
        {"", "", true, {false, false, false, false}},
        {"Recibida,", "Cliente=25", false, {false, false, false, false}},
        {"Recibidas,", "Cliente=", true, {false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lockedColumns(fields, text(c.protectedFields), text(c.fixedValues), c.updates), c.locked)
            << c.protectedFields << " / " << c.fixedValues;
}

TEST(CheckTableTest, ColumnFormatsByType)
{
    struct Case
    {
        const char* name;
        int jetType;
        int fieldSize;
        CheckTableColumn column;
    };
    const Case cases[] = {
        {"Nombre", 10, 50, {text("<Nombre|"), 5100}}, {"Clave", 4, 4, {text(">Clave|"), 500}},
        {"Monto", 7, 8, {text(">Monto|"), 900}},      {"Total", 7, 20, {text(">Total|"), 1500}},
        {"Importe", 5, 8, {text("$Importe|"), 1100}}, {"Activo", 1, 1, {text("^Activo|"), 400}},
        {"Fecha", 8, 8, {text("^Fecha|"), 1100}},     {"Notas", 12, 0, {text("<Notas|"), 100}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkTableColumn(text(c.name), c.jetType, c.fieldSize), c.column) << c.name;
}

TEST(CheckTableTest, AnswersOfTheClosingQuestion)
{
    EXPECT_EQ(checkTableChoices(), text("todos &Si,todos &No,&Ejecuta,&Cancela,"));
    struct Case
    {
        const char* answer;
        CheckTableAnswer meaning;
    };
    const Case cases[] = {
        {"N", CheckTableAnswer::MarkNone}, {"S", CheckTableAnswer::MarkAll}, {"s", CheckTableAnswer::MarkAll},
        {"C", CheckTableAnswer::Cancel},   {"E", CheckTableAnswer::Carry},   {"", CheckTableAnswer::Carry},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkTableAnswer(text(c.answer)), c.meaning) << "\"" << c.answer << "\"";
}

} // namespace
} // namespace quelmar::engine
