/*
 * Lists alerts in a flat three-column tree and reports the station of a clicked row. add() stores
 * the station's name in the row beside the shown text, and the click handler sends on that stored
 * name. Times are worded by the function given to the constructor, so the window knows nothing of
 * time zones.
 */
#include "app/stations/frmAlerts.h"

#include "platform/StationTableModel.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

frmAlerts::frmAlerts(std::function<QString(double utc)> timeText, QWidget* parent)
    : QWidget(parent, Qt::Window),
      lstAlerts(new QTreeWidget),
      timeText_(std::move(timeText))
{
    setObjectName(QStringLiteral("frmAlerts"));
    setWindowTitle(QStringLiteral("Alerts"));
    lstAlerts->setObjectName(QStringLiteral("lstAlerts"));
    lstAlerts->setHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("Station"), QStringLiteral("Reason")});
    lstAlerts->setRootIsDecorated(false);
    // Spares the view measuring each row as the list grows; it holds because the rows are all
    // plain text.
    lstAlerts->setUniformRowHeights(true);
    lstAlerts->setAlternatingRowColors(true);
    lstAlerts->header()->setStretchLastSection(true);
    lstAlerts->setColumnWidth(0, 160);
    lstAlerts->setColumnWidth(1, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(lstAlerts);
    resize(520, 260);
    connect(lstAlerts, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        emit stationChosen(item->data(1, Qt::UserRole).toString().toStdString());
    });
}

void frmAlerts::add(const StationAlert& alert)
{
    // Giving the tree as parent appends the row at the end and makes the tree its owner.
    auto* item = new QTreeWidgetItem(lstAlerts);
    item->setText(0, timeText_(alert.atUtc));
    // Names from the air: cellText keeps every byte readable, and item texts are plain.
    item->setText(1, StationTableModel::cellText(alert.name));
    // The text from cellText is for reading and may differ from the name, so the click handler
    // needs this one.
    item->setData(1, Qt::UserRole, QString::fromStdString(alert.name));
    item->setText(2, QString::fromStdString(alert.reason));
    lstAlerts->scrollToItem(item);
}
