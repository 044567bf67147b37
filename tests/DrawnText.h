#pragma once

#include <algorithm>
#include <map>
#include <ostream>

#include "ReadableColours.h"
#include "layout.h"

namespace layout {

// A colour in a failed check, as "rgb(46, 52, 54)".
inline void PrintTo(const Rgb& colour, std::ostream* out) {
    *out << "rgb(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue}
         << ")";
}

}  // namespace layout

// A text as drawn, from how many pixels of each colour its area has: its
// background the commonest colour, the text the colour that stands out most
// from it among those of a few pixels at least (fewer are anti-aliasing).
template <typename Colour>
struct DrawnText {
    Colour background;
    Colour text;
    double contrast;
};

// `rgbOf` reads a pixel's colour as the layout's red, green and blue.
template <typename Colour, typename RgbOf>
DrawnText<Colour> drawnTextOf(const std::map<Colour, int>& counts, RgbOf rgbOf) {
    Colour background = counts.begin()->first;
    for (const auto& [colour, count] : counts) {
        background = count > counts.at(background) ? colour : background;
    }
    Colour text = background;
    double contrast = 1.0;
    for (const auto& [colour, count] : counts) {
        const double ratio = readable_colours::contrastRatio(rgbOf(colour), rgbOf(background));
        if (count >= 6 && ratio > contrast) {
            text = colour;
            contrast = ratio;
        }
    }
    return {background, text, contrast};
}
