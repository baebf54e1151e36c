#pragma once

#include "map/StationList.h"

#include <QAbstractTableModel>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class Clock;
class MapStations;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;
struct StationSymbol;

// The stations of the map as rows: symbol, callsign, last heard, distance and bearing from
// home, kind. Rebuilt as a whole from the map's stations in batches, filtered and sorted.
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
    void sortRows();
    void takeIds();

    const MapStations& stations_;
    const Clock& clock_;
    SymbolPicture picture_;
    StationListFilter filter_;
    std::optional<std::pair<double, double>> home_;
    std::vector<int> rows_;
    std::vector<StationId> ids_;  // of the rows' stations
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
