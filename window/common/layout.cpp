/*
 * Builds the layout's texts and resolves a control's place in the window. The name and address
 * come from build macros, without which compilation stops. windowPixelRect relies on containerOf
 * to find the frame whose offset is added; the other functions turn a number, a kind or an entry
 * into text.
 */
#include "layout.h"

#if !defined(MEMORY_TYPES_CAPTION_ADDRESS) || !defined(MEMORY_TYPES_PROGRAM_NAME)
#error "MEMORY_TYPES_CAPTION_ADDRESS and MEMORY_TYPES_PROGRAM_NAME are set by the build"
#endif

namespace layout {

std::string_view programName() {
    return MEMORY_TYPES_PROGRAM_NAME;
}

std::string_view captionAddress() {
    return MEMORY_TYPES_CAPTION_ADDRESS;
}

std::string windowCaption() {
    std::string caption(captionAddress());
    caption += ' ';
    caption += kMainForm.title;
    return caption;
}

std::string shareText(int percent) {
    return std::to_string(percent) + '%';
}

std::string shareOfPeople(int percent) {
    return shareText(percent) + " от хората";
}

// Found when compiled: the frame that holds the option buttons is in the layout.
constexpr const ControlProperties& kFrame1 = control("Frame1");

const ControlProperties* containerOf(const ControlProperties& entry) {
    switch (entry.container) {
        case Container::Frame1:
            // Points into the constant kControls table, so the caller has nothing to free.
            return &kFrame1;
        case Container::Window:
            break;
    }
    return nullptr;
}

PixelRect windowPixelRect(const ControlProperties& entry, int dpi) {
    TwipsRect inWindow = entry.rect;
    if (const ControlProperties* container = containerOf(entry)) {
        inWindow.left += container->rect.left;
        inWindow.top += container->rect.top;
    }
    // Adding first matters at fractional scales: Option1 item 1 has top 600 + 600 = 1200 twips, 83
    // pixels at 100 dpi, while rounding each part would give 42 + 42 = 84.
    return rectInPixels(inWindow, dpi);
}

std::string_view kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Frame:
            return "frame";
        case ControlKind::OptionButton:
            return "option";
        case ControlKind::Timer:
            return "timer";
        case ControlKind::TextBox:
            return "textBox";
        case ControlKind::Slider:
            return "slider";
        case ControlKind::Label:
            return "label";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

std::string objectName(const ControlProperties& entry) {
    std::string result(entry.name);
    // Index 0 is an array item too, so Label1 becomes "Label1_0".
    if (entry.index != kNoIndex) {
        result += '_';
        result += std::to_string(entry.index);
    }
    return result;
}

}  // namespace layout
