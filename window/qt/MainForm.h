#pragma once

#include <QMargins>
#include <QWidget>
#include <array>
#include <cstdint>
#include <string_view>

#include "EventBoundary.h"
#include "MainFormControls.h"
#include "MainFormLogic.h"
#include "ShownShare.h"
#include "TabCycle.h"
#include "layout.h"

class QSlider;
class QTimer;

// The program's only window. It builds every control from the stored layout,
// passes load, option clicks and ticks to its logic through the event
// boundary, and gives the logic the two operations it needs.
class MainForm : public QWidget, public MainFormControls {
public:
    // `report` replaces the standard report of an unhandled error (tests).
    explicit MainForm(EventBoundary::ShowReport report = {});
    ~MainForm() override;

    // True when an error from Form_Load has already ended the program.
    bool loadFailed() const { return boundary_.failed(); }

    void SelectOption(std::int16_t index) override;
    void SetShareDisplay(std::int32_t value) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Colouring;
    void createControls(const Colouring& colouring);
    QWidget* createFrame(const layout::ControlProperties& entry, QWidget* container);
    QWidget* createOption(const layout::ControlProperties& entry, QWidget* container);
    void createTimer(const layout::ControlProperties& entry);
    QWidget* createTextBox(const layout::ControlProperties& entry, QWidget* container);
    QWidget* createSlider(const layout::ControlProperties& entry, QWidget* container);
    QWidget* createLabel(const layout::ControlProperties& entry, QWidget* container);
    void placeOnScreen(QMargins frame);
    void followSystemColours();
    // Gives the control at `position` in the layout its colours.
    void colourControl(std::size_t position, const Colouring& colouring);
    // Whether the option button at `position` in the layout is checked.
    bool isChecked(std::size_t position) const;
    tab_cycle::CheckedOptions checkedOptions() const;

    // The widget made from the layout's control `name` item `index`, or nullptr.
    QWidget* control(std::string_view name, int index = layout::kNoIndex) const;
    QSlider* slider() const;

    MainFormLogic logic_;
    EventBoundary boundary_;

    std::array<QWidget*, layout::kControls.size()> widgets_{};  // by position in the layout
    ShownShare shownShare_;
    QTimer* timer1_ = nullptr;
};
