/*
 * Registers and builds the branch browse form. The definition sets the columns, key, server
 * routine, edit and print actions and the editor factory; it gives no insert or delete action.
 * Pesquisa replaces the base search so that only branches numbered above 0 are listed.
 * BotaoAlteraClick refuses to open the editor on a branch numbered 0 or below.
 */
#include "registers/T00_FILIAL.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T00_FILIAL.Altera.h"
#include "server/FuncTAB_HORSE.h"

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT00_FILIAL_Exclui);

TFormT00_FILIAL_Exclui::TFormT00_FILIAL_Exclui(QWidget* parent) : TModeloCadastro(parent)
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT00_FILIAL_Exclui");
    d.caption = QStringLiteral("Filiais");
    d.prompt = QStringLiteral("Informe as iniciais da filial (ou vazio para todas)");
    d.colunas = {{QStringLiteral("T00_Filial"), QStringLiteral("Filial / Empresa"), 500},
                 {QStringLiteral("T00_NumFilial"), QStringLiteral("Número"), 80, Qt::AlignHCenter},
                 {QStringLiteral("T00_Desativado"), QStringLiteral("Desat."), 70}};
    d.campoChave = QStringLiteral("T00_NumFilial");
    d.flag = 0;
    d.rotina = QStringLiteral("FormT00_FILIAL_Exclui");
    d.acaoAltera = QStringLiteral("CAD_Filiais_Alt");
    d.acaoImprime = QStringLiteral("REL3_RelacaoFiliais");
    d.dicaImprime = QStringLiteral("Imprime a relação das filiais.");
    d.classeListagem = QStringLiteral("TFormT00_FILIAL_Relat1");
    d.caixaEditor = QSize(540, 240);
    d.criaAltera = [](QWidget* p) { return new TFormT00_FILIAL_Altera(p); };
    d.pesquisaAoRetornar = true;
    configura(d);
    QFont titulo(QStringLiteral("Verdana"));
    titulo.setBold(true);
    titulo.setUnderline(true);
    DBGrid1->setTitleFont(titulo);
}

void TFormT00_FILIAL_Exclui::Pesquisa()
{
    // Every branch is listed whatever was typed; branch 0 stays out.
    ConsultaDados(*MemTable1, 0, QStringLiteral("20"), false, def_.rotina);
    // Filtering is switched off, the new filter is set, then filtering is switched back on, so the
    // filter applies to the rows just loaded.
    MemTable1->setFiltered(false);
    MemTable1->setFilter(QStringLiteral("(T00_NumFilial > 0)"));
    MemTable1->setFiltered(true);
    // Leaves the cursor on the first row that passed the filter.
    MemTable1->first();
}

void TFormT00_FILIAL_Exclui::BotaoAlteraClick()
{
    if (!BotaoAltera->isEnabled()) return;
    // The cursor is synced first, so the key read below belongs to the selected row.
    ReposicionaCursor(*MemTable1);
    // A key of 0 or below stops the click silently. A closed or empty table falls through to the
    // base handler.
    if (MemTable1->active() && !MemTable1->isEmpty() &&
        MemTable1->fieldByName(QStringLiteral("T00_NumFilial"))->asInteger() <= 0)
        return;
    TModeloCadastro::BotaoAlteraClick();
}

} // namespace orv
