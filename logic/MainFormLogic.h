#pragma once

#include <array>
#include <cstdint>

#include "MainFormControls.h"

// The memory-type shares and the selected type. The window calls the three
// entry points on its own thread; the logic answers only through `controls`.
class MainFormLogic {
public:
    static constexpr std::size_t kSlotCount = 5;  // slots 0..4; slot 4 has no button

    explicit MainFormLogic(MainFormControls& controls) : controls_(controls) {}

    MainFormLogic(const MainFormLogic&) = delete;
    MainFormLogic& operator=(const MainFormLogic&) = delete;

    void Form_Load();
    void Option1_Click(std::int16_t index);
    void Timer1_Timer();

    // Read-only views for tests and diagnostics; no window code reads them.
    const std::array<std::int16_t, kSlotCount>& shares() const { return Shares; }
    std::int16_t selectedIndex() const { return SelectedIndex; }

private:
    void ShowSelectedShare();

    MainFormControls& controls_;
    std::array<std::int16_t, kSlotCount> Shares{};
    std::int16_t SelectedIndex = 0;
};
