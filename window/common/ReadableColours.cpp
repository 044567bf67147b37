/*
 * Picks a control's background, text and edge colours by measured contrast. Channels are made
 * linear and weighted into a luminance, two luminances give a ratio, and the ratio decides whether
 * a system colour stays or gives way. No state is kept between calls.
 */
#include "ReadableColours.h"

#include <algorithm>
#include <cmath>

namespace readable_colours {

using layout::ControlKind;
using layout::ControlProperties;

namespace {

double linear(std::uint8_t channel) {
    const double c = channel / 255.0;
    // Channel 10 (about 0.039) takes the straight part, 11 (about 0.043) the curve.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double relativeLuminance(Rgb colour) {
    return 0.2126 * linear(colour.red) + 0.7152 * linear(colour.green) +
           0.0722 * linear(colour.blue);
}

double contrastRatio(Rgb first, Rgb second) {
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    // Max over min makes the argument order irrelevant; 0.05 keeps the divisor above zero for
    // black.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

Rgb readableText(Rgb background, Rgb systemText) {
    // White on (192, 192, 255) reaches only about 1.7, so black replaces it.
    return contrastRatio(background, systemText) >= kTextContrast ? systemText : kBlack;
}

Rgb visibleEdge(Rgb background, Rgb shadow, Rgb text) {
    // A tenth of the way at a time keeps as much of the theme's grey as reads.
    constexpr int kSteps = 10;
    const auto towards = [](std::uint8_t from, std::uint8_t to, int step) {
        // Computed in int, so a darker target works: 160 towards 0 at step 3 gives 112.
        return static_cast<std::uint8_t>(from + (to - from) * step / kSteps);
    };
    // Step 0 tries the shadow unchanged; the full text colour is left to the final return,
    // unmeasured.
    for (int step = 0; step < kSteps; ++step) {
        const Rgb edge{towards(shadow.red, text.red, step), towards(shadow.green, text.green, step),
                       towards(shadow.blue, text.blue, step)};
        if (contrastRatio(background, edge) >= kControlContrast) {
            return edge;
        }
    }
    return text;
}

Rgb windowBackground(const SystemColours& system, bool highContrast) {
    return highContrast ? system.buttonFace : layout::colorToRgb(layout::kMainForm.backColor);
}

DrawnColours drawnColours(const ControlProperties& entry, const SystemColours& system,
                          bool highContrast) {
    if (entry.kind == ControlKind::TextBox) {
        return {system.window, system.windowText};
    }
    // Checked before backColor is dereferenced below.
    if (!entry.backColor || highContrast) {
        // The system's own pair, which its theme made to be read together.
        return {system.buttonFace, system.buttonText};
    }
    const Rgb background = layout::colorToRgb(*entry.backColor);
    return {background, readableText(background, system.buttonText)};
}

}  // namespace readable_colours
