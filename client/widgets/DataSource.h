#pragma once
// A data source joins data-aware controls to a table, as the forms' DS* components do: controls
// name a field, the source names the table, and rebinding the source (an edit editor working on
// the browse list's row) moves every control to the new table at once.
#include "dataset/MemTable.h"

#include <QObject>
#include <QPointer>
#include <functional>

namespace orv {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject* parent = nullptr, MemTable* dataSet = nullptr);

    MemTable* dataSet() const { return dataSet_; }
    void setDataSet(MemTable* t);

    // Puts the table into edit state when it is browsing a row, so that typing into a control
    // edits the current record. False when the table cannot be edited (closed or empty).
    bool autoEdit();

    // Asks every bound control to write what it still holds into the record (controls that keep
    // a half-typed value until they lose the focus). Editors call it before posting.
    void updateRecord();

signals:
    void dataSetChanged();
    void updateRecordRequested();

private:
    QPointer<MemTable> dataSet_;
};

// The link of one control to one field of a data source. The control gives a refresh function
// (show the field's current value); the link calls it whenever the row, the state, the structure
// or the field's value changes, except while the control itself is writing.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* control, std::function<void()> refresh);

    void setDataSource(DataSource* ds);
    DataSource* dataSource() const { return ds_; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return fieldName_; }

    MemTable* table() const { return ds_ ? ds_->dataSet() : nullptr; }
    Field* field() const; // nullptr when unbound, closed or the field does not exist
    bool editing() const; // table in edit or insert state

    // Writes through 'write' after putting the table in edit state; no refresh of this control
    // happens meanwhile. Errors of the conversion are swallowed (the value stays in the control).
    bool write(const std::function<void(Field&)>& write);
    void refresh();

signals:
    void updateRecordRequested();

private:
    void rebind();
    std::function<void()> refresh_;
    QPointer<DataSource> ds_;
    QPointer<MemTable> bound_;
    QString fieldName_;
    QList<QMetaObject::Connection> conns_;
    bool writing_ = false;
};

} // namespace orv
