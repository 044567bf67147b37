#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "TabCycle.h"
#include "layout.h"

// What the option buttons tell a screen reader beside their captions: the
// selected one the share just shown ("10% от хората"), so that choosing a
// type lets a screen reader say its share without leaving the group; the
// others nothing. Every tick shows the share again: only a new share, or a
// new selection, changes what the options carry.
class OptionDescriptions {
public:
    // `share` has just been shown with the option at `selected` in
    // layout::kControls checked (empty: none is); calls
    // describe(position, text) for each option whose description changes, an
    // empty text taking it away. A tick that changes nothing costs one
    // comparison.
    template <typename Describe>
    void show(std::optional<std::size_t> selected, int share, Describe&& describe) {
        if (shown_ && selected == selected_ && share == share_) {
            return;
        }
        shown_ = true;
        selected_ = selected;
        share_ = share;
        const std::string shown = layout::shareOfPeople(share);
        for (std::size_t position : layout::kOptionPositions) {
            const std::string& text = position == selected ? shown : kNothing;
            if (said_[position] != text) {
                said_[position] = text;
                describe(position, text);
            }
        }
    }

private:
    inline static const std::string kNothing;

    bool shown_ = false;
    std::optional<std::size_t> selected_;
    int share_ = 0;
    std::array<std::string, layout::kControls.size()> said_{};
};
