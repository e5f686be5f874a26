#pragma once
// The read-only data grid of the browse and query forms: whole-row selection following the
// table's cursor, clickable hot-tracked titles, resizable columns, fixed 20-pixel rows and cream
// alternate rows. Virtual: rows are read from the table only when painted.
#include "widgets/MemTableModel.h"

#include <QTableView>

namespace orv {

class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(DataSource* ds);
    DataSource* dataSource() const { return ds_; }
    void setColumns(const QList<GridColumn>& cols); // also sets the widths
    MemTableModel* tableModel() const { return model_; }
    int columnCountShown() const { return model_->columnCount(); }
    QString fieldNameOf(int column) const { return model_->fieldNameOf(column); }
    // Sum of the column widths.
    int columnsWidth() const;
    // Title font of every column (branches use bold underlined Verdana).
    void setTitleFont(const QFont& f);

signals:
    void titleClicked(int column, const QString& fieldName);
    void resized(); // after the viewport took its new size

protected:
    void resizeEvent(QResizeEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void followTable();
    void rebind();
    MemTableModel* model_;
    QPointer<DataSource> ds_;
    QList<int> savedWidths_;
    QMetaObject::Connection rowConn_;
    bool syncing_ = false;
};

} // namespace orv
