#pragma once

#include <cstddef>
#include <cstdint>

#include "RuntimeError.h"
#include "layout.h"

// What the controls refuse when the program asks for what the layout does
// not have, the same on every back-end: the logic sees the same errors
// whichever window it runs in.
namespace control_checks {

// Where Option1 item `index` stands in layout::kControls; error 9 when the
// layout has no such item.
inline std::size_t optionPosition(std::int16_t index) {
    const auto position = layout::find("Option1", index);
    if (!position) {
        throw runtime_errors::subscriptOutOfRange();
    }
    return *position;
}

// Error 380 for a share outside the slider's range, which it refuses rather
// than clamping it.
inline void checkShare(std::int32_t value) {
    if (!layout::sliderTakes(value)) {
        throw runtime_errors::invalidPropertyValue();
    }
}

}  // namespace control_checks
