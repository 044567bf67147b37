#pragma once

#include <functional>

#include "ReadableColours.h"

// What the system says about the window's colours: whether its high
// contrast is on, and its colours for the roles the layout's controls take.
struct ColourScheme {
    bool highContrast = false;
    readable_colours::SystemColours system{};
    friend bool operator==(const ColourScheme&, const ColourScheme&) = default;
};

// How the window asks; the tests give it readers of their own, since Wine
// cannot switch high contrast on.
using ColourSchemeReader = std::function<ColourScheme()>;

// SPI_GETHIGHCONTRAST and GetSysColor.
ColourScheme readSystemColourScheme();
