#include "widgets/DBControls.h"

#include <QApplication>
#include <algorithm>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

namespace orv {

// ---- DBEdit ---------------------------------------------------------------------------------

DBEdit::DBEdit(QWidget* parent) : QLineEdit(parent), link_(new FieldLink(this, [this] { refresh(); }))
{
    connect(this, &QLineEdit::textEdited, this, &DBEdit::onEdited);
    connect(link_, &FieldLink::updateRecordRequested, this, [this] {
        if (isModified()) onEdited(text());
    });
}

void DBEdit::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

void DBEdit::setCharCase(CharCase c)
{
    case_ = c;
    const QString t = applyCase(text());
    if (t != text()) setText(t);
}

void DBEdit::setMaxChars(int n)
{
    maxChars_ = n;
    setMaxLength(n > 0 ? n : 32767);
    refresh();
}

QString DBEdit::applyCase(const QString& s) const
{
    switch (case_) {
    case CharCase::Upper: return s.toUpper();
    case CharCase::Lower: return s.toLower();
    default: return s;
    }
}

void DBEdit::onEdited(const QString& text)
{
    const QString cased = applyCase(text);
    if (cased != text) {
        const int pos = cursorPosition();
        setText(cased);
        setCursorPosition(pos);
    }
    link_->write([&](Field& f) {
        if (cased.isEmpty() && f.dataType() != FieldType::String)
            f.clear();
        else
            f.setAsString(cased);
    });
}

void DBEdit::refresh()
{
    Field* f = link_->field();
    if (!link_->dataSource()) return; // unbound: a plain edit
    if (maxChars_ == 0) {
        const int size = (f && f->dataType() == FieldType::String) ? f->size() : 0;
        setMaxLength(size > 0 ? size : 32767);
    }
    const QString t = f ? applyCase(f->asString()) : QString();
    if (!mascara_.isEmpty() || !inputMask().isEmpty()) {
        // A stored text the form's input mask cannot show as it is (an instalment "11/2026" in
        // a "999/999" field) is shown without the mask while that record is on: the mask would
        // cut it, and saving the record would store the cut text. The mask comes back with the
        // first record whose text fits it (an empty one, for a new record).
        if (mascara_.isEmpty()) mascara_ = inputMask();
        if (inputMask() != mascara_ && t == semMascara_ && text() == t) { // shown already
            setModified(false);
            return;
        }
        if (inputMask() != mascara_) setInputMask(mascara_);
        if (t != text()) setText(t);
        semMascara_.clear();
        if (!t.isEmpty() && text() != t) {
            setInputMask(QString());
            const int size = (f && f->dataType() == FieldType::String) ? f->size() : 0;
            setMaxLength(std::max(size > 0 ? size : 32767, int(t.size())));
            setText(t);
            semMascara_ = t;
        }
        setModified(false);
        return;
    }
    if (t != text()) setText(t);
    setModified(false);
}

// ---- DBDateEdit -----------------------------------------------------------------------------

DBDateEdit::DBDateEdit(QWidget* parent)
    : QWidget(parent), link_(new FieldLink(this, [this] { refresh(); })), edit_(new QLineEdit(this)),
      button_(new QToolButton(this))
{
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(1);
    // No input mask: a mask ignores digits typed at its end and keeps half a date; the text is
    // read whole instead (LeDataDigitada) and refused when it is not a date.
    edit_->setMaxLength(10);
    edit_->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    edit_->setObjectName(QStringLiteral("edit"));
    edit_->installEventFilter(this);
    button_->setText(QStringLiteral("..."));
    button_->setToolTip(QStringLiteral("Calendário"));
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setObjectName(QStringLiteral("calendarButton"));
    lay->addWidget(edit_, 1);
    lay->addWidget(button_);
    setFocusProxy(edit_);
    setFocusPolicy(Qt::StrongFocus);
    connect(edit_, &QLineEdit::textEdited, this, &DBDateEdit::onEdited);
    connect(button_, &QToolButton::clicked, this, &DBDateEdit::showCalendar);
    InstalaGuardaDigitacao();
}

void DBDateEdit::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

bool DBDateEdit::isBlank() const
{
    return DataEmBranco(edit_->text());
}

QDate DBDateEdit::date() const
{
    return LeDataDigitada(edit_->text());
}

QString DBDateEdit::erro() const
{
    if (isBlank()) return {};
    QString e;
    return LeDataDigitada(edit_->text(), &e).isValid() ? QString() : e;
}

void DBDateEdit::setDate(const QDate& d)
{
    edit_->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    onEdited();
}

void DBDateEdit::onEdited()
{
    // A text that is not (or not yet) a date leaves the field empty, never with the date of a
    // part of it ("29/02/20" on the way to an impossible "29/02/2027").
    const QDate d = date();
    if (d.isValid())
        link_->write([&](Field& f) { f.setAsDate(d); });
    else
        link_->write([](Field& f) { f.clear(); });
    emit dateChanged(d);
}

bool DBDateEdit::eventFilter(QObject* o, QEvent* e)
{
    if (o == edit_) {
        if (e->type() == QEvent::FocusIn) {
            // Arriving in the field selects the date, so what is typed replaces it; by a click too
            // (a click over the last digit would otherwise put the first digit typed in its place
            // and start the date anew with the second). A second click places the cursor.
            const auto r = static_cast<QFocusEvent*>(e)->reason();
            if (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::OtherFocusReason ||
                r == Qt::ShortcutFocusReason || r == Qt::MouseFocusReason)
                QTimer::singleShot(0, edit_, [ed = edit_] { ed->selectAll(); });
        } else if (e->type() == QEvent::KeyPress) {
            // In a full field a digit is never lost: at the end it starts a new date, elsewhere it
            // takes the place of the digit under the cursor (as in a form printed on paper).
            auto* ke = static_cast<QKeyEvent*>(e);
            const QString t = ke->text();
            QString texto = edit_->text();
            if (t.size() == 1 && t[0].isDigit() && !edit_->hasSelectedText() && !edit_->isReadOnly() &&
                texto.size() >= edit_->maxLength()) {
                int pos = edit_->cursorPosition();
                if (pos >= texto.size()) {
                    texto = t;
                    pos = 0;
                } else {
                    if (texto[pos] == u'/') ++pos;
                    if (pos < texto.size()) texto[pos] = t[0];
                }
                edit_->setText(texto);
                edit_->setCursorPosition(pos + 1);
                onEdited();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // A valid date is shown in its one form once the clerk leaves the field.
            const QDate d = date();
            const QString forma = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            if (d.isValid() && forma != edit_->text()) edit_->setText(forma);
        }
    }
    return QWidget::eventFilter(o, e);
}

void DBDateEdit::showCalendar()
{
    auto* cal = new QCalendarWidget(this);
    cal->setWindowFlags(Qt::Popup);
    cal->setAttribute(Qt::WA_DeleteOnClose);
    cal->setObjectName(QStringLiteral("calendar"));
    cal->setGridVisible(true);
    if (date().isValid()) cal->setSelectedDate(date());
    connect(cal, &QCalendarWidget::activated, this, [this, cal](const QDate& d) {
        setDate(d);
        cal->close();
        edit_->setFocus();
    });
    connect(cal, &QCalendarWidget::clicked, this, [this, cal](const QDate& d) {
        setDate(d);
        cal->close();
        edit_->setFocus();
    });
    cal->move(mapToGlobal(QPoint(0, height())));
    cal->show();
}

void DBDateEdit::refresh()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    const QDate d = (f && !f->isNull()) ? f->asDate() : QDate();
    const QString t = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
    // A text being typed that already means this date stays as typed.
    if (d.isValid() && date() == d) return;
    if (t != edit_->text() && !(t.isEmpty() && isBlank())) edit_->setText(t);
}

// ---- DBSpinEdit -----------------------------------------------------------------------------

DBSpinEdit::DBSpinEdit(QWidget* parent) : QSpinBox(parent), link_(new FieldLink(this, [this] { refresh(); }))
{
    InstalaGuardaDigitacao();
    setRange(-2147483647, 2147483647);
    connect(this, &QSpinBox::valueChanged, this, [this](int v) {
        if (!refreshing_) link_->write([v](Field& f) { f.setAsInteger(v); });
    });
}

QValidator::State DBSpinEdit::validate(QString& input, int& pos) const
{
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-")) return QValidator::Intermediate;
    bool ok = false;
    const qlonglong v = t.toLongLong(&ok);
    if (!ok || t.size() > 11 || (t.startsWith(u'-') && minimum() >= 0)) return QSpinBox::validate(input, pos);
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void DBSpinEdit::focusOutEvent(QFocusEvent* e)
{
    // The spin box would put the previous value back without a word; the number stays as typed
    // and the save refuses it.
    if (!hasAcceptableInput()) {
        QWidget::focusOutEvent(e);
        return;
    }
    QSpinBox::focusOutEvent(e);
}

void DBSpinEdit::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

void DBSpinEdit::refresh()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    refreshing_ = true;
    setValue(f ? f->asInteger() : 0);
    refreshing_ = false;
}

// ---- DBCalcEdit -----------------------------------------------------------------------------

DBCalcEdit::DBCalcEdit(QWidget* parent)
    : QLineEdit(parent), link_(new FieldLink(this, [this] { refresh(); })), maximo_(kMaximoValor)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(formatted(Money()));
    connect(this, &QLineEdit::textEdited, this, &DBCalcEdit::onEdited);
    InstalaGuardaDigitacao();
}

void DBCalcEdit::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

std::optional<Money> DBCalcEdit::evaluate(QStringView text, QString* erro)
{
    const QString s = text.toString().remove(QLatin1Char(' '));
    if (s.isEmpty()) return Money();
    // One amount, or a sum of amounts like a calculator's tape: "100+20,50-5".
    Money total;
    int i = 0;
    while (i < s.size()) {
        int sign = 1;
        if (i > 0 || s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')) {
            if (s[i] == QLatin1Char('-')) sign = -1;
            ++i;
        }
        int j = i;
        while (j < s.size() && s[j] != QLatin1Char('+') && s[j] != QLatin1Char('-')) ++j;
        const auto term = LeValorDigitado(QStringView(s).mid(i, j - i), erro);
        if (!term) {
            // Report the whole text, not the term, when a sum is what was typed.
            if (erro && (i > 1 || j < s.size())) LeValorDigitado(s, erro);
            return std::nullopt;
        }
        total += sign < 0 ? -*term : *term;
        i = j;
    }
    if (total > kMaximoValor || total < -kMaximoValor) {
        if (erro) *erro = TextoLimiteValor(formatted(total), kMaximoValor);
        return std::nullopt;
    }
    return total;
}

QString DBCalcEdit::erro() const
{
    QString e;
    const auto m = evaluate(text(), &e);
    if (!m) return e;
    if (*m > maximo_ || *m < -maximo_)
        return TextoLimiteValor(text().trimmed(), maximo_);
    return {};
}

Money DBCalcEdit::value() const
{
    return evaluate(text()).value_or(Money());
}

void DBCalcEdit::setValue(Money m)
{
    setText(formatted(m));
    link_->write([m](Field& f) { f.setAsMoney(m); });
    emit valueChanged(m);
}

void DBCalcEdit::onEdited(const QString& text)
{
    const auto m = evaluate(text);
    // What cannot be read is not written, nor is a part of it kept: the field is emptied while
    // the control holds its error, which it reports when the clerk tries to leave or save.
    if (!m || *m > maximo_ || *m < -maximo_) {
        link_->write([](Field& f) { f.clear(); });
        return;
    }
    if (text.trimmed().isEmpty())
        link_->write([](Field& f) { f.clear(); });
    else
        link_->write([&](Field& f) { f.setAsMoney(*m); });
    emit valueChanged(*m);
}

void DBCalcEdit::keyPressEvent(QKeyEvent* e)
{
    // '=' closes the sum like the calculator's key: the field shows the total.
    if (e->text() == QLatin1String("=")) {
        if (const auto m = evaluate(text())) setText(formatted(*m));
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void DBCalcEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    // A form that puts the focus here (a new record) gets the amount selected, as Tab does: the
    // first digit typed replaces "0,00" instead of being appended to it.
    if (e->reason() == Qt::OtherFocusReason || e->reason() == Qt::ActiveWindowFocusReason) selectAll();
}

void DBCalcEdit::focusOutEvent(QFocusEvent* e)
{
    if (const auto m = evaluate(text()); m && !text().trimmed().isEmpty()) setText(formatted(*m));
    QLineEdit::focusOutEvent(e);
}

void DBCalcEdit::refresh()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    const QString t = (f && !f->isNull()) ? formatted(f->asMoney()) : formatted(Money());
    if (t != text()) setText(t);
}

// ---- DBCheckBox -----------------------------------------------------------------------------

DBCheckBox::DBCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), link_(new FieldLink(this, [this] { refresh(); }))
{
    connect(this, &QCheckBox::clicked, this,
            [this](bool on) { link_->write([on](Field& f) { f.setAsBoolean(on); }); });
}

void DBCheckBox::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

void DBCheckBox::refresh()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    setChecked(f && f->asBoolean());
}

// ---- DBRadioGroup ---------------------------------------------------------------------------

DBRadioGroup::DBRadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent)
    : QGroupBox(title, parent), link_(new FieldLink(this, [this] { refresh(); })),
      group_(new QButtonGroup(this))
{
    auto* lay = new QGridLayout(this);
    const int cols = std::max(1, columns);
    const int rows = (int(items.size()) + cols - 1) / cols;
    for (int i = 0; i < items.size(); ++i) {
        auto* rb = new QRadioButton(items[i], this);
        rb->setObjectName(QStringLiteral("item%1").arg(i));
        group_->addButton(rb, i);
        lay->addWidget(rb, i % rows, i / rows); // items run down the columns
    }
    connect(group_, &QButtonGroup::idClicked, this, [this](int id) {
        link_->write([id](Field& f) { f.setAsInteger(id); });
        emit itemIndexChanged(id);
    });
}

void DBRadioGroup::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

int DBRadioGroup::itemIndex() const
{
    return group_->checkedId();
}

void DBRadioGroup::setItemIndex(int i)
{
    if (auto* b = group_->button(i)) {
        b->setChecked(true);
    } else if (auto* c = group_->checkedButton()) {
        group_->setExclusive(false);
        c->setChecked(false);
        group_->setExclusive(true);
    }
    link_->write([i](Field& f) { f.setAsInteger(i); });
    emit itemIndexChanged(i);
}

void DBRadioGroup::refresh()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    const int i = (f && !f->isNull()) ? f->asInteger() : -1;
    if (auto* b = group_->button(i)) {
        b->setChecked(true);
    } else if (auto* c = group_->checkedButton()) {
        group_->setExclusive(false);
        c->setChecked(false);
        group_->setExclusive(true);
    }
}

// ---- DBComboBox -----------------------------------------------------------------------------

DBComboBox::DBComboBox(QWidget* parent) : QComboBox(parent), link_(new FieldLink(this, [this] { refresh(); }))
{
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this](int i) {
        const QString t = itemText(i);
        link_->write([&](Field& f) { f.setAsString(t); });
    });
}

void DBComboBox::bind(DataSource* ds, const QString& fieldName)
{
    link_->setFieldName(fieldName);
    link_->setDataSource(ds);
}

void DBComboBox::refresh()
{
    if (!link_->dataSource()) return;
    Field* f = link_->field();
    const QString t = f ? f->asString() : QString();
    setCurrentIndex(findText(t, Qt::MatchFixedString));
}

} // namespace orv
