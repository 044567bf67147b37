#include "Page.h"

// Defined in page.js.
extern "C" {
void page_create_window(const char* name, int nameLength, int width, int height, int red, int green,
                        int blue, const char* face, int faceLength, int pointSize, int weight,
                        int italic);
void page_show_window();
void page_set_title(const char* title, int length);
void page_set_icon(const unsigned char* png, int size);
void page_create_frame(int position, int container, int captionLeft, int captionPadding, int edge);
void page_create_option(int position, int container);
void page_create_text_box(int position, int container);
void page_create_slider(int position, int container);
void page_create_label(int position, int container);
void page_place(int position, int left, int top, int width, int height);
void page_stand_last(int position);
void page_set_background(int position, int red, int green, int blue);
void page_set_text(int position, const char* text, int length);
void page_set_name(int position, const char* name, int length);
void page_set_accessible_name(int position, const char* name, int length);
void page_set_description(int position, const char* text, int length);
void page_set_range(int position, int minimum, int maximum);
void page_set_centred(int position);
void page_set_read_only(int position);
void page_hide(int position);
void page_watch_option(int position, page::OptionChanged changed, void* context);
void page_watch_focus_keys(page::FocusKeyPressed pressed, void* context);
void page_check(int position);
int page_is_checked(int position);
void page_set_value(int position, int value);
void page_set_value_text(int position, const char* text, int length);
void page_watch_value(int position, page::ValueMoved moved, void* context);
void page_focus_at_start(int position);
void page_take_early_input();
void page_show_report(const char* title, int titleLength, const char* text, int textLength,
                      const char* button, int buttonLength);
}

namespace page {
namespace {
// Counts bytes, not characters: "é" in UTF-8 gives 2. A string_view need not end in a zero byte,
// so this length has to go along with data() wherever a text is passed.
int length(std::string_view text) {
    return static_cast<int>(text.size());
}
}  // namespace

void createWindow(std::string_view name, int width, int height, int red, int green, int blue,
                  const Font& font) {
    page_create_window(name.data(), length(name), width, height, red, green, blue, font.face.data(),
                       length(font.face), font.pointSize, font.weight, font.italic ? 1 : 0);
}

void showWindow() {
    page_show_window();
}

void setTitle(std::string_view title) {
    page_set_title(title.data(), length(title));
}

// PNG data contains zero bytes, so its end cannot be found from the content and the size must be
// exact.
void setIcon(const unsigned char* png, std::size_t size) {
    page_set_icon(png, static_cast<int>(size));
}

void createFrame(int position, int container, int captionLeft, int captionPadding, int edge) {
    page_create_frame(position, container, captionLeft, captionPadding, edge);
}

void createOption(int position, int container) {
    page_create_option(position, container);
}

void createTextBox(int position, int container) {
    page_create_text_box(position, container);
}

void createSlider(int position, int container) {
    page_create_slider(position, container);
}

void createLabel(int position, int container) {
    page_create_label(position, container);
}

void place(int position, int left, int top, int width, int height) {
    page_place(position, left, top, width, height);
}

// The order of the calls becomes the order of the elements: with 0, 1, 2 in one container, calls
// for 2, 0 and 1 leave them as 2, 0, 1. An element left out of such a round ends up before those
// that were moved.
void standLast(int position) {
    page_stand_last(position);
}

void setBackground(int position, int red, int green, int blue) {
    page_set_background(position, red, green, blue);
}

void setText(int position, std::string_view text) {
    page_set_text(position, text.data(), length(text));
}

void setName(int position, std::string_view objectName) {
    page_set_name(position, objectName.data(), length(objectName));
}

void setAccessibleName(int position, std::string_view name) {
    page_set_accessible_name(position, name.data(), length(name));
}

// The data() of an empty view may be null, so only the length of 0 says that there is nothing to
// read.
void setDescription(int position, std::string_view text) {
    page_set_description(position, text.data(), length(text));
}

void setRange(int position, int minimum, int maximum) {
    page_set_range(position, minimum, maximum);
}

void setCentred(int position) {
    page_set_centred(position);
}

void setReadOnly(int position) {
    page_set_read_only(position);
}

void hide(int position) {
    page_hide(position);
}

// The context comes back as the first argument of `changed`, which is how a static function such
// as MainForm::onOptionChanged finds its form. The object behind it must live as long as the page
// can still make the call.
void watchOption(int position, OptionChanged changed, void* context) {
    page_watch_option(position, changed, context);
}

// The one callback with a result: the answer decides what becomes of the key, so it has to be
// worked out within the call and cannot be put off.
void watchFocusKeys(FocusKeyPressed pressed, void* context) {
    page_watch_focus_keys(pressed, context);
}

void check(int position) {
    page_check(position);
}

// Asks the page at each call, so a selection the user has just made is seen. MainForm hands this
// question to the layout to find the checked option and the next tab stop.
bool isChecked(int position) {
    return page_is_checked(position) != 0;
}

// Since this calls no ValueMoved, a caller that changes the value has to renew the value's text
// itself, as MainForm::SetShareDisplay does.
void setValue(int position, int value) {
    page_set_value(position, value);
}

void setValueText(int position, std::string_view text) {
    page_set_value_text(position, text.data(), length(text));
}

void watchValue(int position, ValueMoved moved, void* context) {
    page_watch_value(position, moved, context);
}

void focusAtStart(int position) {
    page_focus_at_start(position);
}

void takeEarlyInput() {
    page_take_early_input();
}

void showReport(std::string_view title, std::string_view text, std::string_view button) {
    page_show_report(title.data(), length(title), text.data(), length(text), button.data(),
                     length(button));
}

}  // namespace page
