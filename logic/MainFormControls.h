#pragma once

#include <cstdint>

// The two window operations the logic needs. The window implements them; each
// either completes or throws RuntimeError, which the logic lets through.
class MainFormControls {
public:
    virtual ~MainFormControls() = default;

    // Selects item `index` of Option1; the group clears the other buttons.
    virtual void SelectOption(std::int16_t index) = 0;

    // Sets the position of Slider1 item 0.
    virtual void SetShareDisplay(std::int32_t value) = 0;

protected:
    MainFormControls() = default;
    MainFormControls(const MainFormControls&) = default;
    MainFormControls& operator=(const MainFormControls&) = default;
};
