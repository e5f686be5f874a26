/*
 * Saves the browse list's current row from the edit editor. BotaoOKClick binds the hidden frNumero
 * to the key field if needed, then prepares the data and pushes the controls into the row. It
 * posts the row, validates it and writes it to the server under an EscopoToken. After that it
 * bumps the row's version field, updates the lookup table, reports success and returns to the list
 * through FForm1Ref. Any failure shows the error, puts the row back in edit and refocuses the
 * step.
 */
#include "registers/FormModelo.Alteracao.h"

#include "registers/FormModelo.Cadastros.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "server/TokenFormulario.h"

namespace orv {

TModelo_Altera::TModelo_Altera(QWidget* parent)
    : TModeloEditor(parent), frNumero(new DBSpinEdit(this)), DSaltera(new DataSource(this))
{
    frNumero->setObjectName(QStringLiteral("frNumero"));
    frNumero->hide();
    DSaltera->setObjectName(QStringLiteral("DSaltera"));
}

DBCheckBox* TModelo_Altera::criaDesativado()
{
    frDesativado = new DBCheckBox(QStringLiteral("Desativado"), Panel1);
    frDesativado->setObjectName(QStringLiteral("frDesativado"));
    frDesativado->bind(DSaltera, def_.campoDesativado);
    return frDesativado;
}

// FForm1Ref is a QPointer, so this does nothing once the browse form has been destroyed.
void TModelo_Altera::modeloBotaoOKClick()
{
    if (FForm1Ref) FForm1Ref->BotaoFecharSplitClick();
}

// Only the first field whose name ends in "_Versao" (any case) is touched: a value of 3 becomes 4.
// A null version, or no such field, leaves the row as it is.
void TModelo_Altera::ContaVersao(MemTable& t)
{
    // The server counts every stored edit of a record; the row must name the version it now has,
    // or its next edit would be refused as made over a stale copy.
    for (int i = 0; i < t.fieldCount(); ++i) {
        const QString nome = t.fieldDef(i).name;
        if (!nome.endsWith(QLatin1String("_Versao"), Qt::CaseInsensitive)) continue;
        Field* f = t.fieldByName(nome);
        if (!f || f->isNull()) return;
        t.edit();
        f->setAsInteger(f->asInteger() + 1);
        t.post();
        return;
    }
}

void TModelo_Altera::BotaoOKClick()
{
    MemTable* t = DSaltera->dataSet();
    if (!t) return;
    // frNumero is bound on the save, after DSaltera has a table, so frNumero->value() gives the
    // row's key to AlteraRegistro.
    if (frNumero->link()->dataSource() != DSaltera) frNumero->bind(DSaltera, def_.campoChave);
    try {
        PreparaGravacao();
        DSaltera->updateRecord();
        // updateRecord can leave the row in edit; it is posted here so that validation and the
        // server write see the stored values.
        if (t->state() != TableState::Browse) t->post();
        executaValidacao(*t);
        {
            // The token is lent only for the server write; the scope ends before the local
            // updates.
            EscopoToken escopo(this); // the token lent to the register, if any
            GravaDados(*t, def_.flag, objectName(), true);
        }
        // This line is reached only when GravaDados did not throw, so a refused save never
        // advances the version.
        ContaVersao(*t);
        if (def_.tabelaLookup)
            if (MemTable* look = def_.tabelaLookup())
                TDM::AlteraRegistro(*t, *look, frDesativado && frDesativado->isChecked(), frNumero->value(),
                                    def_.campoChave);
        DM->MsgSucesso(QStringLiteral("Alteração realizada com sucesso."));
        modeloBotaoOKClick();
    } catch (const std::exception& e) {
        mostraErro(e);
        EditaDeNovo(*t, true);
        focaEtapa();
    }
}

} // namespace orv
