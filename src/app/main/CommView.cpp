/*
 * Lets the user choose port and speed for the TNC and the modem with radio buttons. Each button's
 * id in its group stands for the stored value: the port number itself, or the speed divided by
 * 1200. The constructor builds both frames and then checks the buttons that match the settings;
 * storeAndClose() turns the checked ids back into values.
 */
#include "app/main/CommView.h"

#include "links/SerialSettings.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

const std::array<std::pair<int, const char*>, 4> portButtons{
    {{1, "COM&1"}, {2, "COM&2"}, {3, "COM&3"}, {4, "C&OM4"}}};
// The ids are speed / 1200, so 9600 has id 8 and 19200 has id 16. A further speed must be a
// multiple of 1200 for its id to convert back exactly.
const std::array<std::pair<int, const char*>, 5> speedButtons{
    {{1, "12&00"}, {2, "2&400"}, {4, "4&800"}, {8, "&9600"}, {16, "1&9200"}}};
constexpr int speedStep = 1200;

// Builds a titled box of radio buttons and passes the new group back through the reference
// argument. The group belongs to parent and the buttons to the box; the group makes them exclusive
// and ties each to its id. Button names join group name and id, as in CommPortRdo_1.
template <std::size_t N>
QGroupBox* makeGroup(QWidget* parent, const QString& title, const QString& name,
                     const std::array<std::pair<int, const char*>, N>& buttons,
                     QButtonGroup*& group)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name + QStringLiteral("Frame"));
    auto* layout = new QVBoxLayout(box);
    group = new QButtonGroup(parent);
    group->setObjectName(name);
    for (const auto& [index, caption] : buttons) {
        auto* button = new QRadioButton(QString::fromLatin1(caption), box);
        button->setObjectName(QStringLiteral("%1_%2").arg(name).arg(index));
        group->addButton(button, index);
        layout->addWidget(button);
    }
    return box;
}

// button() returns null for an id that no button has, and the group then keeps its present
// selection.
void select(QButtonGroup* group, int index)
{
    if (QAbstractButton* button = group->button(index))
        button->setChecked(true);
}

}  // namespace

CommView::CommView(SerialSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      settings_(settings)
{
    setObjectName(QStringLiteral("CommView"));
    setWindowTitle(QStringLiteral("TNC Comm Parameter Settings"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeFrame(QStringLiteral("TNC"), QString(), commPortRdo_, baudRateRdo_));
    layout->addWidget(makeFrame(QStringLiteral("Modem"), QStringLiteral("Modem"), modemCommPortRdo_,
                                modemBaudRateRdo_));

    auto* ok = new QPushButton(QStringLiteral("Ok"), this);
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Esc already rejects a QDialog; "Cancel" does the same.
    connect(ok, &QPushButton::clicked, this, &CommView::storeAndClose);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Must follow the makeFrame() calls, which set the group pointers.
    select(commPortRdo_, settings_.getSerialPort());
    // The speed is stored as text: "9600" becomes 9600 and then id 8. Text that is not a number
    // becomes 0, which matches no button.
    select(baudRateRdo_, QString::fromStdString(settings_.getSerialSpeed()).toInt() / speedStep);
    select(modemCommPortRdo_, settings_.getModemPort());
    select(modemBaudRateRdo_,
           QString::fromStdString(settings_.getModemSpeed()).toInt() / speedStep);
}

// The prefix tells the two frames' groups apart: with "Modem" the port group is named
// ModemCommPortRdo.
QGroupBox* CommView::makeFrame(const QString& title, const QString& prefix, QButtonGroup*& ports,
                               QButtonGroup*& speeds)
{
    auto* frame = new QGroupBox(title, this);
    frame->setObjectName(title + QStringLiteral("Frame"));
    auto* layout = new QHBoxLayout(frame);
    layout->addWidget(makeGroup(frame, QStringLiteral("&Comm Port"),
                                prefix + QStringLiteral("CommPortRdo"), portButtons, ports));
    layout->addWidget(makeGroup(frame, QStringLiteral("&Baud Rate"),
                                prefix + QStringLiteral("BaudRateRdo"), speedButtons, speeds));
    return frame;
}

// The one place that writes the settings; accept() comes last, after all four values are stored.
void CommView::storeAndClose()
{
    // Reverses the division made on opening: id 8 gives 9600. The largest, 16 * 1200 = 19200, fits
    // 16 signed bits, but 38400 would not.
    const auto speed = [](QButtonGroup* group) {
        return static_cast<std::int16_t>(group->checkedId() * speedStep);
    };
    settings_.setSerialPort(static_cast<std::int16_t>(commPortRdo_->checkedId()));
    settings_.setSerialSpeed(speed(baudRateRdo_));
    settings_.setModemPort(static_cast<std::int16_t>(modemCommPortRdo_->checkedId()));
    settings_.setModemSpeed(speed(modemBaudRateRdo_));
    accept();
}
