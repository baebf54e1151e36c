/*
 * Shows the map's stations as a sortable, filterable table and reports a clicked or double-clicked
 * row as a station index. The model keeps its rows sorted in rows_, while placed_ holds each row
 * by station id with the key it was filed under, so it can be found again after the station
 * changed. A new filter, home or sort column rebuilds every row; a batch of changes moves single
 * rows, unless it is a reset or an age limit is set. The pane builds the filter from its widgets
 * and carries the current station by id across filter changes, refreshes and batches.
 */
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

// Age limits are counted in days, so a minute is 1/1440 of one.
constexpr double minute = 1.0 / 1440;

}  // namespace

StationListModel::StationListModel(const MapStations& stations, const Clock& clock,
                                   SymbolPicture picture, QObject* parent)
    : QAbstractTableModel(parent),
      stations_(stations),
      clock_(clock),
      picture_(std::move(picture)),
      rows_(RowOrder{this})
{ }

void StationListModel::setFilter(const StationListFilter& filter)
{
    filter_ = filter;
    refresh();
}

// Distance and bearing keys are worked out from home when a row is made, so a new home needs the
// rows made and sorted again, not just repainted.
void StationListModel::setHome(std::optional<std::pair<double, double>> home)
{
    home_ = home;
    refresh();
}

void StationListModel::refresh()
{
    beginResetModel();
    // Taken before the rows are read, because the filter judges ages against now_.
    now_ = clock_.nowUtc();
    readRows();
    endResetModel();
}

void StationListModel::applyChanges(const StationChangeBacklog::Taken& changes)
{
    // Time alone takes stations out of a heard-within list: that needs every row looked at.
    if (changes.reset || filter_.heardWithinDays > 0) {
        refresh();
        return;
    }
    now_ = clock_.nowUtc();
    // Removals go first, so an id that stands in both lists and is still in the map gets its row
    // back below.
    for (StationId id : changes.removed)
        removeRow(id);
    // A station written and then removed is no longer in the map model: it leaves too.
    for (StationId id : changes.written) {
        const int station = stations_.indexOf(id);
        if (station < 0 || !stationPasses(stations_.station(station), filter_, now_))
            removeRow(id);
        else
            placeRow(stations_.station(station));
    }
    // Every age moved on.
    if (!rows_.empty())
        emit dataChanged(index(0, Heard), index(int(rows_.size()) - 1, Heard), {Qt::DisplayRole});
}

// Fills in the key of the sorted column alone. Heard uses the time itself rather than the age, so
// kept keys stay comparable as time passes. Without a home every distance and bearing key is 0,
// and the order is left to the ids.
StationListModel::Row StationListModel::rowFor(const MapStation& s) const
{
    Row row;
    row.id = s.id;
    switch (sortColumn_) {
    case Callsign:
        row.name = s.name;
        break;
    case Heard:
        // The youngest first: the latest heard.
        row.key = -s.heardUtc;
        break;
    case Distance:
        row.key = home_ ? distanceKm(home_->first, home_->second, s.latitude, s.longitude) : 0;
        break;
    case Bearing:
        row.key = home_ ? bearingDegrees(home_->first, home_->second, s.latitude, s.longitude) : 0;
        break;
    case Kind:
    case Symbol:
        row.key = double(kindOf(s));
        break;
    default:
        break;
    }
    return row;
}

bool StationListModel::rowBefore(const Row& a, const Row& b) const
{
    int order = 0;
    if (sortColumn_ == Callsign) {
        // ASCII letters folded, every other byte as it is: the same in every locale.
        const bool less = std::lexicographical_compare(
            a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
            [](char c, char d) { return foldedStationChar(c) < foldedStationChar(d); });
        const bool greater = std::lexicographical_compare(
            b.name.begin(), b.name.end(), a.name.begin(), a.name.end(),
            [](char c, char d) { return foldedStationChar(c) < foldedStationChar(d); });
        // Names that differ only in the case of ASCII letters are neither less nor greater, so
        // they tie here.
        order = less ? -1 : greater ? 1 : 0;
    } else {
        order = a.key < b.key ? -1 : b.key < a.key ? 1 : 0;
    }
    if (order != 0)
        return sortOrder_ == Qt::AscendingOrder ? order < 0 : order > 0;
    // Ties go by ascending id in both sort directions. No two stations then compare equal, which
    // lets a rank point at exactly one row.
    return a.id < b.id;
}

// The row is found by the key kept in placed_, since the station itself may have changed or gone.
// An id without a row, such as one the filter kept out, is ignored.
void StationListModel::removeRow(StationId id)
{
    const auto found = placed_.find(id);
    if (found == placed_.end())
        return;
    const int row = int(rows_.rankOf(found->second));
    beginRemoveRows({}, row, row);
    rows_.eraseAt(std::size_t(row));
    placed_.erase(found);
    endRemoveRows();
}

// Files a station under its present key: a new one is inserted, a listed one is taken out and put
// back, and the view is told of a move only when its place changes.
void StationListModel::placeRow(const MapStation& station)
{
    Row fresh = rowFor(station);
    // Counted while the old row is still in, which is the numbering beginMoveRows expects. In A B
    // C D, a B (old 1) that now belongs after C gets destination 3; once the old B is erased, it
    // lands at row 2.
    const std::size_t destination = rows_.rankOf(fresh);
    const auto found = placed_.find(station.id);
    if (found == placed_.end()) {
        beginInsertRows({}, int(destination), int(destination));
        placed_.emplace(station.id, fresh);
        rows_.insert(std::move(fresh));
        endInsertRows();
        return;
    }
    // Must be read before found->second is overwritten: only the old key leads to the old place.
    const std::size_t old = rows_.rankOf(found->second);
    found->second = fresh;
    // Only a row whose place changes is moved; the view keeps its current row with it.
    const bool moves = destination != old && destination != old + 1;
    // Destinations old and old + 1 both leave the row where it is. beginMoveRows refuses them, and
    // endMoveRows must not follow a refused begin.
    if (moves)
        beginMoveRows({}, int(old), int(old), {}, int(destination));
    rows_.eraseAt(old);
    const std::size_t now = rows_.insert(std::move(fresh));
    if (moves)
        endMoveRows();
    // Sent even when the row stayed put, and for all columns: a change need not touch the sort key
    // to alter what the cells show.
    emit dataChanged(index(int(now), 0), index(int(now), ColumnCount - 1));
}

// 0 stands for no station; the row -1 of an invalid index ends up there too.
StationId StationListModel::idAt(int row) const
{
    return row >= 0 && row < int(rows_.size()) ? rows_.at(std::size_t(row)).id : 0;
}

// Goes through the id because the map may have renumbered its stations since the rows were read.
// The result is an index for use now, not one to keep.
int StationListModel::stationAt(int row) const
{
    const StationId id = idAt(row);
    return id == 0 ? -1 : stations_.indexOf(id);
}

// -1 also for a station that is on the map but that the filter keeps out of the list.
int StationListModel::rowOf(int station) const
{
    if (station < 0 || station >= stations_.count())
        return -1;
    const auto found = placed_.find(stations_.station(station).id);
    return found == placed_.end() ? -1 : int(rows_.rankOf(found->second));
}

// A valid parent asks for the children of a cell, and a flat table has none.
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
    // The Symbol column ends up here and has no title.
    default:
        return {};
    }
}

QVariant StationListModel::data(const QModelIndex& index, int role) const
{
    // A row can outlast its station until the next update; its cells are blank meanwhile.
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
        // Aged to now_, not to the moment of painting, so all rows agree and move on together with
        // each refresh or batch.
        return QString::fromStdString(ageText(now_ - s.heardUtc));
    case Distance:
        if (!home_)
            return QString();
        // Kept to one decimal: 12.34 km is scaled to 123.4, rounded to 123 and shown as 12.3.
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
    // The kept rows carry keys of the former column, so they cannot simply be put in another
    // order.
    sortColumn_ = column;
    sortOrder_ = order;
    // The stations as they are now: the map may have been rebuilt since the last refresh.
    refresh();
}

void StationListModel::readRows()
{
    std::vector<Row> rows;
    for (int station : selectStations(stations_, filter_, now_))
        rows.push_back(rowFor(stations_.station(station)));
    std::sort(rows.begin(), rows.end(),
              [this](const Row& a, const Row& b) { return rowBefore(a, b); });
    placed_.clear();
    placed_.reserve(rows.size());
    // Copied before the rows are moved into rows_. Both must hold the same keys, or later lookups
    // by rank would go astray.
    for (const Row& row : rows)
        placed_.emplace(row.id, row);
    rows_.assign(std::move(rows));
}

StationListPane::StationListPane(const MapStations& stations, const Clock& clock,
                                 StationListModel::SymbolPicture picture, QWidget* parent)
    : QWidget(parent),
      stations_(stations),
      model_(new StationListModel(stations, clock, std::move(picture), this)),
      search_(new QLineEdit(this)),
      heard_(new QComboBox(this)),
      view_(new QTableView(this))
{
    setObjectName(QStringLiteral("mapStationList"));
    search_->setObjectName(QStringLiteral("mapListSearch"));
    search_->setPlaceholderText(QStringLiteral("Callsign (* and ? as wildcards)"));
    search_->setClearButtonEnabled(true);
    // The order matters: filterChanged reads kinds_[0] to kinds_[3] as moving, fixed, weather and
    // objects.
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
        // Connected after setChecked, whose signal would otherwise run filterChanged while the
        // later buttons do not exist yet.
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
    // Ascending puts the latest heard on top, as the key is the negated time. This also sorts the
    // model, which reads its rows for the first time during this setup.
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
    // Connected once the box is filled: adding the first item already changes the current index
    // from -1 to 0.
    connect(heard_, &QComboBox::currentIndexChanged, this, &StationListPane::filterChanged);
    connect(view_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        const int station = model_->stationAt(index.row());
        if (station >= 0)
            emit stationChosen(station);
    });
    // The first click of a double click is reported by itself, so stationChosen comes before
    // stationFollowed.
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

// Serves every filter widget: whichever changed, the whole filter is read anew.
void StationListPane::filterChanged()
{
    StationListFilter filter;
    filter.search = search_->text().trimmed().toStdString();
    filter.moving = kinds_[0]->isChecked();
    filter.fixed = kinds_[1]->isChecked();
    filter.weather = kinds_[2]->isChecked();
    filter.objects = kinds_[3]->isChecked();
    // "All" carries 0, which applyChanges takes as no age limit, so batches can be applied row by
    // row. "Last hour" carries 60/1440, about 0.042 days.
    filter.heardWithinDays = heard_->currentData().toDouble();
    // Read before setFilter, whose model reset drops the view's current index.
    const StationId current = currentStationId();
    model_->setFilter(filter);
    selectStationId(current);
}

void StationListPane::refresh()
{
    const StationId current = currentStationId();
    model_->refresh();
    selectStationId(current);
}

void StationListPane::applyChanges(const StationChangeBacklog::Taken& changes)
{
    // A moved row keeps the view's current index with it; a removed one would hand it to a
    // neighbour, another station.
    const StationId current = currentStationId();
    model_->applyChanges(changes);
    // Selects again only if the current station was lost or replaced; a row that merely moved is
    // left alone.
    if (currentStationId() != current)
        selectStationId(current);
}

StationId StationListPane::currentStationId() const
{
    return model_->idAt(view_->currentIndex().row());
}

void StationListPane::selectStationId(StationId id)
{
    // By id: a rebuilt map gives the stations other indices.
    const int station = id == 0 ? -1 : stations_.indexOf(id);
    if (const int row = station < 0 ? -1 : model_->rowOf(station); row >= 0) {
        view_->selectRow(row);
    } else {
        // Clearing the selection leaves the current index in place, so that is reset as well;
        // otherwise currentStationId would go on naming a station that is not selected.
        view_->clearSelection();
        view_->setCurrentIndex({});
    }
}
