#pragma once

// The keyboard's rules of the window, read from the layout and the same in
// every back-end: which controls take the focus, and where Tab,
// Shift+Tab and the arrow keys in an option group take it. A back-end only says which option
// buttons are checked and moves the focus where it is told.

#include <array>
#include <cstddef>
#include <optional>

#include "layout.h"

namespace tab_cycle {

// The shown text boxes, the slider and the option buttons; never the label,
// the frame or a hidden control.
constexpr bool takesFocus(const layout::ControlProperties& entry) {
    return entry.visible && (entry.kind == layout::ControlKind::TextBox ||
                             entry.kind == layout::ControlKind::Slider ||
                             entry.kind == layout::ControlKind::OptionButton);
}

// Which option buttons are checked, by position in layout::kControls.
using CheckedOptions = std::array<bool, layout::kControls.size()>;

// Asks isChecked(position) of each option button, and of nothing else.
template <typename IsChecked>
CheckedOptions checkedOptions(IsChecked&& isChecked) {
    CheckedOptions checked{};
    for (std::size_t position : layout::kOptionPositions) {
        checked[position] = isChecked(position);
    }
    return checked;
}

// The tab stops in tab order, as positions in layout::kControls; `count` of them are
// used. The option buttons of one container are one stop, on the checked
// one, or on the first in tab order while none is.
struct TabStops {
    std::array<std::size_t, layout::kControls.size()> positions{};
    std::size_t count = 0;
};
TabStops tabStops(const CheckedOptions& checked);

// Where Tab (`forward`) or Shift+Tab takes the focus from the control at
// `from`: the next or previous stop, round the ends; from any option button,
// on from its group's stop. From none of the stops (`from` empty, or a
// control that takes no focus), to the first or the last. Empty when no
// control takes the focus.
std::optional<std::size_t> nextTabStop(std::optional<std::size_t> from, bool forward,
                                       const CheckedOptions& checked);

// Where an arrow key takes the focus from the option button at `from`: the
// next (`forward`) or previous button of its group in index order, round the
// ends. Empty when `from` is no option button.
std::optional<std::size_t> nextOption(std::size_t from, bool forward);

// The control that has the focus when the window first shows: the first in
// tab order that takes it.
std::optional<std::size_t> firstFocus();

}  // namespace tab_cycle
