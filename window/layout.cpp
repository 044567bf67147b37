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
    for (const ControlSpec& spec : kControls) {
        if (spec.name == name && spec.index == index) {
            return spec;
        }
    }
    throw std::out_of_range("no such control in the layout");
}

std::string objectName(const ControlSpec& spec) {
    std::string result(spec.name);
    if (spec.index != kNoIndex) {
        result += '_';
        result += std::to_string(spec.index);
    }
    return result;
}

}  // namespace layout
