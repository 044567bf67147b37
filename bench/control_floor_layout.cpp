// The program's layout as the plain data of control_floor_layout.h, all of
// it constant: nothing runs before the floor's own code.
#include "control_floor_layout.h"

#include <iterator>

#include "layout.h"

namespace {

constexpr floor_kind kindOf(layout::ControlKind kind) {
    switch (kind) {
        case layout::ControlKind::Frame:
            return FLOOR_FRAME;
        case layout::ControlKind::OptionButton:
            return FLOOR_OPTION;
        case layout::ControlKind::Timer:
            return FLOOR_TIMER;
        case layout::ControlKind::TextBox:
            return FLOOR_TEXTBOX;
        case layout::ControlKind::Slider:
            return FLOOR_SLIDER;
        case layout::ControlKind::Label:
            break;
    }
    return FLOOR_LABEL;
}

// As layout::windowPixelRect at 96 dpi: a control in the frame has the
// frame's place added, in twips, before the one rounding.
constexpr floor_control floorControl(const layout::ControlProperties& entry) {
    int left = entry.rect.left;
    int top = entry.rect.top;
    if (entry.container == layout::Container::Frame1) {
        const layout::ControlProperties& frame = layout::kControls[*layout::find("Frame1")];
        left += frame.rect.left;
        top += frame.rect.top;
    }
    return floor_control{
        .kind = kindOf(entry.kind),
        .left = layout::twipsToPixels(left),
        .top = layout::twipsToPixels(top),
        .width = layout::twipsToPixels(entry.rect.width),
        .height = layout::twipsToPixels(entry.rect.height),
        .has_back = entry.backColor ? 1 : 0,
        .back = entry.backColor.value_or(0),
        .text = entry.text.empty() ? nullptr : entry.text.data(),
        .visible = entry.visible ? 1 : 0,
        .multi_line = entry.multiLine ? 1 : 0,
        .vertical_scroll_bar = entry.verticalScrollBar ? 1 : 0,
        .read_only = entry.readOnly ? 1 : 0,
        .centred = entry.centred ? 1 : 0,
        .minimum = entry.minimum,
        .maximum = entry.maximum,
        .tick_interval = entry.tickInterval,
        .interval_ms = entry.intervalMs,
        // The window's focus starts in the text box that it shows.
        .first_focus = entry.kind == layout::ControlKind::TextBox && entry.visible ? 1 : 0,
    };
}

}  // namespace

extern "C" {

constinit const struct floor_window floor_window {
    .client_width = layout::twipsToPixels(layout::kMainForm.clientWidthTwips),
    .client_height = layout::twipsToPixels(layout::kMainForm.clientHeightTwips),
    .back = layout::kMainForm.backColor, .title = layout::kMainForm.title.data(),
    .face = layout::kMainForm.font.face.data(), .point_size = layout::kMainForm.font.pointSize,
    .weight = layout::kMainForm.font.weight, .italic = layout::kMainForm.font.italic ? 1 : 0,
    .underline = layout::kMainForm.font.underline ? 1 : 0,
    .strike_out = layout::kMainForm.font.strikeOut ? 1 : 0,
    .charset = layout::kMainForm.font.charset,
};

constinit const floor_control floor_controls[] = {
    floorControl(layout::kControls[0]), floorControl(layout::kControls[1]),
    floorControl(layout::kControls[2]), floorControl(layout::kControls[3]),
    floorControl(layout::kControls[4]), floorControl(layout::kControls[5]),
    floorControl(layout::kControls[6]), floorControl(layout::kControls[7]),
    floorControl(layout::kControls[8]), floorControl(layout::kControls[9]),
};
constinit const int floor_control_count = static_cast<int>(std::size(floor_controls));
}

static_assert(std::size(floor_controls) == layout::kControls.size(),
              "one entry for each control of the layout");
