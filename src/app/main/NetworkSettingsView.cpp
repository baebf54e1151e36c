/*
 * Edits the KISS and APRS-IS connection settings in a modal dialog. The constructor fills the line
 * edits from the settings object, and from then on the edits hold the working values, found again
 * by object name. OK checks them all and either shows the first problem and stays open, or hands
 * every value to the settings and closes; Cancel leaves the settings as they were. The settings
 * are held by reference and must outlive the dialog.
 */
#include "app/main/NetworkSettingsView.h"

#include "links/AprsIsSession.h"
#include "links/NetworkSettings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString portText(std::uint16_t port)
{
    return QString::number(port);
}

}  // namespace

NetworkSettingsView::NetworkSettingsView(NetworkSettings& settings, std::optional<Home> home,
                                         QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      settings_(settings)
{
    setObjectName(QStringLiteral("NetworkSettingsView"));
    setWindowTitle(QStringLiteral("Network Settings"));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* kiss = new QGroupBox(QStringLiteral("KISS over TCP"), this);
    auto* kissForm = new QFormLayout(kiss);
    // The name given here is the key by which problem() and storeAndClose() look the field up, so
    // it must be changed in all of these places together.
    addField(kissForm, QStringLiteral("&Host:"), "kissHost",
             QString::fromStdString(settings.kissHost()));
    addField(kissForm, QStringLiteral("P&ort:"), "kissPort", portText(settings.kissPort()));
    layout->addWidget(kiss);

    auto* aprsIs = new QGroupBox(QStringLiteral("APRS-IS"), this);
    auto* aprsIsForm = new QFormLayout(aprsIs);
    addField(aprsIsForm, QStringLiteral("H&ost:"), "aprsIsHost",
             QString::fromStdString(settings.aprsIsHost()));
    addField(aprsIsForm, QStringLiteral("Po&rt:"), "aprsIsPort", portText(settings.aprsIsPort()));
    addField(aprsIsForm, QStringLiteral("&Callsign:"), "aprsIsCallsign",
             QString::fromStdString(settings.aprsIsCallsign()))
        ->setPlaceholderText(QStringLiteral("N0CALL or N0CALL-10"));
    QLineEdit* passcode = addField(aprsIsForm, QStringLiteral("&Passcode:"), "aprsIsPasscode",
                                   QString::fromStdString(settings.aprsIsPasscode()));
    auto* passcodeNote = new QLabel(
        QStringLiteral("-1 logs in receive only: nothing is ever sent to the network."), aprsIs);
    passcodeNote->setObjectName(QStringLiteral("aprsIsPasscodeNote"));
    passcodeNote->setWordWrap(true);
    aprsIsForm->addRow(QString(), passcodeNote);
    // The note's text is reused as the tooltip, so the two cannot come to differ.
    passcode->setToolTip(passcodeNote->text());
    QLineEdit* filter = addField(aprsIsForm, QStringLiteral("&Filter:"), "aprsIsFilter",
                                 QString::fromStdString(settings.aprsIsFilter()));
    filter->setPlaceholderText(QStringLiteral("r/52.5/13.4/100 (stations within 100 km)"));
    // Port 14580 sends nothing without a filter; the home point gives one that fits.
    auto* example = new QLabel(aprsIs);
    example->setObjectName(QStringLiteral("aprsIsFilterExample"));
    // Shown literally, so no character of the filter text can be taken for markup.
    example->setTextFormat(Qt::PlainText);
    example->setWordWrap(true);
    auto* exampleRow = new QHBoxLayout;
    exampleRow->addWidget(example, 1);
    // With a home point the example is a ready filter that a button can copy into the field;
    // without one there is no button, and the label says how to get a filter.
    if (home) {
        const QString range =
            QString::fromStdString(aprsIsRangeFilter(home->latitude, home->longitude));
        example->setText(
            QStringLiteral("Around your home point: %1 (stations within 100 km)").arg(range));
        // Replaces the general placeholder set above. A placeholder is not the field's text:
        // unless the user types or presses the button, the filter is stored empty.
        filter->setPlaceholderText(range);
        auto* use = new QPushButton(QStringLiteral("Use this filter"), aprsIs);
        use->setObjectName(QStringLiteral("useFilterExample"));
        // Push buttons in a QDialog are auto-default, so without this Enter could press this
        // button instead of OK.
        use->setAutoDefault(false);
        // The range is captured by value because it is local to this block; the filter edit as
        // context ends the connection when the edit is destroyed.
        connect(use, &QPushButton::clicked, filter, [filter, range] { filter->setText(range); });
        exampleRow->addWidget(use);
    } else {
        example->setText(QStringLiteral(
            "Port 14580 sends nothing without a filter. Set a home point on the map to get a "
            "range filter around it here."));
    }
    aprsIsForm->addRow(QString(), exampleRow);
    layout->addWidget(aprsIs);

    problemLabel_ = new QLabel(this);
    problemLabel_->setObjectName(QStringLiteral("problem"));
    problemLabel_->setTextFormat(Qt::PlainText);
    problemLabel_->setWordWrap(true);
    // Takes no room in the layout until storeAndClose() has a problem to show.
    problemLabel_->hide();
    layout->addWidget(problemLabel_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OkButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    // OK leads to storeAndClose() and not straight to accept(), which would close the dialog
    // without checking or storing anything.
    connect(buttons, &QDialogButtonBox::accepted, this, &NetworkSettingsView::storeAndClose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Returns the edit so that the caller can add a placeholder or tooltip. The form layout moves the
// edit from the dialog to its group box, and makes it the buddy of the label, so the letter after
// & in `label` becomes its shortcut.
QLineEdit* NetworkSettingsView::addField(QFormLayout* form, const QString& label, const char* name,
                                         const QString& value)
{
    auto* edit = new QLineEdit(value, this);
    edit->setObjectName(QLatin1String(name));
    form->addRow(label, edit);
    return edit;
}

// The search goes through the group boxes too, since findChild is recursive by default. An unknown
// name gives null, and the callers here use the result unchecked, so they must pass only names
// given to addField().
QLineEdit* NetworkSettingsView::field(const char* name) const
{
    return findChild<QLineEdit*>(QLatin1String(name));
}

// Checks the fields from top to bottom and returns the text for the first one that fails, or an
// empty string when all pass. Blanks around a value are trimmed before the check: ` localhost `
// passes as a host, `my host` does not.
QString NetworkSettingsView::problem() const
{
    const auto text = [this](const char* name) { return field(name)->text().trimmed(); };
    const auto hostProblem = [](const QString& host) {
        return host.isEmpty() || host.contains(QLatin1Char(' '));
    };
    if (hostProblem(text("kissHost")))
        return QStringLiteral("The KISS host must be a name or address without blanks.");
    // A result of 0 stands for text that is no usable port, which is why 0 itself is refused as
    // well.
    if (parsePortNumber(text("kissPort").toStdString()) == 0)
        return QStringLiteral("The KISS port must be a number from 1 to 65535.");
    if (hostProblem(text("aprsIsHost")))
        return QStringLiteral("The APRS-IS host must be a name or address without blanks.");
    if (parsePortNumber(text("aprsIsPort").toStdString()) == 0)
        return QStringLiteral("The APRS-IS port must be a number from 1 to 65535.");
    // Upper-cased before the check, as it is before storing, so small letters may be typed. An
    // empty callsign is accepted.
    const QString callsign = text("aprsIsCallsign").toUpper();
    if (!callsign.isEmpty() && !isAprsIsCallsign(callsign.toStdString()))
        return QStringLiteral(
            "The callsign must be 3 to 6 letters and digits with at least one digit, "
            "optionally followed by - and an SSID such as 10.");
    if (!isAprsIsPasscode(text("aprsIsPasscode").toStdString()))
        return QStringLiteral(
            "The passcode must be -1 (receive only) or the number issued for your callsign.");
    if (!isAprsIsFilter(text("aprsIsFilter").toStdString()))
        return QStringLiteral("The filter may hold only printable ASCII characters.");
    return {};
}

void NetworkSettingsView::storeAndClose()
{
    // Every field is checked before the first setter runs, so one wrong value leaves all the
    // settings unchanged. The dialog stays open with the user's input, and a later attempt
    // replaces the text shown.
    if (const QString wrong = problem(); !wrong.isEmpty()) {
        problemLabel_->setText(wrong);
        problemLabel_->show();
        return;
    }
    // Trims exactly as problem() does, so what is stored is what was checked.
    const auto text = [this](const char* name) {
        return field(name)->text().trimmed().toStdString();
    };
    settings_.setKissHost(text("kissHost"));
    // Cannot be 0 here, since problem() has already refused such text.
    settings_.setKissPort(parsePortNumber(text("kissPort")));
    settings_.setAprsIsHost(text("aprsIsHost"));
    settings_.setAprsIsPort(parsePortNumber(text("aprsIsPort")));
    settings_.setAprsIsCallsign(field("aprsIsCallsign")->text().trimmed().toUpper().toStdString());
    settings_.setAprsIsPasscode(text("aprsIsPasscode"));
    settings_.setAprsIsFilter(text("aprsIsFilter"));
    // Closes with the Accepted result, by which a caller can tell that the settings were stored.
    accept();
}
