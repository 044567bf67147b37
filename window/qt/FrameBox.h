#pragma once

#include <QGroupBox>

// A frame whose title sits in its top edge, interrupting the etched border,
// rather than above it as the widget styles draw a group box.
class FrameBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override;
};
