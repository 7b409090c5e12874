#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// A small reader of Rich Text documents (the .rtf image of a paper form laid behind a panel): paragraphs,
// line breaks and tabs; bold, italic and underline; font sizes; centred and right-aligned paragraphs; the
// characters written as \'hh (Windows-1252) or \uN; pictures (\pict) in the text. Destinations it does not
// show (font and colour tables, styles, document information, "\*" groups) are skipped. The result is HTML
// for a QTextDocument, with the pictures as images named pictureName(index).
namespace quelmar::output::rtf {

enum class PictureKind
{
    Png,          // \pngblip
    Jpeg,         // \jpegblip
    Dib,          // \dibitmap: a device-independent bitmap without its file header
    DeviceBitmap, // \wbitmap: rows of pixels described by \wbmbitspixel and \wbmwidthbytes
    Wmf,          // \wmetafile: a Windows metafile
    Emf,          // \emfblip: an enhanced metafile
    Other,        // \macpict, \pmmetafile and pictures that name no kind
};

// Bounds on what a document may make the reader hold.
constexpr qsizetype MaximumPictureBytes = 16 * 1024 * 1024; // the data of one picture
constexpr int MaximumPictures = 64;                         // pictures decoded in one document
constexpr int MaximumPictureSide = 8000;                    // pixels of a decoded picture's side
constexpr int MaximumShownTwips = 32767;                    // a picture's side as shown

struct Picture
{
    PictureKind kind = PictureKind::Other;
    QImage image;       // null when the picture cannot be shown
    QString reason;     // why it cannot be shown (English, for the error log)
    int widthTwips = 0; // as the document shows it: \picwgoal times \picscalex, or the picture's own size
    int heightTwips = 0;
};

struct Document
{
    QString html; // empty when the text is not RTF (it does not begin with "{\rtf")
    QList<Picture> pictures;
};

// The document with its pictures decoded: PNG, JPEG and bitmaps by Qt's image readers, Windows metafiles by
// libwmf. Damaged or oversized picture data never stops the reading: that picture has no image and a reason.
Document read(const QByteArray& rtf);

// The document as HTML (its pictures named but not decoded).
QString toHtml(const QByteArray& rtf);

// The name of the document's picture index (0-based) in the HTML: "rtfpict:N".
QString pictureName(int index);
// The index of a picture by its name; -1 when the name is not a picture's.
int pictureIndex(const QString& name);

// The picture kind as the user reads it in a message ("EMF", "WMF", ...).
QString kindName(PictureKind kind);

// How the picture data of a \pict group is turned into an image (each kind's rules).
struct PictureData
{
    PictureKind kind = PictureKind::Other;
    QByteArray bytes;
    int pixelWidth = 0;      // \picw (pixels for bitmaps, 0.01 mm for metafiles)
    int pixelHeight = 0;     // \pich
    int bitsPerPixel = 0;    // \wbmbitspixel
    int widthBytes = 0;      // \wbmwidthbytes
    int shownWidthTwips = 0; // the size the picture is shown at (already scaled)
    int shownHeightTwips = 0;
};
QImage decode(const PictureData& data, QString* reason);

} // namespace quelmar::output::rtf
