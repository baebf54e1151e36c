/*
 * Builds the about window and, from its System Info button, a message box with platform details.
 * The label and button members are const pointers, so the initializer list has to create them; the
 * constructor body then styles them, lays them out and connects the buttons. Both windows delete
 * themselves when they close, so they must be created with new, and a plain pointer to one must
 * not be used after that.
 */
#include "app/dialogs/frmAbout.h"

#include "app/dialogs/AppInfo.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSysInfo>

namespace {

QLabel* plainLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    // By default a QLabel guesses from the text whether it is markup; this shows it literally.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

frmAbout::frmAbout(QWidget* parent)
    : QDialog(parent),
      lblTitle(plainLabel(applicationTitle(), "lblTitle", this)),
      lblVersion(plainLabel(versionText(), "lblVersion", this)),
      lblDescription(plainLabel(
          QStringLiteral("Shows the APRS stations your radio hears and places them on a map."),
          "lblDescription", this)),
      lblDisclaimer(plainLabel(
          QStringLiteral("Positions are shown as the stations sent them and may be old, wrong "
                         "or made up. Do not rely on them where safety is at stake. This "
                         "program comes without any warranty."),
          "lblDisclaimer", this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this)),
      cmdSysInfo(new QPushButton(QStringLiteral("&System Info..."), this))
{
    setObjectName(QStringLiteral("frmAbout"));
    // Also takes effect on accept() and reject(), since QDialog::done() honours this attribute.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(QStringLiteral("About ") + applicationTitle());

    auto* picIcon = new QLabel(this);
    picIcon->setObjectName(QStringLiteral("picIcon"));
    picIcon->setPixmap(QIcon(QStringLiteral(":/icons/vistrel.svg")).pixmap(48, 48));
    QFont titleFont = lblTitle->font();
    // Scales from the label's own font, so the title follows the desktop setting: 10 points
    // becomes 16.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.6);
    titleFont.setBold(true);
    lblTitle->setFont(titleFont);
    lblDescription->setWordWrap(true);
    lblDisclaimer->setWordWrap(true);
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdSysInfo->setObjectName(QStringLiteral("cmdSysInfo"));
    cmdOK->setDefault(true);

    auto* grid = new QGridLayout(this);
    // The icon spans rows 0 to 2, beside the title, version and description.
    grid->addWidget(picIcon, 0, 0, 3, 1, Qt::AlignTop);
    grid->addWidget(lblTitle, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(lblDescription, 2, 1);
    grid->addWidget(line, 3, 0, 1, 2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblDisclaimer, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdSysInfo);
    buttons->addStretch();
    bottom->addLayout(buttons);
    grid->addLayout(bottom, 4, 0, 1, 2);
    // A fixed border: the window takes the size its contents need.
    lblDescription->setMinimumWidth(300);
    // A word-wrapped label can shrink to a narrow column, so the minimum widths keep the two long
    // texts readable.
    lblDisclaimer->setMinimumWidth(300);
    // The dialog is held at the layout's size hint, so the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Both the default and the cancel button: Enter and Esc close the window.
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdSysInfo, &QPushButton::clicked, this, &frmAbout::StartSysInfo);
}

QString frmAbout::systemInformationText()
{
    // The multi-argument arg() fills all the places in one pass, so a percent sign with a digit
    // inside a system string is not taken for another place.
    return QStringLiteral("Operating system: %1\nKernel: %2 %3\nArchitecture: %4\nQt: %5")
        .arg(QSysInfo::prettyProductName(), QSysInfo::kernelType(), QSysInfo::kernelVersion(),
             QSysInfo::currentCpuArchitecture(), QString::fromLatin1(qVersion()));
}

void frmAbout::StartSysInfo()
{
    // Opened without a local event loop; it goes away when dismissed.
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("System Information"),
                                systemInformationText(), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SystemInformation"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the box has to outlive this function. As a child of the about
    // window it also goes when that window is destroyed.
    box->open();
}
