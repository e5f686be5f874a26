#pragma once
// Drop-down lookup combo: the list comes from one table (key field and one or more shown fields),
// the chosen key is written to a field of the host record. Typing filters the list (any part of
// the first shown field, ignoring case); -1 means nothing chosen.
#include "widgets/MemTableModel.h"

#include <QComboBox>
#include <QHash>

class QCompleter;

namespace orv {

class DBLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DBLookupCombo(QWidget* parent = nullptr);

    // The list: table, key field, shown fields separated by ";" (several become columns).
    void setListSource(DataSource* list, const QString& keyField, const QString& listFields);
    // The host record's field that holds the key.
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    void setRowsShown(int n) { setMaxVisibleItems(n); }

    // Chosen key; -1 when nothing is chosen.
    qint64 keyValue() const { return key_; }
    // Chooses the row with that key (-1 or an unknown key shows nothing). Writes the key to the
    // bound field when its table is being edited, like a choice of the user.
    void setKeyValue(qint64 key);
    // Text of the first shown field of the chosen row ("" when nothing is chosen).
    QString displayText() const;
    QString keyFieldName() const { return keyField_; }

signals:
    void keyValueChanged(qint64 key); // by the user or by setKeyValue

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void refreshFromField();
    void rebuildKeys();
    void showKey(); // positions the combo on key_ without writing
    void userChose(int row);
    int rowForTyped(const QString& typed) const; // the row typed text stands for, -1 if none
    MemTableModel* model_;
    QCompleter* completer_;
    FieldLink* link_;
    QPointer<DataSource> list_;
    QString keyField_;
    QHash<qint64, int> rowOfKey_;
    bool keysValid_ = false;
    qint64 key_ = -1;
    bool programmatic_ = false;
};

} // namespace orv
