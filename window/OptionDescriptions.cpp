/*
 * Takes the first checked option as the selected one, then calls describe just for option buttons
 * whose text differs from the one kept in said_.
 */
#include "OptionDescriptions.h"

void OptionDescriptions::show(const layout::CheckedOptions& checked, int share,
                              const Describe& describe) {
    std::optional<std::size_t> selected;
    for (std::size_t position = 0; position < checked.size() && !selected; ++position) {
        if (checked[position]) {
            selected = position;
        }
    }
    // Without shown_, a first call with no selection and share 0 would match the initial fields.
    if (shown_ && selected == selected_ && share == share_) {
        return;
    }
    shown_ = true;
    selected_ = selected;
    share_ = share;
    const std::string shown = layout::shareOfPeople(share);
    for (std::size_t position = 0; position < layout::kControls.size(); ++position) {
        if (layout::kControls[position].kind != layout::ControlKind::OptionButton) {
            continue;
        }
        // An empty selection equals no position.
        const std::string& text = position == selected ? shown : std::string();
        if (said_[position] != text) {
            said_[position] = text;
            describe(position, text);
        }
    }
}
