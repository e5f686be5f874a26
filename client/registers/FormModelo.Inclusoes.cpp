/*
 * Insert editor: a one-row MemTable behind DSinclui holds the record being typed. NovoRegistro
 * reopens that table with one appended row carrying the Padroes defaults. BotaoOKClick posts the
 * row, validates it, saves it under the register's FLAG and writes the returned number into the
 * key. It then copies the row into the lookup table and starts a fresh record. On any exception it
 * shows the error, reopens the row for editing and focuses the failing step's control.
 */
#include "registers/FormModelo.Inclusoes.h"

#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"

namespace orv {

TModelo_Inclui::TModelo_Inclui(QWidget* parent)
    : TModeloEditor(parent), MemTable1(new MemTable(this)), DSinclui(new DataSource(this, MemTable1))
{
    MemTable1->setObjectName(QStringLiteral("MemTable1"));
    DSinclui->setObjectName(QStringLiteral("DSinclui"));
}

void TModelo_Inclui::Padroes()
{
    if (Field* f = MemTable1->findField(def_.campoChave)) f->setAsInteger(0);
    if (Field* f = MemTable1->findField(def_.campoDesativado)) f->setAsBoolean(false);
}

void TModelo_Inclui::NovoRegistro()
{
    // Closing and reopening drops the previous row, so the table never holds more than the record
    // being typed.
    MemTable1->close();
    MemTable1->open();
    MemTable1->append();
    Padroes();
    frNome->setFocus(Qt::OtherFocusReason);
}

void TModelo_Inclui::BotaoOKClick()
{
    try {
        PreparaGravacao();
        DSinclui->updateRecord();
        // Posting before the validation means ValidaRegistro and GravaDados work on a posted row.
        if (MemTable1->state() != TableState::Browse) MemTable1->post();
        executaValidacao(*MemTable1);
        int numero = 0;
        {
            EscopoToken escopo(this); // the token lent to the register, if any
            numero = GravaDados(*MemTable1, def_.flag, objectName(), true);
        }
        // A returned number of 0 or less leaves the key at 0 and skips the lookup table.
        if (numero > 0) {
            MemTable1->edit();
            MemTable1->fieldByName(def_.campoChave)->setAsInteger(numero);
            MemTable1->post();
            if (def_.tabelaLookup)
                if (MemTable* look = def_.tabelaLookup()) TDM::IncluiRegistro(*MemTable1, *look);
        }
        DM->MsgSucesso(QStringLiteral("Inclusão realizada com sucesso."));
        RegistroGravado();
        NovoRegistro();
    } catch (const std::exception& e) {
        mostraErro(e);
        try {
            if (MemTable1->active() && MemTable1->state() == TableState::Browse && !MemTable1->isEmpty())
                MemTable1->edit();
        } catch (const std::exception&) {
        }
        focaEtapa();
    }
}

} // namespace orv
