#pragma once
// Data-aware controls: each shows one field of the current row of its data source and writes the
// user's changes into it (putting the table in edit state first). Unbound, they work as plain
// controls (the filter fields of browse and report forms).
#include "Money.h"
#include "widgets/Digitacao.h"
#include "widgets/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QWidget>

class QButtonGroup;
class QToolButton;

namespace orv {

enum class CharCase { Normal, Upper, Lower };

// Text edit: upper/lower case forced while typing, length limit (the field's size when none is
// given), optional input mask and password echo.
class DBEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBEdit(QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    void setCharCase(CharCase c);
    CharCase charCase() const { return case_; }
    // Explicit limit; 0 takes the bound string field's size (or no limit).
    void setMaxChars(int n);

private:
    void refresh();
    void onEdited(const QString& text);
    QString applyCase(const QString& s) const;
    FieldLink* link_;
    CharCase case_ = CharCase::Normal;
    int maxChars_ = 0;
    QString mascara_;    // the input mask the form set
    QString semMascara_; // the text shown without it (it does not fit the mask)
};

// Date edit "dd/mm/yyyy" with a calendar button. A valid date is written at once however it was
// typed ("5/3/2027", "05032027", "05/03/27"); a cleared edit writes null; anything else is an
// error the control keeps until it is corrected (erro(), and the focus stays).
class DBDateEdit : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged USER true)
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    QDate date() const; // invalid when empty or incomplete
    void setDate(const QDate& d);
    // What is wrong with the typed text; empty when it is a date or blank.
    QString erro() const;
    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* calendarButton() const { return button_; }
    bool isBlank() const;

signals:
    void dateChanged(const QDate& date);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void refresh();
    void onEdited();
    void showCalendar();
    FieldLink* link_;
    QLineEdit* edit_;
    QToolButton* button_;
};

// Integer spin edit. A number outside the range stays as typed (not cut at the digit that left
// the range, nor put back when the field is left): the control reports it and keeps the focus.
class DBSpinEdit : public QSpinBox {
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void refresh();
    FieldLink* link_;
    bool refreshing_ = false;
};

// Money edit: shows the amount with ",0.00" (pt-BR: 1.234,56), takes "1.234,56", "1234,56",
// "1234" and sums such as "100+20,50-5" typed like on a calculator; exact (orv::Money). Anything
// else, more than two decimals or an amount beyond the maximum is an error the control keeps until
// it is corrected (erro(), and the focus stays); the field is never written with a part of it.
class DBCalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DBCalcEdit(QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    Money value() const;
    void setValue(Money m);
    bool isNullValue() const { return text().trimmed().isEmpty(); }
    // Parses the calculator input; nullopt when it is not an amount or a sum of amounts.
    static std::optional<Money> evaluate(QStringView text, QString* erro = nullptr);
    // Largest amount taken (and its negative the smallest); kMaximoValor unless a form sets less.
    void setMaximo(Money m) { maximo_ = m; }
    Money maximo() const { return maximo_; }
    // What is wrong with the typed text; empty when it is an amount within the limits.
    QString erro() const;
    static QString formatted(Money m) { return m.format(u",0.00"); }

signals:
    void valueChanged(orv::Money value);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void refresh();
    void onEdited(const QString& text);
    FieldLink* link_;
    Money maximo_;
};

class DBCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit DBCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }

private:
    void refresh();
    FieldLink* link_;
};

// Radio group: the field holds the index of the checked item (-1 / null: none).
class DBRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit DBRadioGroup(const QString& title, const QStringList& items, int columns = 1,
                          QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }
    int itemIndex() const;
    void setItemIndex(int i);

signals:
    void itemIndexChanged(int index);

private:
    void refresh();
    FieldLink* link_;
    QButtonGroup* group_;
};

// Drop-down list of fixed texts; the field holds the chosen text (the first item may be blank).
class DBComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DBComboBox(QWidget* parent = nullptr);
    void bind(DataSource* ds, const QString& fieldName);
    FieldLink* link() const { return link_; }

private:
    void refresh();
    FieldLink* link_;
};

} // namespace orv
