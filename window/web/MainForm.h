#pragma once

#include <cstddef>
#include <cstdint>

#include "EventBoundary.h"
#include "MainFormControls.h"
#include "MainFormLogic.h"
#include "ShownShare.h"

// The program's only window, as elements of the page. Construction builds
// every control of the stored layout, starts Timer1, runs Form_Load, shows
// the window and puts the focus in the text box. Load, option clicks and ticks reach the logic
// through one event boundary. The page never closes it: it lives as long as
// the page.
class MainForm : public MainFormControls {
public:
    // `report` replaces the standard report of an unhandled error (tests).
    explicit MainForm(EventBoundary::ShowReport report = {});
    ~MainForm() override;

    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // The user selected Option1 item `index`: Option1_Click, through the boundary.
    void optionClicked(std::int16_t index);

    void SelectOption(std::int16_t index) override;
    void SetShareDisplay(std::int32_t value) override;

private:
    void createControls();
    void stopTimer();

    static void onOptionChanged(void* form, int position);
    static void onTick(void* form);
    static int onFocusKey(void* form, int from, int key);
    static void onSliderMoved(void* form, int value);

    MainFormLogic logic_;
    EventBoundary boundary_;
    ShownShare shownShare_;
    long timer1_ = 0;  // the interval's id; 0 when none runs
};
