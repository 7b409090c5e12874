// The position file of a panel format and the RTF reader of the paper form behind it.
#include "output/formrules.h"
#include "output/rtfreader.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quelmar::output {
namespace {

TEST(FormRules, theDocumentsPositionFileIsNamedFromItsFileName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/oficina/Ficha.rtf", "/oficina/Ficha.pos"},
        {"C:\\Oficina\\Ficha.rtf", "C:\\Oficina\\Ficha.pos"},
        {"/datos.2026/Ficha.rtf", "/datos.2026/Ficha.pos"},
        {"/oficina/Ficha.v2.rtf", "/oficina/Ficha.pos"},
        {"Ficha.RTF", "Ficha.pos"},
        {"/oficina/Ficha", "/oficina/Ficha.pos"},
    };
    for (const auto& [document, positions] : cases)
        EXPECT_EQ(formrules::positionFilePath(QString::fromUtf8(document)), QString::fromUtf8(positions))
            << document;
}

TEST(FormRules, aPositionFileIsReadBackAsItWasWritten)
{
    const formrules::PositionTable table{
        9400, 6050, {{QStringLiteral("Nombre"), 1900, 930}, {QStringLiteral("Teléfono"), 6300, 2670}}};
    const QString text = formrules::positionFileText(table);
    EXPECT_EQ(text, QStringLiteral("9400\t6050\t\r\nNombre\t1900\t930\t\r\nTeléfono\t6300\t2670\t\r\n"));
    const std::optional<formrules::PositionTable> read = formrules::parsePositionFile(text, 2);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 9400);
    EXPECT_EQ(read->height, 6050);
    ASSERT_EQ(read->fields.size(), 2);
    EXPECT_EQ(read->fields.at(1).text, QStringLiteral("Teléfono"));
    EXPECT_EQ(read->fields.at(1).left, 6300);
    EXPECT_EQ(read->fields.at(1).top, 2670);
    // Lines beyond the panel's fields are not read; a file written on another system reads the same.
    EXPECT_TRUE(formrules::parsePositionFile(text, 1));
    EXPECT_TRUE(
        formrules::parsePositionFile(QString(text).replace(QLatin1String("\r\n"), QLatin1String("\n")), 2));
}

TEST(FormRules, aMalformedPositionFileIsRefusedWithItsReason)
{
    struct Case
    {
        const char* text;
        int fields;
        const char* reason;
    };
    const Case cases[] = {
        {"", 1, "line 1 holds no document size"},
        {"ancho\talto\t\r\nNombre\t1\t2\t", 1, "line 1 holds no document size"},
        {"9400\t0\t\r\nNombre\t1\t2\t", 1, "line 1 holds no document size"},
        {"9400\t5000\t\r\nNombre\tx\t2\t", 1, "line 2 holds no position of field 1"},
        {"9400\t5000\t\r\nNombre\t1\t", 1, "line 2 holds no position of field 1"},
        {"9400\t5000\t\r\nNombre\t1\t2\t", 2, "line 3 holds no position of field 2"},
        {"9400\t5000\t\r\nNombre\t1\t99999\t", 1, "line 2 holds no position of field 1"},
    };
    for (const Case& c : cases) {
        QString reason;
        EXPECT_FALSE(formrules::parsePositionFile(QString::fromUtf8(c.text), c.fields, &reason)) << c.text;
        EXPECT_EQ(reason, QString::fromUtf8(c.reason)) << c.text;
    }
}

TEST(FormRules, positionsAndSizesAsTheDesignViewGivesThem)
{
    EXPECT_EQ(formrules::positionText(1200, 340), QStringLiteral("0120000340"));
    EXPECT_EQ(formrules::positionText(0, 0), QStringLiteral("0000000000"));
    // "+Alto" twice: 1.21 times as high.
    EXPECT_EQ(formrules::grow(formrules::grow(5000)), 6050);
    EXPECT_EQ(formrules::shrink(9400), 8460);
    EXPECT_EQ(formrules::shrink(formrules::grow(1000)), 990);
}

// The form's heading is the run of centred lines it begins with; its signature line the first below it that
// names a signature or draws a line to sign on.
TEST(FormRules, theFormsAreaLiesUnderItsHeadingAndAboveItsSignature)
{
    using formrules::FormLine;
    struct Case
    {
        const char* name;
        QList<FormLine> lines;
        int headingBottom;
        int signatureTop;
    };
    const QString empty;
    const Case cases[] = {
        {"heading, fields, signature",
         {{0, 330, QStringLiteral("CABLEVISIÓN"), true, {}},
          {330, 620, QStringLiteral("Ficha del suscriptor"), true, {}},
          {620, 900, empty, false, {}},
          {900, 1180, QStringLiteral("Nombre:"), false, {}},
          {3800, 4050, QStringLiteral("Firma del encargado: ______"), false, {}}},
         620,
         3800},
        {"empty lines before the heading",
         {{0, 280, empty, true, {}},
          {280, 560, QStringLiteral("FICHA"), true, {}},
          {560, 840, QStringLiteral("Nombre:"), false, {}}},
         560,
         5000},
        {"no heading: the first line is not centred",
         {{0, 280, QStringLiteral("Nombre:"), false, {}}, {280, 560, QStringLiteral("TITULO"), true, {}}},
         0,
         5000},
        {"a line to sign on without the word",
         {{0, 280, QStringLiteral("Nombre:"), false, {}},
          {2000, 2280, QStringLiteral("______________"), false, {}}},
         0,
         2000},
        {"a signature inside the heading is the heading's",
         {{0, 280, QStringLiteral("Firma digital S.A."), true, {}}},
         280,
         5000},
        {"lines beyond the document", {{0, 7000, QStringLiteral("TITULO"), true, {}}}, 5000, 5000},
        {"no lines", {}, 0, 5000},
    };
    for (const Case& c : cases) {
        const formrules::FormArea area = formrules::formArea(9400, 5000, c.lines);
        EXPECT_EQ(area.width, 9400) << c.name;
        EXPECT_EQ(area.headingBottom, c.headingBottom) << c.name;
        EXPECT_EQ(area.signatureTop, c.signatureTop) << c.name;
    }
}

// Fields are laid at their stored places and kept inside the form: under its heading, above its signature
// line, within its width and short of the next field on their line.
TEST(FormRules, fieldsAreKeptInsideTheFormsArea)
{
    using formrules::Box;
    const formrules::FormArea area{9400, 5000, 700, 3800};
    struct Case
    {
        const char* name;
        QList<Box> wanted;
        QList<Box> fitted;
    };
    const Case cases[] = {
        {"a field that fits stays as it is", {{1900, 930, 4000, 300}}, {{1900, 930, 4000, 300}}},
        {"a field over the heading goes under it", {{1900, 300, 4000, 300}}, {{1900, 700, 4000, 300}}},
        {"a memo over the signature line is made shorter",
         {{1900, 2960, 7000, 1000}},
         {{1900, 2960, 7000, 3800 - 60 - 2960}}},
        {"a memo past the form's right edge ends inside it",
         {{1900, 2000, 9000, 750}},
         {{1900, 2000, 9400 - 60 - 1900, 750}}},
        {"a field stops short of the next one on its line",
         {{1900, 2670, 4600, 300}, {6300, 2670, 2000, 300}},
         {{1900, 2670, 6300 - 60 - 1900, 300}, {6300, 2670, 2000, 300}}},
        {"a field on another line does not stop it",
         {{1900, 2380, 4600, 300}, {6300, 2670, 2000, 300}},
         {{1900, 2380, 4600, 300}, {6300, 2670, 2000, 300}}},
        {"a field below the signature line is moved up above it",
         {{1900, 4500, 2000, 300}},
         {{1900, 3800 - 60 - 300, 2000, 300}}},
        {"a field too far right is made narrower, then moved left",
         {{9300, 1000, 1000, 300}},
         {{9400 - 60 - formrules::MinimumFieldWidth, 1000, formrules::MinimumFieldWidth, 300}}},
        {"a field left of the form comes inside it", {{-500, 1000, 1000, 300}}, {{0, 1000, 1000, 300}}},
        {"a field is never made narrower than the least width",
         {{1900, 1220, 2000, 300}, {2100, 1220, 1000, 300}},
         {{1900, 1220, 600, 300}, {2100, 1220, 1000, 300}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formrules::fitFields(c.wanted, area), c.fitted) << c.name;
    // The form's caption further along the field's line ("Colonia: ____ Teléfono: ____") stays in sight; a
    // caption on another line does not count.
    const QList<formrules::FormLine> lines{
        {2650, 2950, QStringLiteral("Colonia: Teléfono:"), false, {4320}},
        {2950, 3250, QStringLiteral("Observaciones: Nota:"), false, {2500}}};
    EXPECT_EQ(formrules::fitFields({{1900, 2670, 4600, 300}}, area, lines),
              (QList<Box>{{1900, 2670, 4320 - 60 - 1900, 300}}));
    // A form with no room under its heading keeps the fields at their least height, under the heading.
    const QList<Box> crowded = formrules::fitFields({{100, 100, 2000, 750}}, {9400, 5000, 4000, 4100});
    EXPECT_EQ(crowded.at(0).top, 4000);
    EXPECT_EQ(crowded.at(0).height, formrules::MinimumFieldHeight);
    // The form starts under the panel's caption.
    EXPECT_EQ(formrules::documentTop(0), 100);
    EXPECT_EQ(formrules::documentTop(380), 460);
}

// The text of the document the reader makes, as a QTextDocument shows it.
QString shownText(const char* rtf)
{
    QTextDocument document;
    document.setHtml(rtf::toHtml(QByteArray(rtf)));
    return document.toPlainText();
}

TEST(RtfReader, theTextOfAFormIsReadWithoutItsTablesAndControlWords)
{
    struct Case
    {
        const char* rtf;
        const char* text;
    };
    const Case cases[] = {
        {R"({\rtf1\ansi Hola\par mundo\par})", "Hola\nmundo"},
        {R"({\rtf1{\fonttbl{\f0\fswiss Arial;}}{\colortbl;\red0\green0\blue0;}{\info{\title T}}\f0 Ficha\par})",
         "Ficha"},
        {R"({\rtf1 Situaci\'f3n y Tel\'e9fono\par})", "Situación y Teléfono"},
        {R"({\rtf1 Se\u241?al\par})", "Señal"},
        {R"({\rtf1 {\*\generator Writer;}Nombre:\tab X\par})", "Nombre:        X"},
        {R"({\rtf1 a\line b\par})", "a\nb"},
        {R"({\rtf1 llaves \{ y \} y \\\par})", "llaves { y } y \\"},
        {R"({\rtf1 {\b negrita} normal\par})", "negrita normal"},
        {"texto sin formato", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shownText(c.rtf), QString::fromUtf8(c.text)) << c.rtf;
}

TEST(RtfReader, boldSizesAndAlignmentReachTheDocument)
{
    QTextDocument document;
    document.setHtml(rtf::toHtml(QByteArray(R"({\rtf1\pard\qc\b\fs28 TITULO\b0\par\pard\fs20 cuerpo\par})")));
    const QTextBlock title = document.firstBlock();
    EXPECT_EQ(title.text(), QStringLiteral("TITULO"));
    EXPECT_TRUE(title.blockFormat().alignment() & Qt::AlignHCenter);
    const QTextCharFormat titleFormat = title.begin().fragment().charFormat();
    EXPECT_EQ(titleFormat.fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(titleFormat.fontPointSize(), 14.0);
    const QTextBlock body = title.next();
    EXPECT_FALSE(body.blockFormat().alignment() & Qt::AlignHCenter);
    EXPECT_NE(body.begin().fragment().charFormat().fontWeight(), QFont::Bold);
    EXPECT_DOUBLE_EQ(body.begin().fragment().charFormat().fontPointSize(), 10.0);
}

} // namespace
} // namespace quelmar::output
