#pragma once
// Helpers of the register tests: open a browse form, find its parts by object name, type, click.
#include "registers/FormModelo.Cadastros.h"
#include "support/ClienteFixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QtTest>

namespace orv::teste {

template <class T = QWidget>
T* parte(QObject* raiz, const QString& nome)
{
    T* w = raiz->findChild<T*>(nome);
    if (!w) qWarning("sem o componente %s", qPrintable(nome));
    return w;
}

// A browse form shown at a usual tab size.
template <class F>
F* abreCadastro()
{
    auto* f = new F(nullptr);
    f->resize(900, 620);
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) qWarning("janela não exibida");
    f->activateWindow();
    return f;
}

inline void digita(QWidget* campo, const QString& texto)
{
    if (auto* le = qobject_cast<QLineEdit*>(campo)) {
        le->setFocus();
        le->selectAll();
        if (texto.isEmpty()) QTest::keyClick(le, Qt::Key_Delete);
    }
    QTest::keyClicks(campo, texto);
}

inline void clica(QAbstractButton* b)
{
    // A check box takes clicks only on its box and text, not on the rest of its cell.
    if (qobject_cast<QCheckBox*>(b))
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    else
        QTest::mouseClick(b, Qt::LeftButton);
}

inline void pesquisa(TModeloCadastro* f, const QString& filtro)
{
    digita(f->frFiltro, filtro);
    clica(f->BotaoFiltrar);
}

// Text of the first field 'campo' over the visible rows of the list, in order.
inline QStringList coluna(MemTable& t, const QString& campo)
{
    QStringList r;
    const int c = t.fieldIndex(campo);
    for (int i = 0; c >= 0 && i < t.recordCount(); ++i) r << t.displayTextAt(i, c);
    return r;
}

inline bool focoEm(const QString& nome)
{
    QWidget* w = QApplication::focusWidget();
    for (; w; w = w->parentWidget())
        if (w->objectName() == nome) return true;
    return false;
}

} // namespace orv::teste
