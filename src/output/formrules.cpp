#include "output/formrules.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace quelmar::output::formrules {

namespace {

// A whole number of a position file, as a 16-bit value.
std::optional<int> wholeNumber(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok || value < -32768 || value > 32767)
        return std::nullopt;
    return value;
}

} // namespace

QString positionFilePath(const QString& documentPath)
{
    const qsizetype nameStart = std::max(documentPath.lastIndexOf(u'/'), documentPath.lastIndexOf(u'\\')) + 1;
    const qsizetype dot = documentPath.indexOf(u'.', nameStart);
    if (dot < 0)
        return documentPath + QStringLiteral(".pos");
    return documentPath.left(dot + 1) + QStringLiteral("pos");
}

QString positionFileText(const PositionTable& table)
{
    QStringList lines{QStringLiteral("%1\t%2\t").arg(table.width).arg(table.height)};
    for (const Placement& field : table.fields)
        lines.append(QStringLiteral("%1\t%2\t%3\t").arg(field.text).arg(field.left).arg(field.top));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

std::optional<PositionTable> parsePositionFile(const QString& text, int fieldCount, QString* reason)
{
    const auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    QString normal = text;
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = normal.split(u'\n');
    const QStringList size = lines.value(0).split(u'\t');
    const std::optional<int> width = wholeNumber(size.value(0));
    const std::optional<int> height = wholeNumber(size.value(1));
    if (!width || !height || *width <= 0 || *height <= 0)
        return fail(QStringLiteral("line 1 holds no document size"));
    PositionTable table{*width, *height, {}};
    for (int field = 1; field <= fieldCount; ++field) {
        const QStringList values = lines.value(field).split(u'\t');
        const std::optional<int> left = wholeNumber(values.value(1));
        const std::optional<int> top = wholeNumber(values.value(2));
        if (values.size() < 3 || !left || !top)
            return fail(QStringLiteral("line %1 holds no position of field %2").arg(field + 1).arg(field));
        table.fields.append({values.value(0), *left, *top});
    }
    return table;
}

QString positionText(int left, int top)
{
    return QStringLiteral("%1%2").arg(left, 5, 10, QLatin1Char('0')).arg(top, 5, 10, QLatin1Char('0'));
}

int shrink(int size)
{
    return static_cast<int>(std::lround(size * 0.9));
}

int grow(int size)
{
    return static_cast<int>(std::lround(size * 1.1));
}

FormArea formArea(int width, int height, const QList<FormLine>& lines)
{
    FormArea area{width, height, 0, height};
    qsizetype line = 0;
    while (line < lines.size() && lines.at(line).text.trimmed().isEmpty())
        ++line;
    while (line < lines.size() && lines.at(line).centred && !lines.at(line).text.trimmed().isEmpty()) {
        area.headingBottom = std::clamp(lines.at(line).bottom, 0, height);
        ++line;
    }
    for (; line < lines.size(); ++line) {
        const QString& text = lines.at(line).text;
        if (text.contains(QLatin1String("firma"), Qt::CaseInsensitive) ||
            text.contains(QLatin1String("_____"))) {
            area.signatureTop = std::clamp(lines.at(line).top, area.headingBottom, height);
            break;
        }
    }
    return area;
}

QList<Box> fitFields(const QList<Box>& wanted, const FormArea& area, const QList<FormLine>& lines)
{
    // Fields whose stored tops are this close stand on one line.
    constexpr int SameLine = 150;
    QList<Box> fitted;
    const int bottomLimit = std::max(area.headingBottom, area.signatureTop - FormMargin);
    for (qsizetype index = 0; index < wanted.size(); ++index) {
        Box box = wanted.at(index);
        // The next field to the right on the same line ends the room of this one.
        int rightLimit = area.width - FormMargin;
        for (const Box& other : wanted) {
            if (std::abs(other.top - box.top) <= SameLine && other.left > box.left)
                rightLimit = std::min(rightLimit, other.left - FormMargin);
        }
        // So does the form's next caption on the line the field begins on.
        for (const FormLine& line : lines) {
            if (line.bottom <= box.top || line.top >= box.top + MinimumFieldHeight)
                continue;
            for (const int left : line.textLefts) {
                if (left > box.left)
                    rightLimit = std::min(rightLimit, left - FormMargin);
            }
        }
        box.left = std::max(0, box.left);
        const int keptWidth = std::min(box.width, MinimumFieldWidth);
        box.width = std::max(keptWidth, std::min(box.width, rightLimit - box.left));
        if (box.right() > area.width - FormMargin)
            box.left = std::max(0, area.width - FormMargin - box.width);

        box.top = std::max(box.top, area.headingBottom);
        if (box.bottom() > bottomLimit) {
            const int keptHeight = std::min(box.height, MinimumFieldHeight);
            if (box.top + keptHeight <= bottomLimit) {
                box.height = bottomLimit - box.top;
            } else {
                box.top = std::max(area.headingBottom, bottomLimit - box.height);
                if (box.bottom() > bottomLimit)
                    box.height = std::max(keptHeight, bottomLimit - box.top);
            }
        }
        fitted.append(box);
    }
    return fitted;
}

int documentTop(int captionBottom)
{
    constexpr int DocumentTop = 100;
    constexpr int BelowCaption = 80;
    return std::max(DocumentTop, captionBottom + BelowCaption);
}

} // namespace quelmar::output::formrules
