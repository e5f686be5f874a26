#pragma once
// Helpers of the cash and transfer tests: master records written straight to the server.
#include "registers_ajuda.h"
#include "server/FuncTAB_HORSE.h"

namespace orv::teste {

struct CampoValor
{
    const char* campo;
    FieldType tipo;
    QVariant valor;
    int tamanho = 0;
};

// Writes one row with the given fields (key 0: a new record) and returns the key the server gave.
inline int gravaRegistro(int flag, const QList<CampoValor>& campos)
{
    MemTable t;
    for (const CampoValor& c : campos)
        t.addField(QLatin1String(c.campo), c.tipo, c.tamanho);
    t.open();
    t.append();
    for (const CampoValor& c : campos) {
        Field* f = t.fieldByName(QLatin1String(c.campo));
        if (c.tipo == FieldType::Money)
            f->setAsMoney(*Money::parse(QStringView(c.valor.toString())));
        else
            f->setValue(c.valor);
    }
    t.post();
    return GravaDados(t, flag, QStringLiteral("teste"), true);
}

inline int criaBanco(const QString& nome, int filial, bool desativado = false)
{
    return gravaRegistro(10, {{"T10_NumBanco", FieldType::Integer, 0},
                              {"T10_Banco", FieldType::String, nome, 30},
                              {"T10_NumFilial", FieldType::Integer, filial},
                              {"T10_Desativado", FieldType::Boolean, desativado}});
}

} // namespace orv::teste

namespace orv::teste {

inline Money valor(const char* texto)
{
    return *Money::parse(std::string_view(texto));
}

// Moves the focus out of 'w' to 'destino', so that the focus-out handlers run.
inline void saiPara(QWidget* w, QWidget* destino)
{
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    destino->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
}

} // namespace orv::teste
