#include "MainForm.h"

#include <emscripten/eventloop.h>

#include <optional>
#include <string>
#include <utility>

#include "ControlChecks.h"
#include "IconData.h"
#include "Page.h"
#include "TabCycle.h"
#include "UnhandledErrorReport.h"
#include "layout.h"

namespace {

int pixels(int twips) {
    return layout::twipsToPixels(twips);
}

// The page addresses a control by its position in the layout, as an int.
int onPage(std::size_t position) {
    return static_cast<int>(position);
}

bool isChecked(std::size_t position) {
    return page::isChecked(onPage(position));
}

tab_cycle::CheckedOptions checkedOptions() {
    return tab_cycle::checkedOptions(isChecked);
}

void tellSliderValue(const std::string& text) {
    page::setValueText(onPage(layout::kSliderPosition), text);
}

void setBackground(int position, std::uint32_t bgr) {
    const layout::Rgb rgb = layout::colorToRgb(bgr);
    page::setBackground(position, rgb.red, rgb.green, rgb.blue);
}

}  // namespace

MainForm::MainForm(EventBoundary::ShowReport report)
    : logic_(*this),
      boundary_([this] { stopTimer(); },
                report ? std::move(report) : EventBoundary::ShowReport(showUnhandledErrorReport)) {
    const layout::WindowProperties& form = layout::kMainForm;
    const layout::Rgb back = layout::colorToRgb(form.backColor);
    page::createWindow(form.name, pixels(form.clientWidthTwips), pixels(form.clientHeightTwips),
                       back.red, back.green, back.blue,
                       {.face = form.font.face,
                        .pointSize = form.font.pointSize,
                        .weight = form.font.weight,
                        .italic = form.font.italic});
    page::setTitle(layout::windowCaption());
    page::setIcon(kIconPng, kIconPngSize);

    createControls();
    page::watchFocusKeys(&MainForm::onFocusKey, this);
    // Ticks arrive as tasks of the page's event loop, which runs only after
    // this constructor has returned: none reaches the logic before Form_Load.
    const layout::ControlProperties& timer = layout::control("Timer1");
    timer1_ = emscripten_set_interval(&MainForm::onTick, timer.intervalMs, this);
    boundary_.run([this] { logic_.Form_Load(); });

    // Only now is the window shown (a report of Form_Load has shown it already).
    page::showWindow();
    if (boundary_.failed()) {
        return;
    }
    if (const auto first = tab_cycle::firstFocus()) {
        page::focusAtStart(onPage(*first));
    }
    // A choice made on the page's picture of the window, before this ran,
    // reaches the logic now, as the click that it was.
    page::takeEarlyInput();
}

MainForm::~MainForm() {
    stopTimer();
}

void MainForm::createControls() {
    for (std::size_t index = 0; index < layout::kControls.size(); ++index) {
        const layout::ControlProperties& entry = layout::kControls[index];
        const int position = onPage(index);
        const layout::ControlProperties* containerEntry = layout::containerOf(entry);
        const int container =
            containerEntry != nullptr
                ? onPage(*layout::find(containerEntry->name, containerEntry->index))
                : page::kWindow;
        switch (entry.kind) {
            case layout::ControlKind::Frame:
                page::createFrame(position, container, pixels(layout::kFrameCaption.leftTwips),
                                  pixels(layout::kFrameCaption.paddingTwips),
                                  layout::kFrameCaption.edgePixels);
                break;
            case layout::ControlKind::OptionButton:
                page::createOption(position, container);
                page::watchOption(position, &MainForm::onOptionChanged, this);
                break;
            case layout::ControlKind::Timer:
                continue;  // no element: its interval starts after the controls
            case layout::ControlKind::TextBox:
                page::createTextBox(position, container);
                if (entry.readOnly) {
                    page::setReadOnly(position);
                }
                break;
            case layout::ControlKind::Slider:
                page::createSlider(position, container);
                page::setRange(position, entry.minimum, entry.maximum);
                page::watchValue(position, &MainForm::onSliderMoved, this);
                break;
            case layout::ControlKind::Label:
                page::createLabel(position, container);
                if (entry.centred) {
                    page::setCentred(position);
                }
                break;
        }
        page::setName(position, layout::objectName(entry));
        // A caption names its control by itself; the others get their own name.
        if (!entry.accessibleName.empty()) {
            page::setAccessibleName(position, entry.accessibleName);
        }
        const layout::PixelRect r = layout::rectInPixels(entry.rect);
        page::place(position, r.left, r.top, r.width, r.height);
        if (entry.backColor) {
            setBackground(position, *entry.backColor);
        }
        if (!entry.text.empty()) {
            page::setText(position, entry.text);
        }
        if (!entry.visible) {
            page::hide(position);
        }
    }
    // The tab order is the layout's, kept by the page's own Tab handling
    // (onFocusKey); the elements stand in reading order.
    for (std::size_t index : layout::readingOrder()) {
        page::standLast(onPage(index));
    }
}

void MainForm::stopTimer() {
    if (timer1_ != 0) {
        emscripten_clear_interval(timer1_);
        timer1_ = 0;
    }
}

void MainForm::onOptionChanged(void* form, int position) {
    // Only an option button of the layout is watched, so `position` names one.
    const layout::ControlProperties& entry = layout::kControls[static_cast<std::size_t>(position)];
    static_cast<MainForm*>(form)->optionClicked(static_cast<std::int16_t>(entry.index));
}

void MainForm::onTick(void* form) {
    auto* self = static_cast<MainForm*>(form);
    self->boundary_.run([self] { self->logic_.Timer1_Timer(); });
}

int MainForm::onFocusKey(void*, int from, int key) {
    const auto focused =
        from < 0 ? std::nullopt : std::optional<std::size_t>(static_cast<std::size_t>(from));
    std::optional<std::size_t> target;
    if (key == page::kTab || key == page::kShiftTab) {
        target = tab_cycle::nextTabStop(focused, key == page::kTab, checkedOptions());
    } else if (focused) {
        target = tab_cycle::nextOption(*focused, key == page::kArrowNext);
    }
    return target ? onPage(*target) : -1;
}

// Nothing of the program hears of it: the value's text follows, as on the
// desktop, and the next tick puts the slider back.
void MainForm::onSliderMoved(void* form, int value) {
    static_cast<MainForm*>(form)->shownShare_.sliderAt(value, tellSliderValue);
}

void MainForm::optionClicked(std::int16_t index) {
    boundary_.run([this, index] { logic_.Option1_Click(index); });
}

void MainForm::SelectOption(std::int16_t index) {
    // Radio inputs of one name: checking one clears the others.
    page::check(onPage(control_checks::optionPosition(index)));
}

void MainForm::SetShareDisplay(std::int32_t value) {
    control_checks::checkShare(value);
    page::setValue(onPage(layout::kSliderPosition), value);
    shownShare_.shown(value, isChecked, tellSliderValue,
                      [](std::size_t position, const std::string& text) {
                          page::setDescription(onPage(position), text);
                      });
}
