#include "output/formview.h"

#include "session/twips.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace quelmar::output {

// What stands in the form for a picture that cannot be shown: a box of its size that says so.
QImage unshownPicture(const rtf::Picture& picture)
{
    const QSize size(std::clamp(twips::toPixels(picture.widthTwips), 40, 2000),
                     std::clamp(twips::toPixels(picture.heightTwips), 20, 2000));
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1, Qt::DashLine));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    painter.setPen(QColor(0x20, 0x20, 0x20));
    QFont font = painter.font();
    font.setPointSize(9);
    painter.setFont(font);
    painter.drawText(image.rect().adjusted(6, 4, -6, -4), Qt::AlignCenter | Qt::TextWordWrap,
                     QStringLiteral("Esta imagen (%1) no se puede mostrar. Guarde el formato con la imagen "
                                    "en PNG, JPEG o WMF.")
                         .arg(rtf::kindName(picture.kind)));
    return image;
}

// The form's document with its pictures, which the text view asks for by name.
FormView::FormView(const QList<rtf::Picture>& pictures, QWidget* parent) : QTextEdit(parent)
{
    for (const rtf::Picture& picture : pictures)
        m_images.append(picture.image.isNull() ? unshownPicture(picture) : picture.image);
}

QVariant FormView::loadResource(int type, const QUrl& name)
{
    const int index = rtf::pictureIndex(name.toString());
    if (type == QTextDocument::ImageResource && index >= 0 && index < m_images.size())
        return m_images.at(index);
    return QTextEdit::loadResource(type, name);
}

QList<formrules::FormLine> FormView::lines()
{
    QList<formrules::FormLine> found;
    QTextDocument* form = document();
    form->setTextWidth(viewport()->width());
    QAbstractTextDocumentLayout* layout = form->documentLayout();
    const int offset = frameWidth();
    for (QTextBlock block = form->begin(); block.isValid(); block = block.next()) {
        const QRectF box = layout->blockBoundingRect(block);
        QString text = block.text();
        text.remove(QChar::ObjectReplacementCharacter);
        formrules::FormLine line{twips::fromPixels(qRound(box.top()) + offset),
                                 twips::fromPixels(qRound(box.bottom()) + offset),
                                 text,
                                 (block.blockFormat().alignment() & Qt::AlignHCenter) != 0,
                                 {}};
        // The pieces of text after a tab or a run of spaces (the form's captions further along the line).
        const QString all = block.text();
        const QTextLayout* laid = block.layout();
        for (qsizetype at = 1; laid && at < all.size(); ++at) {
            const auto blank = [&all](qsizetype i) {
                return i >= 0 && (all.at(i).isSpace() || all.at(i) == u'\t');
            };
            if (blank(at) || !blank(at - 1) || (all.at(at - 1) != u'\t' && !blank(at - 2)))
                continue;
            const QTextLine piece = laid->lineForTextPosition(static_cast<int>(at));
            if (piece.isValid())
                line.textLefts.append(
                    twips::fromPixels(qRound(box.left() + piece.cursorToX(static_cast<int>(at))) + offset));
        }
        found.append(line);
    }
    return found;
}

} // namespace quelmar::output
