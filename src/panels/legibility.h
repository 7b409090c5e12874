#pragma once

#include <QColor>

class QWidget;

// Values shown read-only stay legible: the contrast of two colours, the text colour that reads on a
// background, and a control whose disabled look keeps its values readable.
namespace quelmar::panels {

// The contrast of two colours by the WCAG 2 formula, (L1 + 0.05) / (L2 + 0.05), from 1 to 21.
double contrastRatio(QRgb first, QRgb second);

// The text colour of read-only values on that background: mid grey, dark grey, black or white, the first that
// reads with a contrast of at least 4.5:1.
QRgb readOnlyText(QRgb background);

// A disabled control keeps its background and shows its text (and a chosen entry) in colours that read on
// it, instead of the style's light grey.
void readableWhenReadOnly(QWidget& control);

} // namespace quelmar::panels
