/*
 * DataSource keeps a guarded pointer to one table and relays two notifications; FieldLink follows
 * a DataSource, rewires itself to whatever table the source holds, and calls the control's refresh
 * callback on row, state, structure or field changes. Controls change the record through write(),
 * which enters edit state first and sets writing_ so the refresh caused by their own change does
 * not overwrite what they hold.
 */
#include "widgets/DataSource.h"

namespace orv {

DataSource::DataSource(QObject* parent, MemTable* dataSet) : QObject(parent), dataSet_(dataSet) {}

void DataSource::setDataSet(MemTable* t)
{
    // Setting the same table emits nothing, so bound links are not rebound for no change.
    if (dataSet_ == t) return;
    dataSet_ = t;
    emit dataSetChanged();
}

bool DataSource::autoEdit()
{
    MemTable* t = dataSet_;
    if (!t || !t->active()) return false;
    if (t->state() == TableState::Edit || t->state() == TableState::Insert) return true;
    // A browsing table with no rows has no record to put into edit state, so typing cannot edit
    // anything.
    if (t->isEmpty()) return false;
    t->edit();
    return true;
}

void DataSource::updateRecord()
{
    emit updateRecordRequested();
}

FieldLink::FieldLink(QObject* control, std::function<void()> refresh)
    : QObject(control), refresh_(std::move(refresh))
{
}

void FieldLink::setDataSource(DataSource* ds)
{
    if (ds_ == ds) return;
    // Drops every connection from the old source to this link, so its table changes no longer
    // rebind it.
    if (ds_) disconnect(ds_, nullptr, this, nullptr);
    ds_ = ds;
    if (ds_) {
        connect(ds_, &DataSource::dataSetChanged, this, &FieldLink::rebind);
        connect(ds_, &DataSource::updateRecordRequested, this, &FieldLink::updateRecordRequested);
    }
    rebind();
}

void FieldLink::setFieldName(const QString& name)
{
    fieldName_ = name;
    refresh();
}

Field* FieldLink::field() const
{
    MemTable* t = table();
    if (!t || fieldName_.isEmpty()) return nullptr;
    return t->findField(fieldName_);
}

bool FieldLink::editing() const
{
    MemTable* t = table();
    return t && (t->state() == TableState::Edit || t->state() == TableState::Insert);
}

bool FieldLink::write(const std::function<void(Field&)>& fn)
{
    // Without a source or a resolvable field nothing is written and the table is not put into edit
    // state.
    if (!ds_ || !field()) return false;
    writing_ = true;
    bool ok = false;
    try {
        if (ds_->autoEdit()) {
            // The field is looked up again after autoEdit, and fn runs only when it still
            // resolves.
            if (Field* f = field()) {
                fn(*f);
                ok = true;
            }
        }
    } catch (const std::exception&) {
        // A conversion that throws leaves the record unchanged as far as fn got, and the false
        // result is how the control learns it.
        ok = false;
    }
    writing_ = false;
    return ok;
}

void FieldLink::refresh()
{
    if (!writing_ && refresh_) refresh_();
}

void FieldLink::rebind()
{
    // Old connections go first, so switching tables never leaves two tables refreshing the same
    // control.
    for (auto& c : conns_) disconnect(c);
    conns_.clear();
    bound_ = table();
    if (MemTable* t = bound_) {
        auto r = [this] { refresh(); };
        conns_ << connect(t, &MemTable::structureChanged, this, r);
        conns_ << connect(t, &MemTable::rowsReset, this, r);
        conns_ << connect(t, &MemTable::rowChanged, this, r);
        conns_ << connect(t, &MemTable::rowRemoved, this, r);
        conns_ << connect(t, &MemTable::currentRowChanged, this, r);
        conns_ << connect(t, &MemTable::stateChanged, this, r);
        // Value changes of other columns are ignored; only the column of this link's field
        // refreshes the control.
        conns_ << connect(t, &MemTable::fieldValueChanged, this, [this](int col) {
            Field* f = field();
            if (f && f->index() == col) refresh();
        });
        conns_ << connect(t, &QObject::destroyed, this, [this] { rebind(); });
    }
    // Refreshes at once so the control shows the new table's current value without waiting for a
    // signal.
    refresh();
}

} // namespace orv
