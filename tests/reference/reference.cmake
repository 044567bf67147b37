# Writes ReferenceWindow.h into OUTPUT_DIR from window-at-96-dpi.json, so that
# the C++ suites read the same reference as the Python and browser suites.
# Included by tests/CMakeLists.txt; the header is written again whenever the
# JSON file changes.

set(reference_json ${CMAKE_CURRENT_LIST_DIR}/window-at-96-dpi.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${reference_json})
file(READ ${reference_json} json)

# "true, {red, green, blue}" for the member `member` of `json`, or
# "false, {0, 0, 0}" where it is null.
function(reference_rgb out json member)
    string(JSON type TYPE "${json}" ${member})
    if(type STREQUAL "NULL")
        set(${out} "false, {0, 0, 0}" PARENT_SCOPE)
        return()
    endif()
    string(JSON red GET "${json}" ${member} 0)
    string(JSON green GET "${json}" ${member} 1)
    string(JSON blue GET "${json}" ${member} 2)
    set(${out} "true, {${red}, ${green}, ${blue}}" PARENT_SCOPE)
endfunction()

string(JSON client GET "${json}" client)
string(JSON width GET "${client}" width)
string(JSON height GET "${client}" height)
foreach(j 0 1 2)
    string(JSON c${j} GET "${client}" background ${j})
endforeach()
set(clientBackground "${c0}, ${c1}, ${c2}")

set(controls "")
string(JSON count LENGTH "${json}" controls)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON control GET "${json}" controls ${i})
    string(JSON id GET "${control}" id)
    string(JSON name GET "${control}" name)
    string(JSON index GET "${control}" index)
    string(JSON type TYPE "${control}" container)
    set(container "")
    if(NOT type STREQUAL "NULL")
        string(JSON container GET "${control}" container)
    endif()
    foreach(j 0 1 2 3)
        string(JSON r${j} GET "${control}" rect ${j})
    endforeach()
    reference_rgb(rgb "${control}" background)
    string(JSON visible GET "${control}" visible)
    if(visible)
        set(visible true)
    else()
        set(visible false)
    endif()
    string(APPEND controls "    {\"${id}\", \"${name}\", ${index}, \"${container}\", ${r0}, ${r1}, ${r2}, ${r3}, ${rgb}, ${visible}},\n")
endforeach()

set(shares "")
string(JSON count LENGTH "${json}" shares)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON share GET "${json}" shares ${i})
    list(APPEND shares ${share})
endforeach()
list(JOIN shares ", " shares)

# A C++ string literal of `text`.
function(reference_literal out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# "    {"id", "text"},\n" for each member of the object `member` of `json`.
function(reference_texts out json member)
    set(entries "")
    string(JSON count LENGTH "${json}" ${member})
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
        string(JSON id MEMBER "${json}" ${member} ${i})
        string(JSON text GET "${json}" ${member} ${id})
        reference_literal(text "${text}")
        string(APPEND entries "    {\"${id}\", ${text}},\n")
    endforeach()
    set(${out} "${entries}" PARENT_SCOPE)
endfunction()

reference_texts(captions "${json}" captions)
reference_texts(accessibleNames "${json}" accessibleNames)

set(descriptions "")
string(JSON count LENGTH "${json}" selectedOptionDescriptions)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON description GET "${json}" selectedOptionDescriptions ${i})
    reference_literal(description "${description}")
    string(APPEND descriptions "    ${description},\n")
endforeach()

string(JSON tickMs GET "${json}" tickMs)
string(JSON tickMarginMs GET "${json}" tickMarginMs)

set(moves "")
string(JSON count LENGTH "${json}" sliderMoves)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(JSON move GET "${json}" sliderMoves ${i})
    string(JSON what GET "${move}" what)
    string(JSON by ERROR_VARIABLE noBy GET "${move}" by)
    if(noBy)
        string(JSON to GET "${move}" to)
        string(APPEND moves "    {\"${what}\", false, ${to}},\n")
    else()
        string(APPEND moves "    {\"${what}\", true, ${by}},\n")
    endif()
endforeach()

file(CONFIGURE OUTPUT ${OUTPUT_DIR}/ReferenceWindow.h CONTENT [=[
#pragma once

// Written by the build from tests/reference/window-at-96-dpi.json: edit that
// file. What the window must show at 96 dpi, for the suites that check the
// running window; none of it comes from the program's own layout.

#include <string_view>

namespace reference {

struct Rgb {
    int red;
    int green;
    int blue;
};

struct Control {
    std::string_view id;  // the object name
    std::string_view name;
    int index;                  // -1 for a single control
    std::string_view container; // empty: the window
    int left;                   // pixels inside the container
    int top;
    int width;
    int height;
    bool hasBackground;  // false: the platform's own colour
    Rgb background;
    bool visible;
};

inline constexpr int kClientWidth = @width@;
inline constexpr int kClientHeight = @height@;
inline constexpr Rgb kClientBackground{@clientBackground@};

inline constexpr Control kControls[] = {
@controls@};

inline constexpr int kShares[] = {@shares@};
// What a screen reader is told of the selected option, by its index: its
// share of the people.
inline constexpr std::string_view kSelectedOptionDescriptions[] = {
@descriptions@};
inline constexpr int kTickMs = @tickMs@;
// No suite waits longer for a tick than kTickMs and this: a slower timer fails.
inline constexpr int kTickMarginMs = @tickMarginMs@;

// A move of the slider away from the share it shows: by `amount`, or to it.
struct SliderMove {
    std::string_view what;
    bool relative;
    int amount;
};

inline constexpr SliderMove kSliderMoves[] = {
@moves@};

constexpr int target(const SliderMove& move, int share) {
    return move.relative ? share + move.amount : move.amount;
}

// The control `name` item `index` (-1 for a single control); nullptr where
// the reference has none.
constexpr const Control* find(std::string_view name, int index = -1) {
    for (const Control& control : kControls) {
        if (control.name == name && control.index == index) {
            return &control;
        }
    }
    return nullptr;
}

// A text of the control with the object name `id` ("Option1_2", "Frame1").
struct ControlText {
    std::string_view id;
    std::string_view text;
};

// The captions that the frame, the option buttons and the label show.
inline constexpr ControlText kCaptions[] = {
@captions@};

// The names that a screen reader gives the controls that show no caption.
inline constexpr ControlText kAccessibleNames[] = {
@accessibleNames@};

// What a screen reader calls the control `id`: its own name, else its
// caption; empty where the reference has neither.
constexpr std::string_view accessibleName(std::string_view id) {
    for (const ControlText& named : kAccessibleNames) {
        if (named.id == id) {
            return named.text;
        }
    }
    for (const ControlText& captioned : kCaptions) {
        if (captioned.id == id) {
            return captioned.text;
        }
    }
    return {};
}

// The control's rectangle in the window's client area: a control inside a
// container stands at the container's place plus its own.
constexpr Control inWindow(const Control& control) {
    Control placed = control;
    for (const Control& container : kControls) {
        if (!control.container.empty() && container.id == control.container) {
            placed.left += container.left;
            placed.top += container.top;
        }
    }
    return placed;
}

}  // namespace reference
]=] @ONLY)
