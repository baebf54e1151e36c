/*
 * Shows a black status window that closes and deletes itself after a time. The constructor does
 * all the setup and starts the close timer, so the countdown runs from creation and not from the
 * first show. Other code writes progress into the Status label and may call OK_Button() to start a
 * new, longer countdown.
 */
#include "app/dialogs/frmSplash.h"

#include "app/dialogs/AppInfo.h"
#include "layout/WindowGeometry.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

// Sets no colour itself: the white comes from the WindowText colour that the label inherits from
// the splash palette.
QLabel* whiteLabel(const QString& text, const char* name, qreal pointSize, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// The window flags ask for a title bar but no close button, which leaves the OK button and the
// timer to close the window.
frmSplash::frmSplash(QWidget* parent, SplashIntervals intervals)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      Status(whiteLabel(QStringLiteral("Please Wait"), "Status", 18, this)),
      Command1(new QPushButton(QStringLiteral("OK"), this)),
      Timer1(new QTimer(this)),
      lblVersion(whiteLabel(QStringLiteral("Version"), "lblVersion", 12, this)),
      lblPlatform(whiteLabel(QStringLiteral("Platform"), "lblPlatform", 15.6, this)),
      lblProductName(whiteLabel(QStringLiteral("Harlune"), "lblProductName", 32.4, this)),
      lblCompanyProduct(whiteLabel(QStringLiteral("Quorrimet"), "lblCompanyProduct", 18, this)),
      imgLogo(new QLabel(this)),
      intervals_(intervals)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);
    setAutoFillBackground(true);

    // Without a screen, 96 dots per inch is assumed.
    const double dpi = screen() ? screen()->logicalDotsPerInchY() : 96.0;
    // A twip is 1/1440 inch, so at 96 dpi 15 twips make a pixel: 7380 twips is 492 pixels.
    setFixedSize(twipsToPixels(7380, dpi), twipsToPixels(4248, dpi));

    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPixmap(QIcon(QStringLiteral(":/icons/vistrel.svg"))
                           .pixmap(twipsToPixels(1815, dpi), twipsToPixels(1785, dpi)));
    Status->setAlignment(Qt::AlignCenter);
    lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblPlatform->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->hide();

    auto* grid = new QGridLayout(this);
    grid->addWidget(imgLogo, 0, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(lblCompanyProduct, 0, 1);
    grid->addWidget(lblProductName, 1, 1);
    grid->addWidget(lblPlatform, 2, 1);
    grid->addWidget(lblVersion, 3, 1);
    grid->addWidget(Status, 4, 0, 1, 2);
    grid->addWidget(Command1, 5, 1, Qt::AlignRight);
    // The status row takes the spare height, which keeps its centred text clear of the rows around
    // it.
    grid->setRowStretch(4, 1);

    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Command1, &QPushButton::clicked, this, &QWidget::close);
    // The timer repeats, but its first timeout closes the window, and the deletion that follows
    // takes the timer along.
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);

    lblVersion->setText(versionText());
    Command1->show();
    Timer1->start(intervals_.closeMs);
}

// Starting a running timer restarts it. With the default intervals, a call 3 seconds after
// creation closes the window at 10 seconds instead of 5.
void frmSplash::OK_Button()
{
    Command1->show();
    Timer1->start(intervals_.okButtonCloseMs);
    update();
}
