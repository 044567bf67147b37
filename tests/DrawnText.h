#pragma once

#include <algorithm>
#include <map>

#include "ReadableColours.h"
#include "layout.h"

// A text as drawn, from how many pixels of each colour its area has: its
// background the commonest colour, the text the colour that stands out most
// from it among those of a few pixels at least (fewer are anti-aliasing).
template <typename Colour>
struct DrawnText {
    Colour background;
    double contrast;
};

// `rgbOf` reads a pixel's colour as the layout's red, green and blue.
template <typename Colour, typename RgbOf>
DrawnText<Colour> drawnTextOf(const std::map<Colour, int>& counts, RgbOf rgbOf) {
    Colour background = counts.begin()->first;
    for (const auto& [colour, count] : counts) {
        background = count > counts.at(background) ? colour : background;
    }
    double contrast = 1.0;
    for (const auto& [colour, count] : counts) {
        if (count >= 6) {
            contrast = std::max(contrast,
                                readable_colours::contrastRatio(rgbOf(colour), rgbOf(background)));
        }
    }
    return {background, contrast};
}
