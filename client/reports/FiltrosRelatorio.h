#pragma once
// Small pieces the report forms build their filter area from: a titled box, a lookup frame in it
// (its own caption hidden, the box says what to choose) and the key a lookup combo sends.
#include "widgets/DBLookupCombo.h"

#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>

namespace orv::filtros {

inline QGroupBox* Caixa(const QString& nome, const QString& titulo)
{
    auto* g = new QGroupBox(titulo);
    g->setObjectName(nome);
    new QVBoxLayout(g);
    return g;
}

template <class F> F* FrameEm(QGroupBox* g)
{
    auto* f = new F(g);
    f->titulo()->hide();
    g->layout()->addWidget(f);
    return f;
}

// The chosen record's number as text; empty when nothing is chosen.
inline QString chave(const DBLookupCombo* c)
{
    if (c->displayText().isEmpty() || c->keyValue() < 0) return {};
    return QString::number(c->keyValue());
}

} // namespace orv::filtros
