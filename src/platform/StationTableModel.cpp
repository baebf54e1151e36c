#include "platform/StationTableModel.h"

#include "platform/QtLocaleTexts.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QStringList nonEmptyLines(const QString& text)
{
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
    table_.setObserver(this);
}

StationTableModel::~StationTableModel()
{
    table_.setObserver(nullptr);
}

bool StationTableModel::isCheckBoxColumn(int tableColumn)
{
    return tableColumn == StationColumn::Monitor || tableColumn == StationColumn::Track;
}

QString StationTableModel::cellText(const std::string& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (utf8.hasError())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return text;
}

int StationTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : table_.rowCount();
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
    const int tableRow = index.row() + 1;
    const int tableColumn = index.column() + 1;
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
    const int tableRow = index.row() + 1;
    const int tableColumn = index.column() + 1;
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid) ||
        !isCheckBoxColumn(tableColumn))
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
    // Rows are no longer where they were; nothing keeps a persistent index into them.
    const QModelIndexList persistent = persistentIndexList();
    changePersistentIndexList(persistent, QModelIndexList(persistent.size()));
    emit layoutChanged();
}

void StationTableModel::rowAboutToBeAdded(int row)
{
    beginInsertRows(QModelIndex(), row - 1, row - 1);
}

void StationTableModel::rowAdded(int)
{
    endInsertRows();
}

void StationTableModel::rowChanged(int row)
{
    emit dataChanged(index(row - 1, 0), index(row - 1, StationColumn::Count - 1));
}

void StationTableModel::rowsReordered()
{
    if (sorting_)
        return;
    emit layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    changePersistentIndexList(persistent, QModelIndexList(persistent.size()));
    emit layoutChanged();
}

void StationTableModel::tableAboutToBeCleared()
{
    beginResetModel();
}

void StationTableModel::tableCleared()
{
    endResetModel();
}

void StationTableModel::rowsAboutToBeRemoved(int first, int last)
{
    removingRows_ = true;
    beginRemoveRows(QModelIndex(), first - 1, last - 1);
}

void StationTableModel::rowsRemoved(int, int)
{
    endRemoveRows();
    removingRows_ = false;
}
