#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The stored format of a panel laid over a paper form: the position file beside the form's .rtf document and
// the arithmetic of the design view. Plain functions.
namespace quelmar::output::formrules {

// One field's place on the document, in twips from the document's top left.
struct Placement
{
    QString text; // the text of the field's placement control
    int left = 0;
    int top = 0;
};

// What a position file holds: the document's size and one line per panel field.
struct PositionTable
{
    int width = 0;
    int height = 0;
    QList<Placement> fields;
};

// The position file of a document: its file name up to and including the first "." followed by "pos", in
// the same folder ("Ficha.rtf" -> "Ficha.pos"; "a.b/Ficha.v2.rtf" -> "a.b/Ficha.pos"); a name without a dot
// gets ".pos" appended.
QString positionFilePath(const QString& documentPath);

// The file's text: the width and the height, then a line per field, each value followed by a tab, the lines
// separated by CR LF.
QString positionFileText(const PositionTable& table);

// Reads a position file for a panel of fieldCount fields. Nothing, with the reason in English for the error
// log, when line 1 has no size or a field's line is missing or has no whole-number left and top.
std::optional<PositionTable> parsePositionFile(const QString& text, int fieldCount,
                                               QString* reason = nullptr);

// "Pos": the left and the top as ten digits, "0120000340".
QString positionText(int left, int top);

// The design view's "-Alto", "+Alto", "-Ancho", "+Ancho": a size times 0.9 or 1.1, rounded.
int shrink(int size);
int grow(int size);

// A rectangle in twips.
struct Box
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Box&) const = default;
};

// A line of the form's text as laid out, in twips from the document's top left.
struct FormLine
{
    int top = 0;
    int bottom = 0;
    QString text;
    bool centred = false;
    QList<int> textLefts; // where each piece of the line's text begins (after a tab or a run of spaces)
};

// The part of a form the panel's fields may take: inside the document, under its heading, above its signature
// line.
struct FormArea
{
    int width = 0;
    int height = 0;
    int headingBottom = 0; // 0 when the form has no heading
    int signatureTop = 0;  // the height when the form has no signature line
};

// Space kept between a field and the form's edges, its signature line and the next field on its line.
constexpr int FormMargin = 60;
// A field is never made smaller than this to fit (a smaller field of its own keeps its size).
constexpr int MinimumFieldWidth = 600;
constexpr int MinimumFieldHeight = 240;

// The area of a width × height form from its lines: the heading is the run of centred lines the form begins
// with (empty lines before it are passed over); the signature line is the first line below the heading that
// names a signature ("Firma") or holds a line of at least five underscores.
FormArea formArea(int width, int height, const QList<FormLine>& lines);

// Where the panel's fields go on the form: each at its stored place (wanted.left, wanted.top) with its own
// size, moved under the heading, kept within the form's width and short of the next field or the next piece
// of the form's text on its line, and made shorter (or moved up) to end above the signature line.
QList<Box> fitFields(const QList<Box>& wanted, const FormArea& area, const QList<FormLine>& lines = {});

// The top of the form in the panel: under the panel's caption, which ends at captionBottom (twips).
int documentTop(int captionBottom);

} // namespace quelmar::output::formrules
