/*
 * Builds the window's caption, and finds and names entries of the layout's control table, where
 * the name and the index must both match.
 */
#include "layout.h"

#include <stdexcept>

#ifndef MEMORY_TYPES_CAPTION_ADDRESS
#error "MEMORY_TYPES_CAPTION_ADDRESS is set by the build"
#endif

namespace layout {

std::string_view captionAddress() {
    return MEMORY_TYPES_CAPTION_ADDRESS;
}

std::string windowCaption() {
    std::string caption(captionAddress());
    caption += ' ';
    caption += kMainForm.title;
    return caption;
}

const ControlSpec& control(std::string_view name, int index) {
    for (const ControlSpec& entry : kControls) {
        if (entry.name == name && entry.index == index) {
            return entry;
        }
    }
    throw std::out_of_range("no such control in the layout");
}

std::string objectName(const ControlSpec& entry) {
    std::string result(entry.name);
    // An entry without an index keeps its bare name; the name Option1 with index 3 gives
    // "Option1_3".
    if (entry.index != kNoIndex) {
        result += '_';
        result += std::to_string(entry.index);
    }
    return result;
}

}  // namespace layout
