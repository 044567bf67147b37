#pragma once

class QAbstractButton;
class QWidget;

// How assistive technology meets the window. Each call marks a widget before
// its accessible interface is first asked for, so call it as soon as the
// widget exists.

// `window` lists its shown controls in the order of its children (which
// MainForm puts in reading order); a hidden control is not in the list at all.
void listShownControlsOnly(QWidget* window);

// An assistive tool's action on `button` selects it as a click does, so the
// program hears of it exactly as it hears of the mouse and the keys.
void selectByActionAsClick(QAbstractButton* button);
