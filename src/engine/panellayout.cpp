#include "engine/panellayout.h"

#include <algorithm>

namespace quelmar::engine {

namespace {

constexpr int RowTwips = 330;
constexpr int FieldHeightTwips = 300;
constexpr int ClassifierHeightTwips = 280;
constexpr int LabelLeftTwips = 150;
constexpr int ButtonCount = 4;
// Room for a key and a description of usual length ("41 · Raúl Domínguez Ortiz").
constexpr int RelationCharacters = 40;

} // namespace

PanelLayout panelLayout(const PanelLayoutInput& input)
{
    PanelLayout layout;
    const int formWidth = input.formWidth;
    int width = input.requestedWidth > 0 ? input.requestedWidth : formWidth - 500;
    width = std::max(1500, std::min(width, formWidth - 200));

    int top = 120;
    const int titleLines = std::max(1, static_cast<int>(input.titleLength * 130.0 / width + 0.99));
    layout.heading = QRect(100, top, width - 200, titleLines * 260);
    top += titleLines * 260 + 80;

    const int labelWidth = 110 * std::max(1, input.longestName);
    const int controlLeft = LabelLeftTwips + labelWidth + 100;
    const int controlRoom = std::max(600, width - controlLeft - 150);
    for (const PanelFieldMeasure& field : input.fields) {
        int height = FieldHeightTwips;
        int controlWidth = controlRoom;
        switch (field.kind) {
        case PanelFieldMeasure::Kind::Check:
            controlWidth = 200;
            break;
        case PanelFieldMeasure::Kind::Memo:
            height = width < 2501 ? 1000 : 750;
            controlWidth = std::max(600, width - controlLeft - 100);
            break;
        case PanelFieldMeasure::Kind::Classifier:
            controlWidth = std::min(controlRoom, 100 * std::max(1, field.characters) + 400);
            height = ClassifierHeightTwips;
            break;
        case PanelFieldMeasure::Kind::Relation:
            // The key and its description are shown whole, up to the panel's width.
            controlWidth =
                std::min(controlRoom, 110 * std::max(RelationCharacters, field.characters + 2) + 200);
            break;
        case PanelFieldMeasure::Kind::Text:
            controlWidth = std::min(controlRoom, 110 * field.characters + 200);
            break;
        }
        layout.controls.append(QRect(controlLeft, top, controlWidth, height));
        layout.labels.append(QRect(LabelLeftTwips, top, labelWidth, FieldHeightTwips));
        top += std::max(RowTwips, height + 30);
    }

    layout.navigator = QRect(LabelLeftTwips, top + 60, std::min(width - 300, 4600), 360);
    top += 500;
    layout.frame = QRect(PanelLeftTwips, input.top, width, top + 100);
    for (int index = 0; index < ButtonCount; ++index)
        layout.buttons.append(QRect(PanelLeftTwips + index * 1500, input.top + top + 200, 1400, 400));
    return layout;
}

} // namespace quelmar::engine
