#pragma once

#include <cstddef>
#include <string_view>

// The page's elements, made and changed by page.js with only the values
// passed here: every position, colour and text comes from the layout. A
// control is addressed by its position in layout::kControls; a container
// of -1 is the window itself.
namespace page {

inline constexpr int kWindow = -1;

struct Font {
    std::string_view face;
    int pointSize;
    int weight;
    bool italic;
};

// The window: an element named `name`, centred on the page once shown, that
// holds the controls; where it does not fit, or under a finger, the same
// controls in one column.
void createWindow(std::string_view name, int width, int height, int red, int green, int blue,
                  const Font& font);
// Puts the window, made out of sight, onto the page; once only.
void showWindow();
void setTitle(std::string_view title);
void setIcon(const unsigned char* png, std::size_t size);

// The frame's caption stands `captionLeft` pixels from its left edge, with
// `captionPadding` pixels of the frame's colour on either side; its etched
// edge is `edge` pixels wide.
void createFrame(int position, int container, int captionLeft, int captionPadding, int edge);
void createOption(int position, int container);
void createTextBox(int position, int container);
void createSlider(int position, int container);
void createLabel(int position, int container);

void place(int position, int left, int top, int width, int height);
// Moves the element at `position` after every other of its container's:
// moved so in reading order, a container's elements stand in it.
void standLast(int position);
void setBackground(int position, int red, int green, int blue);
void setText(int position, std::string_view text);
void setName(int position, std::string_view objectName);
void setAccessibleName(int position, std::string_view name);
// What assistive technology reads beside the control's name; empty: nothing.
void setDescription(int position, std::string_view text);
void setRange(int position, int minimum, int maximum);
void setCentred(int position);
void setReadOnly(int position);
void hide(int position);

// Each selection of the option button at `position` by the user, whatever
// the means (mouse, keyboard, an assistive tool), calls changed(context,
// position) once; a selection made by check() calls nothing.
using OptionChanged = void (*)(void* context, int position);
void watchOption(int position, OptionChanged changed, void* context);

// The keys that move the focus in the window.
enum FocusKey : int { kTab = 0, kShiftTab = 1, kArrowNext = 2, kArrowPrevious = 3 };

// A key that moves the focus, with the focus on the control at `from` (-1
// for none of them), calls pressed(context, from, key), which answers the
// control to move the focus to, or -1 to leave the key to the browser.
using FocusKeyPressed = int (*)(void* context, int from, int key);
void watchFocusKeys(FocusKeyPressed pressed, void* context);

void check(int position);
bool isChecked(int position);
void setValue(int position, int value);
// What assistive technology reads as the slider's value, in place of the
// bare number.
void setValueText(int position, std::string_view text);
// Each move of the slider at `position` by the user (mouse, keys, touch)
// calls moved(context, value) with its new value; setValue() calls nothing.
using ValueMoved = void (*)(void* context, int value);
void watchValue(int position, ValueMoved moved, void* context);
// The focus into a control; into a text box with the caret before its
// first character.
void focusAtStart(int position);
// What the pupil did on the page's picture of the window before the program
// ran, done again on the window: the focus, the scroll, a checked option
// clicked.
void takeEarlyInput();

// A modal dialog over the window; once the user closes it, the window goes.
void showReport(std::string_view title, std::string_view text, std::string_view button);

}  // namespace page
