#pragma once

// Which colours each control is drawn in, given the system's: the one rule
// that keeps every text readable on every desktop theme, decided here once
// and called by both desktop back-ends.
//
// The layout fixes the backgrounds of the window, the frame, the options and
// the label, and leaves their texts in the system's button-text colour. On a
// dark theme that colour is near white, which cannot be read on those light
// backgrounds; there the text is black instead. Under the system's high
// contrast the fixed colours give way to the system's altogether.

#include "layout.h"

namespace readable_colours {

using layout::Rgb;

// WCAG's relative luminance of an sRGB colour: 0 for black, 1 for white.
double relativeLuminance(Rgb colour);

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
double contrastRatio(Rgb first, Rgb second);

// What WCAG asks of text of the window's size (1.4.3), and of the parts of
// a control that show what it is (1.4.11).
inline constexpr double kTextContrast = 4.5;
inline constexpr double kControlContrast = 3.0;

inline constexpr Rgb kBlack{0, 0, 0};

// The system's colours, in the roles the layout's controls take them from.
struct SystemColours {
    Rgb window;      // a text box's background
    Rgb windowText;  // and its text
    Rgb buttonFace;  // a control's own face, where the layout gives it none
    Rgb buttonText;  // the text of a frame, an option button or a label
    Rgb shadow;      // the darker line of a control's edge
    friend constexpr bool operator==(const SystemColours&, const SystemColours&) = default;
};

struct DrawnColours {
    Rgb background;
    Rgb text;
};

// `systemText` where it reads on `background`, else black, which reads on
// every background the layout fixes.
Rgb readableText(Rgb background, Rgb systemText);

// The colour of a line that shows a control's edge on `background`: the
// system's `shadow` where it stands out from it at 3 : 1, else the shadow
// taken towards `text`, the colour the control's text reads in there, just
// far enough to.
Rgb visibleEdge(Rgb background, Rgb shadow, Rgb text);

// The window's own background.
Rgb windowBackground(const SystemColours& system, bool highContrast);

// What `entry` is drawn in: a text box in the system's window colours; a
// control with a background in the layout in that background and readable
// text, or in the system's button colours under high contrast; any other in
// the system's button colours.
DrawnColours drawnColours(const layout::ControlProperties& entry, const SystemColours& system,
                          bool highContrast);

}  // namespace readable_colours
