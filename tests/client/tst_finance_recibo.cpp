// The receipt question after a receivable settlement, with the receipt form in the program: "Sim"
// opens it prefilled with the settlement's date, history lines, amount received, client and
// document.
#include "finance_ajuda.h"

#include "core/FormRegistry.h"
#include "finance/T06_ARECEB.Exclui.h"
#include "finance/T06_ARECEB.Quita1.h"
#include "registers/Frame.LookupBancos.h"
#include "reports/T06_ARECEB.Recibo.h"
#include "widgets/DBLookupCombo.h"

#include <QLineEdit>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

// Drives a receivable settlement through the removal form and captures what the receipt dialog
// receives when it opens.
class TstFinanceRecibo : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;

private slots:
    void initTestCase() { QVERIFY2(sessao.inicia(), qPrintable(sessao.erro)); }

    void reciboPreenchido()
    {
        // Referring to the receipt links it into this test, which registers it, as in the program.
        [[maybe_unused]] volatile auto ligaRecibo = &TFormT06_ARECEB_Recibo::Preenche;
        // The receipt form must be registered under this name, or the settlement could not open
        // it.
        QVERIFY(formularioRegistrado("TFormT06_ARECEB_Recibo"));
        const QDate hoje = QDate::currentDate();
        const qint64 cliente = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                                              {"T04_Cliente", FT::String, "CLIENTE RECIBO"},
                                              {"T04_NumFilial", FT::Integer, 1}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "G"}});
        const qint64 plano = GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                            {"T09_Plano", FT::String, "RECEITA"},
                                            {"T09_Tipo", FT::Integer, 1},
                                            {"T09_NumFilial", FT::Integer, 0},
                                            {"T09_NumGrupo", FT::Integer, grupo}});
        const qint64 cc = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                                          {"T11_CentroCusto", FT::String, "CC"},
                                          {"T11_NumFilial", FT::Integer, 0}});
        const qint64 banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                             {"T10_Banco", FT::String, "BANCO"},
                                             {"T10_NumFilial", FT::Integer, 1}});
        // Obs1, Obs2 and the document are what the receipt is expected to show as its reference
        // lines and note.
        const qint64 n = GravaLinha(6, {{"T06_NumTitulo", FT::Integer, 0},
                                        {"T06_NumFilial", FT::Integer, 1},
                                        {"T06_NumCliente", FT::Integer, cliente},
                                        {"T06_NumPlano", FT::Integer, plano},
                                        {"T06_NumCC", FT::Integer, cc},
                                        {"T06_Emissao", FT::Date, hoje},
                                        {"T06_Vencimento", FT::Date, hoje},
                                        {"T06_Documento", FT::String, "NF55", 10},
                                        {"T06_Valor", FT::Money, QVariant::fromValue(Reais("1234.50"))},
                                        {"T06_Obs1", FT::String, "Venda a prazo", 60},
                                        {"T06_Obs2", FT::String, "Pedido 9", 60}});
        QVERIFY(n > 0);
        DM->vNumFilial = 1;
        // The lookup tables are loaded and awaited so the client, account, bank and cost-centre
        // combos can resolve keys before the form opens.
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemCliente_Look, DM->MemPlano_Look, DM->MemBanco_Look, DM->MemCCusto_Look});

        std::unique_ptr<TFormT06_ARECEB_Exclui> f(abreCadastro<TFormT06_ARECEB_Exclui>());
        pesquisa(f.get(), QString::number(n));
        // BotaoConverte opens the settlement editor inside the form, reached through editorAtual.
        clica(f->BotaoConverte);
        auto* q = qobject_cast<TFormT06_ARECEB_Quita1*>(f->editorAtual());
        QVERIFY(q);
        // The settlement takes its bank from this lookup; the seeded bank is chosen by key.
        q->campos.FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        QStringList visto;
        // The handler records the receipt's fields and rejects the dialog, so the settlement can
        // finish without it blocking.
        quandoAbrir("FormT06_ARECEB_Recibo", [&](QDialog* d) {
            auto* r = static_cast<TFormT06_ARECEB_Recibo*>(d);
            visto << r->frNome->text() << r->frReferente->text() << r->frReferente1->text()
                  << r->frObs1->text() << r->property("valor").value<Money>().format(u"#,##0.00")
                  << r->property("data").toDate().toString("dd/MM/yyyy");
            d->reject();
        });
        clica(q->BotaoOK); // the automatic answer to the receipt question is "Sim"
        // The order is name, reference lines, document note, amount in pt-BR grouping, and date,
        // which is the settlement date, today.
        QCOMPARE(visto, QStringList({"CLIENTE RECIBO", "Venda a prazo", "Pedido 9", "Documento NF55",
                                     "1.234,50", hoje.toString("dd/MM/yyyy")}));
        // After the settlement the split editor is expected to be closed.
        QVERIFY(!f->splitAberto());
    }
};

QTEST_MAIN(TstFinanceRecibo)
#include "tst_finance_recibo.moc"
