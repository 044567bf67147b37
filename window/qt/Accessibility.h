#pragma once

class QAbstractButton;
class QWidget;

// How assistive technology meets the window. Each call marks a widget before
// its accessible interface is first asked for, so call it as soon as the
// widget exists.

// `window` lists its shown controls top to bottom, the order a pupil reads
// them; a hidden control is not in the list at all.
void readTopToBottom(QWidget* window);

// An assistive tool's action on `button` selects it as a click does, so the
// program hears of it exactly as it hears of the mouse and the keys.
void selectByActionAsClick(QAbstractButton* button);
