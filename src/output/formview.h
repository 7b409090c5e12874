#pragma once

#include "output/formrules.h"
#include "output/rtfreader.h"

#include <QImage>
#include <QList>
#include <QTextEdit>

namespace quelmar::output {

// The paper form's document as the panel shows it behind its fields: the reader's HTML with its pictures,
// each drawn at its size in the text; a picture that cannot be shown is a box of its size that says so.
class FormView : public QTextEdit
{
public:
    FormView(const QList<rtf::Picture>& pictures, QWidget* parent = nullptr);

    // The form's lines as the view lays them out, in twips from its top left.
    QList<formrules::FormLine> lines();

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QList<QImage> m_images;
};

// The box that stands for a picture that cannot be shown.
QImage unshownPicture(const rtf::Picture& picture);

} // namespace quelmar::output
