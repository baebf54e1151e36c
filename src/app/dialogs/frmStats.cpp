/*
 * Shows two decoder counters in read-only fields and polls them with a timer. The window keeps a
 * reference to the decoder and not a copy, so the decoder must outlive it. Closing the window
 * deletes it together with its timer, which ends the polling.
 */
#include "app/dialogs/frmStats.h"

#include "aprs/Decoder.h"
#include "layout/WindowGeometry.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

frmStats::frmStats(const Decoder& decoder, QWidget* parent, int refreshMs)
    : QWidget(parent, Qt::Dialog),
      Text1(new QLineEdit(this)),
      Text2(new QLineEdit(this)),
      Timer1(new QTimer(this)),
      decoder_(decoder)
{
    setObjectName(QStringLiteral("frmStats"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Form2"));

    auto* label1 = new QLabel(QStringLiteral("APRS Packets Received"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    auto* label2 = new QLabel(QStringLiteral("Good Packets"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    Text1->setObjectName(QStringLiteral("Text1"));
    Text2->setObjectName(QStringLiteral("Text2"));
    // Read-only fields still let the user select and copy the numbers.
    Text1->setReadOnly(true);
    Text2->setReadOnly(true);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("Command1"));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(Text2, 1, 1);
    grid->addWidget(close, 2, 1, Qt::AlignRight);

    const double dpi = screen() ? screen()->logicalDotsPerInchY() : 96.0;
    // Only a starting size; the user can still resize the window.
    resize(twipsToPixels(3624, dpi), twipsToPixels(2148, dpi));

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &frmStats::refresh);
    // Fills the fields at once; otherwise they would stay blank until the first timeout.
    refresh();
    Timer1->start(refreshMs);
}

// Reads the current totals afresh each time, so a missed or late tick loses nothing.
void frmStats::refresh()
{
    Text1->setText(QString::number(decoder_.packetsReceived()));
    Text2->setText(QString::number(decoder_.goodPackets()));
}
