#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVariant>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DrawnText.h"
#include "EventBoundary.h"
#include "MainForm.h"
#include "ReadableColours.h"
#include "ReferenceWindow.h"
#include "RuntimeError.h"
#include "UnhandledErrorReport.h"
#include "layout.h"

namespace {

const auto& kShares = reference::kShares;

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainForm>();
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    template <typename T>
    T* find(const char* name) const {
        T* widget = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QRadioButton* option(int index) const {
        return find<QRadioButton>(("Option1_" + std::to_string(index)).c_str());
    }
    QSlider* slider() const { return find<QSlider>("Slider1_0"); }
    QTimer* timer() const { return find<QTimer>("Timer1"); }

    // Lets exactly one more tick of Timer1 through, which comes within a
    // tick and a margin.
    void waitForTick() const {
        QSignalSpy spy(timer(), &QTimer::timeout);
        ASSERT_TRUE(spy.wait(reference::kTickMs + reference::kTickMarginMs));
    }

    int checkedCount() const {
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            count += option(i)->isChecked() ? 1 : 0;
        }
        return count;
    }

    std::unique_ptr<MainForm> form;
};

TEST_F(Window, AfterLoadFirstOptionSliderAtTenFocusInTextAtStart) {
    EXPECT_TRUE(option(0)->isChecked());
    EXPECT_EQ(checkedCount(), 1);
    EXPECT_EQ(slider()->value(), 10);
    auto* text = find<QPlainTextEdit>("Text1_0");
    EXPECT_EQ(QApplication::focusWidget(), text);
    EXPECT_EQ(text->textCursor().position(), 0);
    EXPECT_TRUE(timer()->isActive());
    EXPECT_EQ(timer()->interval(), 100);
    // Moved away, so that only the tick can put it back.
    slider()->setValue(77);
    waitForTick();
    EXPECT_EQ(slider()->value(), 10);
}

TEST_F(Window, EveryControlAtItsPixelsInItsContainerWithItsColour) {
    EXPECT_EQ(form->size(), QSize(reference::kClientWidth, reference::kClientHeight));
    for (const reference::Control& expected : reference::kControls) {
        const std::string name(expected.id);
        SCOPED_TRACE(name);
        auto* widget = form->findChild<QWidget*>(QString::fromStdString(name));
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->geometry(),
                  QRect(expected.left, expected.top, expected.width, expected.height));
        const std::string container =
            expected.container.empty() ? "MainForm" : std::string(expected.container);
        EXPECT_EQ(widget->parentWidget()->objectName().toStdString(), container);
        EXPECT_EQ(widget->isVisible(), expected.visible);
        if (expected.hasBackground) {
            EXPECT_TRUE(widget->autoFillBackground());
            EXPECT_EQ(widget->palette().color(widget->backgroundRole()),
                      QColor(expected.background.red, expected.background.green,
                             expected.background.blue));
        }
        EXPECT_EQ(widget->font().family(), "Times New Roman");
        EXPECT_EQ(widget->font().pointSize(), 12);
    }
    EXPECT_EQ(find<QLabel>("Label1_0")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(find<QGroupBox>("Frame1")->title().toStdString(), layout::kFrame1Caption);
}

// ---- colours under the platform's theme ----------------------------------

layout::Rgb rgbOf(QRgb pixel) {
    return {static_cast<std::uint8_t>(qRed(pixel)), static_cast<std::uint8_t>(qGreen(pixel)),
            static_cast<std::uint8_t>(qBlue(pixel))};
}

DrawnText<QRgb> drawnText(QWidget* widget, const QRect& area) {
    const QImage image = widget->grab(area).toImage();
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y) | 0xFF000000u];
        }
    }
    return drawnTextOf(counts, rgbOf);
}

// A theme the platform may report while the window runs: Qt hands its
// palette to the application, and every widget hears of it.
struct Theme {
    const char* name;
    QColor window, windowText, base, text;
};

QPalette paletteOf(const Theme& theme) {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, theme.window);
    palette.setColor(QPalette::WindowText, theme.windowText);
    palette.setColor(QPalette::Button, theme.window);
    palette.setColor(QPalette::ButtonText, theme.windowText);
    palette.setColor(QPalette::Base, theme.base);
    palette.setColor(QPalette::Text, theme.text);
    return palette;
}

// Every text at 4.5 : 1 or more on the layout's own backgrounds, whatever
// the theme reports while the window runs, and the text boxes in the
// theme's colours; back on the first theme, as at the start.
TEST_F(Window, EveryTextReadsUnderEachThemeItFollowsWhileRunning) {
    const QPalette original = QApplication::palette();
    struct Restore {
        QPalette palette;
        ~Restore() { QApplication::setPalette(palette); }
    } restore{original};
    const Theme themes[] = {
        {"a dark theme (GTK's Adwaita dark)",
         {53, 53, 53},
         {238, 238, 236},
         {36, 36, 36},
         {240, 240, 240}},
        {"white on black", Qt::black, Qt::white, Qt::black, Qt::white},
        {"a light grey theme", {239, 239, 239}, {46, 52, 54}, {250, 250, 250}, {46, 52, 54}},
        {"as at the start", original.color(QPalette::Window), original.color(QPalette::WindowText),
         original.color(QPalette::Base), original.color(QPalette::Text)},
    };
    const struct {
        const char* name;
        int index;
        QRect area;  // clear of borders and of an option's round button
    } texts[] = {
        {"Label1", 0, QRect(2, 2, 405, 21)},   {"Frame1", -1, QRect(10, 0, 200, 16)},
        {"Option1", 0, QRect(20, 1, 219, 18)}, {"Option1", 1, QRect(20, 1, 219, 18)},
        {"Option1", 2, QRect(20, 1, 219, 18)}, {"Option1", 3, QRect(20, 1, 219, 18)},
    };
    for (const Theme& theme : themes) {
        SCOPED_TRACE(theme.name);
        QApplication::setPalette(paletteOf(theme));
        // Qt passes the new palette on through the event loop.
        auto* box = find<QPlainTextEdit>("Text1_0");
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return form->palette().color(QPalette::WindowText) == theme.windowText &&
                   box->palette().color(QPalette::Base) == theme.base;
        }));
        for (const auto& text : texts) {
            const reference::Control* expected = reference::find(text.name, text.index);
            ASSERT_NE(expected, nullptr);
            SCOPED_TRACE(std::string(expected->id));
            const auto drawn =
                drawnText(find<QWidget>(std::string(expected->id).c_str()), text.area);
            EXPECT_EQ(rgbOf(drawn.background),
                      (layout::Rgb{static_cast<std::uint8_t>(expected->background.red),
                                   static_cast<std::uint8_t>(expected->background.green),
                                   static_cast<std::uint8_t>(expected->background.blue)}));
            EXPECT_GE(drawn.contrast, readable_colours::kTextContrast);
            // The theme's own text colour where it reads there, else black:
            // a window that kept the colours of the theme before still
            // reads, but in the wrong colour.
            const layout::Rgb background{static_cast<std::uint8_t>(expected->background.red),
                                         static_cast<std::uint8_t>(expected->background.green),
                                         static_cast<std::uint8_t>(expected->background.blue)};
            EXPECT_EQ(rgbOf(drawn.text),
                      readable_colours::readableText(background, rgbOf(theme.windowText.rgb())));
        }
        // The frame's edge shows where the frame is (WCAG 1.4.11).
        auto* frame = find<QWidget>("Frame1");
        const QImage edge = frame->grab(QRect(0, 60, 1, 1)).toImage();
        EXPECT_GE(readable_colours::contrastRatio(
                      rgbOf(edge.pixel(0, 0)),
                      rgbOf(frame->grab(QRect(8, 106, 1, 1)).toImage().pixel(0, 0))),
                  readable_colours::kControlContrast);
        // And under Fusion the text box's, which Fusion draws in a colour of
        // the palette's.
        if (form->style()->name().compare("fusion", Qt::CaseInsensitive) == 0) {
            EXPECT_GE(readable_colours::contrastRatio(
                          rgbOf(box->grab(QRect(0, 40, 1, 1)).toImage().pixel(0, 0)),
                          rgbOf(form->grab(QRect(box->x() - 2, box->y() + 40, 1, 1))
                                    .toImage()
                                    .pixel(0, 0))),
                      readable_colours::kControlContrast)
                << "text box's edge";
        }
        EXPECT_EQ(box->palette().color(QPalette::Text), theme.text);
        EXPECT_GE(drawnText(box, QRect(4, 4, 420, 110)).contrast, readable_colours::kTextContrast);
    }
}

// The parts that show what a control is stand out at 3 : 1 or more (WCAG
// 1.4.11) where the window can choose their colour: each option's ring,
// the slider's groove and handle, and the frame's edge, as drawn by Fusion.
TEST_F(Window, RingsGrooveHandleAndEdgeShowUnderFusion) {
    if (form->style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        GTEST_SKIP() << "the window's style is " << form->style()->name().toStdString();
    }
    // How the line met along `step` from `from` stands out from the colour
    // there: the stronger of its first two pixels, the line and its
    // anti-aliased side.
    const auto firstEdge = [](const QImage& image, QPoint from, QPoint step, int length) {
        const QRgb start = image.pixel(from);
        double strongest = 1.0;
        int seen = 0;
        for (int i = 1; i < length && seen < 2; ++i) {
            const QRgb pixel = image.pixel(from + i * step);
            if (pixel != start || seen > 0) {
                strongest = std::max(strongest,
                                     readable_colours::contrastRatio(rgbOf(pixel), rgbOf(start)));
                ++seen;
            }
        }
        return strongest;
    };
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        // Along the middle of the row, from its left end into the ring.
        const QImage row = option(index)->grab().toImage();
        EXPECT_GE(firstEdge(row, QPoint(0, row.height() / 2), QPoint(1, 0), 16),
                  readable_colours::kControlContrast);
    }
    // Down through the groove right of the handle, and across the handle's
    // left side, from the window's colour.
    const QImage shown = form->grab().toImage();
    const QRect bar = slider()->geometry();
    EXPECT_GE(firstEdge(shown, QPoint(bar.left() + 300, bar.top() - 2), QPoint(0, 1), 12),
              readable_colours::kControlContrast)
        << "groove";
    EXPECT_GE(firstEdge(shown, QPoint(bar.left() + 30, bar.top() + 5), QPoint(1, 0), 40),
              readable_colours::kControlContrast)
        << "handle";
    const QRect frame = find<QWidget>("Frame1")->geometry();
    EXPECT_GE(firstEdge(shown, QPoint(frame.left() - 3, frame.top() + 60), QPoint(1, 0), 6),
              readable_colours::kControlContrast)
        << "frame";
    const QRect box = find<QWidget>("Text1_0")->geometry();
    EXPECT_GE(firstEdge(shown, QPoint(box.left() - 3, box.top() + 40), QPoint(1, 0), 6),
              readable_colours::kControlContrast)
        << "text box";
}

// The keyboard's focus on an option shows at 3 : 1 or more against its row:
// what the focus paints over the row's bare background, beside the round
// button (the letters only change their shading).
TEST_F(Window, KeyboardFocusOnEachOptionShowsUnderFusion) {
    if (form->style()->name().compare("fusion", Qt::CaseInsensitive) != 0) {
        GTEST_SKIP() << "the window's style is " << form->style()->name().toStdString();
    }
    constexpr int kCaption = 18;  // right of the round button, whose dot the arrows move
    // From the text box to the slider: the window now shows the keyboard's focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), slider());
    std::vector<QImage> unfocused;
    for (int index = 0; index < 4; ++index) {
        unfocused.push_back(option(index)->grab().toImage());
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        if (index > 0) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        }
        ASSERT_EQ(QApplication::focusWidget(), option(index));
        const QImage focused = option(index)->grab().toImage();
        const auto& colour = reference::find("Option1", index)->background;
        const layout::Rgb row{static_cast<std::uint8_t>(colour.red),
                              static_cast<std::uint8_t>(colour.green),
                              static_cast<std::uint8_t>(colour.blue)};
        double strongest = 1.0;
        for (int y = 0; y < focused.height(); ++y) {
            for (int x = kCaption; x < focused.width(); ++x) {
                const QRgb before = unfocused[static_cast<std::size_t>(index)].pixel(x, y);
                if (rgbOf(before) == row && focused.pixel(x, y) != before) {
                    strongest = std::max(strongest, readable_colours::contrastRatio(
                                                        rgbOf(focused.pixel(x, y)), row));
                }
            }
        }
        EXPECT_GE(strongest, readable_colours::kControlContrast);
    }
}

TEST_F(Window, FixedSizeWithoutMinimiseOrMaximise) {
    EXPECT_EQ(form->size(), QSize(461, 345));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    form->resize(600, 500);
    EXPECT_EQ(form->size(), QSize(461, 345));
    EXPECT_EQ(form->windowTitle().toStdString(), reference::kTitle);
}

// What assistive technology finds: the shown controls top to bottom under
// their Bulgarian names, the hidden box nowhere, the selected option's share
// in its description; an action selects an option as a click does.
TEST_F(Window, AssistiveTechnologyReadsTopToBottomAndSelectsAsAClick) {
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->role(), QAccessible::Window);
    std::vector<std::string> order;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        const std::string name = child->object()->objectName().toStdString();
        order.push_back(name);
        EXPECT_EQ(window->indexOfChild(child), i);
        EXPECT_FALSE(child->text(QAccessible::Name).isEmpty()) << name;
        EXPECT_NE(child->text(QAccessible::Name).toStdString(), name);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"Label1_0", "Frame1", "Slider1_0", "Text1_0"}));
    EXPECT_EQ(window->indexOfChild(QAccessible::queryAccessibleInterface(find<QWidget>("Text1_1"))),
              -1);
    EXPECT_EQ(window->child(2)->text(QAccessible::Name).toStdString(),
              "Дял на избрания тип, в проценти");
    EXPECT_EQ(slider()->accessibleDescription().toStdString(), "10%");
    slider()->setValue(44);  // as the user's key would, until the next tick
    EXPECT_EQ(slider()->accessibleDescription().toStdString(), "44%");
    waitForTick();
    EXPECT_EQ(slider()->accessibleDescription().toStdString(), "10%");
    EXPECT_EQ(option(0)->accessibleDescription().toStdString(), "10% от хората");

    for (int index : {2, 3, 3, 0}) {
        SCOPED_TRACE(index);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(option(index));
        ASSERT_NE(button->actionInterface(), nullptr);
        EXPECT_TRUE(button->state().checkable);
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE(button->state().checked);
        EXPECT_EQ(slider()->value(), kShares[index]);
        EXPECT_TRUE(option(index)->hasFocus());
        for (int other = 0; other < 4; ++other) {
            EXPECT_EQ(option(other)->accessibleDescription().toStdString(),
                      other == index ? std::to_string(kShares[index]) + "% от хората" : "")
                << other;
        }
    }
}

TEST_F(Window, MouseClickOnEachOptionShowsItsShareAndTicksKeepIt) {
    for (int index : {2, 0, 3, 1, 1}) {
        SCOPED_TRACE(index);
        QTest::mouseClick(option(index), Qt::LeftButton);
        EXPECT_TRUE(option(index)->isChecked());
        EXPECT_EQ(checkedCount(), 1);
        EXPECT_EQ(slider()->value(), kShares[index]);
        // The user moves the slider; nothing reacts until the next tick.
        QTest::keyClick(slider(), Qt::Key_End);
        EXPECT_EQ(slider()->value(), 100);
        waitForTick();
        EXPECT_EQ(slider()->value(), kShares[index]);
    }
}

TEST_F(Window, ArrowKeysMoveTheSelectionAndReachTheLogic) {
    option(0)->setFocus();
    const struct {
        Qt::Key key;
        int expected;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Right, 3},
                 {Qt::Key_Up, 2},   {Qt::Key_Left, 1}, {Qt::Key_Up, 0},
                 {Qt::Key_Up, 3},   {Qt::Key_Down, 0}};  // wrapping at both ends
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key);
        EXPECT_TRUE(option(step.expected)->isChecked()) << step.expected;
        EXPECT_EQ(QApplication::focusWidget(), option(step.expected));
        EXPECT_EQ(slider()->value(), kShares[step.expected]);
    }
}

// Every move of the reference table, a single step each way included, is
// undone by the next tick; so is a drag of the thumb with the mouse.
TEST_F(Window, MovedSliderIsBackOnTheShareAtTheNextTick) {
    for (int index : {1, 2}) {
        QTest::mouseClick(option(index), Qt::LeftButton);
        for (const reference::SliderMove& move : reference::kSliderMoves) {
            SCOPED_TRACE("option " + std::to_string(index) + ", " + std::string(move.what));
            const int moved = reference::target(move, kShares[index]);
            slider()->setValue(moved);  // as the user's key or drag would, until the next tick
            ASSERT_EQ(slider()->value(), moved);
            waitForTick();
            EXPECT_EQ(slider()->value(), kShares[index]);
        }
    }

    QTest::mouseClick(option(1), Qt::LeftButton);
    const QPoint left(4, slider()->height() / 2);
    const QPoint thumb(slider()->width() * 40 / 100, slider()->height() / 2);
    QTest::mousePress(slider(), Qt::LeftButton, {}, thumb);
    QTest::mouseMove(slider(), left);
    QTest::mouseRelease(slider(), Qt::LeftButton, {}, left);
    EXPECT_LT(slider()->value(), 40);
    waitForTick();
    EXPECT_EQ(slider()->value(), 40);
    EXPECT_TRUE(option(1)->isChecked());
}

TEST_F(Window, TabVisitsTextSliderSelectedOptionAndBack) {
    QTest::mouseClick(option(2), Qt::LeftButton);
    find<QPlainTextEdit>("Text1_0")->setFocus();
    const char* forward[] = {"Slider1_0", "Option1_2", "Text1_0", "Slider1_0", "Option1_2"};
    for (const char* name : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    const char* backward[] = {"Slider1_0", "Text1_0", "Option1_2"};
    for (const char* name : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), name);
    }
    EXPECT_TRUE(option(2)->isChecked());  // tabbing selects nothing
    EXPECT_EQ(slider()->value(), 5);
}

TEST_F(Window, HiddenTextNeverShownOrFocusedAndTextCannotBeChanged) {
    auto* hidden = find<QPlainTextEdit>("Text1_1");
    auto* text = find<QPlainTextEdit>("Text1_0");
    QString sentence = QString::fromUtf8(layout::kText1Item1.data(),
                                         static_cast<qsizetype>(layout::kText1Item1.size()));
    // The hidden box takes its text once the window's first frame is out.
    sentence.replace("\r\n", "\n");
    EXPECT_TRUE(QTest::qWaitFor([&] { return hidden->toPlainText() == sentence; }))
        << hidden->toPlainText().toStdString();
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_FALSE(hidden->isVisible());
        EXPECT_NE(QApplication::focusWidget(), hidden);
    }

    const QString before = text->toPlainText();
    text->setFocus();
    QTest::keyClicks(text, "abc");
    QTest::keyClick(text, Qt::Key_Delete);
    QTest::keyClick(text, Qt::Key_Backspace);
    QTest::keyClick(text, Qt::Key_Return);
    QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text->toPlainText(), before);
    EXPECT_EQ(before.count('\n'), 10);
    EXPECT_EQ(text->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The caret still moves and text can still be selected.
    QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(text->textCursor().selectedText().size(), before.size());
}

// The box finds its scroll range only once the window's first frame is out
// (until then it centres on scrolling, which needs no layout of the end of
// the text): from then on nothing tells it from a box given its whole text
// the usual way, neither its text, caret and view nor its scroll bar.
TEST_F(Window, TextBoxAfterTheFirstFrameIsTheBoxGivenItsWholeText) {
    auto* text = find<QPlainTextEdit>("Text1_0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text->centerOnScroll(); }));
    QString whole = QString::fromUtf8(layout::kText1Item0.data(),
                                      static_cast<qsizetype>(layout::kText1Item0.size()));
    whole.replace("\r\n", "\n");
    QScrollBar* bar = text->verticalScrollBar();
    const auto state = [&] {
        return std::vector<QVariant>{text->toPlainText(),
                                     bar->minimum(),
                                     bar->maximum(),
                                     bar->pageStep(),
                                     bar->value(),
                                     text->textCursor().position(),
                                     text->document()->lineCount()};
    };
    const std::vector<QVariant> taken = state();
    text->setPlainText(whole);
    text->moveCursor(QTextCursor::Start);
    EXPECT_EQ(taken, state());
    EXPECT_GT(bar->maximum(), 0);
}

TEST_F(Window, DisplayRefusesValuesOutsideItsRange) {
    for (std::int32_t bad : {-1, 101, 32768}) {
        try {
            form->SetShareDisplay(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RuntimeError& error) {
            EXPECT_EQ(error.number(), 380);
            EXPECT_EQ(error.description(), "Invalid property value");
        }
        EXPECT_EQ(slider()->value(), 10);
    }
    form->SetShareDisplay(100);
    EXPECT_EQ(slider()->value(), 100);
    EXPECT_THROW(form->SelectOption(4), RuntimeError);
}

// A window whose display fails on demand, and whose error report is
// recorded instead of shown.
class FailingForm : public MainForm {
public:
    explicit FailingForm(std::vector<std::string>& reports)
        : MainForm([&reports](const RuntimeError& error) {
              reports.push_back(EventBoundary::reportText(error));
          }) {}
    void SetShareDisplay(std::int32_t value) override {
        ++displayed;
        if (failing) {
            throw runtime_errors::invalidPropertyValue();
        }
        MainForm::SetShareDisplay(value);
    }
    bool failing = false;
    int displayed = 0;
};

TEST(Errors, FirstErrorOfAnEventIsReportedOnceAndStopsEveryLaterEvent) {
    std::vector<std::string> reports;
    FailingForm form(reports);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer1"));
    auto* slider = form.findChild<QSlider*>(QStringLiteral("Slider1_0"));
    ASSERT_TRUE(timer->isActive());

    form.failing = true;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.empty(); }, 30000));
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(reports, std::vector<std::string>{"Run-time error '380':\n\nInvalid property value"});
    EXPECT_EQ(stderrText, std::string(layout::programName()) +
                              ": Run-time error '380': Invalid property value\n");
    EXPECT_FALSE(timer->isActive());

    // Neither a click nor a tick reaches the logic any more.
    form.failing = false;
    const int displayedAtError = form.displayed;
    QTest::mouseClick(form.findChild<QRadioButton*>(QStringLiteral("Option1_1")), Qt::LeftButton);
    // What must not come has nothing to wait for: two ticks' time for it.
    QTest::qWait(250);
    EXPECT_EQ(form.displayed, displayedAtError);
    EXPECT_EQ(slider->value(), 10);
    EXPECT_EQ(reports.size(), 1u);
}

// Closes the first message box that shows, after noting what it said; gives
// up after a few seconds, so that a missing box fails the test, not hangs it.
struct ReportWatcher {
    QString title;
    QString text;
    bool seen = false;
    int attempts = 0;

    void arm() {
        QTimer::singleShot(20, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                if (++attempts < 250) {
                    arm();
                } else {
                    QCoreApplication::exit(0);
                }
                return;
            }
            seen = true;
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
    }
};

TEST(Report, RealMessageBoxTitledWithTheProgramThenTheLoopEndsWithNonZeroStatus) {
    QWidget owner;
    EventBoundary boundary(
        {}, [&](const RuntimeError& error) { showUnhandledErrorReport(&owner, error); });
    ReportWatcher watcher;
    watcher.arm();
    QTimer::singleShot(0,
                       [&] { boundary.run([] { throw runtime_errors::subscriptOutOfRange(); }); });
    testing::internal::CaptureStderr();
    const int status = QApplication::exec();
    testing::internal::GetCapturedStderr();

    ASSERT_TRUE(watcher.seen);
    EXPECT_EQ(status, EventBoundary::kUnhandledErrorExitStatus);
    EXPECT_EQ(watcher.title.toStdString(), layout::programName());
    EXPECT_EQ(watcher.text, "Run-time error '9':\n\nSubscript out of range");
}

}  // namespace
