#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "layout.h"

// What a screen reader is told of the share on the slider, the same on every
// back-end: the slider's value with its unit ("10%"), and beside the
// selected option the share it stands for ("10% от хората"), the others
// nothing. Every tick shows the share again, so each is told only when it
// changes, never again for the same.
class ShownShare {
public:
    // The slider stands at `value`, put there by the program or by the user:
    // tell(text) with its text, unless that was the last value told.
    template <typename Tell>
    void sliderAt(int value, Tell&& tell) {
        if (value == toldValue_) {
            return;
        }
        toldValue_ = value;
        tell(layout::shareText(value));
    }

    // The program has just put `share` on the slider: sliderAt(share, tell),
    // then describe(position, text) for each option whose description
    // changes, an empty text taking it away. isChecked(position) says which
    // option is checked now.
    template <typename IsChecked, typename Tell, typename Describe>
    void shown(int share, IsChecked&& isChecked, Tell&& tell, Describe&& describe) {
        sliderAt(share, tell);
        std::optional<std::size_t> selected;
        for (std::size_t position : layout::kOptionPositions) {
            if (!selected && isChecked(position)) {
                selected = position;
            }
        }
        if (described_ && selected == selected_ && share == share_) {
            return;
        }
        described_ = true;
        selected_ = selected;
        share_ = share;
        const std::string text = layout::shareOfPeople(share);
        for (std::size_t position : layout::kOptionPositions) {
            const std::string& said = position == selected ? text : kNothing;
            if (said_[position] != said) {
                said_[position] = said;
                describe(position, said);
            }
        }
    }

private:
    inline static const std::string kNothing;

    int toldValue_ = -1;  // none yet: the slider's range starts at 0
    bool described_ = false;
    std::optional<std::size_t> selected_;
    int share_ = 0;
    std::array<std::string, layout::kControls.size()> said_{};
};
