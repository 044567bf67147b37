#pragma once

#include <QSize>

class QWidget;

// Keeps the top-level `window` at `size` whatever the window system asks of
// it. Where the window manager honours a fixed size (X11), the size is simply
// fixed. On Wayland a compositor may still maximise a window of fixed size
// (a key binding, a title-bar button drawn by Qt), and the protocol ends a
// client that does not take the maximised size; there the window takes it for
// a moment, asks to be restored at once and goes back to `size`. A minimise
// request from the title bar is undone too, since a Wayland client cannot
// bring itself back and the window offers no way to minimise.
void holdFixedSize(QWidget* window, QSize size);
