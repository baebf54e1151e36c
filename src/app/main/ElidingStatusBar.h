#pragma once

#include <QStatusBar>

// The main window's status bar: a message longer than the room left of the permanent
// widgets is shown cut with "…", and the whole message is the bar's tooltip. Messages are
// set and read as on any QStatusBar (showMessage, currentMessage).
class ElidingStatusBar final : public QStatusBar {
    Q_OBJECT
public:
    explicit ElidingStatusBar(QWidget* parent = nullptr);

    // Where the message is drawn: from the left edge to the first visible permanent widget.
    QRect messageRect() const;
    // The message as drawn in that room.
    QString shownMessage() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
