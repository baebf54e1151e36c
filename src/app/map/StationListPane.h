#pragma once

#include "map/MapStations.h"
#include "map/RankedList.h"
#include "map/StationChangeBacklog.h"
#include "map/StationList.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class Clock;
class MapStations;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;
struct StationSymbol;

// The stations of the map as rows: symbol, callsign, last heard, distance and bearing from
// home, kind, filtered and sorted. Read as a whole on a refresh; between refreshes the rows of
// the stations that changed are inserted, changed, moved or removed by id, the others left
// as they are.
class StationListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Symbol, Callsign, Heard, Distance, Bearing, Kind, ColumnCount };
    using SymbolPicture = std::function<QPixmap(const StationSymbol&)>;

    StationListModel(const MapStations& stations, const Clock& clock, SymbolPicture picture,
                     QObject* parent = nullptr);

    void setFilter(const StationListFilter& filter);
    const StationListFilter& filter() const { return filter_; }
    void setHome(std::optional<std::pair<double, double>> home);
    // Takes the stations as they are now.
    void refresh();
    // Takes the stations changed since the last refresh or call, as the map model has them now.
    void applyChanges(const StationChangeBacklog::Taken& changes);
    // The map's index of the station in that row; -1 outside the list or when the station left
    // the map since the last refresh. Rows hold their stations by id: a rebuilt map gives the
    // stations other indices, and a row never shows another station meanwhile.
    int stationAt(int row) const;
    StationId idAt(int row) const;
    int rowOf(int station) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

private:
    struct Row {
        double key = 0;
        std::string name;  // the key when sorted by callsign
        StationId id = 0;
    };
    Row rowFor(const MapStation& station) const;
    // The order of the rows: by the sort key, equal keys by id.
    bool rowBefore(const Row& a, const Row& b) const;
    // Reads every row anew from the map, in order.
    void readRows();
    void removeRow(StationId id);
    void placeRow(const MapStation& station);

    const MapStations& stations_;
    const Clock& clock_;
    SymbolPicture picture_;
    StationListFilter filter_;
    std::optional<std::pair<double, double>> home_;
    struct RowOrder {
        const StationListModel* model;
        bool operator()(const Row& a, const Row& b) const { return model->rowBefore(a, b); }
    };
    RankedList<Row, RowOrder> rows_;
    // Each listed station's row as it was placed, to find it again by its old key.
    std::unordered_map<StationId, Row> placed_;
    int sortColumn_ = Heard;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;  // the youngest age, the newest, first
    double now_ = 0;
};

// The pane beside the map: a callsign search, kind and time toggles, and the list. A click
// on a row asks to centre the map on that station, a double-click to follow it.
class StationListPane final : public QWidget {
    Q_OBJECT
public:
    StationListPane(const MapStations& stations, const Clock& clock,
                    StationListModel::SymbolPicture picture, QWidget* parent = nullptr);

    StationListModel* model() const { return model_; }
    QTableView* view() const { return view_; }
    void setHome(std::optional<std::pair<double, double>> home);
    // Shows the stations as they are now, keeping the current row's station.
    void refresh();
    // Shows what changed since the last refresh or call, keeping the current row's station.
    void applyChanges(const StationChangeBacklog::Taken& changes);
    // The station of the current row, by id; 0 when no row is current.
    StationId currentStationId() const;

signals:
    void stationChosen(int station);
    void stationFollowed(int station);

private:
    void filterChanged();
    void selectStationId(StationId id);

    const MapStations& stations_;
    StationListModel* model_;
    QLineEdit* search_;
    QToolButton* kinds_[4];
    QComboBox* heard_;
    QTableView* view_;
};
