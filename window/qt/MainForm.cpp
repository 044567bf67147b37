#include "MainForm.h"

#include <QCloseEvent>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "RuntimeError.h"
#include "layout.h"

namespace {

QRect pixelRect(const layout::TwipsRect& twips) {
    return QRect(layout::twipsToPixels(twips.left), layout::twipsToPixels(twips.top),
                 layout::twipsToPixels(twips.width), layout::twipsToPixels(twips.height));
}

QColor toQColor(std::uint32_t bgr) {
    const layout::Rgb rgb = layout::colorToRgb(bgr);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QString toQString(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The background fills the whole control, in the layout's colour.
void fillBackground(QWidget* widget, std::uint32_t bgr) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, toQColor(bgr));
    widget->setPalette(palette);
    widget->setBackgroundRole(QPalette::Window);
    widget->setAutoFillBackground(true);
}

void applyCommon(QWidget* widget, const layout::ControlSpec& entry) {
    widget->setObjectName(QString::fromStdString(layout::objectName(entry)));
    widget->setGeometry(pixelRect(entry.rect));
    if (entry.backColor) {
        fillBackground(widget, *entry.backColor);
    }
}

// For as long as it lives, the window's font is also the application's.
// A text box lays out an empty first line of its new document while it is
// being built, in the application's font, before it takes the window's; with
// this, that line needs no second face, which would cost a fontconfig search
// and a font file loaded into memory that nothing ever shows.
class ApplicationFontScope {
public:
    explicit ApplicationFontScope(const QFont& font) : saved_(QGuiApplication::font()) {
        QGuiApplication::setFont(font);
    }
    ~ApplicationFontScope() { QGuiApplication::setFont(saved_); }
    ApplicationFontScope(const ApplicationFontScope&) = delete;
    ApplicationFontScope& operator=(const ApplicationFontScope&) = delete;

private:
    QFont saved_;
};

QFont windowFont() {
    const auto& font = layout::kMainForm.font;
    QFont result(toQString(font.face), font.pointSize);
    result.setWeight(QFont::Normal);
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return result;
}

// A frame whose title sits in its top edge, interrupting the etched border,
// rather than above it as the widget styles draw a group box.
class FrameBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int edge = metrics.height() / 2;
        const QRect border = rect().adjusted(0, edge, -1, -1);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(border.adjusted(0, 0, -1, -1));
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(border.adjusted(1, 1, 0, 0));
        const QRect titleArea(kTitleLeft, 0, metrics.horizontalAdvance(title()) + 2 * kTitlePadding,
                              metrics.height());
        painter.fillRect(titleArea, palette().color(QPalette::Window));
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(titleArea, Qt::AlignCenter, title());
    }

private:
    static constexpr int kTitleLeft = 6;
    static constexpr int kTitlePadding = 2;
};

}  // namespace

MainForm::MainForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      logic_(*this),
      boundary_(this, [this] {
          if (timer1_ != nullptr) {
              timer1_->stop();
          }
      }) {
    setObjectName(toQString(layout::kMainForm.name));
    setWindowTitle(QString::fromStdString(layout::windowCaption()));
    setWindowIcon(QIcon(QStringLiteral(":/icon/memory-types.ico")));
    setFixedSize(layout::twipsToPixels(layout::kMainForm.clientWidthTwips),
                 layout::twipsToPixels(layout::kMainForm.clientHeightTwips));
    fillBackground(this, layout::kMainForm.backColor);
    setFont(windowFont());

    createControls();
    timer1_->start();
    // Ticks arrive only through the event loop, which is not running yet, so
    // none reaches the logic before Form_Load has returned.
    boundary_.run([this] { logic_.Form_Load(); });

    text1_[0]->setFocus(Qt::OtherFocusReason);
    placeOnScreen();
}

MainForm::~MainForm() = default;

void MainForm::createControls() {
    for (const layout::ControlSpec& entry : layout::kControls) {
        switch (entry.kind) {
            case layout::ControlKind::Frame:
                createFrame();
                break;
            case layout::ControlKind::OptionButton:
                createOption(entry.index);
                break;
            case layout::ControlKind::Timer:
                createTimer();
                break;
            case layout::ControlKind::TextBox:
                createTextBox(entry.index);
                break;
            case layout::ControlKind::Slider:
                createSlider();
                break;
            case layout::ControlKind::Label:
                createLabel();
                break;
        }
    }
    // The layout creates the option buttons from the bottom up, and a screen
    // reader reads a container's children in the order they were made: lower
    // each one, last index first, so that they read top to bottom, 0 to 3.
    for (auto button = option1_.rbegin(); button != option1_.rend(); ++button) {
        (*button)->lower();
    }
}

void MainForm::createFrame() {
    const auto& entry = layout::control("Frame1");
    frame1_ = new FrameBox(toQString(entry.text), this);
    applyCommon(frame1_, entry);
    frame1_->setFocusPolicy(Qt::NoFocus);
}

void MainForm::createOption(int index) {
    const auto& entry = layout::control("Option1", index);
    auto* button = new QRadioButton(toQString(entry.text), frame1_);
    applyCommon(button, entry);
    // Tab lands only on the selected button (see focusNextPrevChild); clicks
    // and the arrow keys still reach every one.
    button->setFocusPolicy(Qt::StrongFocus);
    const auto buttonIndex = static_cast<std::int16_t>(index);
    // `clicked` fires for the mouse, the space bar and the arrow keys, but not
    // for setChecked(), so SelectOption is not reported as a click.
    connect(button, &QRadioButton::clicked, this, [this, buttonIndex] {
        boundary_.run([this, buttonIndex] { logic_.Option1_Click(buttonIndex); });
    });
    button->installEventFilter(this);
    option1_[static_cast<std::size_t>(index)] = button;
}

void MainForm::createTimer() {
    const auto& entry = layout::control("Timer1");
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QString::fromStdString(layout::objectName(entry)));
    timer1_->setInterval(entry.intervalMs);
    timer1_->setTimerType(Qt::CoarseTimer);
    connect(timer1_, &QTimer::timeout, this,
            [this] { boundary_.run([this] { logic_.Timer1_Timer(); }); });
}

void MainForm::createTextBox(int index) {
    const auto& entry = layout::control("Text1", index);
    QPlainTextEdit* box = nullptr;
    {
        const ApplicationFontScope scope(font());
        box = new QPlainTextEdit(this);
    }
    applyCommon(box, entry);
    // The stored text breaks lines with CR LF; the editor wants plain LF.
    QString text = toQString(entry.text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    box->setPlainText(text);
    box->setReadOnly(true);
    // Read-only still lets the user move the caret and select with the keyboard.
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    box->setTabChangesFocus(true);
    box->setUndoRedoEnabled(false);
    box->moveCursor(QTextCursor::Start);
    box->setAccessibleName(QString::fromStdString(layout::objectName(entry)));
    if (!entry.visible) {
        box->setFocusPolicy(Qt::NoFocus);
        box->hide();
    }
    text1_[static_cast<std::size_t>(index)] = box;
}

void MainForm::createSlider() {
    const auto& entry = layout::control("Slider1", 0);
    slider1_ = new QSlider(Qt::Horizontal, this);
    applyCommon(slider1_, entry);
    slider1_->setRange(entry.minimum, entry.maximum);
    slider1_->setFocusPolicy(Qt::StrongFocus);
    slider1_->setAccessibleName(QString::fromStdString(layout::objectName(entry)));
}

void MainForm::createLabel() {
    const auto& entry = layout::control("Label1", 0);
    label1_ = new QLabel(toQString(entry.text), this);
    applyCommon(label1_, entry);
    label1_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label1_->setFocusPolicy(Qt::NoFocus);
}

void MainForm::placeOnScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(screen->availableGeometry().center());
    move(placed.topLeft());
}

QRadioButton* MainForm::option(std::int16_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= option1_.size()) {
        throw runtime_errors::subscriptOutOfRange();
    }
    return option1_[static_cast<std::size_t>(index)];
}

void MainForm::SelectOption(std::int16_t index) {
    // Auto-exclusive buttons in one container: checking one clears the others.
    option(index)->setChecked(true);
}

void MainForm::SetShareDisplay(std::int32_t value) {
    if (value < slider1_->minimum() || value > slider1_->maximum()) {
        throw runtime_errors::invalidPropertyValue();
    }
    slider1_->setValue(value);
}

// The tab order of the layout: Text1 item 0, Slider1 item 0, then the option
// group, where the focus lands on the selected button. The label, the frame
// and the hidden text box take no focus.
bool MainForm::focusNextPrevChild(bool next) {
    QWidget* selected = option1_[0];
    for (QRadioButton* button : option1_) {
        if (button->isChecked()) {
            selected = button;
        }
    }
    const std::array<QWidget*, 3> chain{text1_[0], slider1_, selected};
    std::size_t current = 0;
    bool found = false;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (focusWidget() == chain[i] ||
            (i == 2 && qobject_cast<QRadioButton*>(focusWidget()) != nullptr)) {
            current = i;
            found = true;
        }
    }
    const std::size_t target = !found ? (next ? 0 : chain.size() - 1)
                               : next ? (current + 1) % chain.size()
                                      : (current + chain.size() - 1) % chain.size();
    chain[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The window goes with its timer: no tick follows a close. The close itself
// cannot be refused and runs nothing of the program.
void MainForm::closeEvent(QCloseEvent* event) {
    timer1_->stop();
    event->accept();
}

// Arrow keys in the option group go to the next or previous button in index
// order, wrapping at the ends, and select it as a click would; the widgets'
// own handling goes by screen position and stops at the ends.
bool MainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return QWidget::eventFilter(watched, event);
    }
    const auto found = std::find(option1_.begin(), option1_.end(), watched);
    if (found == option1_.end()) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    int step = 0;
    if (key->key() == Qt::Key_Down || key->key() == Qt::Key_Right) {
        step = 1;
    } else if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Left) {
        step = -1;
    }
    if (step == 0 || modifiers != Qt::NoModifier) {
        return QWidget::eventFilter(watched, event);
    }
    const auto count = static_cast<std::ptrdiff_t>(option1_.size());
    const auto next = (std::distance(option1_.begin(), found) + step + count) % count;
    QRadioButton* target = option1_[static_cast<std::size_t>(next)];
    target->setFocus(Qt::OtherFocusReason);
    target->click();
    return true;
}
