#include "MainForm.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <optional>

#include "Accessibility.h"
#include "ApplicationFontScope.h"
#include "ControlChecks.h"
#include "FixedSize.h"
#include "FrameBox.h"
#include "OptionButton.h"
#include "ReadableColours.h"
#include "StartupFonts.h"
#include "TextBox.h"
#include "UnhandledErrorReport.h"
#include "WindowManagerFrame.h"
#include "memory-types-pixels.h"

namespace {

QRect toQRect(const layout::PixelRect& r) {
    return QRect(r.left, r.top, r.width, r.height);
}

QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QColor toQColor(layout::Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

layout::Rgb toRgb(const QColor& colour) {
    return {static_cast<std::uint8_t>(colour.red()), static_cast<std::uint8_t>(colour.green()),
            static_cast<std::uint8_t>(colour.blue())};
}

// The platform's colours as Qt reports them. Qt draws the text of a label,
// an option button and a group box in WindowText on Window: the pair that
// the layout's controls take their button face and button text from.
readable_colours::SystemColours systemColours() {
    const QPalette system = QGuiApplication::palette();
    return {.window = toRgb(system.color(QPalette::Base)),
            .windowText = toRgb(system.color(QPalette::Text)),
            .buttonFace = toRgb(system.color(QPalette::Window)),
            .buttonText = toRgb(system.color(QPalette::WindowText)),
            .shadow = toRgb(system.color(QPalette::Dark))};
}

// The background fills the whole control, in the colour the palette gives it.
void fillBackground(QWidget* widget) {
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

// Qt 6.4 reports no contrast preference of the platform's, only its
// palette, so the fixed backgrounds stay.
constexpr bool kHighContrast = false;

void applyCommon(QWidget* widget, const layout::ControlProperties& entry) {
    // The table's order is the creation order, so a container exists before
    // what it holds.
    widget->setObjectName(QString::fromStdString(layout::objectName(entry)));
    widget->setGeometry(toQRect(layout::rectInPixels(entry.rect)));
    if (const std::string_view name = layout::accessibleName(entry); !name.empty()) {
        widget->setAccessibleName(toQString(name));
    }
    if (entry.backColor) {
        fillBackground(widget);
    }
}

QFont windowFont() {
    const auto& font = layout::kMainForm.font;
    QFont result(toQString(font.face), font.pointSize);
    // Qt's weights are the same 100-to-900 scale as the layout's.
    result.setWeight(static_cast<QFont::Weight>(font.weight));
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return startup_fonts::withoutMergingIfComplete(result, startup_fonts::windowTexts());
}

// The icon's own pixels, as Qt's image plug-in would read them from the .ico,
// which costs a search of the plug-in folders and loading the plug-in.
QIcon compiledInIcon() {
    const QImage image(reinterpret_cast<const uchar*>(icon::kPixels), icon::kPixelsSide,
                       icon::kPixelsSide, QImage::Format_ARGB32);
    return QIcon(QPixmap::fromImage(image));
}

// What the window asks of the window manager: a title bar and a close
// button, and a minimise or maximise button only where the layout has one.
Qt::WindowFlags mainFormFlags() {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (layout::kMainForm.minButton) {
        flags |= Qt::WindowMinimizeButtonHint;
    }
    if (layout::kMainForm.maxButton) {
        flags |= Qt::WindowMaximizeButtonHint;
    }
    return flags;
}

}  // namespace

// The colours the window and its controls are given, from the platform's as
// they are now. Each control's palette holds only the roles set here and
// takes the rest from its container, so that it is set once, whether before
// or after its own contents exist, and set again the same way when the
// platform's colours change.
struct MainForm::Colouring {
    readable_colours::SystemColours system;
    bool fusion;

    static Colouring now(const QWidget* window) {
        return {systemColours(), window->style()->name().compare(QStringLiteral("fusion"),
                                                                 Qt::CaseInsensitive) == 0};
    }

    QPalette window() const {
        QPalette palette;
        palette.setColor(QPalette::Window,
                         toQColor(readable_colours::windowBackground(system, kHighContrast)));
        return palette;
    }

    // Fusion outlines the text box in its Window colour darkened by 40 % and
    // lightened by 8 %, the slider's groove and handle in it darkened by 40 %.
    QColor edgeBesideWindow() const {
        const layout::Rgb behind = readable_colours::windowBackground(system, kHighContrast);
        return toQColor(readable_colours::visibleEdge(
            behind, system.shadow, readable_colours::readableText(behind, system.buttonText)));
    }

    // What the control made from `entry` is given, and whether it has
    // anything of its own: the layout's background and readable text, and
    // under Fusion the lines of its edge.
    std::optional<QPalette> control(const layout::ControlProperties& entry) const {
        QPalette palette;
        if (entry.backColor) {
            const readable_colours::DrawnColours drawn =
                readable_colours::drawnColours(entry, system, kHighContrast);
            palette.setColor(QPalette::Window, toQColor(drawn.background));
            palette.setColor(QPalette::WindowText, toQColor(drawn.text));
            if (entry.kind == layout::ControlKind::Frame) {
                // The frame's edge is ours to draw (FrameBox): dark enough to
                // show where the frame is.
                palette.setColor(QPalette::Dark, toQColor(readable_colours::visibleEdge(
                                                     drawn.background, system.shadow, drawn.text)));
            }
            if (entry.kind == layout::ControlKind::OptionButton && fusion) {
                // Fusion rings the round button in the Window colour darkened
                // by half, which on the row's own colour hardly shows: the row
                // is filled from Button instead, and Window gives a ring in
                // the text's colour, which still shows where its thin line
                // blends into the row.
                palette.setColor(QPalette::Button, toQColor(drawn.background));
                palette.setColor(QPalette::Window, toQColor(drawn.text).lighter(150));
            }
            return palette;
        }
        if (!fusion) {
            return std::nullopt;
        }
        if (entry.kind == layout::ControlKind::TextBox) {
            palette.setColor(QPalette::Window, edgeBesideWindow().darker(108).lighter(140));
            return palette;
        }
        if (entry.kind == layout::ControlKind::Slider) {
            // The slider fills no background of its own.
            palette.setColor(QPalette::Window, edgeBesideWindow().lighter(140));
            return palette;
        }
        return std::nullopt;
    }
};

MainForm::MainForm(EventBoundary::ShowReport report)
    : QWidget(nullptr, mainFormFlags()),
      logic_(*this),
      boundary_(
          [this] {
              if (timer1_ != nullptr) {
                  timer1_->stop();
              }
          },
          report ? std::move(report) : EventBoundary::ShowReport([this](const RuntimeError& error) {
              showUnhandledErrorReport(this, error);
          })) {
    listShownControlsOnly(this);  // before the title is set, which a screen reader hears of
    const layout::WindowProperties& form = layout::kMainForm;
    setObjectName(toQString(form.name));
    setWindowTitle(QString::fromStdString(layout::windowCaption()));
    setWindowIcon(compiledInIcon());
    const QSize client(layout::twipsToPixels(form.clientWidthTwips),
                       layout::twipsToPixels(form.clientHeightTwips));
    if (form.resizable) {
        resize(client);
    } else {
        holdFixedSize(this, client);
    }
    fillBackground(this);
    setFont(windowFont());
    // Asked for before the controls are made, so that the window manager has
    // answered by the time the window is placed.
    const WindowManagerFrame frame =
        form.centredOnScreen ? WindowManagerFrame::ask(this) : WindowManagerFrame();

    // Coloured before the controls are made, and each control as it is made,
    // so that what it holds takes its colours as it is made too.
    const Colouring colouring = Colouring::now(this);
    setPalette(colouring.window());
    createControls(colouring);
    timer1_->start();
    // Ticks arrive only through the event loop, which is not running yet, so
    // none reaches the logic before Form_Load has returned.
    boundary_.run([this] { logic_.Form_Load(); });

    if (const auto first = tab_cycle::firstFocus()) {
        widgets_[*first]->setFocus(Qt::OtherFocusReason);
    }
    if (form.centredOnScreen) {
        placeOnScreen(frame.extents());
    }
}

MainForm::~MainForm() = default;

void MainForm::createControls(const Colouring& colouring) {
    for (std::size_t position = 0; position < layout::kControls.size(); ++position) {
        const layout::ControlProperties& entry = layout::kControls[position];
        const layout::ControlProperties* container = layout::containerOf(entry);
        QWidget* parent = container != nullptr ? control(container->name, container->index) : this;
        QWidget* made = nullptr;
        switch (entry.kind) {
            case layout::ControlKind::Frame:
                made = createFrame(entry, parent);
                break;
            case layout::ControlKind::OptionButton:
                made = createOption(entry, parent);
                break;
            case layout::ControlKind::Timer:
                createTimer(entry);
                break;
            case layout::ControlKind::TextBox:
                made = createTextBox(entry, parent);
                break;
            case layout::ControlKind::Slider:
                made = createSlider(entry, parent);
                break;
            case layout::ControlKind::Label:
                made = createLabel(entry, parent);
                break;
        }
        widgets_[position] = made;
        if (made != nullptr) {
            applyCommon(made, entry);
            colourControl(position, colouring);
            made->setVisible(entry.visible);
            if (!tab_cycle::takesFocus(entry)) {
                made->setFocusPolicy(Qt::NoFocus);
            }
        }
    }
    // A screen reader reads a container's children in the order they were
    // made, which is the layout's (the option buttons from the bottom up):
    // each raised in reading order, they stand in it.
    for (std::size_t position : layout::readingOrder()) {
        widgets_[position]->raise();
    }
}

QWidget* MainForm::createFrame(const layout::ControlProperties& entry, QWidget* container) {
    return new FrameBox(toQString(entry.text), container);
}

QWidget* MainForm::createOption(const layout::ControlProperties& entry, QWidget* container) {
    // Marked before its caption is set: setting it is already news for a
    // screen reader, which then asks for the button's accessible interface.
    auto* button = new OptionButton(container);
    selectByActionAsClick(button);
    button->setText(toQString(entry.text));
    // Tab lands only on the selected button (see focusNextPrevChild); clicks
    // and the arrow keys still reach every one. A press does not take the
    // focus: the click gives it once the share is shown, so that a screen
    // reader announcing the focused button finds the share in its description.
    button->setFocusPolicy(Qt::TabFocus);
    const auto buttonIndex = static_cast<std::int16_t>(entry.index);
    // `clicked` fires for the mouse, the space bar, the arrow keys and an
    // assistive tool's action, but not for setChecked(), so SelectOption is
    // not reported as a click.
    connect(button, &QRadioButton::clicked, this, [this, button, buttonIndex] {
        boundary_.run([this, buttonIndex] { logic_.Option1_Click(buttonIndex); });
        if (!boundary_.failed()) {
            button->setFocus(Qt::MouseFocusReason);
        }
    });
    button->installEventFilter(this);
    return button;
}

void MainForm::createTimer(const layout::ControlProperties& entry) {
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QString::fromStdString(layout::objectName(entry)));
    timer1_->setInterval(entry.intervalMs);
    timer1_->setTimerType(Qt::CoarseTimer);
    connect(timer1_, &QTimer::timeout, this,
            [this] { boundary_.run([this] { logic_.Timer1_Timer(); }); });
}

QWidget* MainForm::createTextBox(const layout::ControlProperties& entry, QWidget* container) {
    TextBox* box = nullptr;
    {
        const ApplicationFontScope scope(font());
        box = new TextBox(container);
    }
    // The stored text breaks lines with CR LF; the editor wants plain LF.
    QString text = toQString(entry.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Laid out once the box has its size, with its window; a box that stays
    // hidden takes it once the window's first frame is out.
    if (entry.visible) {
        box->setTextAtStartWhenShown(text);
    } else {
        box->setTextAtStartAfterFirstFrame(text);
    }
    box->setReadOnly(entry.readOnly);
    if (entry.readOnly) {
        // Read-only still lets the user move the caret and select with the keyboard.
        box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    }
    // No horizontal scroll bar: long lines wrap at the box's width.
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(entry.verticalScrollBar ? Qt::ScrollBarAlwaysOn
                                                            : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    box->setUndoRedoEnabled(false);
    return box;
}

QWidget* MainForm::createSlider(const layout::ControlProperties& entry, QWidget* container) {
    auto* slider = new QSlider(Qt::Horizontal, container);
    slider->setRange(entry.minimum, entry.maximum);
    slider->setTickInterval(entry.tickInterval);
    slider->setTickPosition(entry.tickInterval > 0 ? QSlider::TicksBelow : QSlider::NoTicks);
    slider->setFocusPolicy(Qt::StrongFocus);
    // A screen reader reads the bare number; the description gives its unit.
    const auto describe = [this, slider](int value) {
        shownShare_.sliderAt(value, [slider](const std::string& text) {
            slider->setAccessibleDescription(QString::fromStdString(text));
        });
    };
    connect(slider, &QSlider::valueChanged, slider, describe);
    describe(slider->value());
    return slider;
}

QWidget* MainForm::createLabel(const layout::ControlProperties& entry, QWidget* container) {
    auto* label = new QLabel(toQString(entry.text), container);
    label->setAlignment((entry.centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop);
    return label;
}

void MainForm::placeOnScreen(QMargins frame) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // The frame is centred; the window inside it is moved, as Qt takes the
    // position of a window that has been created.
    QRect placed(QPoint(0, 0), size().grownBy(frame));
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft() + QPoint(frame.left(), frame.top()));
}

// The layout's backgrounds with text that reads on them, in whatever
// colours the platform's theme gives now.
void MainForm::followSystemColours() {
    const Colouring colouring = Colouring::now(this);
    setPalette(colouring.window());
    for (std::size_t position = 0; position < layout::kControls.size(); ++position) {
        colourControl(position, colouring);
    }
}

void MainForm::colourControl(std::size_t position, const Colouring& colouring) {
    const layout::ControlProperties& entry = layout::kControls[position];
    QWidget* made = widgets_[position];
    if (made == nullptr) {
        return;
    }
    if (const std::optional<QPalette> own = colouring.control(entry)) {
        made->setPalette(*own);
    }
    if (entry.kind == layout::ControlKind::OptionButton && entry.backColor && colouring.fusion) {
        made->setBackgroundRole(QPalette::Button);
    }
    if (entry.kind == layout::ControlKind::TextBox && colouring.fusion) {
        // Its scroll bar keeps the window's colour, not the box's edge.
        static_cast<QPlainTextEdit*>(made)->verticalScrollBar()->setPalette(colouring.window());
    }
}

// A new theme, or a new palette of the platform's, while the window runs:
// once the widget has taken the new palette, the layout's colours go back on.
bool MainForm::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::ThemeChange) {
        followSystemColours();
    }
    return handled;
}

QWidget* MainForm::control(std::string_view name, int index) const {
    const auto position = layout::find(name, index);
    return position ? widgets_[*position] : nullptr;
}

QSlider* MainForm::slider() const {
    return static_cast<QSlider*>(widgets_[layout::kSliderPosition]);
}

void MainForm::SelectOption(std::int16_t index) {
    // Auto-exclusive buttons in one container: checking one clears the others.
    static_cast<QRadioButton*>(widgets_[control_checks::optionPosition(index)])->setChecked(true);
}

// A new value is told through valueChanged during setValue; shown() then
// finds it told.
void MainForm::SetShareDisplay(std::int32_t value) {
    control_checks::checkShare(value);
    slider()->setValue(value);
    shownShare_.shown(
        value, [this](std::size_t position) { return isChecked(position); },
        [this](const std::string& text) {
            slider()->setAccessibleDescription(QString::fromStdString(text));
        },
        [this](std::size_t position, const std::string& text) {
            // Raises the change for a screen reader.
            widgets_[position]->setAccessibleDescription(QString::fromStdString(text));
        });
}

bool MainForm::isChecked(std::size_t position) const {
    return static_cast<const QRadioButton*>(widgets_[position])->isChecked();
}

tab_cycle::CheckedOptions MainForm::checkedOptions() const {
    return tab_cycle::checkedOptions([this](std::size_t position) { return isChecked(position); });
}

// Tab and Shift+Tab go round the layout's tab stops.
bool MainForm::focusNextPrevChild(bool next) {
    std::optional<std::size_t> from;
    for (std::size_t position = 0; position < widgets_.size(); ++position) {
        if (widgets_[position] != nullptr && widgets_[position] == focusWidget()) {
            from = position;
        }
    }
    const auto target = tab_cycle::nextTabStop(from, next, checkedOptions());
    if (!target) {
        return false;
    }
    widgets_[*target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The window goes with its timer: no tick follows a close. The close itself
// cannot be refused and runs nothing of the program.
void MainForm::closeEvent(QCloseEvent* event) {
    timer1_->stop();
    event->accept();
}

// Arrow keys in the option group go round its buttons as the layout's rule
// says, and select the new one as a click would; the widgets' own handling
// goes by screen position and stops at the ends.
bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    const bool down = key->key() == Qt::Key_Down || key->key() == Qt::Key_Right;
    const bool up = key->key() == Qt::Key_Up || key->key() == Qt::Key_Left;
    if (!(down || up) || modifiers != Qt::NoModifier) {
        return QWidget::eventFilter(watched, event);
    }
    std::optional<std::size_t> target;
    for (std::size_t position = 0; position < widgets_.size() && !target; ++position) {
        if (widgets_[position] != nullptr && widgets_[position] == watched) {
            target = tab_cycle::nextOption(position, down);
        }
    }
    if (!target) {
        return QWidget::eventFilter(watched, event);
    }
    auto* button = static_cast<QRadioButton*>(widgets_[*target]);
    // Clicked before it takes the focus, so that the new share's description
    // reaches a screen reader before the focus event that it announces.
    button->click();
    button->setFocus(Qt::OtherFocusReason);
    return true;
}
