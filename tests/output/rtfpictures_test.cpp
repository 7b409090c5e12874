// The pictures of paper forms: read from forms a word processor wrote, from hand-written bitmaps, and from
// damaged or oversized data that must never stop the reading.
#include "output/formview.h"
#include "output/rtfreader.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace quelmar::output {
namespace {

QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(QUELMAR_FORM_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Whether a colour is within a few steps of another on each channel (JPEG and scaling blur the edges).
bool near(QRgb colour, QRgb wanted)
{
    constexpr int Steps = 48;
    return std::abs(qRed(colour) - qRed(wanted)) <= Steps &&
           std::abs(qGreen(colour) - qGreen(wanted)) <= Steps &&
           std::abs(qBlue(colour) - qBlue(wanted)) <= Steps;
}

std::string describe(QRgb colour)
{
    return QColor::fromRgba(colour).name(QColor::HexArgb).toStdString();
}

constexpr QRgb Red = qRgb(0xcc, 0, 0);
constexpr QRgb Blue = qRgb(0, 0, 0xcc);

// Every fixture holds one picture 4 cm by 2 cm (2268 by 1134 twips), its left half red and its right half
// blue.
TEST(RtfPictures, eachKindAWordProcessorWritesIsShownAtItsSize)
{
    struct Case
    {
        const char* file;
        rtf::PictureKind kind;
    };
    const Case cases[] = {
        {"form-png.rtf", rtf::PictureKind::Png},
        {"form-jpeg.rtf", rtf::PictureKind::Jpeg},
        {"form-bmp.rtf", rtf::PictureKind::Png}, // the word processor writes a bitmap as PNG
        {"form-wmf.rtf", rtf::PictureKind::Wmf},
        {"form-emf.rtf", rtf::PictureKind::Emf}, // shown through the metafile written beside it
    };
    for (const Case& c : cases) {
        const rtf::Document document = rtf::read(fixture(c.file));
        ASSERT_EQ(document.pictures.size(), 1) << c.file;
        const rtf::Picture& picture = document.pictures.at(0);
        EXPECT_EQ(picture.kind, c.kind) << c.file;
        ASSERT_FALSE(picture.image.isNull()) << c.file << ": " << picture.reason.toStdString();
        EXPECT_NEAR(picture.widthTwips, 2268, 60) << c.file;
        EXPECT_NEAR(picture.heightTwips, 1134, 60) << c.file;
        EXPECT_NEAR(double(picture.image.width()) / picture.image.height(), 2.0, 0.15) << c.file;
        const int middle = picture.image.height() / 2;
        const QRgb left = picture.image.pixel(picture.image.width() / 4, middle);
        const QRgb right = picture.image.pixel(picture.image.width() * 3 / 4, middle);
        EXPECT_TRUE(near(left, Red)) << c.file << " left " << describe(left);
        EXPECT_TRUE(near(right, Blue)) << c.file << " right " << describe(right);
        // The picture stands in the text, between the heading and the captions, named for the view.
        QTextDocument text;
        text.setHtml(document.html);
        EXPECT_TRUE(text.toPlainText().startsWith(QStringLiteral("FICHA DE PRUEBA"))) << c.file;
        EXPECT_TRUE(text.toPlainText().contains(QStringLiteral("Firma: ____"))) << c.file;
        EXPECT_EQ(document.html.count(QStringLiteral("<img src=\"rtfpict:0\"")), 1) << c.file;
    }
}

// A 4 by 2 bitmap, its left half red and its right half blue, as the bytes of a .bmp file.
QByteArray bitmapFile(const char* format = "BMP")
{
    QImage image(4, 2, QImage::Format_RGB888);
    image.fill(Red);
    for (int y = 0; y < 2; ++y) {
        image.setPixel(2, y, Blue);
        image.setPixel(3, y, Blue);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray pictureRtf(const QByteArray& controls, const QByteArray& data)
{
    return "{\\rtf1\\ansi Ficha\\par {\\pict" + controls + " " + data.toHex() + "}\\par Firma\\par}";
}

// Pictures the word processor does not write, written by hand in RTF's own control words.
TEST(RtfPictures, bitmapsWithoutTheirFileHeaderAndDeviceBitmapsAreShown)
{
    // \dibitmap: a .bmp without its 14-byte file header.
    const QByteArray dib = bitmapFile().mid(14);
    // \wbitmap: rows of 24-bit pixels (blue, green, red), each row padded to an even length.
    QByteArray rows;
    for (int y = 0; y < 2; ++y) {
        rows += QByteArray::fromHex("0000cc0000cc");
        rows += QByteArray::fromHex("cc0000cc0000");
    }
    // A monochrome device bitmap: bits set are white; 8 by 2, left half black.
    const QByteArray mono = QByteArray::fromHex("0f000f00");
    struct Case
    {
        const char* name;
        QByteArray rtf;
        QSize size;
        QRgb left;
        QRgb right;
        int widthTwips;
    };
    const Case cases[] = {
        {"dibitmap",
         pictureRtf("\\dibitmap0\\picw4\\pich2\\picwgoal600\\pichgoal300", dib),
         {4, 2},
         Red,
         Blue,
         600},
        {"dibitmap scaled",
         pictureRtf("\\dibitmap0\\picw4\\pich2\\picwgoal600\\pichgoal300\\picscalex50", dib),
         {4, 2},
         Red,
         Blue,
         300},
        {"wbitmap 24",
         pictureRtf("\\wbitmap0\\picw4\\pich2\\wbmbitspixel24\\wbmplanes1\\wbmwidthbytes12", rows),
         {4, 2},
         Red,
         Blue,
         60},
        {"wbitmap 1",
         pictureRtf("\\wbitmap0\\picw8\\pich2\\wbmbitspixel1\\wbmplanes1\\wbmwidthbytes2", mono),
         {8, 2},
         qRgb(0, 0, 0),
         qRgb(255, 255, 255),
         120},
    };
    for (const Case& c : cases) {
        const rtf::Document document = rtf::read(c.rtf);
        ASSERT_EQ(document.pictures.size(), 1) << c.name;
        const rtf::Picture& picture = document.pictures.at(0);
        ASSERT_FALSE(picture.image.isNull()) << c.name << ": " << picture.reason.toStdString();
        EXPECT_EQ(picture.image.size(), c.size) << c.name;
        EXPECT_EQ(picture.image.pixel(0, 1) & 0xffffff, c.left & 0xffffff) << c.name;
        EXPECT_EQ(picture.image.pixel(c.size.width() - 1, 0) & 0xffffff, c.right & 0xffffff) << c.name;
        EXPECT_EQ(picture.widthTwips, c.widthTwips) << c.name;
    }
}

// Damaged, cut or oversized pictures: the text is read, the picture stands as one that cannot be shown, and
// nothing is held beyond the reader's bounds.
TEST(RtfPictures, damagedPictureDataNeverStopsTheReading)
{
    const QByteArray png = fixture("form-png.rtf");
    const qsizetype blip = png.indexOf("\\pngblip");
    const QByteArray cutPng = png.left(blip + 200); // the hexadecimal stream ends in the middle of the file
    const QByteArray dib = bitmapFile().mid(14);
    QByteArray hugeDib = dib;
    hugeDib.replace(4, 8, QByteArray::fromHex("a0860100a0860100")); // 100000 by 100000
    QByteArray manyPictures = "{\\rtf1 ";
    for (int i = 0; i < rtf::MaximumPictures + 6; ++i)
        manyPictures += "{\\pict\\pngblip 00}";
    manyPictures += "}";
    const QByteArray oversized =
        "{\\rtf1{\\pict\\pngblip " + QByteArray(2 * rtf::MaximumPictureBytes + 10, 'a') + "}Firma\\par}";

    struct Case
    {
        const char* name;
        QByteArray rtf;
        int pictures; // how many the document has
        bool shown;   // whether the first is shown
    };
    const Case cases[] = {
        {"cut in its hexadecimal data", cutPng, 1, false},
        {"an odd number of digits", pictureRtf("\\dibitmap0", dib).replace("}\\par Firma", "a}\\par Firma"),
         1, true},
        {"a PNG that holds garbage", pictureRtf("\\pngblip", "no es una imagen"), 1, false},
        {"no data", "{\\rtf1 {\\pict\\jpegblip\\picwgoal500\\pichgoal500}}", 1, false},
        {"a bitmap 100000 pixels a side", pictureRtf("\\dibitmap0", hugeDib), 1, false},
        {"a bitmap header longer than the data", pictureRtf("\\dibitmap0", QByteArray::fromHex("ff000000")),
         1, false},
        {"a cut bitmap", pictureRtf("\\dibitmap0", dib.left(44)), 1, false},
        {"a device bitmap wider than its rows",
         pictureRtf("\\wbitmap0\\picw4\\pich2\\wbmbitspixel24\\wbmwidthbytes2", QByteArray(4, 'x')), 1,
         false},
        {"a device bitmap of 7 bits a pixel",
         pictureRtf("\\wbitmap0\\picw4\\pich2\\wbmbitspixel7", QByteArray(64, 'x')), 1, false},
        {"a device bitmap of negative size",
         pictureRtf("\\wbitmap0\\picw-4\\pich2\\wbmbitspixel1", QByteArray(8, 'x')), 1, false},
        {"a metafile of garbage",
         pictureRtf("\\wmetafile8\\picwgoal1000\\pichgoal1000", QByteArray(64, '\x7f')), 1, false},
        {"a metafile cut after its header",
         pictureRtf("\\wmetafile8\\picwgoal1000\\pichgoal1000",
                    QByteArray::fromHex("010009000003ffff00000000")),
         1, false},
        {"an enhanced metafile with nothing beside it", pictureRtf("\\emfblip", QByteArray(64, '\x01')), 1,
         false},
        {"sizes beyond any number", pictureRtf("\\dibitmap0\\picwgoal99999999999999\\picscalex-5", dib), 1,
         true},
        {"\\bin longer than the document", "{\\rtf1 {\\pict\\pngblip\\bin99999999 abc}}", 1, false},
        {"\\bin of a negative length", "{\\rtf1 {\\pict\\pngblip\\bin-5 abc}}", 1, false},
        {"a group never closed", "{\\rtf1 Ficha {\\pict\\pngblip 89504e", 1, false},
        {"more pictures than the reader holds", manyPictures, rtf::MaximumPictures, false},
        {"more data than a picture may hold", oversized, 1, false},
    };
    for (const Case& c : cases) {
        const rtf::Document document = rtf::read(c.rtf);
        EXPECT_FALSE(document.html.isEmpty()) << c.name;
        ASSERT_EQ(document.pictures.size(), c.pictures) << c.name;
        const rtf::Picture& first = document.pictures.at(0);
        EXPECT_EQ(!first.image.isNull(), c.shown) << c.name << ": " << first.reason.toStdString();
        EXPECT_TRUE(c.shown || !first.reason.isEmpty()) << c.name;
        EXPECT_GT(first.widthTwips, 0) << c.name;
        EXPECT_LE(first.widthTwips, rtf::MaximumShownTwips) << c.name;
        EXPECT_LE(first.image.width(), rtf::MaximumPictureSide) << c.name;
    }
}

// The form's view draws the picture where the text has it, under the fields; a picture that cannot be shown
// is a box that says so.
TEST(RtfPictures, theFormViewDrawsThePictureAndSaysWhenItCannotBeShown)
{
    const rtf::Document document = rtf::read(fixture("form-png.rtf"));
    FormView view(document.pictures);
    view.setFrameStyle(0);
    view.setHtml(document.html);
    view.resize(600, 400);
    const QImage shown = view.grab().toImage();
    int red = 0;
    int blue = 0;
    for (int y = 0; y < shown.height(); y += 2) {
        for (int x = 0; x < shown.width(); x += 2) {
            red += near(shown.pixel(x, y), Red) ? 1 : 0;
            blue += near(shown.pixel(x, y), Blue) ? 1 : 0;
        }
    }
    // 4 cm by 2 cm at the screen's resolution: hundreds of pixels of each colour.
    EXPECT_GT(red, 300);
    EXPECT_GT(blue, 300);
    // The heading ends above the picture; the signature line is found under it.
    const QList<formrules::FormLine> lines = view.lines();
    const formrules::FormArea area = formrules::formArea(9000, 6000, lines);
    EXPECT_GT(area.headingBottom, 0);
    EXPECT_GT(area.signatureTop, area.headingBottom + 1000);
    EXPECT_LT(area.signatureTop, 6000);

    rtf::Picture emf;
    emf.kind = rtf::PictureKind::Emf;
    emf.widthTwips = 3000;
    emf.heightTwips = 900;
    const QImage box = unshownPicture(emf);
    EXPECT_EQ(box.size(), QSize(200, 60));
    // Drawn text: dark pixels on the light box.
    int dark = 0;
    for (int y = 0; y < box.height(); ++y) {
        for (int x = 1; x < box.width() - 1; ++x)
            dark += qGray(box.pixel(x, y)) < 100 ? 1 : 0;
    }
    EXPECT_GT(dark, 50);
}

} // namespace
} // namespace quelmar::output
