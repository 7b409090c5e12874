#pragma once

#include <QList>
#include <QRect>

// Where the parts of a panel of captioned fields go, in twips, from the form's width and what the fields
// hold: the same rules whether the panel is built or the window it is on changed size.
namespace quelmar::engine {

// What a field's capture control needs to be laid out.
struct PanelFieldMeasure
{
    enum class Kind
    {
        Check,      // a check box
        Memo,       // a multi-line text, as wide as the panel allows
        Classifier, // a list of names: `characters` is its longest name
        Relation,   // a key shown with its description (`characters` long now), whole up to the panel's width
        Text,       // a text field of `characters` characters
    };
    Kind kind = Kind::Text;
    int characters = 0;
};

struct PanelLayoutInput
{
    int formWidth = 0;      // the main form's inner width
    int requestedWidth = 0; // the panel's width as asked; 0 for the form's width less 500
    int titleLength = 0;    // characters of the panel's caption
    int longestName = 1;    // characters of the longest field name
    int top = 400;          // the panel's top on the form
    QList<PanelFieldMeasure> fields;
};

struct PanelLayout
{
    QRect frame;           // on the form
    QRect heading;         // on the frame
    QList<QRect> labels;   // on the frame, one per field
    QList<QRect> controls; // on the frame, one per field
    QRect navigator;       // on the frame
    QList<QRect> buttons;  // on the form: the four command buttons under the panel
};

inline constexpr int PanelLeftTwips = 250;
inline constexpr int PanelTopTwips = 400;

PanelLayout panelLayout(const PanelLayoutInput& input);

} // namespace quelmar::engine
