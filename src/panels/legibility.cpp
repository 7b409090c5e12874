#include "panels/legibility.h"

#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quelmar::panels {

namespace {

double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

} // namespace

double contrastRatio(QRgb first, QRgb second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QRgb readOnlyText(QRgb background)
{
    constexpr double Readable = 4.5;
    // A mid grey first, so that a value shown only still looks unlike one being typed, where it reads.
    for (const QRgb text : {qRgb(0x66, 0x66, 0x66), qRgb(0x30, 0x30, 0x30), qRgb(0, 0, 0)}) {
        if (contrastRatio(text, background) >= Readable)
            return text;
    }
    return contrastRatio(qRgb(255, 255, 255), background) >= contrastRatio(qRgb(0, 0, 0), background)
               ? qRgb(255, 255, 255)
               : qRgb(0, 0, 0);
}

void readableWhenReadOnly(QWidget& control)
{
    QPalette palette = control.palette();
    const QColor background = palette.color(QPalette::Active, QPalette::Base);
    const QColor text = QColor::fromRgb(readOnlyText(background.rgb()));
    palette.setColor(QPalette::Disabled, QPalette::Base, background);
    palette.setColor(QPalette::Disabled, QPalette::Text, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, text);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, text);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, highlight);
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText,
                     QColor::fromRgb(readOnlyText(highlight.rgb())));
    control.setPalette(palette);
}

} // namespace quelmar::panels
