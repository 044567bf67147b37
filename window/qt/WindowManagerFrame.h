#pragma once

#include <QMargins>
#include <cstdint>

class QWidget;

// The frame that an X11 window manager draws around a top-level window,
// asked for before the window is mapped (the window manager then sets it on
// the unmapped window), so that the window can be centred as it will be
// seen. Elsewhere, or where the window manager does not offer it, the frame
// is unknown and empty.
class WindowManagerFrame {
public:
    WindowManagerFrame() = default;

    // Asks for the frame around `window`, creating its native window where
    // the window manager answers such a question.
    static WindowManagerFrame ask(QWidget* window);

    // The frame's widths, read once the window manager has answered, or
    // empty.
    QMargins extents() const;

private:
    std::uint32_t window_ = 0;
    std::uint32_t extentsAtom_ = 0;
};
