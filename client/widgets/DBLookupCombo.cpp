#include "widgets/DBLookupCombo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTableView>

namespace orv {

DBLookupCombo::DBLookupCombo(QWidget* parent)
    : QComboBox(parent), model_(new MemTableModel(this)), completer_(new QCompleter(this)),
      link_(new FieldLink(this, [this] { refreshFromField(); }))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Measuring every item for the size hint would walk the whole list.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(10);
    setMaxVisibleItems(10);
    programmatic_ = true;
    setModel(model_);
    programmatic_ = false;
    if (auto* lv = qobject_cast<QListView*>(view())) lv->setUniformItemSizes(true);

    completer_->setModel(model_);
    completer_->setCompletionColumn(0);
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setFilterMode(Qt::MatchContains);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    completer_->setMaxVisibleItems(10);
    if (auto* lv = qobject_cast<QListView*>(completer_->popup())) lv->setUniformItemSizes(true);
    setCompleter(completer_);
    // After the completer's own filter, so this one sees the popup's keys first.
    completer_->popup()->installEventFilter(this);
    connect(completer_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& idx) {
                // The completer's index belongs to its filtered proxy: find the row by text.
                const int row = findText(idx.data().toString(), Qt::MatchFixedString);
                if (row >= 0) userChose(row);
            });

    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { programmatic_ = true; });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        keysValid_ = false;
        showKey();
        programmatic_ = false;
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { keysValid_ = false; });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        keysValid_ = false;
        showKey();
    });
    connect(this, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (!programmatic_ && row >= 0) userChose(row);
    });
}

void DBLookupCombo::setListSource(DataSource* list, const QString& keyField, const QString& listFields)
{
    if (list_) disconnect(list_, nullptr, this, nullptr);
    list_ = list;
    keyField_ = keyField;
    QList<GridColumn> cols;
    for (const QString& f : listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        cols << GridColumn{f.trimmed(), f.trimmed(), 150};
    programmatic_ = true;
    model_->setColumns(cols);
    model_->setTable(list ? list->dataSet() : nullptr);
    programmatic_ = false;
    if (list_)
        connect(list_, &DataSource::dataSetChanged, this, [this] {
            programmatic_ = true;
            model_->setTable(list_->dataSet());
            programmatic_ = false;
        });
    if (cols.size() > 1) {
        // The chart chooser shows account and group side by side.
        auto* tv = new QTableView(this);
        tv->setSelectionBehavior(QAbstractItemView::SelectRows);
        tv->horizontalHeader()->hide();
        tv->verticalHeader()->hide();
        tv->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        tv->verticalHeader()->setDefaultSectionSize(20);
        tv->setShowGrid(false);
        tv->setWordWrap(false);
        programmatic_ = true;
        setView(tv);
        for (int i = 0; i < cols.size(); ++i)
            tv->setColumnWidth(i, 220);
        tv->setMinimumWidth(220 * int(cols.size()) + 20);
        programmatic_ = false;
    }
    keysValid_ = false;
    showKey();
}

void DBLookupCombo::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

void DBLookupCombo::rebuildKeys()
{
    rowOfKey_.clear();
    MemTable* t = model_->table();
    if (t && t->active()) {
        const int col = t->fieldIndex(keyField_);
        if (col >= 0) {
            const int n = t->recordCount();
            rowOfKey_.reserve(n);
            for (int r = 0; r < n; ++r)
                if (!t->isNullAt(r, col)) rowOfKey_.insert(t->intAt(r, col), r);
        }
    }
    // insert() keeps the last duplicate; a key appears once in practice.
    keysValid_ = true;
}

void DBLookupCombo::showKey()
{
    if (!keysValid_) rebuildKeys();
    const int row = rowOfKey_.value(key_, -1);
    const bool was = programmatic_;
    programmatic_ = true;
    setCurrentIndex(row);
    if (row < 0) setEditText(QString());
    programmatic_ = was;
}

void DBLookupCombo::setKeyValue(qint64 key)
{
    key_ = key;
    showKey();
    if (link_->editing()) link_->write([key](Field& f) { f.setAsLargeInt(key); });
    emit keyValueChanged(key_);
}

void DBLookupCombo::userChose(int row)
{
    MemTable* t = model_->table();
    if (!t) return;
    const int col = t->fieldIndex(keyField_);
    if (col < 0 || row < 0 || row >= t->recordCount()) return;
    const qint64 key = t->intAt(row, col);
    if (key == key_ && currentIndex() == row) {
        if (lineEdit() && lineEdit()->text() != itemText(row)) setEditText(itemText(row));
        return;
    }
    key_ = key;
    showKey();
    link_->write([key](Field& f) { f.setAsLargeInt(key); });
    emit keyValueChanged(key_);
}

QString DBLookupCombo::displayText() const
{
    const int row = currentIndex();
    return row >= 0 ? model_->textAt(row, 0) : QString();
}

void DBLookupCombo::refreshFromField()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    const qint64 k = (f && !f->isNull()) ? f->asLargeInt() : -1;
    if (k == key_ && currentIndex() == rowOfKey_.value(k, -1)) return;
    key_ = k;
    showKey();
    emit keyValueChanged(key_);
}

void DBLookupCombo::focusOutEvent(QFocusEvent* e)
{
    // Typed text that names no row gives the field back its chosen value.
    if (lineEdit()) {
        const QString typed = lineEdit()->text();
        if (typed.trimmed().isEmpty()) {
            if (key_ != -1) setKeyValue(-1);
        } else if (typed != displayText()) {
            const int row = rowForTyped(typed);
            if (row >= 0)
                userChose(row);
            else
                showKey();
        }
    }
    QComboBox::focusOutEvent(e);
}

int DBLookupCombo::rowForTyped(const QString& typed) const
{
    // The whole name, else the first name that starts with what was typed, else the first one the
    // list offered while typing (it matches anywhere in the name): "VEN" then Enter picks "VENDAS".
    int row = findText(typed, Qt::MatchFixedString);
    if (row < 0) row = findText(typed, Qt::MatchStartsWith);
    if (row < 0 && completer_->completionPrefix() == typed && completer_->completionCount() > 0)
        row = findText(completer_->completionModel()->index(0, 0).data().toString(), Qt::MatchFixedString);
    return row;
}

bool DBLookupCombo::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == completer_->popup() && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
            !completer_->popup()->currentIndex().isValid()) {
            // Enter on the list offered while typing, with no line picked: it closes and the
            // field takes what was typed as Enter in the field would (the match, then the next
            // field). The completer alone would only close the list.
            completer_->popup()->hide();
            if (QWidget* field = completer_->widget()) {
                QKeyEvent again(QEvent::KeyPress, key, static_cast<QKeyEvent*>(e)->modifiers());
                QApplication::sendEvent(field, &again);
            }
            return true;
        }
    }
    return QComboBox::eventFilter(watched, e);
}

void DBLookupCombo::keyPressEvent(QKeyEvent* e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && lineEdit()) {
        const QString typed = lineEdit()->text();
        if (!typed.trimmed().isEmpty() && typed != displayText()) {
            const int row = rowForTyped(typed);
            if (row >= 0) userChose(row);
        }
        e->ignore(); // Enter moves on (Enter as Tab)
        return;
    }
    QComboBox::keyPressEvent(e);
}

} // namespace orv
