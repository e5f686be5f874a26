// The receipt (by hand, through the caller's properties and from a received entry), the cheque
// list and the cheque copies against a real server with real settled payables and transfers.
#include "registers_ajuda.h"

#include "core/FormRegistry.h"
#include "finance/T06_RECEBI.Consul.h"
#include "registers/Frame.LookupBancos.h"
#include "reports/T06_ARECEB.Recibo.h"
#include "reports/T07_APAGAR.Cheque.h"
#include "reports/T07_APAGAR.CpCheq.h"
#include "server/FuncTAB_HORSE.h"
#include "support/LeituraSaidas.h"
#include "widgets/DBControls.h"
#include "widgets/DBLookupCombo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::teste;

namespace {

// Builds a one-row MemTable from the given pairs and passes it with the flag to GravaDados,
// returning GravaDados's result. Each column's type comes from its QVariant: Money gives Money,
// int gives Integer, bool gives Boolean, QDate gives Date, and anything else becomes a String. The
// callers check the result for > 0 and pass it on as the key in later records, e.g. g becomes
// T09_NumGrupo.
qint64 grava(int flag, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    MemTable t;
    for (const auto& [campo, v] : valores) {
        // String is the fallback. Money is tested through userType because it is a registered
        // custom type, while the other types are QMetaType built-ins.
        FieldType tipo = FieldType::String;
        if (v.userType() == qMetaTypeId<Money>())
            tipo = FieldType::Money;
        else if (v.typeId() == QMetaType::Int)
            tipo = FieldType::Integer;
        else if (v.typeId() == QMetaType::Bool)
            tipo = FieldType::Boolean;
        else if (v.typeId() == QMetaType::QDate)
            tipo = FieldType::Date;
        // Only string columns get a width (100); the others pass 0.
        t.addField(QString::fromLatin1(campo), tipo, tipo == FieldType::String ? 100 : 0);
    }
    // Fields must all be added before open(); only then can the single row be appended, filled and
    // posted.
    t.open();
    t.append();
    for (const auto& [campo, v] : valores)
        t.fieldByName(QString::fromLatin1(campo))->setValue(v);
    t.post();
    return GravaDados(t, flag, QStringLiteral("Teste"), true);
}

// The result of parseBR is dereferenced directly, so callers pass only well-formed amounts written
// as 1.234,56.
QVariant reais(const char* v)
{
    return QVariant::fromValue(*Money::parseBR(QString::fromLatin1(v)));
}

// The words in this order, whatever the spacing pdftotext chose between them.
bool contemPalavras(const QString& texto, const QString& frase)
{
    // Each word is regex-escaped, so "(um" matches literally. The words are joined with \s+, so "e
    // Seis Centavos" becomes e\s+Seis\s+Centavos and still matches when pdftotext broke the line
    // or doubled a space. The match is unanchored and may start anywhere in the text.
    QStringList partes;
    for (const QString& w : frase.split(u' ', Qt::SkipEmptyParts))
        partes << QRegularExpression::escape(w);
    return QRegularExpression(partes.join(QStringLiteral("\\s+"))).match(texto).hasMatch();
}

// Opens a report form with no parent and pins its print moment, so the header text is the same on
// every run and can be compared with a reference. A window that is never exposed only logs a
// warning, and the test goes on. The caller owns the form through the returned unique_ptr.
template <class F> std::unique_ptr<F> abre()
{
    auto* f = new F(nullptr);
    f->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    f->show();
    if (!QTest::qWaitForWindowExposed(f)) qWarning("janela do relatório não exposta");
    return std::unique_ptr<F>(f);
}

} // namespace

class TstRecibo : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    // Holds every PDF the tests write.
    QTemporaryDir pasta;
    // Keys of the two banks. initTestCase fills them, and the cheque tests select banco in the
    // bank lookup.
    int banco = 0, destino = 0;
    // Taken once when the test object is built, so the records and the expected period strings
    // share one day.
    const QDate hoje = QDate::currentDate();

    // Deletes any earlier file of that name first, so an old PDF cannot satisfy the checks.
    // Returns an empty string when GravaPdf fails, which is why callers test isEmpty.
    QString pdf(TModeloRelatorio* f, const QString& nome)
    {
        const QString arq = pasta.filePath(nome);
        QFile::remove(arq);
        return f->GravaPdf(arq) ? arq : QString();
    }

private slots:
    void initTestCase()
    {
        // All later grava calls need the session. Failing here stops every test with the session's
        // error text.
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        // The folder is deleted unless that environment variable is set to a non-empty value. In
        // that case its path is printed so the PDFs can be opened.
        pasta.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_GUARDA_SAIDAS"));
        if (!pasta.autoRemove()) qInfo("saídas em %s", qPrintable(pasta.path()));
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Teste"));
        // One group key shared by both plans below.
        const qint64 g = grava(8, {{"T08_NumGrupo", 0}, {"T08_Grupo", "DESPESAS"}});
        // The two plans differ only in T09_Tipo. This one goes to the payable and receita goes to
        // the receivable.
        const int plano = int(grava(9, {{"T09_NumPlano", 0},
                                        {"T09_Plano", "ALUGUEL"},
                                        {"T09_Tipo", 0},
                                        {"T09_NumFilial", 1},
                                        {"T09_NumGrupo", int(g)}}));
        const int receita = int(grava(9, {{"T09_NumPlano", 0},
                                          {"T09_Plano", "SERVICOS"},
                                          {"T09_Tipo", 1},
                                          {"T09_NumFilial", 1},
                                          {"T09_NumGrupo", int(g)}}));
        const int cc = int(grava(11, {{"T11_NumCC", 0}, {"T11_CentroCusto", "GERAL"}, {"T11_NumFilial", 1}}));
        // banco is the account both cheques come from. destino is only credited by the transfer,
        // so its name shows up as "Transf. p/ BANCO DESTINO 456".
        banco =
            int(grava(10, {{"T10_NumBanco", 0}, {"T10_Banco", "BANCO ORIGEM 123"}, {"T10_NumFilial", 1}}));
        destino =
            int(grava(10, {{"T10_NumBanco", 0}, {"T10_Banco", "BANCO DESTINO 456"}, {"T10_NumFilial", 1}}));
        const int cliente =
            int(grava(4, {{"T04_NumCliente", 0}, {"T04_Cliente", "MARIA RECEBIDA"}, {"T04_NumFilial", 1}}));
        const int fornec =
            int(grava(5, {{"T05_NumFornec", 0}, {"T05_Fornecedor", "PAPELARIA PAGA"}, {"T05_NumFilial", 1}}));
        // A receivable received today (cash entry), a payable paid by cheque 12, a transfer by cheque 11.
        QVERIFY(grava(6, {{"T06_NumTitulo", 0},
                          {"T06_NumFilial", 1},
                          {"T06_NumCliente", cliente},
                          {"T06_NumPlano", receita},
                          {"T06_NumCC", cc},
                          {"T06_NumBanco", banco},
                          {"T06_Emissao", hoje},
                          {"T06_Vencimento", hoje},
                          {"T06_Quitacao", hoje},
                          {"T06_Documento", "NF-77"},
                          {"T06_Valor", reais("1.234,56")},
                          {"T06_Juros", reais("0")},
                          {"T06_Recebido", reais("1.234,56")},
                          {"T06_Obs1", "SERVICOS DE MARCO"},
                          {"T06_Obs2", "PARCELA UNICA"}}) > 0);
        // Paid by cheque 12 for 321,15. Together with the 500,00 transfer by cheque 11, the cheque
        // list total is 821,15.
        QVERIFY(grava(7, {{"T07_NumTitulo", 0},
                          {"T07_NumFilial", 1},
                          {"T07_NumFornec", fornec},
                          {"T07_NumPlano", plano},
                          {"T07_NumCC", cc},
                          {"T07_NumBanco", banco},
                          {"T07_Emissao", hoje},
                          {"T07_Vencimento", hoje},
                          {"T07_Quitacao", hoje},
                          {"T07_Documento", "NF-9"},
                          {"T07_Valor", reais("321,15")},
                          {"T07_Juros", reais("0")},
                          {"T07_Pago", reais("321,15")},
                          {"T07_Obs1", "RESMAS DE PAPEL"},
                          {"T07_Cheque", 12}}) > 0);
        QVERIFY(grava(12, {{"T12_NumTransf", 0},
                           {"T12_NumBanco_D", banco},
                           {"T12_NumBanco_C", destino},
                           {"T12_Data", hoje},
                           {"T12_Total", reais("500,00")},
                           {"T12_Obs1", "REFORCO DE CAIXA"},
                           {"T12_Cheque", 11}}) > 0);
        // The branch data is set after the records are written. The lookup tables are then loaded
        // and awaited, so that setKeyValue(banco) can find the bank.
        DM->vNumFilial = 1;
        DM->vEmitente = QStringLiteral("ORVALIS COMERCIO LTDA");
        DM->vCidade = QStringLiteral("Campinas");
        DM->vCNPJ = QStringLiteral("11.222.333/0001-81");
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemFilial_Look, DM->MemBanco_Look});
    }
    // Cleared before each test, so Mensagens::ultima only returns a message raised by the current
    // test.
    void init() { Mensagens::limpa(); }

    // A caller fills the receipt through the registry and its properties; two per page, 130 mm
    // apart, with the amount in figures and in words.
    void reciboPreenchidoPeloChamador()
    {
        // The form is built from its registered class name. qobject_cast yields null if the
        // registry built another type, and QVERIFY(f) then stops the test.
        QWidget* w = fabricaFormulario(QStringLiteral("TFormT06_ARECEB_Recibo"))(nullptr);
        std::unique_ptr<TFormT06_ARECEB_Recibo> f(qobject_cast<TFormT06_ARECEB_Recibo*>(w));
        QVERIFY(f);
        // Pins the print moment, because the whole text is compared byte for byte with recibo.txt
        // below.
        f->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
        f->setProperty("nome", QStringLiteral("MARIA RECEBIDA"));
        f->setProperty("valor", reais("1.234,56"));
        f->setProperty("referente", QStringLiteral("SERVICOS DE MARCO"));
        f->setProperty("referente1", QStringLiteral("PARCELA UNICA"));
        f->setProperty("data", QDate(2026, 3, 10));
        f->setProperty("documento", QStringLiteral("NF-77"));
        f->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.get()));
        QCOMPARE(f->windowTitle(), QString("Emissão do Recibo"));
        // The documento property is shown with a "Documento " prefix in frObs1.
        QCOMPARE(f->frObs1->text(), QString("Documento NF-77"));
        QCOMPARE(f->frEmitente->text(), QString("ORVALIS COMERCIO LTDA"));
        // Two receipts per page is the default, which is what the 130 mm check below needs.
        QVERIFY(f->Check2Recibos->isChecked());
        QVERIFY(f->BotaoExcel->isHidden());

        const QString arq = pdf(f.get(), "recibo2.pdf");
        // One page that holds two receipt headings.
        QCOMPARE(paginasPdf(arq), 1);
        const QString texto = textoPdf(arq);
        QCOMPARE(texto.count("R E C I B O"), 2);
        QVERIFY2(texto.contains("R$ 1.234,56"), qPrintable(texto));
        QVERIFY(
            contemPalavras(texto, "(um Mil Duzentos e Trinta e Quatro Reais e Cinquenta e Seis Centavos"));
        QVERIFY(texto.contains("Campinas, 10/03/2026"));
        QVERIFY(texto.contains("Obs.: Documento NF-77"));
        QVERIFY(texto.contains("11.222.333/0001-81"));
        bool existe = false;
        const QString ref = referencia("recibo.txt", &existe);
        QVERIFY2(existe, "reference tests/data/reports/recibo.txt is missing");
        // Exact comparison: spacing, the pinned print moment and the amount in words must all
        // equal the reference file.
        QCOMPARE(texto, ref);
        // The y position of each "===" word marks a receipt heading. The first and last must be
        // 130 mm apart, give or take 0.3.
        const auto palavras = palavrasPdf(arq);
        QList<double> titulos;
        for (const PalavraPdf& p : palavras)
            if (p.texto == "===") titulos << p.y;
        QVERIFY(titulos.size() >= 2);
        QVERIFY2(std::abs((titulos.last() - titulos.first()) - 130.0) < 0.3,
                 qPrintable(QString::number(titulos.last() - titulos.first())));

        // One receipt of 1,00 per page.
        f->Check2Recibos->setChecked(false);
        f->frValor->setValue(Money::fromInt(1));
        f->frObs1->clear();
        // With frObs1 empty, neither the "Obs.:" label nor frObs2's text is printed.
        f->frObs2->setText(QStringLiteral("NAO SAI"));
        const QString um = textoPdf(pdf(f.get(), "recibo1.pdf"));
        QCOMPARE(um.count("R E C I B O"), 1);
        QVERIFY(um.contains("R$ 1,00"));
        QVERIFY(um.contains("(um Real*****"));
        QVERIFY(!um.contains("NAO SAI"));
        QVERIFY(!um.contains("Obs.:"));
    }

    // The query button fills the receipt from a received entry; Esc leaves it unchanged; the
    // issuer comes back to the branch's data.
    void reciboDeContaRecebida()
    {
        auto f = abre<TFormT06_ARECEB_Recibo>();
        // Values typed by hand, used to check what a cancelled query leaves alone.
        f->frEmitente->setText(QStringLiteral("DIGITADO"));
        f->frObs1->setText(QStringLiteral("OBS ANTIGA"));
        // quandoAbrir runs the handler when the named dialog opens. reject() acts as Esc.
        quandoAbrir("FormT06_RECEBI_Consul", [](QDialog* d) { d->reject(); });
        clica(f->BotaoConsulta);
        QCOMPARE(f->frNome->text(), QString());
        QCOMPARE(f->frObs1->text(), QString("OBS ANTIGA"));
        // Even a cancelled query sets the issuer back to the branch's name, while the name stays
        // empty and the observation keeps what was typed.
        QCOMPARE(f->frEmitente->text(), QString("ORVALIS COMERCIO LTDA"));

        quandoAbrir("FormT06_RECEBI_Consul", [](QDialog* d) {
            auto* c = qobject_cast<TFormT06_RECEBI_Consul*>(d);
            QCOMPARE(c->windowTitle(), QString("Consulta Contas Recebidas"));
            // The query's period starts 30 days back by default.
            QCOMPARE(c->frData1->date(), QDate::currentDate().addDays(-30));
            clica(c->BotaoFiltrar); // an empty filter lists the period
            // OK is clicked only when the filter listed rows. Otherwise the dialog closes, and the
            // checks after it fail on an empty name.
            if (c->MemTable1->active() && !c->MemTable1->isEmpty())
                c->BotaoOK->click();
            else
                c->BotaoFechar->click();
        });
        clica(f->BotaoConsulta);
        QCOMPARE(f->frNome->text(), QString("MARIA RECEBIDA"));
        QCOMPARE(f->frValor->value(), reais("1.234,56").value<Money>());
        QCOMPARE(f->frReferente->text(), QString("SERVICOS DE MARCO"));
        QCOMPARE(f->frReferente1->text(), QString("PARCELA UNICA"));
        // The entry's dates are all hoje, so this holds for whichever date the form copies.
        QCOMPARE(f->frData->date(), hoje);
        // A received entry yields the same "Documento " observation as the documento property.
        QCOMPARE(f->frObs1->text(), QString("Documento NF-77"));
    }

    // Cheques issued: payments and transfers of the account, sorted by number, with the total.
    void chequesEmitidos()
    {
        auto f = abre<TFormT07_APAGAR_Cheque>();
        // The cheque list period starts 15 days back by default.
        QCOMPARE(f->frData1->date(), hoje.addDays(-15));
        clica(f->BotaoVisualiza);
        // Without a bank account the report is refused with this message.
        QCOMPARE(Mensagens::ultima(), QString("É necessário informar a conta bancária desejada."));
        f->FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        const QString arq = pdf(f.get(), "cheques.pdf");
        QVERIFY(!arq.isEmpty());
        const QString texto = textoPdf(arq);
        QVERIFY2(texto.contains("Relação dos cheques emitidos no período de " +
                                hoje.addDays(-15).toString("dd/MM/yyyy") + " a " +
                                hoje.toString("dd/MM/yyyy")),
                 qPrintable(texto));
        QVERIFY(texto.contains("BANCO ORIGEM 123"));
        QVERIFY(texto.contains("Filial/Empresa: "));
        QVERIFY(texto.contains("Transf. p/ BANCO DESTINO 456"));
        QVERIFY(texto.contains("PAPELARIA PAGA"));
        // Sorted by cheque number, so the transfer (cheque 11) comes before the payment (cheque
        // 12).
        QVERIFY(texto.indexOf("Transf. p/") < texto.indexOf("PAPELARIA PAGA")); // cheque 11 before 12
        QVERIFY(texto.contains("821,15"));                                      // the sum
        QVERIFY(texto.contains("Página 1 de 1"));
        // An empty period.
        Mensagens::limpa();
        // Both ends three years back: a one-day period with no cheques.
        f->frData1->setDate(hoje.addYears(-3));
        f->frData2->setDate(hoje.addYears(-3));
        clica(f->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("Não existem cheques emitidos no período informado."));
    }

    // Copies: the amount in words on one line of 86, the transfer's payee, the range rule.
    void copiasDeCheques()
    {
        auto f = abre<TFormT07_APAGAR_CpCheq>();
        f->FrameLookupBancos->frLookupBanco->setKeyValue(banco);
        // From 10 to 5 is an inverted range. The message is shown and the focus goes to the final
        // cheque number.
        f->frCheque1->setValue(10);
        f->frCheque2->setValue(5);
        clica(f->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(),
                 QString("O número do cheque final precisa ser igual ou posterior ao inicial."));
        QVERIFY(focoEm("frCheque2"));
        // A range given: an inverted period is not looked at.
        f->frCheque2->setValue(12);
        f->frData1->setDate(hoje);
        f->frData2->setDate(hoje.addDays(-5));
        const QString arq = pdf(f.get(), "copias.pdf");
        QVERIFY(!arq.isEmpty());
        const QString texto = textoPdf(arq);
        QCOMPARE(texto.count("Cópia do Cheque:"), 2);
        QVERIFY2(texto.contains("a Transf. p/ BANCO DESTINO 456"), qPrintable(texto));
        QVERIFY(texto.contains("Quinhentos Reais"));
        QVERIFY(contemPalavras(texto, "Trezentos e Vinte e um Reais e Quinze Centavos*****"));
        QVERIFY(texto.contains("PAPELARIA PAGA"));
        // Checks for a run of at least 60 asterisks, the filler after the amount in words.
        QVERIFY(texto.contains(QString(90, u'*').left(60)));
        // The copies carry no page footer.
        QVERIFY(!texto.contains("Página"));
    }
};

QTEST_MAIN(TstRecibo)
#include "tst_reports_recibo.moc"
