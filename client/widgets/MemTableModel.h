#pragma once
// Item model over a table's visible rows (sorted and filtered), read straight from the table's
// storage: nothing is copied, so a million rows cost the model nothing until they are shown.
#include "widgets/DataSource.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace orv {

struct GridColumn {
    QString field;
    QString title;
    int width = 64;
    Qt::Alignment alignment = {}; // none: numbers right, the rest left
};

class MemTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit MemTableModel(QObject* parent = nullptr);

    void setTable(MemTable* t);
    MemTable* table() const { return table_; }
    // Declared columns; none declared shows every visible field with its display label.
    void setColumns(const QList<GridColumn>& cols);
    const QList<GridColumn>& columns() const { return columns_; }
    int fieldIndexOf(int column) const; // -1 when the field is missing
    QString fieldNameOf(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    QString textAt(int row, int column) const;

private:
    void remap();
    void reset();
    QPointer<MemTable> table_;
    QList<GridColumn> columns_;
    QList<GridColumn> shown_; // declared, or derived from the fields
    std::vector<int> fieldOf_;
    QList<QMetaObject::Connection> conns_;
};

} // namespace orv
