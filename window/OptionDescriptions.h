#pragma once

#include <array>
#include <cstddef>
#include <functional>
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
    // Sets the description of the option button at `position` in
    // layout::kControls; an empty text takes it away.
    using Describe = std::function<void(std::size_t position, const std::string& text)>;

    // `share` has just been shown with the options `checked`; calls
    // `describe` for each option whose description changes.
    void show(const layout::CheckedOptions& checked, int share, const Describe& describe);

private:
    bool shown_ = false;
    std::optional<std::size_t> selected_;
    int share_ = 0;
    std::array<std::string, layout::kControls.size()> said_{};
};
