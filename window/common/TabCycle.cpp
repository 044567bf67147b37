/*
 * Works out where the keyboard focus goes, from the layout table and the checked options passed
 * in. tabStops folds each option group into one stop, and nextTabStop rebuilds that list on each
 * call and steps round it, so a changed check mark counts at once. nextOption moves inside a group
 * by index instead, without looking at what is checked.
 */
#include "TabCycle.h"

namespace tab_cycle {

using layout::ControlKind;
using layout::ControlProperties;
using layout::kControls;

namespace {

bool sameGroup(const ControlProperties& a, const ControlProperties& b) {
    return a.kind == ControlKind::OptionButton && b.kind == ControlKind::OptionButton &&
           a.container == b.container;
}

}  // namespace

// With no option checked the stops are Text1 item 0, Slider1 and Option1 item 0; checking item 2
// puts it in the third place.
TabStops tabStops(const CheckedOptions& checked) {
    TabStops stops;
    for (std::size_t position : layout::tabOrder()) {
        const ControlProperties& entry = kControls[position];
        if (!takesFocus(entry)) {
            continue;
        }
        std::size_t* groupStop = nullptr;
        for (std::size_t i = 0; i < stops.count && groupStop == nullptr; ++i) {
            if (sameGroup(kControls[stops.positions[i]], entry)) {
                groupStop = &stops.positions[i];
            }
        }
        // A group keeps the place of its first member; a checked member only replaces the position
        // stored there. Once a checked one is in, later ones leave it alone.
        if (groupStop == nullptr) {
            stops.positions[stops.count++] = position;
        } else if (checked[position] && !checked[*groupStop]) {
            *groupStop = position;
        }
    }
    return stops;
}

std::optional<std::size_t> nextTabStop(std::optional<std::size_t> from, bool forward,
                                       const CheckedOptions& checked) {
    const TabStops stops = tabStops(checked);
    if (stops.count == 0) {
        return std::nullopt;
    }
    std::optional<std::size_t> current;
    for (std::size_t i = 0; i < stops.count && from && !current; ++i) {
        const std::size_t stop = stops.positions[i];
        // The group test lets an unchecked option, which is no stop itself, count as its group's
        // stop.
        if (stop == *from || sameGroup(kControls[stop], kControls[*from])) {
            current = i;
        }
    }
    if (!current) {
        return stops.positions[forward ? 0 : stops.count - 1];
    }
    // Going back adds count - 1, so the unsigned sum never drops below zero: with 3 stops, from 0,
    // (0 + 2) % 3 is 2.
    const std::size_t step = forward ? 1 : stops.count - 1;
    return stops.positions[(*current + step) % stops.count];
}

std::optional<std::size_t> nextOption(std::size_t from, bool forward) {
    if (from >= kControls.size() || kControls[from].kind != ControlKind::OptionButton) {
        return std::nullopt;
    }
    // The nearest index after `from` (before it, backwards), else round the
    // ends: the lowest index (the highest).
    const int at = kControls[from].index;
    std::optional<std::size_t> nearest;
    std::optional<std::size_t> end;
    for (std::size_t position : layout::kOptionPositions) {
        const ControlProperties& entry = kControls[position];
        if (!sameGroup(entry, kControls[from]) || position == from) {
            continue;
        }
        // Swapping the comparison lets one loop serve both directions.
        const auto before = [forward](int a, int b) { return forward ? a < b : a > b; };
        if (before(at, entry.index) &&
            (!nearest || before(entry.index, kControls[*nearest].index))) {
            nearest = position;
        }
        if (!end || before(entry.index, kControls[*end].index)) {
            end = position;
        }
    }
    // Forward from index 3 nothing is nearer, so `end`, index 0, is taken; an option alone in its
    // group keeps the focus.
    return nearest ? nearest : end ? end : std::optional<std::size_t>(from);
}

std::optional<std::size_t> firstFocus() {
    for (std::size_t position : layout::tabOrder()) {
        if (takesFocus(kControls[position])) {
            return position;
        }
    }
    return std::nullopt;
}

}  // namespace tab_cycle
