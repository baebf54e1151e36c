#pragma once

#include <QWidget>

class Decoder;
class QLineEdit;
class QTimer;

// The statistics window: the decoder's two packet counters, refreshed every second.
class frmStats final : public QWidget {
    Q_OBJECT
public:
    explicit frmStats(const Decoder& decoder, QWidget* parent = nullptr, int refreshMs = 1000);

    void refresh();

    QLineEdit* const Text1;  // packets received
    QLineEdit* const Text2;  // good packets
    QTimer* const Timer1;

private:
    const Decoder& decoder_;
};
