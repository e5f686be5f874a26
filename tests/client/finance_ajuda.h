#pragma once
// Helpers of the finance tests: master records made through the server, one row of a register.
#include "registers_ajuda.h"
#include "server/FuncTAB_HORSE.h"

#include <QDialog>

namespace orv::teste {

// One-row table with the given fields (name, type, value) written with GravaDados; returns the key.
struct CampoTeste
{
    QString nome;
    FieldType tipo;
    QVariant valor;
    int tamanho = 0;
};
inline qint64 GravaLinha(int flag, const QList<CampoTeste>& campos)
{
    MemTable t;
    for (const auto& c : campos)
        t.addField(c.nome, c.tipo, c.tamanho);
    t.open();
    t.append();
    for (const auto& c : campos)
        if (c.valor.isValid()) t.fieldByName(c.nome)->setValue(c.valor);
    t.post();
    return GravaDados(t, flag, QStringLiteral("teste"), true);
}

inline Money Reais(const char* texto)
{
    return *Money::parse(std::string_view(texto));
}

// Clicks a cell of a grid.
inline void clicaCelula(QAbstractItemView* grid, int linha, int coluna)
{
    const QModelIndex i = grid->model()->index(linha, coluna);
    grid->scrollTo(i);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(i).center());
}

// Moves the focus out of 'w' to 'destino' (the focus-out handlers run).
inline void sai(QWidget* w, QWidget* destino)
{
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    destino->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

} // namespace orv::teste
