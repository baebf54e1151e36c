#include "platform/StationTableModel.h"

#include "base/RunsFromBottom.h"
#include "platform/QtLocaleTexts.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringDecoder>

#include <unordered_set>

namespace {

QStringList nonEmptyLines(const QString& text)
{
    // CR LF stands first in the pattern so that the pair counts as one break. Text such as "a", CR
    // LF, CR LF, " b " gives the two lines "a" and "b".
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines;
    for (const QString& line : text.split(lineBreak)) {
        if (!line.trimmed().isEmpty())
            lines.append(line.trimmed());
    }
    return lines;
}

// A colour cell holds 24-bit RGB with red in the low byte.
QColor colourFromCell(const QString& text)
{
    bool ok = false;
    const long value = text.toLong(&ok);
    // The invalid colour returned here makes data() show no swatch. In range, 255 gives pure red
    // and 65280 (0x00FF00) pure green.
    if (!ok || value < 0 || value > 0xFFFFFF)
        return {};
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

}  // namespace

StationTableModel::StationTableModel(StationTable& table, const QLocale& locale, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      locale_(locale)
{
    showTableAnew();
    table_.setObserver(this);
}

StationTableModel::~StationTableModel()
{
    // The table would otherwise go on calling a destroyed observer. The model holds the table by
    // reference, so the table must outlive it.
    table_.setObserver(nullptr);
}

bool StationTableModel::isCheckBoxColumn(int tableColumn)
{
    return tableColumn == StationColumn::Monitor || tableColumn == StationColumn::Track;
}

QString StationTableModel::cellText(const std::string& bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of leaving it for a next
    // call, so a lone byte 0xE9 falls through to Latin-1 and becomes one character.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder converts only when its result is turned into a QString, so that has to happen
    // before hasError() is asked.
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text;
}

int StationTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int StationTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : StationColumn::Count;
}

QString StationTableModel::displayText(int tableRow, int tableColumn) const
{
    const QString text = cellText(table_.cell(tableRow, tableColumn));
    if (tableColumn == StationColumn::Description)
        return nonEmptyLines(text).join(QStringLiteral(" | "));
    if (StationTable::isNumericColumn(tableColumn))
        return QtLocaleTexts::localizedNumberText(text, locale_);
    return text;
}

QVariant StationTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int tableRow = tableRowOf(index.row());
    const int tableColumn = index.column() + 1;
    if (tableRow == 0)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        if (isCheckBoxColumn(tableColumn))
            return {};
        return displayText(tableRow, tableColumn);
    case Qt::CheckStateRole:
        if (!isCheckBoxColumn(tableColumn))
            return {};
        return table_.cell(tableRow, tableColumn) == "1" ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        if (tableColumn == StationColumn::Name && nameToolTip) {
            const QString tip = nameToolTip(tableRow);
            if (!tip.isEmpty())
                return tip;
        }
        if (tableColumn == StationColumn::Description || tableColumn == StationColumn::Line) {
            // Text from the air: escaped, so that a tag in a packet never renders as markup.
            const QStringList lines = nonEmptyLines(cellText(table_.cell(tableRow, tableColumn)));
            if (lines.isEmpty())
                return {};
            QStringList escaped;
            for (const QString& line : lines)
                escaped.append(line.toHtmlEscaped());
            return QStringLiteral("<qt>") + escaped.join(QStringLiteral("<br>")) +
                   QStringLiteral("</qt>");
        }
        return {};
    case Qt::DecorationRole:
        if (tableColumn == StationColumn::Colour) {
            const QColor colour = colourFromCell(cellText(table_.cell(tableRow, tableColumn)));
            if (colour.isValid())
                return colour;
        }
        return {};
    case Qt::TextAlignmentRole:
        if (StationTable::isNumericColumn(tableColumn))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case CellTextRole:
        return cellText(table_.cell(tableRow, tableColumn));
    default:
        return {};
    }
}

QVariant StationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section < 0 || section >= StationColumn::Count)
        return {};
    // The header texts count from 0 like Qt's sections, so no shift is needed here, unlike for
    // cells.
    const std::string_view header = StationTable::headerTexts()[std::size_t(section)];
    return QString::fromLatin1(header.data(), qsizetype(header.size()));
}

Qt::ItemFlags StationTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckBoxColumn(index.column() + 1))
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

bool StationTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int tableRow = tableRowOf(index.row());
    const int tableColumn = index.column() + 1;
    if (tableRow == 0 || !isCheckBoxColumn(tableColumn))
        return false;
    const bool checked = value.value<Qt::CheckState>() == Qt::Checked;
    table_.setCell(tableRow, tableColumn, checked ? "1" : "0");
    emit buttonClicked(tableColumn, tableRow);
    return true;
}

void StationTableModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    sorting_ = true;
    table_.sortByColumn(column + 1, order == Qt::AscendingOrder);
    sorting_ = false;
    showTableAnew();
    // Rows are no longer where they were; nothing keeps a persistent index into them.
    const QModelIndexList persistent = persistentIndexList();
    changePersistentIndexList(persistent, QModelIndexList(persistent.size()));
    emit layoutChanged();
}

int StationTableModel::tableRowOf(int modelRow) const
{
    if (modelRow < 0 || std::size_t(modelRow) >= shown_.size())
        return 0;
    const StationId id = shown_[std::size_t(modelRow)];
    // Between batches the rows stand where the view thinks; only inside one may they differ.
    if (table_.record(modelRow + 1).id == id)
        return modelRow + 1;
    return table_.rowOfId(id);
}

void StationTableModel::showTableAnew()
{
    shown_.clear();
    shown_.reserve(std::size_t(table_.rowCount()));
    for (int row = 1; row <= table_.rowCount(); ++row)
        shown_.push_back(table_.record(row).id);
}

void StationTableModel::stationsChanged(const StationChanges& changes)
{
    // A refill that moved rows but wrote no other line lists nothing: only a received line's
    // empty batch says that nothing changed.
    if (changes.empty() && changes.received)
        return;
    const auto reset = [this] {
        beginResetModel();
        showTableAnew();
        endResetModel();
    };
    if (changes.reset || !removeShown(changes.removed) || !tableExtendsShown(changes)) {
        reset();
        return;
    }
    const int shownRows = static_cast<int>(shown_.size());
    const int tableRows = table_.rowCount();
    if (tableRows > shownRows) {
        beginInsertRows(QModelIndex(), shownRows, tableRows - 1);
        for (int row = shownRows + 1; row <= tableRows; ++row)
            shown_.push_back(table_.record(row).id);
        endInsertRows();
    }
    // A station written again by a refill comes as added, but its row was shown already.
    for (const std::vector<StationId>* ids : {&changes.changed, &changes.added}) {
        for (StationId id : *ids) {
            const int row = table_.rowOfId(id);
            if (row >= 1 && row <= shownRows)
                emit dataChanged(index(row - 1, 0), index(row - 1, StationColumn::Count - 1));
        }
    }
}

bool StationTableModel::removeShown(const std::vector<RemovedStation>& removed)
{
    if (removed.empty())
        return true;
    if (removed.size() > StationTable::removalRunLimit)
        return false;
    std::unordered_set<StationId> leaving;
    for (const RemovedStation& station : removed)
        leaving.insert(station.id);
    std::vector<int> rows;
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (leaving.contains(shown_[i]))
            rows.push_back(static_cast<int>(i));
    forEachRunFromBottom(rows, [this](int first, int last) {
        removingRows_ = true;
        beginRemoveRows(QModelIndex(), first, last);
        shown_.erase(shown_.begin() + first, shown_.begin() + last + 1);
        endRemoveRows();
        removingRows_ = false;
    });
    return true;
}

bool StationTableModel::tableExtendsShown(const StationChanges& changes) const
{
    const std::size_t shownRows = shown_.size();
    const std::size_t tableRows = std::size_t(table_.rowCount());
    if (tableRows < shownRows)
        return false;
    if (changes.received) {
        // A received line writes one station in place, adds one at the bottom or removes
        // some: the rows shown keep their order, and the new ones are the stations added.
        std::size_t below = 0;
        for (StationId id : changes.added)
            if (std::size_t(table_.rowOfId(id)) > shownRows)
                ++below;
        return below == tableRows - shownRows;
    }
    // Anything else (a refill, a restore, a batch of the window's own) may have moved rows.
    for (std::size_t i = 0; i < shownRows; ++i)
        if (table_.record(int(i) + 1).id != shown_[i])
            return false;
    return true;
}

void StationTableModel::cellEdited(int row, int)
{
    // Edits outside a line (the grid's check boxes, the Track box's one-at-a-time rule, the
    // waypoint numbers the map output writes) make no batch: the row repaints here.
    const int modelRow = row - 1;
    if (modelRow < 0 || std::size_t(modelRow) >= shown_.size() ||
        shown_[std::size_t(modelRow)] != table_.record(row).id)
        return;  // not shown yet: the batch that adds it shows it
    emit dataChanged(index(modelRow, 0), index(modelRow, StationColumn::Count - 1));
}

void StationTableModel::rowsReordered()
{
    // A sort moves rows without changing any station, so no batch tells of it.
    if (sorting_)
        return;
    if (std::size_t(table_.rowCount()) != shown_.size()) {
        // Sorted while a batch is under way (a rebuild): the rows are not those shown.
        beginResetModel();
        showTableAnew();
        endResetModel();
        return;
    }
    emit layoutAboutToBeChanged();
    showTableAnew();
    const QModelIndexList persistent = persistentIndexList();
    changePersistentIndexList(persistent, QModelIndexList(persistent.size()));
    emit layoutChanged();
}
