/*
 * Two settings forms that follow the same course: the constructor copies the given settings and
 * fills the widgets from them, and settings() lays what the widgets hold now over that copy.
 * Neither form stores or applies anything; the caller asks for settings() once the dialog is
 * accepted. Pattern lists are read back through StationPatterns, so the text that returns is in
 * the form that class writes.
 */
#include "app/stations/StationsDialogs.h"

#include "stations/StationPatterns.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

QDialogButtonBox* okCancel(QDialog* dialog)
{
    // Made without a parent: adding the box to the dialog's layout is what hands it to the dialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

IgnoredStationsDialog::IgnoredStationsDialog(const StationsSettings& settings,
                                             std::uint64_t ignoredPackets, QWidget* parent)
    : QDialog(parent),
      txtIgnored(new QPlainTextEdit),
      settings_(settings)
{
    setObjectName(QStringLiteral("frmIgnoredStations"));
    setWindowTitle(QStringLiteral("Ignored stations"));
    txtIgnored->setObjectName(QStringLiteral("txtIgnored"));
    QString lines;
    // Parsed first, so that each pattern gets its own line however the stored text separates them;
    // an empty list leaves the box empty.
    const StationPatterns patterns(settings.ignore);
    for (const std::string& pattern : patterns.patterns())
        lines += QString::fromStdString(pattern) + QLatin1Char('\n');
    txtIgnored->setPlainText(lines);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Callsigns and object names to ignore, one a line; * stands for any "
                       "characters, ? for one.")));
    layout->addWidget(txtIgnored);
    // The number is taken when the dialog is made and does not move while it is open.
    auto* count =
        new QLabel(QStringLiteral("Positions ignored since start: %1").arg(ignoredPackets));
    count->setObjectName(QStringLiteral("lblIgnoredCount"));
    layout->addWidget(count);
    layout->addWidget(okCancel(this));
    resize(380, 320);
}

StationsSettings IgnoredStationsDialog::settings() const
{
    // Starting from the copy returns the fields without a widget here, such as the alert rules, as
    // they were given.
    StationsSettings edited = settings_;
    edited.ignore = StationPatterns(txtIgnored->toPlainText().toStdString()).text();
    return edited;
}

AlertOptionsDialog::AlertOptionsDialog(const StationsSettings& settings, bool hasHome,
                                       QWidget* parent)
    : QDialog(parent),
      chkNew(new QCheckBox(QStringLiteral("A &new station is heard"))),
      spnRadius(new QDoubleSpinBox),
      txtWatch(new QLineEdit),
      chkDirect(new QCheckBox(QStringLiteral("A station is heard &direct (no digipeater)"))),
      chkReplay(new QCheckBox(QStringLiteral("Alerts also during &replay"))),
      settings_(settings)
{
    setObjectName(QStringLiteral("frmAlertOptions"));
    setWindowTitle(QStringLiteral("Alerts"));
    chkNew->setObjectName(QStringLiteral("chkNew"));
    spnRadius->setObjectName(QStringLiteral("spnRadius"));
    txtWatch->setObjectName(QStringLiteral("txtWatch"));
    chkDirect->setObjectName(QStringLiteral("chkDirect"));
    chkReplay->setObjectName(QStringLiteral("chkReplay"));
    chkNew->setChecked(settings.alertNew);
    // Range and decimals must come before setValue: under the spin box's default maximum of 99.99
    // a stored 150 would be cut to 99.99. A stored 25000 becomes 20000 here, and OK then returns
    // 20000.
    spnRadius->setRange(0, 20000);
    spnRadius->setDecimals(1);
    spnRadius->setSuffix(QStringLiteral(" km"));
    // Shown in place of the minimum, so a radius of 0 reads "off".
    spnRadius->setSpecialValueText(QStringLiteral("off"));
    spnRadius->setValue(settings.alertRadiusKm);
    txtWatch->setText(QString::fromStdString(settings.watch));
    txtWatch->setPlaceholderText(QStringLiteral("e.g. N0CALL-* DL1XYZ"));
    chkDirect->setChecked(settings.alertDirect);
    chkReplay->setChecked(settings.alertsDuringReplay);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Alert when:"), chkNew);
    // Only this hint depends on hasHome; a radius can be entered without a home point and is
    // returned all the same.
    auto* home = new QLabel(hasHome ? QStringLiteral("from the home point")
                                    : QStringLiteral("no home point yet: set one in the map"));
    home->setObjectName(QStringLiteral("lblHome"));
    form->addRow(QStringLiteral("A station is within:"), spnRadius);
    form->addRow(QString(), home);
    form->addRow(QStringLiteral("A &watched callsign is heard:"), txtWatch);
    form->addRow(QString(), chkDirect);
    form->addRow(QString(), chkReplay);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

StationsSettings AlertOptionsDialog::settings() const
{
    // The ignore list has no widget here and passes through unchanged in the copy.
    StationsSettings edited = settings_;
    edited.alertNew = chkNew->isChecked();
    edited.alertRadiusKm = spnRadius->value();
    edited.watch = StationPatterns(txtWatch->text().toStdString()).text();
    edited.alertDirect = chkDirect->isChecked();
    edited.alertsDuringReplay = chkReplay->isChecked();
    return edited;
}
