#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

#include "EventBoundary.h"
#include "MainFormControls.h"
#include "MainFormLogic.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QSlider;
class QTimer;

// The program's only window. It builds every control from the stored layout,
// passes load, option clicks and ticks to its logic, and gives the logic the
// two operations it needs.
class MainForm : public QWidget, public MainFormControls {
    Q_OBJECT

public:
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // True when an error from Form_Load has already ended the program.
    bool loadFailed() const { return boundary_.failed(); }

    void SelectOption(std::int16_t index) override;
    void SetShareDisplay(std::int32_t value) override;

protected:
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void createFrame();
    void createOption(int index);
    void createTimer();
    void createTextBox(int index);
    void createSlider();
    void createLabel();
    void placeOnScreen();

    QRadioButton* option(std::int16_t index) const;

    MainFormLogic logic_;
    EventBoundary boundary_;

    QGroupBox* frame1_ = nullptr;
    std::array<QRadioButton*, 4> option1_{};
    QTimer* timer1_ = nullptr;
    std::array<QPlainTextEdit*, 2> text1_{};
    QSlider* slider1_ = nullptr;
    QLabel* label1_ = nullptr;
};
