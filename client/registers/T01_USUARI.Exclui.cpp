/*
 * Registers and builds the user browse form with insert, edit, delete and print actions. It adds
 * an Acessos button just before the print button in the base toolbar. The delete override blocks
 * user 1 and otherwise defers to the base handler. BotaoAcessosClick checks that a user other than
 * 1 is selected and warns that checked options mean denial. It then runs the permissions dialog
 * modally for that user number.
 */
#include "registers/T01_USUARI.Exclui.h"

#include "core/FormRegistry.h"
#include "registers/T01_USUARI.Acess1.h"
#include "registers/T01_USUARI.Altera.h"
#include "registers/T01_USUARI.Inclui.h"
#include "server/DataModule.h"

#include <QHBoxLayout>

namespace orv {

ORV_REGISTRA_FORMULARIO(TFormT01_USUARI_Exclui);

TFormT01_USUARI_Exclui::TFormT01_USUARI_Exclui(QWidget* parent)
    : TModeloCadastro(parent), BotaoAcessos(new QPushButton(QStringLiteral("Acessos"), Panel1))
{
    DefinicaoCadastro d;
    d.nome = QStringLiteral("FormT01_USUARI_Exclui");
    d.caption = QStringLiteral("Usuários");
    d.prompt = QStringLiteral("Informe as iniciais do usuário");
    d.colunas = {{QStringLiteral("T01_Usuario"), QStringLiteral("Nome do Usuário"), 400},
                 {QStringLiteral("T01_Desativado"), QStringLiteral("Desativado"), 95}};
    d.campoChave = QStringLiteral("T01_NumUsuario");
    d.flag = 1;
    d.rotina = QStringLiteral("FormT01_USUARI_Exclui");
    d.acaoInclui = QStringLiteral("CAD_Usuarios_Inc");
    d.acaoAltera = QStringLiteral("CAD_Usuarios_Alt");
    d.acaoExclui = QStringLiteral("CAD_Usuarios_Exc");
    d.acaoImprime = QStringLiteral("REL3_RelacaoUsuarios");
    d.dicaImprime = QStringLiteral("Imprime a relação dos usuários.");
    d.classeListagem = QStringLiteral("TFormT01_USUARI_Relat1");
    d.caixaEditor = QSize(370, 230);
    d.criaInclui = [](QWidget* p) { return new TFormT01_USUARI_Inclui(p); };
    d.criaAltera = [](QWidget* p) { return new TFormT01_USUARI_Altera(p); };
    d.pesquisaAoRetornar = true;
    configura(d);

    BotaoAcessos->setObjectName(QStringLiteral("BotaoAcessos"));
    BotaoAcessos->setToolTip(QStringLiteral("Altera as permissões de  acesso do usuário."));
    BotaoAcessos->setAutoDefault(false);
    // Expects Panel1 to use a QHBoxLayout that already holds BotaoImprime. Inserting at that index
    // places Acessos to its left.
    auto* barra = static_cast<QHBoxLayout*>(Panel1->layout());
    barra->insertWidget(barra->indexOf(BotaoImprime), BotaoAcessos);
    connect(BotaoAcessos, &QPushButton::clicked, this, [this] { BotaoAcessosClick(); });
}

void TFormT01_USUARI_Exclui::BotaoExcluiClick()
{
    if (!BotaoExclui->isEnabled()) return;
    ReposicionaCursor(*MemTable1);
    // Refuses only when the selected row has key 1. A closed or empty table goes on to the base
    // handler.
    if (MemTable1->active() && !MemTable1->isEmpty() && chaveAtual() == 1) {
        DM->MyMessage(QStringLiteral("O administrador do programa não pode ser excluído."),
                      QStringLiteral("OK"), this, TipoMensagem::Erro);
        return;
    }
    TModeloCadastro::BotaoExcluiClick();
}

void TFormT01_USUARI_Exclui::BotaoAcessosClick()
{
    if (MemTable1->active()) ReposicionaCursor(*MemTable1);
    // A hidden grid, a closed or empty table, or a negative recNo all count as no selection.
    if (DBGrid1->isHidden() || !MemTable1->active() || MemTable1->isEmpty() || MemTable1->recNo() < 0) {
        DM->MyMessage(QStringLiteral("Não há usuário selecionado."), QStringLiteral("OK"), this,
                      TipoMensagem::Erro);
        return;
    }
    // The key is narrowed to int to match the dialog's vNumUsuario.
    const int numero = int(chaveAtual());
    if (numero == 1) {
        DM->MyMessage(
            QStringLiteral("Este usuário é o administrador do programa e não pode ter restrições de acesso."),
            QStringLiteral("OK"), this, TipoMensagem::Informacao);
        return;
    }
    DM->MyMessage(QStringLiteral("Você deverá marcar apenas as opções que o usuário NÃO poderá acessar.\r\r"
                                 "Por padrão todas as opções já estão disponíveis para acesso."),
                  QStringLiteral("OK"), this, TipoMensagem::Informacao);
    // A child of this form, so it calls the server with the token lent to the register.
    TFormT01_USUARI_Acess1 acessos(this);
    // Set before exec(), because the dialog reads vNumUsuario when it is first shown.
    acessos.vNumUsuario = numero;
    // The dialog lives on the stack and is destroyed when exec() returns; its result is not used.
    acessos.exec();
}

} // namespace orv
