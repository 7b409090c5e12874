#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Windows metafiles, the pictures that forms drawn in older word processors hold: drawn into an image by
// libwmf (its gd device). The records may come with or without the placeable header of a .wmf file.
namespace quelmar::output::metafile {

// The largest side of the image a metafile is drawn into, in pixels.
constexpr int MaximumSide = 4000;

// The metafile drawn at size (pixels, each side 1 to MaximumSide; a larger size is scaled down keeping its
// proportions). Null, with the reason in English for the error log, when the data is not a metafile libwmf
// can draw.
QImage drawWmf(const QByteArray& data, QSize size, QString* reason = nullptr);

} // namespace quelmar::output::metafile
