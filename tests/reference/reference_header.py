"""Writes ReferenceWindow.h from window-at-96-dpi.json, so that the C++
suites read the same reference as the Python and browser suites.

Usage: reference_header.py REFERENCE_JSON OUTPUT_HEADER
The header is left untouched when its text would not change, so that the
suites that include it are not rebuilt for nothing.
"""

import json
import sys


def literal(text):
    return json.dumps(text, ensure_ascii=False)


def rgb(colour):
    return "false, {0, 0, 0}" if colour is None else "true, {%d, %d, %d}" % tuple(colour)


def texts(named):
    return "".join(f"    {{{literal(id)}, {literal(text)}}},\n" for id, text in named.items())


def header(reference):
    controls = "".join(
        '    {"%s", "%s", %d, "%s", %d, %d, %d, %d, %s, %s},\n'
        % (c["id"], c["name"], c["index"], c["container"] or "", *c["rect"],
           rgb(c["background"]), "true" if c["visible"] else "false")
        for c in reference["controls"])
    moves = "".join(
        f'    {{"{m["what"]}", true, {m["by"]}}},\n' if "by" in m
        else f'    {{"{m["what"]}", false, {m["to"]}}},\n'
        for m in reference["sliderMoves"])
    descriptions = "".join(f"    {literal(d)},\n"
                           for d in reference["selectedOptionDescriptions"])
    client = reference["client"]
    return TEMPLATE.format(
        title=literal(reference["titleAfterAddress"]),
        width=client["width"], height=client["height"],
        clientBackground=", ".join(str(c) for c in client["background"]),
        controls=controls, shares=", ".join(str(s) for s in reference["shares"]),
        descriptions=descriptions, tickMs=reference["tickMs"],
        tickMarginMs=reference["tickMarginMs"], moves=moves,
        captions=texts(reference["captions"]),
        accessibleNames=texts(reference["accessibleNames"]))


TEMPLATE = """\
#pragma once

// Written by the build from tests/reference/window-at-96-dpi.json: edit that
// file. What the window must show at 96 dpi, for the suites that check the
// running window; none of it comes from the program's own layout.

#include <string_view>

namespace reference {{

struct Rgb {{
    int red;
    int green;
    int blue;
}};

struct Control {{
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
}};

// The window's title: the web-site address that the build sets, then these words.
inline constexpr std::string_view kTitle = MEMORY_TYPES_CAPTION_ADDRESS " " {title};

inline constexpr int kClientWidth = {width};
inline constexpr int kClientHeight = {height};
inline constexpr Rgb kClientBackground{{{clientBackground}}};

inline constexpr Control kControls[] = {{
{controls}}};

inline constexpr int kShares[] = {{{shares}}};
// What a screen reader is told of the selected option, by its index: its
// share of the people.
inline constexpr std::string_view kSelectedOptionDescriptions[] = {{
{descriptions}}};
inline constexpr int kTickMs = {tickMs};
// No suite waits longer for a tick than kTickMs and this: a slower timer fails.
inline constexpr int kTickMarginMs = {tickMarginMs};

// A move of the slider away from the share it shows: by `amount`, or to it.
struct SliderMove {{
    std::string_view what;
    bool relative;
    int amount;
}};

inline constexpr SliderMove kSliderMoves[] = {{
{moves}}};

constexpr int target(const SliderMove& move, int share) {{
    return move.relative ? share + move.amount : move.amount;
}}

// The control `name` item `index` (-1 for a single control); nullptr where
// the reference has none.
constexpr const Control* find(std::string_view name, int index = -1) {{
    for (const Control& control : kControls) {{
        if (control.name == name && control.index == index) {{
            return &control;
        }}
    }}
    return nullptr;
}}

// A text of the control with the object name `id` ("Option1_2", "Frame1").
struct ControlText {{
    std::string_view id;
    std::string_view text;
}};

// The captions that the frame, the option buttons and the label show.
inline constexpr ControlText kCaptions[] = {{
{captions}}};

// The names that a screen reader gives the controls that show no caption.
inline constexpr ControlText kAccessibleNames[] = {{
{accessibleNames}}};

// What a screen reader calls the control `id`: its own name, else its
// caption; empty where the reference has neither.
constexpr std::string_view accessibleName(std::string_view id) {{
    for (const ControlText& named : kAccessibleNames) {{
        if (named.id == id) {{
            return named.text;
        }}
    }}
    for (const ControlText& captioned : kCaptions) {{
        if (captioned.id == id) {{
            return captioned.text;
        }}
    }}
    return {{}};
}}

// The control's rectangle in the window's client area: a control inside a
// container stands at the container's place plus its own.
constexpr Control inWindow(const Control& control) {{
    Control placed = control;
    for (const Control& container : kControls) {{
        if (!control.container.empty() && container.id == control.container) {{
            placed.left += container.left;
            placed.top += container.top;
        }}
    }}
    return placed;
}}

}}  // namespace reference
"""


def main(source, output):
    with open(source, encoding="utf-8") as stream:
        text = header(json.load(stream))
    try:
        with open(output, encoding="utf-8") as stream:
            if stream.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(output, "w", encoding="utf-8") as stream:
        stream.write(text)


if __name__ == "__main__":
    main(*sys.argv[1:])
