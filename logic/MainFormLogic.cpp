#include "MainFormLogic.h"

#include "RuntimeError.h"

void MainFormLogic::Form_Load() {
    Shares[0] = 10;
    Shares[1] = 40;
    Shares[2] = 5;
    Shares[3] = 45;
    controls_.SelectOption(0);
    // Slot 0 directly, not through ShowSelectedShare: no bound test here.
    controls_.SetShareDisplay(static_cast<std::int32_t>(Shares[0]));
}

void MainFormLogic::Option1_Click(std::int16_t index) {
    SelectedIndex = index;  // stored before the bound test, unchecked
    ShowSelectedShare();
}

void MainFormLogic::Timer1_Timer() {
    ShowSelectedShare();
}

void MainFormLogic::ShowSelectedShare() {
    const std::int32_t i = SelectedIndex;
    // One unsigned comparison covers both ends: a negative index wraps to a
    // huge value and fails like one past the top.
    if (static_cast<std::uint32_t>(i) >= static_cast<std::uint32_t>(kSlotCount)) {
        throw runtime_errors::subscriptOutOfRange();
    }
    controls_.SetShareDisplay(static_cast<std::int32_t>(Shares[static_cast<std::size_t>(i)]));
}
