#include "app/map/StationListPane.h"

#include "base/Clock.h"
#include "base/GreatCircle.h"
#include "base/NumberText.h"
#include "map/MapStations.h"
#include "platform/StationTableModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr double minute = 1.0 / 1440;

}  // namespace

StationListModel::StationListModel(const MapStations& stations, const Clock& clock,
                                   SymbolPicture picture, QObject* parent)
    : QAbstractTableModel(parent),
      stations_(stations),
      clock_(clock),
      picture_(std::move(picture))
{ }

void StationListModel::setFilter(const StationListFilter& filter)
{
    filter_ = filter;
    refresh();
}

void StationListModel::setHome(std::optional<std::pair<double, double>> home)
{
    home_ = home;
    refresh();
}

void StationListModel::refresh()
{
    beginResetModel();
    now_ = clock_.nowUtc();
    rows_ = selectStations(stations_, filter_, now_);
    sortRows();
    endResetModel();
}

int StationListModel::stationAt(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_[std::size_t(row)] : -1;
}

int StationListModel::rowOf(int station) const
{
    const auto found = std::find(rows_.begin(), rows_.end(), station);
    return found == rows_.end() ? -1 : int(found - rows_.begin());
}

int StationListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int StationListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant StationListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Callsign:
        return QStringLiteral("Callsign");
    case Heard:
        return QStringLiteral("Heard");
    case Distance:
        return QStringLiteral("km");
    case Bearing:
        return QStringLiteral("Bearing");
    case Kind:
        return QStringLiteral("Kind");
    default:
        return {};
    }
}

QVariant StationListModel::data(const QModelIndex& index, int role) const
{
    const int station = stationAt(index.row());
    if (station < 0)
        return {};
    const MapStation& s = stations_.station(station);
    if (role == Qt::DecorationRole && index.column() == Symbol)
        return picture_ ? QVariant(picture_(s.symbol)) : QVariant();
    if (role == Qt::TextAlignmentRole && (index.column() == Distance || index.column() == Bearing))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    // What the station said, as the tooltip of its callsign: escaped inside <qt>, so a tag
    // in a packet shows as the text it is and never renders as markup.
    if (role == Qt::ToolTipRole && index.column() == Callsign && !s.comment.empty())
        return QStringLiteral("<qt>") + StationTableModel::cellText(s.comment).toHtmlEscaped() +
               QStringLiteral("</qt>");
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Callsign:
        return StationTableModel::cellText(s.name);
    case Heard:
        return QString::fromStdString(ageText(now_ - s.heardUtc));
    case Distance:
        if (!home_)
            return QString();
        return QString::fromStdString(numberText(
            std::round(distanceKm(home_->first, home_->second, s.latitude, s.longitude) * 10) /
            10));
    case Bearing:
        if (!home_)
            return QString();
        return QString::fromStdString(numberText(std::round(
                   bearingDegrees(home_->first, home_->second, s.latitude, s.longitude)))) +
               QChar(0x00B0);
    case Kind:
        return QString::fromLatin1(kindText(kindOf(s)));
    default:
        return {};
    }
}

void StationListModel::sort(int column, Qt::SortOrder order)
{
    sortColumn_ = column;
    sortOrder_ = order;
    beginResetModel();
    sortRows();
    endResetModel();
}

void StationListModel::sortRows()
{
    const auto key = [this](int station) -> double {
        const MapStation& s = stations_.station(station);
        switch (sortColumn_) {
        case Heard:
            return now_ - s.heardUtc;
        case Distance:
            return home_ ? distanceKm(home_->first, home_->second, s.latitude, s.longitude) : 0;
        case Bearing:
            return home_ ? bearingDegrees(home_->first, home_->second, s.latitude, s.longitude) : 0;
        case Kind:
        case Symbol:
            return double(kindOf(s));
        default:
            return 0;
        }
    };
    const bool byName = sortColumn_ == Callsign;
    std::vector<std::pair<double, int>> keyed;
    keyed.reserve(rows_.size());
    for (int station : rows_)
        keyed.emplace_back(byName ? 0 : key(station), station);
    const auto less = [&](const std::pair<double, int>& a, const std::pair<double, int>& b) {
        if (byName) {
            const std::string& x = stations_.station(a.second).name;
            const std::string& y = stations_.station(b.second).name;
            return std::lexicographical_compare(
                x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
                    return std::toupper(static_cast<unsigned char>(c)) <
                           std::toupper(static_cast<unsigned char>(d));
                });
        }
        return a.first < b.first;
    };
    if (sortOrder_ == Qt::AscendingOrder)
        std::stable_sort(keyed.begin(), keyed.end(), less);
    else
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&](const auto& a, const auto& b) { return less(b, a); });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        rows_[i] = keyed[i].second;
}

StationListPane::StationListPane(const MapStations& stations, const Clock& clock,
                                 StationListModel::SymbolPicture picture, QWidget* parent)
    : QWidget(parent),
      model_(new StationListModel(stations, clock, std::move(picture), this)),
      search_(new QLineEdit(this)),
      heard_(new QComboBox(this)),
      view_(new QTableView(this))
{
    setObjectName(QStringLiteral("mapStationList"));
    search_->setObjectName(QStringLiteral("mapListSearch"));
    search_->setPlaceholderText(QStringLiteral("Callsign (* and ? as wildcards)"));
    search_->setClearButtonEnabled(true);
    const char* kindNames[] = {"Moving", "Fixed", "Weather", "Objects"};
    auto* toggles = new QHBoxLayout;
    toggles->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        kinds_[i] = new QToolButton(this);
        kinds_[i]->setText(QString::fromLatin1(kindNames[i]));
        kinds_[i]->setObjectName(QStringLiteral("mapList") + QString::fromLatin1(kindNames[i]));
        kinds_[i]->setCheckable(true);
        kinds_[i]->setChecked(true);
        toggles->addWidget(kinds_[i]);
        connect(kinds_[i], &QToolButton::toggled, this, &StationListPane::filterChanged);
    }
    toggles->addStretch(1);
    heard_->setObjectName(QStringLiteral("mapListHeard"));
    heard_->addItem(QStringLiteral("All"), 0.0);
    heard_->addItem(QStringLiteral("Last hour"), 60 * minute);
    heard_->addItem(QStringLiteral("Last 10 min"), 10 * minute);
    toggles->addWidget(heard_);

    view_->setObjectName(QStringLiteral("mapListView"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setIconSize(QSize(20, 20));
    view_->setWordWrap(false);
    view_->setSortingEnabled(true);
    view_->sortByColumn(StationListModel::Heard, Qt::AscendingOrder);
    view_->setColumnWidth(StationListModel::Symbol, 26);
    view_->setColumnWidth(StationListModel::Callsign, 86);
    view_->setColumnWidth(StationListModel::Heard, 52);
    view_->setColumnWidth(StationListModel::Distance, 50);
    view_->setColumnWidth(StationListModel::Bearing, 58);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(search_);
    layout->addLayout(toggles);
    layout->addWidget(view_, 1);

    connect(search_, &QLineEdit::textChanged, this, &StationListPane::filterChanged);
    connect(heard_, &QComboBox::currentIndexChanged, this, &StationListPane::filterChanged);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int station = model_->stationAt(index.row());
        if (station >= 0)
            emit stationChosen(station);
    });
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        const int station = model_->stationAt(index.row());
        if (station >= 0)
            emit stationFollowed(station);
    });
}

void StationListPane::setHome(std::optional<std::pair<double, double>> home)
{
    model_->setHome(home);
}

void StationListPane::filterChanged()
{
    StationListFilter filter;
    filter.search = search_->text().trimmed().toStdString();
    filter.moving = kinds_[0]->isChecked();
    filter.fixed = kinds_[1]->isChecked();
    filter.weather = kinds_[2]->isChecked();
    filter.objects = kinds_[3]->isChecked();
    filter.heardWithinDays = heard_->currentData().toDouble();
    const int current = model_->stationAt(view_->currentIndex().row());
    model_->setFilter(filter);
    if (const int row = model_->rowOf(current); row >= 0)
        view_->selectRow(row);
}

void StationListPane::refresh()
{
    const int current = model_->stationAt(view_->currentIndex().row());
    model_->refresh();
    if (const int row = model_->rowOf(current); row >= 0)
        view_->selectRow(row);
}
