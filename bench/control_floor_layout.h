/* The window's controls as plain data for the Win32 control floor, which is
 * plain C: taken from the program's layout when it is compiled
 * (control_floor_layout.cpp), so that the floor cannot drift from it. */
#ifndef CONTROL_FLOOR_LAYOUT_H
#define CONTROL_FLOOR_LAYOUT_H

#ifdef __cplusplus
extern "C" {
#endif

enum floor_kind {
    FLOOR_FRAME,
    FLOOR_OPTION,
    FLOOR_TIMER,
    FLOOR_TEXTBOX,
    FLOOR_SLIDER,
    FLOOR_LABEL
};

struct floor_control {
    enum floor_kind kind;
    int left, top, width, height; /* in the window's client area, pixels at 96 dpi */
    int has_back;
    unsigned long back; /* 0x00BBGGRR */
    const char* text;   /* UTF-8, NUL-terminated */
    int visible, multi_line, vertical_scroll_bar, read_only, centred;
    int minimum, maximum, tick_interval, interval_ms, first_focus;
};

struct floor_window {
    int client_width, client_height;
    unsigned long back;
    const char* title; /* UTF-8 */
    const char* face;
    int point_size, weight, italic, underline, strike_out, charset;
};

extern const struct floor_window floor_window;
extern const struct floor_control floor_controls[];
extern const int floor_control_count;

#ifdef __cplusplus
}
#endif

#endif
