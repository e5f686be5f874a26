/*
 * Defines the group editor settings that the edit form shares, and the insert form. The insert
 * form declares the record's three fields and lays out the name with four help lines. It also
 * resets the key and the deactivated flag before saving.
 */
#include "registers/T08_GRUPOS.Inclui.h"

#include "registers/FuncTAB_GRUPOS.h"
#include "server/DataModule.h"

namespace orv {

DefinicaoEditor DefinicaoGrupos()
{
    DefinicaoEditor d;
    d.flag = 8;
    d.campoChave = QStringLiteral("T08_NumGrupo");
    d.campoNome = QStringLiteral("T08_Grupo");
    d.campoDesativado = QStringLiteral("T08_Desativado");
    d.rotuloNome = QStringLiteral("Descrição do Grupo de Contas");
    d.tamanhoNome = 30;
    // Returns no lookup table while the data module DM does not exist.
    d.tabelaLookup = [] { return DM ? DM->MemGrupo_Look : nullptr; };
    d.valida = FuncTAB_GRUPOS::ValidaRegistro;
    // The editor gets the address of FuncTAB_GRUPOS::vEtapa, so it sees later writes to it, such
    // as the one in PreparaGravacao.
    d.etapa = &FuncTAB_GRUPOS::vEtapa;
    return d;
}

TFormT08_GRUPOS_Inclui::TFormT08_GRUPOS_Inclui(QWidget* parent) : TModelo_Inclui(parent)
{
    setObjectName(QStringLiteral("FormT08_GRUPOS_Inclui"));
    MemTable1->addField(QStringLiteral("T08_NumGrupo"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T08_Grupo"), FieldType::String, 30);
    MemTable1->addField(QStringLiteral("T08_Desativado"), FieldType::Boolean);
    configura(DefinicaoGrupos());
    coloca(frNome, {}, 0, 0, 1, Label3);
    // The help lines fill rows 1 to 4 and are named Label4 to Label7; the loop leaves linha at 5,
    // the row that takes the stretch.
    int linha = 1;
    for (const char16_t* l : {u"A utilidade do grupo de contas é separar as contas no", u"Plano de Contas, por exemplo:",
                              u"Grupo de Contas: TARIFAS MENSAIS", u"Plano de Contas: ENERGIA ELÉTRICA, TELEFONE, ÁGUA"}) {
        auto* lb = new QLabel(QString::fromUtf16(l), Panel1);
        lb->setObjectName(QStringLiteral("Label%1").arg(linha + 3));
        grade()->addWidget(lb, linha++, 0);
    }
    grade()->setRowStretch(linha, 1);
}

void TFormT08_GRUPOS_Inclui::PreparaGravacao()
{
    // Every save error puts the focus on the description.
    FuncTAB_GRUPOS::vEtapa = 1;
    MemTable1->fieldByName(QStringLiteral("T08_NumGrupo"))->setAsInteger(0);
    MemTable1->fieldByName(QStringLiteral("T08_Desativado"))->setAsBoolean(false);
}

} // namespace orv
