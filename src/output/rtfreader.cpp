#include "output/rtfreader.h"

#include "output/metafile.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QStringDecoder>

#include <algorithm>
#include <climits>
#include <utility>

namespace quelmar::output::rtf {

namespace {

struct Format
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 24;
    bool skip = false; // inside a destination that is not shown
    int unicodeSkip = 1;

    bool operator==(const Format&) const = default;
};

struct Paragraph
{
    QString align = QStringLiteral("left");
    QString html;
};

class Reader
{
public:
    explicit Reader(const QByteArray& text) : m_text(text) {}

    QString run()
    {
        QList<Format> stack;
        Format format;
        bool groupStart = false;
        while (m_at < m_text.size()) {
            const char c = m_text.at(m_at);
            if (c == '{') {
                stack.append(format);
                groupStart = true;
                ++m_at;
                continue;
            }
            if (c == '}') {
                if (!stack.isEmpty())
                    format = stack.takeLast();
                groupStart = false;
                ++m_at;
                continue;
            }
            if (c == '\\') {
                control(format, groupStart);
                groupStart = false;
                continue;
            }
            groupStart = false;
            ++m_at;
            if (c == '\r' || c == '\n')
                continue;
            text(format, QString(QChar::fromLatin1(c)));
        }
        if (m_hasText)
            closeParagraph();
        QString html = QStringLiteral("<html><body>");
        for (const Paragraph& paragraph : m_paragraphs)
            html += QStringLiteral("<p align=\"%1\" style=\"margin:0\">%2</p>")
                        .arg(paragraph.align,
                             paragraph.html.isEmpty() ? QStringLiteral("&nbsp;") : paragraph.html);
        return html + QStringLiteral("</body></html>");
    }

private:
    // A control word or symbol at m_at (which points at the backslash).
    void control(Format& format, bool groupStart)
    {
        ++m_at;
        if (m_at >= m_text.size())
            return;
        const char c = m_text.at(m_at);
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++m_at;
            if (c == '\'') {
                const int code = m_text.mid(m_at, 2).toInt(nullptr, 16);
                m_at += 2;
                const QByteArray byte(1, static_cast<char>(code));
                text(format,
                     m_windows1252.isValid() ? QString(m_windows1252(byte)) : QString::fromLatin1(byte));
            } else if (c == '*') {
                // An optional destination is skipped, except the picture a writer keeps for readers that
                // know pictures ("\*\shppict").
                if (!QByteArrayView(m_text).sliced(m_at).startsWith("\\shppict"))
                    format.skip = true;
            } else if (c == '~') {
                text(format, QString(QChar(0x00A0)));
            } else if (c == '\\' || c == '{' || c == '}') {
                text(format, QString(QChar::fromLatin1(c)));
            } else if (c == '\r' || c == '\n') {
                closeParagraph();
            }
            return;
        }
        const qsizetype start = m_at;
        while (m_at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text.at(m_at))))
            ++m_at;
        const QByteArray word = m_text.mid(start, m_at - start);
        bool hasNumber = false;
        int number = 0;
        const qsizetype numberStart = m_at;
        if (m_at < m_text.size() &&
            (m_text.at(m_at) == '-' || std::isdigit(static_cast<unsigned char>(m_text.at(m_at))))) {
            ++m_at;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text.at(m_at))))
                ++m_at;
            number = boundedNumber(m_text.mid(numberStart, m_at - numberStart));
            hasNumber = true;
        }
        if (m_at < m_text.size() && m_text.at(m_at) == ' ')
            ++m_at;
        apply(format, word, hasNumber, number, groupStart);
    }

    void apply(Format& format, const QByteArray& word, bool hasNumber, int number, bool groupStart)
    {
        static const QList<QByteArray> hidden{"fonttbl",   "colortbl",         "stylesheet", "info",
                                              "header",    "footer",           "object",     "listtable",
                                              "generator", "listoverridetable"};
        if (groupStart && hidden.contains(word)) {
            format.skip = true;
            return;
        }
        if (word == "shppict") {
            m_shppictPending = true;
            return;
        }
        if (groupStart && word == "nonshppict") {
            // The same picture again for readers without pictures (a metafile): read only to stand for a
            // picture before it that cannot be shown (an enhanced metafile).
            format.skip = true;
            if (m_shppictPicture >= 0 && m_pictures.at(m_shppictPicture).image.isNull())
                m_replacing = m_shppictPicture;
            m_shppictPicture = -1;
            return;
        }
        if (word == "pict") {
            picture(format);
            return;
        }
        const bool on = !hasNumber || number != 0;
        if (word == "par") {
            closeParagraph();
        } else if (word == "line") {
            text(format, QString(), QStringLiteral("<br/>"));
        } else if (word == "tab") {
            text(format, QString(), QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;"));
        } else if (word == "b") {
            format.bold = on;
        } else if (word == "i") {
            format.italic = on;
        } else if (word == "ul") {
            format.underline = on;
        } else if (word == "ulnone") {
            format.underline = false;
        } else if (word == "plain") {
            const bool skip = format.skip;
            format = Format{};
            format.skip = skip;
        } else if (word == "fs" && hasNumber && number > 0) {
            format.halfPoints = number;
        } else if (word == "pard") {
            m_align = QStringLiteral("left");
        } else if (word == "qc") {
            m_align = QStringLiteral("center");
        } else if (word == "qr") {
            m_align = QStringLiteral("right");
        } else if (word == "ql" || word == "qj") {
            m_align = QStringLiteral("left");
        } else if (word == "uc" && hasNumber) {
            format.unicodeSkip = std::max(0, number);
        } else if (word == "u" && hasNumber) {
            text(format, QString(QChar(static_cast<char16_t>(number < 0 ? number + 65536 : number))));
            skipFallback(format.unicodeSkip);
        } else if (word == "emdash") {
            text(format, QString(QChar(0x2014)));
        } else if (word == "endash") {
            text(format, QString(QChar(0x2013)));
        } else if (word == "bullet") {
            text(format, QString(QChar(0x2022)));
        }
    }

    // A \pict group, read up to (not over) its closing brace: the picture's kind and sizes from its control
    // words, its data from the hexadecimal digits (or the bytes after \binN) at the group's own level.
    void picture(const Format& format)
    {
        PictureData data;
        int goalWidth = 0;
        int goalHeight = 0;
        int scaleX = 100;
        int scaleY = 100;
        bool tooLarge = false;
        int high = -1; // the first digit of a byte, while its second is awaited
        int depth = 0;
        const int replacing = std::exchange(m_replacing, -1);
        const bool keep = (!format.skip || replacing >= 0) && m_pictures.size() < MaximumPictures;
        const auto add = [&](char byte) {
            if (data.bytes.size() >= MaximumPictureBytes)
                tooLarge = true;
            else
                data.bytes.append(byte);
        };
        while (m_at < m_text.size()) {
            const char c = m_text.at(m_at);
            if (c == '{') {
                ++depth;
                ++m_at;
                continue;
            }
            if (c == '}') {
                if (depth == 0)
                    break;
                --depth;
                ++m_at;
                continue;
            }
            if (c != '\\') {
                const int digit = hexDigit(c);
                if (depth == 0 && keep && !tooLarge && digit >= 0) {
                    if (high < 0) {
                        high = digit;
                    } else {
                        add(static_cast<char>(high * 16 + digit));
                        high = -1;
                    }
                }
                ++m_at;
                continue;
            }
            ++m_at;
            if (m_at >= m_text.size())
                break;
            if (!std::isalpha(static_cast<unsigned char>(m_text.at(m_at)))) {
                ++m_at; // a control symbol: nothing of the picture
                continue;
            }
            const qsizetype start = m_at;
            while (m_at < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text.at(m_at))))
                ++m_at;
            const QByteArray word = m_text.mid(start, m_at - start);
            const qsizetype numberStart = m_at;
            if (m_at < m_text.size() && m_text.at(m_at) == '-')
                ++m_at;
            while (m_at < m_text.size() && std::isdigit(static_cast<unsigned char>(m_text.at(m_at))))
                ++m_at;
            const bool hasNumber = m_at > numberStart;
            const int number = hasNumber ? boundedNumber(m_text.mid(numberStart, m_at - numberStart)) : 0;
            if (m_at < m_text.size() && m_text.at(m_at) == ' ')
                ++m_at;
            if (word == "bin") {
                // \binN: N bytes of data as they are, whatever they hold (a group's braces included).
                const qsizetype count = std::clamp<qsizetype>(number, 0, m_text.size() - m_at);
                if (depth == 0 && keep) {
                    const qsizetype room = MaximumPictureBytes - data.bytes.size();
                    data.bytes.append(m_text.constData() + m_at, std::min(count, room));
                    tooLarge = tooLarge || count > room;
                }
                m_at += count;
                continue;
            }
            if (depth > 0)
                continue;
            if (word == "pngblip")
                data.kind = PictureKind::Png;
            else if (word == "jpegblip")
                data.kind = PictureKind::Jpeg;
            else if (word == "dibitmap")
                data.kind = PictureKind::Dib;
            else if (word == "wbitmap")
                data.kind = PictureKind::DeviceBitmap;
            else if (word == "wmetafile")
                data.kind = PictureKind::Wmf;
            else if (word == "emfblip")
                data.kind = PictureKind::Emf;
            else if (word == "macpict" || word == "pmmetafile")
                data.kind = PictureKind::Other;
            else if (word == "picw")
                data.pixelWidth = number;
            else if (word == "pich")
                data.pixelHeight = number;
            else if (word == "picwgoal")
                goalWidth = number;
            else if (word == "pichgoal")
                goalHeight = number;
            else if (word == "picscalex" && number > 0)
                scaleX = number;
            else if (word == "picscaley" && number > 0)
                scaleY = number;
            else if (word == "wbmbitspixel")
                data.bitsPerPixel = number;
            else if (word == "wbmwidthbytes")
                data.widthBytes = number;
        }
        if (!keep)
            return;

        // The size shown: the goal size, or the picture's own (pixels of a bitmap, hundredths of a millimetre
        // of a metafile), scaled; the decoded image's own size when the document gives none.
        const bool metafile = data.kind == PictureKind::Wmf || data.kind == PictureKind::Emf;
        const auto ownTwips = [metafile](int size) {
            return metafile ? static_cast<int>(std::min<qint64>(INT_MAX, qint64(size) * 1440 / 2540))
                            : static_cast<int>(std::min<qint64>(INT_MAX, qint64(size) * 15));
        };
        const auto shown = [](int size, int scale) {
            return static_cast<int>(std::clamp<qint64>(qint64(size) * scale / 100, 0, MaximumShownTwips));
        };
        data.shownWidthTwips =
            shown(goalWidth > 0 ? goalWidth : ownTwips(std::max(0, data.pixelWidth)), scaleX);
        data.shownHeightTwips =
            shown(goalHeight > 0 ? goalHeight : ownTwips(std::max(0, data.pixelHeight)), scaleY);

        Picture picture;
        picture.kind = data.kind;
        if (tooLarge) {
            picture.reason = QStringLiteral("the picture holds more than %1 bytes").arg(MaximumPictureBytes);
        } else if (m_decode) {
            picture.image = decode(data, &picture.reason);
        }
        picture.widthTwips = data.shownWidthTwips;
        picture.heightTwips = data.shownHeightTwips;
        if (!picture.image.isNull() && (picture.widthTwips == 0 || picture.heightTwips == 0)) {
            picture.widthTwips = shown(picture.image.width() * 15, scaleX);
            picture.heightTwips = shown(picture.image.height() * 15, scaleY);
        }
        // A picture of no size still shows where it stands (and why it cannot be seen).
        if (picture.widthTwips == 0 || picture.heightTwips == 0) {
            picture.widthTwips = std::max(picture.widthTwips, 1500);
            picture.heightTwips = std::max(picture.heightTwips, 600);
        }
        if (replacing >= 0) {
            if (!picture.image.isNull())
                m_pictures[replacing].image = picture.image;
            return;
        }
        const int index = static_cast<int>(m_pictures.size());
        m_pictures.append(picture);
        if (std::exchange(m_shppictPending, false))
            m_shppictPicture = index;
        text(format, QString(),
             QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" />")
                 .arg(pictureName(index))
                 .arg(std::max(1, (picture.widthTwips + 7) / 15))
                 .arg(std::max(1, (picture.heightTwips + 7) / 15)));
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    // A control word's number: RTF's are 16 or 32 bits; longer runs of digits stop at the int's bounds.
    static int boundedNumber(const QByteArray& digits)
    {
        bool ok = false;
        const qlonglong value = digits.left(12).toLongLong(&ok);
        if (!ok)
            return digits.startsWith('-') ? INT_MIN : INT_MAX;
        return static_cast<int>(std::clamp<qlonglong>(value, INT_MIN, INT_MAX));
    }

    // The characters that stand in for a \u character in readers without Unicode.
    void skipFallback(int count)
    {
        for (int i = 0; i < count && m_at < m_text.size(); ++i) {
            if (m_text.at(m_at) == '\\' && m_at + 1 < m_text.size() && m_text.at(m_at + 1) == '\'')
                m_at += 4;
            else if (m_text.at(m_at) == '{' || m_text.at(m_at) == '}')
                return;
            else
                ++m_at;
        }
    }

    void text(const Format& format, const QString& plain, const QString& markup = QString())
    {
        if (format.skip)
            return;
        QString html = markup.isEmpty() ? plain.toHtmlEscaped() : markup;
        if (plain == QStringLiteral(" ") && markup.isEmpty())
            html = QStringLiteral(" ");
        if (html.isEmpty())
            return;
        QString style = QStringLiteral("font-size:%1pt;").arg(format.halfPoints / 2.0);
        if (format.bold)
            style += QStringLiteral("font-weight:bold;");
        if (format.italic)
            style += QStringLiteral("font-style:italic;");
        if (format.underline)
            style += QStringLiteral("text-decoration:underline;");
        if (style != m_openStyle) {
            if (!m_openStyle.isEmpty())
                m_current.html += QStringLiteral("</span>");
            m_current.html += QStringLiteral("<span style=\"%1\">").arg(style);
            m_openStyle = style;
        }
        m_current.html += html;
        m_hasText = true;
    }

    void closeParagraph()
    {
        if (!m_openStyle.isEmpty())
            m_current.html += QStringLiteral("</span>");
        m_openStyle.clear();
        m_current.align = m_align;
        m_paragraphs.append(m_current);
        m_current = Paragraph{};
        m_hasText = false;
    }

    QByteArray m_text;
    qsizetype m_at = 0;
    QList<Paragraph> m_paragraphs;
    Paragraph m_current;
    QString m_align = QStringLiteral("left");
    QString m_openStyle;
    bool m_hasText = false;
    QStringDecoder m_windows1252{"windows-1252"};
    QList<Picture> m_pictures;
    bool m_decode = true;
    bool m_shppictPending = false; // the next picture is the one a writer keeps for readers with pictures
    int m_shppictPicture = -1;     // that picture, until the stand-in for it is passed
    int m_replacing = -1;          // the picture the next one stands in for

public:
    void setDecoding(bool decode) { m_decode = decode; }
    QList<Picture> pictures() const { return m_pictures; }
};

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes.at(at + i));
    return value;
}

QImage failed(QString* reason, const QString& why)
{
    if (reason)
        *reason = why;
    return {};
}

// An image of a format Qt reads, refused before it is decoded when its size is out of bounds.
QImage readImage(const QByteArray& bytes, const char* format, QString* reason)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > MaximumPictureSide || size.height() > MaximumPictureSide))
        return failed(reason, QStringLiteral("the picture is %1 by %2 pixels, larger than %3")
                                  .arg(size.width())
                                  .arg(size.height())
                                  .arg(MaximumPictureSide));
    QImage image = reader.read();
    if (image.isNull())
        return failed(reason, QStringLiteral("the %1 picture cannot be read: %2")
                                  .arg(QString::fromLatin1(format), reader.errorString()));
    return image;
}

// A device-independent bitmap as RTF holds it (its information header, colours and pixels) given the file
// header of a .bmp so that Qt's reader takes it.
QImage readDib(const QByteArray& bytes, QString* reason)
{
    if (bytes.size() < 12)
        return failed(reason, QStringLiteral("the bitmap is shorter than its header"));
    const quint32 headerSize = littleEndian(bytes, 0, 4);
    if ((headerSize != 12 && headerSize < 40) || headerSize > quint32(bytes.size()))
        return failed(reason, QStringLiteral("the bitmap's header is damaged"));
    const bool core = headerSize == 12;
    const qint64 width = core ? littleEndian(bytes, 4, 2) : qint32(littleEndian(bytes, 4, 4));
    const qint64 height = core ? qint16(littleEndian(bytes, 6, 2)) : qint32(littleEndian(bytes, 8, 4));
    const quint32 bits = littleEndian(bytes, core ? 10 : 14, 2);
    if (width < 1 || height == 0 || width > MaximumPictureSide || std::abs(height) > MaximumPictureSide)
        return failed(reason,
                      QStringLiteral("the bitmap's size %1 by %2 is out of bounds").arg(width).arg(height));
    const quint32 compression = core ? 0 : littleEndian(bytes, 16, 4);
    const quint32 used = core ? 0 : littleEndian(bytes, 32, 4);
    qint64 colours = used != 0 ? used : (bits <= 8 ? qint64(1) << bits : 0);
    if (colours > 256)
        return failed(reason, QStringLiteral("the bitmap's colour table is damaged"));
    qint64 tableBytes = colours * (core ? 3 : 4);
    if (headerSize == 40 && compression == 3)
        tableBytes += 12; // the three colour masks after the header
    else if (headerSize == 40 && compression == 6)
        tableBytes += 16;
    const qint64 pixelsAt = 14 + qint64(headerSize) + tableBytes;
    if (pixelsAt > 14 + bytes.size())
        return failed(reason, QStringLiteral("the bitmap is cut short"));
    if (compression == 0 || compression == 3) {
        // Uncompressed rows, each a whole number of 32-bit words: all of them must be there.
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        if (pixelsAt - 14 + rowBytes * std::abs(height) > bytes.size())
            return failed(reason, QStringLiteral("the bitmap is cut short"));
    }
    QByteArray file("BM");
    for (const quint32 value : {quint32(14 + bytes.size()), quint32(0), quint32(pixelsAt)})
        file.append(reinterpret_cast<const char*>(&value), 4);
    return readImage(file + bytes, "bmp", reason);
}

// The rows of a device-dependent bitmap: 1 bit (0 black, 1 white), 24 or 32 bits (blue, green, red) a pixel.
QImage readDeviceBitmap(const PictureData& data, QString* reason)
{
    const int width = data.pixelWidth;
    const int height = data.pixelHeight;
    if (width < 1 || height < 1 || width > MaximumPictureSide || height > MaximumPictureSide)
        return failed(reason,
                      QStringLiteral("the bitmap's size %1 by %2 is out of bounds").arg(width).arg(height));
    QImage::Format format = QImage::Format_Invalid;
    if (data.bitsPerPixel == 1)
        format = QImage::Format_Mono;
    else if (data.bitsPerPixel == 24)
        format = QImage::Format_BGR888;
    else if (data.bitsPerPixel == 32)
        format = QImage::Format_RGB32;
    if (format == QImage::Format_Invalid)
        return failed(reason,
                      QStringLiteral("bitmaps of %1 bits a pixel are not shown").arg(data.bitsPerPixel));
    const qint64 rowBits = qint64(width) * data.bitsPerPixel;
    const qint64 rowBytes = data.widthBytes > 0 ? data.widthBytes : (rowBits + 15) / 16 * 2;
    if (rowBytes * 8 < rowBits || rowBytes > 4 * MaximumPictureSide)
        return failed(reason, QStringLiteral("the bitmap's row length is damaged"));
    if (qint64(data.bytes.size()) < rowBytes * height)
        return failed(reason, QStringLiteral("the bitmap is cut short"));
    QImage image(width, height, format);
    if (image.isNull())
        return failed(reason, QStringLiteral("no memory for the bitmap"));
    if (format == QImage::Format_Mono)
        image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    const qint64 copied = std::min<qint64>(rowBytes, image.bytesPerLine());
    for (int y = 0; y < height; ++y)
        std::copy_n(data.bytes.constData() + y * rowBytes, copied,
                    reinterpret_cast<char*>(image.scanLine(y)));
    return image;
}

} // namespace

QImage decode(const PictureData& data, QString* reason)
{
    if (data.bytes.isEmpty())
        return failed(reason, QStringLiteral("the %1 picture holds no data").arg(kindName(data.kind)));
    switch (data.kind) {
    case PictureKind::Png:
        return readImage(data.bytes, "png", reason);
    case PictureKind::Jpeg:
        return readImage(data.bytes, "jpeg", reason);
    case PictureKind::Dib:
        return readDib(data.bytes, reason);
    case PictureKind::DeviceBitmap:
        return readDeviceBitmap(data, reason);
    case PictureKind::Wmf: {
        QSize pixels((data.shownWidthTwips + 7) / 15, (data.shownHeightTwips + 7) / 15);
        if (pixels.isEmpty())
            pixels =
                QSize(std::max(1, data.pixelWidth) * 96 / 2540, std::max(1, data.pixelHeight) * 96 / 2540);
        if (pixels.isEmpty())
            pixels = QSize(400, 300);
        return metafile::drawWmf(data.bytes, pixels, reason);
    }
    case PictureKind::Emf:
    case PictureKind::Other:
        break;
    }
    return failed(reason, QStringLiteral("pictures of kind %1 are not shown").arg(kindName(data.kind)));
}

Document read(const QByteArray& rtf)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return {};
    Reader reader(rtf);
    Document document;
    document.html = reader.run();
    document.pictures = reader.pictures();
    return document;
}

QString toHtml(const QByteArray& rtf)
{
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return {};
    Reader reader(rtf);
    reader.setDecoding(false);
    return reader.run();
}

QString pictureName(int index)
{
    return QStringLiteral("rtfpict:%1").arg(index);
}

int pictureIndex(const QString& name)
{
    if (!name.startsWith(QLatin1String("rtfpict:")))
        return -1;
    bool ok = false;
    const int index = name.mid(8).toInt(&ok);
    return ok && index >= 0 ? index : -1;
}

QString kindName(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Png:
        return QStringLiteral("PNG");
    case PictureKind::Jpeg:
        return QStringLiteral("JPEG");
    case PictureKind::Dib:
    case PictureKind::DeviceBitmap:
        return QStringLiteral("BMP");
    case PictureKind::Wmf:
        return QStringLiteral("WMF");
    case PictureKind::Emf:
        return QStringLiteral("EMF");
    case PictureKind::Other:
        break;
    }
    return QStringLiteral("desconocido");
}

} // namespace quelmar::output::rtf
