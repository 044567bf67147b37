/*
 * Stands in for the form's controls in tests: each operation logs its call first, then throws if
 * told to, and only then stores the new state. A failed call therefore shows in `calls` but leaves
 * `selected` and `displayed` as they were.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "MainFormControls.h"
#include "MainFormLogic.h"
#include "RuntimeError.h"

// A MainFormControls without a window: it keeps every call, and can be told
// to report a selection as a click or to fail an operation.
class RecordingControls : public MainFormControls {
public:
    enum class SelectReport { Silent, AsClick };

    explicit RecordingControls(SelectReport report = SelectReport::Silent) : report_(report) {}

    // Keeps a plain pointer, so the logic must outlive its use here. Until this is called, AsClick
    // reports nothing.
    void attach(MainFormLogic& logic) { logic_ = &logic; }

    void SelectOption(std::int16_t index) override {
        calls.push_back("SelectOption(" + std::to_string(index) + ")");
        if (failSelect) {
            throw RuntimeError(*failSelect, "SelectOption failed");
        }
        selected = index;
        // The click runs inside SelectOption, with `selected` already updated.
        if (report_ == SelectReport::AsClick && logic_ != nullptr) {
            logic_->Option1_Click(index);
        }
    }

    void SetShareDisplay(std::int32_t value) override {
        calls.push_back("SetShareDisplay(" + std::to_string(value) + ")");
        if (failDisplay) {
            throw RuntimeError(*failDisplay, "SetShareDisplay failed");
        }
        displayed.push_back(value);
    }

    std::optional<std::int16_t> selected;
    std::vector<std::int32_t> displayed;
    std::vector<std::string> calls;
    // A set value is the error number thrown, on every call until it is reset.
    std::optional<std::int32_t> failSelect;
    std::optional<std::int32_t> failDisplay;

private:
    SelectReport report_;
    MainFormLogic* logic_ = nullptr;
};
