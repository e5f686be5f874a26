/*
 * Adapts a MemTable to Qt's table model. Rows are the table's record count; columns are the
 * declared GridColumns or, when none are declared, one per visible field. remap rebuilds the shown
 * columns and the fieldOf_ cache that maps each column to a field index, and it runs inside every
 * model reset so the cache follows the table's structure. setTable wires the table's change
 * signals to the matching model notifications. data and textAt then read each cell from the table
 * on demand.
 */
#include "widgets/MemTableModel.h"

#include <QBrush>

namespace orv {

MemTableModel::MemTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void MemTableModel::setTable(MemTable* t)
{
    // Returning early for the same table avoids a needless reset and keeps the existing
    // connections.
    if (table_ == t) return;
    beginResetModel();
    // Old connections are dropped first, so a previous table's signals no longer reset or notify
    // this model.
    for (auto& c : conns_) disconnect(c);
    conns_.clear();
    table_ = t;
    if (t) {
        conns_ << connect(t, &MemTable::structureChanged, this, [this] { reset(); });
        conns_ << connect(t, &MemTable::rowsReset, this, [this] { reset(); });
        conns_ << connect(t, &MemTable::rowChanged, this, [this](int row) {
            // A single notification covers the whole row, from the first shown column to the last.
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
        // The table has already changed when it tells us; the views only need the new shape.
        conns_ << connect(t, &MemTable::rowInserted, this, [this](int row) {
            beginInsertRows({}, row, row);
            endInsertRows();
        });
        conns_ << connect(t, &MemTable::rowRemoved, this, [this](int row) {
            beginRemoveRows({}, row, row);
            endRemoveRows();
        });
        // Once the table is gone, the reset makes views ask again for rows and columns; table_ is
        // a QPointer, so the model holds no dangling pointer.
        conns_ << connect(t, &QObject::destroyed, this, [this] { reset(); });
    }
    // remap also runs when t is null. Declared columns then stay, each mapped to field -1, so
    // their cells read as empty.
    remap();
    endResetModel();
}

void MemTableModel::setColumns(const QList<GridColumn>& cols)
{
    beginResetModel();
    columns_ = cols;
    remap();
    endResetModel();
}

void MemTableModel::reset()
{
    beginResetModel();
    remap();
    endResetModel();
}

void MemTableModel::remap()
{
    shown_ = columns_;
    fieldOf_.clear();
    MemTable* t = table_;
    // Columns are derived only when none are declared. A declared column whose field is missing is
    // kept with index -1.
    if (shown_.isEmpty() && t) {
        for (int i = 0; i < t->fieldCount(); ++i) {
            Field* f = t->field(i);
            if (!f->visible) continue;
            GridColumn c;
            c.field = f->fieldName();
            c.title = f->displayLabel.isEmpty() ? f->fieldName() : f->displayLabel;
            // A displayWidth of 12 gives 96 pixels; fields with no width get 100.
            c.width = f->displayWidth > 0 ? f->displayWidth * 8 : 100;
            shown_ << c;
        }
    }
    for (const auto& c : shown_) fieldOf_.push_back(t ? t->fieldIndex(c.field) : -1);
}

int MemTableModel::fieldIndexOf(int column) const
{
    return (column >= 0 && column < int(fieldOf_.size())) ? fieldOf_[column] : -1;
}

QString MemTableModel::fieldNameOf(int column) const
{
    return (column >= 0 && column < shown_.size()) ? shown_[column].field : QString();
}

int MemTableModel::rowCount(const QModelIndex& parent) const
{
    // An inactive table shows no rows, although its columns are still listed.
    if (parent.isValid() || !table_ || !table_->active()) return 0;
    return table_->recordCount();
}

int MemTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

QString MemTableModel::textAt(int row, int column) const
{
    const int col = fieldIndexOf(column);
    MemTable* t = table_;
    // Out-of-range rows, unmapped columns and null values all read as empty text.
    if (col < 0 || !t || row < 0 || row >= t->recordCount() || t->isNullAt(row, col)) return {};
    Field* f = t->field(col);
    switch (f->dataType()) {
    case FieldType::Money:
        // With no display format, 1234.5 reads "1.234,50": the mask's thousands comma and decimal
        // point come out as Money::format's Brazilian dot and comma.
        return t->moneyAt(row, col).format(f->displayFormat().isEmpty() ? QStringView(u"###,##0.00")
                                                                         : QStringView(f->displayFormat()));
    case FieldType::String:
    case FieldType::Memo: return t->stringAt(row, col).toString();
    // Boolean cells have no text; their check box comes from CheckStateRole.
    case FieldType::Boolean: return {};
    default: return t->displayTextAt(row, col);
    }
}

QVariant MemTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !table_) return {};
    const int col = fieldIndexOf(index.column());
    if (col < 0) return {};
    const FieldType type = table_->field(col)->dataType();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: // what completers match
    case Qt::ToolTipRole: return textAt(index.row(), index.column());
    case Qt::CheckStateRole:
        if (type != FieldType::Boolean) return {};
        // Any non-zero integer counts as checked.
        return table_->intAt(index.row(), col) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const Qt::Alignment a = shown_[index.column()].alignment;
        // A declared alignment wins, and AlignVCenter is added to it.
        if (a) return int(a | Qt::AlignVCenter);
        switch (type) {
        case FieldType::Integer:
        case FieldType::LargeInt:
        case FieldType::Money:
        case FieldType::Float: return int(Qt::AlignRight | Qt::AlignVCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    default: return {};
    }
}

QVariant MemTableModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || section < 0 || section >= shown_.size()) return {};
    if (role == Qt::DisplayRole) return shown_[section].title;
    return {};
}

Qt::ItemFlags MemTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without ItemIsEditable, views on this model cannot edit cells.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

} // namespace orv
