/*
 * Binds a read-only QTableView to a DataSource's table through a MemTableModel and keeps the
 * grid's current row and the table's cursor in step in both directions. setDataSource follows
 * dataSetChanged into rebind, which gives the model the new table and listens to its
 * currentRowChanged. followTable moves the selection to recNo, and currentChanged moves recNo to
 * the row the user picked. The syncing_ flag stops each direction from echoing back into the
 * other.
 */
#include "widgets/DBGrid.h"

#include <QHeaderView>

namespace orv {

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), model_(new MemTableModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setSortingEnabled(false); // sorting belongs to the table's indexes, not to the view
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QPalette pal = palette();
    pal.setColor(QPalette::AlternateBase, QColor(255, 251, 240)); // cream
    setPalette(pal);

    QHeaderView* v = verticalHeader();
    v->hide();
    v->setMinimumSectionSize(20);
    v->setSectionResizeMode(QHeaderView::Fixed); // never per-row sizing: a million rows must stay cheap
    v->setDefaultSectionSize(20);

    QHeaderView* h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setMouseTracking(true);
    h->setAttribute(Qt::WA_Hover);
    h->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The click reports both the column position and its field name, so listeners need not ask the
    // model.
    connect(h, &QHeaderView::sectionClicked, this,
            [this](int section) { emit titleClicked(section, model_->fieldNameOf(section)); });

    // A reset (new search result, sort, filter) keeps the column widths the user or the form set.
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Widths are saved by position; the modelReset handler puts them back only when the column
        // count is unchanged.
        savedWidths_.clear();
        for (int i = 0; i < horizontalHeader()->count(); ++i) savedWidths_ << columnWidth(i);
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        if (savedWidths_.size() == model_->columnCount())
            for (int i = 0; i < savedWidths_.size(); ++i) setColumnWidth(i, savedWidths_[i]);
        followTable();
    });
}

void DBGrid::setDataSource(DataSource* ds)
{
    // Removes every connection from the old source to this grid, so it can no longer trigger
    // rebind.
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) connect(ds_, &DataSource::dataSetChanged, this, &DBGrid::rebind);
    rebind();
}

void DBGrid::rebind()
{
    // Drops the previous table's cursor connection first; otherwise a replaced table would still
    // move this grid's selection.
    disconnect(rowConn_);
    MemTable* t = ds_ ? ds_->dataSet() : nullptr;
    model_->setTable(t);
    if (t) rowConn_ = connect(t, &MemTable::currentRowChanged, this, &DBGrid::followTable);
    followTable();
}

void DBGrid::setColumns(const QList<GridColumn>& cols)
{
    savedWidths_.clear();
    model_->setColumns(cols);
    // Runs after the model takes the columns, so these widths win over any restored by a reset.
    for (int i = 0; i < cols.size(); ++i) setColumnWidth(i, cols[i].width);
}

int DBGrid::columnsWidth() const
{
    int sum = 0;
    for (int i = 0; i < model_->columnCount(); ++i) sum += columnWidth(i);
    return sum;
}

void DBGrid::setTitleFont(const QFont& f)
{
    horizontalHeader()->setFont(f);
}

void DBGrid::resizeEvent(QResizeEvent* e)
{
    QTableView::resizeEvent(e);
    emit resized();
}

void DBGrid::followTable()
{
    MemTable* t = model_->table();
    if (!t || syncing_) return;
    // An inactive table gives -1, which takes the else branch and clears the selection.
    const int row = t->active() ? t->recNo() : -1;
    syncing_ = true;
    if (row >= 0 && row < model_->rowCount()) {
        // Keeps the current column; with no current index, column() is -1 and max gives 0.
        const QModelIndex idx = model_->index(row, std::max(0, currentIndex().column()));
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        selectionModel()->clearSelection();
    }
    syncing_ = false;
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    MemTable* t = model_->table();
    // When followTable set the current index, syncing_ is true and nothing is written back.
    if (syncing_ || !t || !current.isValid() || !t->active()) return;
    if (current.row() == t->recNo()) return;
    syncing_ = true;
    // An exception from setRecNo is caught here and does not leave this view callback.
    try {
        t->setRecNo(current.row());
    } catch (const std::exception&) {
    }
    syncing_ = false;
}

} // namespace orv
