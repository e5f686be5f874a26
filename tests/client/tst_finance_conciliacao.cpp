// Bank reconciliation driven as a clerk would, against a real server: an OFX statement made here
// is imported into an account, the lines show what the server proposes, the marked proposals are
// confirmed (the receivable is settled on the server), a line is ignored with its reason and put
// back, the same file imported again adds nothing, the summary sets the statement's closing
// balance against the account's, a refused confirmation leaves the grid alone, and a user without
// the right finds the menu entry disabled.
#include "finance_ajuda.h"

#include "app/MainFrame.h"
#include "core/Acoes.h"
#include "finance/T13_EXTRAT.Concil.h"
#include "registers/Frame.LookupBancos.h"
#include "widgets/DBGrid.h"
#include "widgets/DBLookupCombo.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::teste;
using FT = FieldType;

namespace {

using Linha = std::tuple<QDate, QString, QString, QString>; // date, amount, FITID, memo

QByteArray ofx(const QList<Linha>& linhas, const QString& saldo, const QDate& diaSaldo)
{
    QByteArray s = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                   "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>341<ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
                   "<DTSTART>" +
                   diaSaldo.addDays(-10).toString("yyyyMMdd").toLatin1() + "<DTEND>" +
                   diaSaldo.toString("yyyyMMdd").toLatin1() + "\n";
    for (const auto& [d, valor, fitid, memo] : linhas)
        s += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>" + d.toString("yyyyMMdd").toLatin1() + "<TRNAMT>" +
             valor.toLatin1() + "<FITID>" + fitid.toLatin1() + "<MEMO>" + memo.toLatin1() + "</STMTTRN>\n";
    s += "</BANKTRANLIST><LEDGERBAL><BALAMT>" + saldo.toLatin1() + "<DTASOF>" +
         diaSaldo.toString("yyyyMMdd").toLatin1() + "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return s;
}

} // namespace

class TstConciliacao : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    QTemporaryDir pasta;
    qint64 alfa = 0, vendas = 0, adm = 0, caixa = 0;
    const QDate D = QDate::currentDate().addDays(-3);

    // One account with two open receivables of the same amount (NF555 and NF777), a transfer out
    // of it, and the bank's statement of a credit naming NF555, that transfer and a fee.
    struct Cenario
    {
        qint64 banco = 0, certa = 0, errada = 0, transf = 0;
        QString arquivo;
    };

    qint64 receber(const QString& doc, const QString& valor, const QDate& venc)
    {
        return GravaLinha(6, {{"T06_NumTitulo", FT::Integer, 0},
                              {"T06_NumFilial", FT::Integer, 1},
                              {"T06_NumCliente", FT::Integer, alfa},
                              {"T06_NumPlano", FT::Integer, vendas},
                              {"T06_NumCC", FT::Integer, adm},
                              {"T06_NumBanco", FT::Integer, 0},
                              {"T06_Emissao", FT::Date, D.addDays(-20)},
                              {"T06_Vencimento", FT::Date, venc},
                              {"T06_Documento", FT::String, doc, 10},
                              {"T06_Valor", FT::Money, QVariant::fromValue(*Money::parse(QStringView(valor)))},
                              {"T06_Obs1", FT::String, "VENDA", 60},
                              {"qParcelas", FT::Integer, 1},
                              {"qPeriodic", FT::Integer, 1}});
    }

    // 'valor' keeps each scenario's receivables out of the others' candidates.
    Cenario cenario(const QString& nome, const QString& valor, const QString& saldoFinal)
    {
        Cenario c;
        c.banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                  {"T10_Banco", FT::String, nome},
                                  {"T10_NumFilial", FT::Integer, 1}});
        c.errada = receber("NF777", valor, D);
        c.certa = receber("NF555", valor, D.addDays(3));
        c.transf = GravaLinha(12, {{"T12_NumTransf", FT::Integer, 0},
                                   {"T12_NumBanco_D", FT::Integer, c.banco},
                                   {"T12_NumBanco_C", FT::Integer, caixa},
                                   {"T12_Data", FT::Date, D},
                                   {"T12_Obs1", FT::String, "Para o caixa", 60},
                                   {"T12_Total", FT::Money, QVariant::fromValue(Reais("80.00"))}});
        c.arquivo = pasta.filePath(nome + ".ofx");
        QFile f(c.arquivo);
        f.open(QIODevice::WriteOnly);
        f.write(ofx({{D, valor, "A1", "PIX RECEBIDO REF NF555"},
                     {D, "-80.00", "A3", "TRANSF ENTRE CONTAS"},
                     {D, "-1.99", "A4", "TARIFA PACOTE"}},
                    saldoFinal, D));
        return c;
    }

    std::unique_ptr<TFormT13_EXTRAT_Concil> abre(qint64 banco)
    {
        // The account was just made: the chooser reads it from the data module's list.
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemBanco_Look});
        auto f = std::make_unique<TFormT13_EXTRAT_Concil>();
        f->resize(1100, 700);
        f->show();
        if (!QTest::qWaitForWindowExposed(f.get())) qWarning("janela não exibida");
        parte<TFrame_LookupBancos>(f.get(), "Frame_LookupBancos")->frLookupBanco->setKeyValue(banco);
        return f;
    }

    // Chooses the file through the button (the dialog answered) and imports it.
    static void importa(TFormT13_EXTRAT_Concil* f, const QString& arquivo)
    {
        TFormT13_EXTRAT_Concil::setArquivoExtratoAutomatico(arquivo);
        clica(parte<QPushButton>(f, "BotaoArquivo"));
        TFormT13_EXTRAT_Concil::setArquivoExtratoAutomatico(std::nullopt);
        clica(parte<QPushButton>(f, "BotaoImportar"));
    }

    // The grid's text of line 'id' in the column titled 'titulo'; moves the cursor to it.
    static QString celula(TFormT13_EXTRAT_Concil* f, const QString& id, const QString& titulo)
    {
        auto* g = parte<DBGrid>(f, "GridLinhas");
        if (!f->MemLinhas->locate("T14_Identificador", id)) return "<sem linha " + id + ">";
        for (int c = 0; c < g->columnCountShown(); ++c)
            if (g->model()->headerData(c, Qt::Horizontal).toString() == titulo)
                return g->tableModel()->textAt(f->MemLinhas->recNo(), c);
        return "<sem coluna " + titulo + ">";
    }
    static bool marcada(TFormT13_EXTRAT_Concil* f, const QString& id)
    {
        return f->MemLinhas->locate("T14_Identificador", id) && f->MemLinhas->fieldByName("qSelecao")->asBoolean();
    }
    static void tecla(TFormT13_EXTRAT_Concil* f, const QString& id, Qt::Key k)
    {
        QVERIFY(f->MemLinhas->locate("T14_Identificador", id));
        auto* g = parte<DBGrid>(f, "GridLinhas");
        g->setFocus();
        QTest::keyClick(g, k);
    }
    static QString resumo(TFormT13_EXTRAT_Concil* f)
    {
        QString t = parte<QLabel>(f, "LabelResumo")->text();
        return t.remove(QRegularExpression("<[^>]*>")).replace("&nbsp;", " ");
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        alfa = GravaLinha(4, {{"T04_NumCliente", FT::Integer, 0},
                              {"T04_Cliente", FT::String, "ALFA COMERCIO"},
                              {"T04_NumFilial", FT::Integer, 1}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "OPERACIONAL"}});
        vendas = GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                {"T09_Plano", FT::String, "VENDAS"},
                                {"T09_Tipo", FT::Integer, 1},
                                {"T09_Obs", FT::String, "Venda", 60},
                                {"T09_NumFilial", FT::Integer, 0},
                                {"T09_NumGrupo", FT::Integer, grupo}});
        adm = GravaLinha(11, {{"T11_NumCC", FT::Integer, 0},
                              {"T11_CentroCusto", FT::String, "ADMINISTRACAO"},
                              {"T11_NumFilial", FT::Integer, 0}});
        caixa = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                {"T10_Banco", FT::String, "CAIXA GERAL"},
                                {"T10_NumFilial", FT::Integer, 1}});
        QVERIFY(alfa > 0 && vendas > 0 && adm > 0 && caixa > 0);
        DM->vNumFilial = 1;
    }
    void init() { Mensagens::limpa(); }
    void cleanup() { TFormT13_EXTRAT_Concil::setMotivoAutomatico(std::nullopt); }

    // Import, the proposals marked, Space and Enter, the settlement on the server, the summary
    // before and after, and the same file again.
    void importaEConfirma()
    {
        // The statement ends at 18,01 = 100,00 - 80,00 - 1,99.
        const Cenario c = cenario("BANCO UM", "100.00", "18.01");
        QVERIFY(c.banco > 0 && c.certa > 0 && c.errada > 0 && c.transf > 0);
        auto f = abre(c.banco);
        QCOMPARE(resumo(f.get()), QString("Nenhum extrato importado nesta conta."));
        importa(f.get(), c.arquivo);
        QCOMPARE(Mensagens::ultima(), QString("Extrato importado: 3 linhas novas, 0 já importadas."));
        QCOMPARE(f->MemLinhas->recordCount(), 3);
        QVERIFY(parte<DBGrid>(f.get(), "GridLinhas")->hasFocus());

        // The credit naming NF555 is proposed against it, not against NF777 due that day; the
        // transfer against the transfer; the fee has nothing of its amount.
        QCOMPARE(celula(f.get(), "A1", "Valor"), QString("100,00"));
        QCOMPARE(celula(f.get(), "A1", "Data"), D.toString("dd/MM/yyyy"));
        QVERIFY(celula(f.get(), "A1", "Proposta / lançamento").contains("NF555"));
        QCOMPARE(f->MemLinhas->fieldByName("qNumTitulo")->asLargeInt(), c.certa);
        QCOMPARE(celula(f.get(), "A3", "Valor"), QString("-80,00"));
        QVERIFY(celula(f.get(), "A3", "Proposta / lançamento").startsWith("Transferência"));
        QCOMPARE(celula(f.get(), "A4", "Proposta / lançamento"), QString("Nenhum lançamento do mesmo valor"));
        QCOMPARE(celula(f.get(), "A4", "Situação"), QString("A conciliar"));
        QVERIFY(marcada(f.get(), "A1"));
        QVERIFY(marcada(f.get(), "A3"));
        QVERIFY(!marcada(f.get(), "A4"));
        // Only the transfer moved the account so far: 18,01 - (-80,00).
        QVERIFY2(resumo(f.get()).contains("Saldo final do extrato em " + D.toString("dd/MM/yyyy") + ": 18,01"),
                 qPrintable(resumo(f.get())));
        QVERIFY(resumo(f.get()).contains("Saldo da conta no sistema nesse dia: -80,00"));
        QVERIFY(resumo(f.get()).contains("Diferença: 98,01"));
        QVERIFY2(resumo(f.get()).contains("A conciliar: 3 (18,01)"), qPrintable(resumo(f.get())));

        // Space: the fee has no proposal to mark; the transfer is left out of this confirmation.
        tecla(f.get(), "A4", Qt::Key_Space);
        QVERIFY(!marcada(f.get(), "A4"));
        tecla(f.get(), "A3", Qt::Key_Space);
        QVERIFY(!marcada(f.get(), "A3"));
        QVERIFY(resumo(f.get()).contains("Marcadas para confirmar: 1"));
        tecla(f.get(), "A4", Qt::Key_Return);
        QCOMPARE(Mensagens::textos(), (QStringList{"Extrato importado: 3 linhas novas, 0 já importadas.",
                                                   "Confirmar a proposta da linha marcada?",
                                                   "Conciliação realizada com sucesso."}));

        // The receivable is settled on the server, on the credit's date, through the account.
        MemTable quitado;
        TParametros p;
        p.vTabela = &quitado;
        p.vFlagTab = 56;
        p.vFiltro = QString::number(c.certa);
        p.vData1 = D.addDays(-30);
        p.vData2 = D.addDays(30);
        p.vFilial = "1";
        ConsultaParametros(p);
        QCOMPARE(quitado.recordCount(), 1);
        QCOMPARE(quitado.fieldByName("T06_Quitacao")->asDate(), D);
        QCOMPARE(quitado.fieldByName("T06_Recebido")->asMoney(), Reais("100.00"));
        QCOMPARE(quitado.fieldByName("T06_NumBanco")->asLargeInt(), c.banco);

        // The grid read again: the line settled its entry; the transfer stays as the clerk left it.
        QCOMPARE(celula(f.get(), "A1", "Situação"), QString("Quitou lançamento"));
        QCOMPARE(celula(f.get(), "A1", "Proposta / lançamento"), QString("Conta a receber nº %1").arg(c.certa));
        QVERIFY(!marcada(f.get(), "A1"));
        QVERIFY(!marcada(f.get(), "A3"));
        QCOMPARE(celula(f.get(), "A3", "Situação"), QString("A conciliar"));
        // 18,01 - 20,00: the fee still to be explained.
        QVERIFY2(resumo(f.get()).contains("Diferença: -1,99"), qPrintable(resumo(f.get())));

        tecla(f.get(), "A3", Qt::Key_Space);
        clica(parte<QPushButton>(f.get(), "BotaoConfirmar"));
        QCOMPARE(celula(f.get(), "A3", "Situação"), QString("Conciliada"));
        QCOMPARE(celula(f.get(), "A3", "Proposta / lançamento"), QString("Transferência nº %1").arg(c.transf));

        // The filter: only what is still to reconcile.
        auto* estado = parte<QComboBox>(f.get(), "ComboEstado");
        estado->setCurrentText("A conciliar");
        QCOMPARE(coluna(*f->MemLinhas, "T14_Identificador"), QStringList{"A4"});
        estado->setCurrentText("Conciliadas");
        QCOMPARE(coluna(*f->MemLinhas, "T14_Identificador"), (QStringList{"A1", "A3"}));
        estado->setCurrentText("Todas");

        // The same file again: nothing new, the lines stay where they were.
        Mensagens::limpa();
        importa(f.get(), c.arquivo);
        QCOMPARE(Mensagens::ultima(), QString("Extrato importado: 0 linhas novas, 3 já importadas."));
        QCOMPARE(parte<QComboBox>(f.get(), "ComboExtrato")->count(), 1);
        QCOMPARE(f->MemLinhas->recordCount(), 3);
        QCOMPARE(celula(f.get(), "A1", "Situação"), QString("Quitou lançamento"));
    }

    // Ignoring asks the reason (the small dialog), shows it, and Desfazer puts the line back.
    void ignoraEDesfaz()
    {
        const Cenario c = cenario("BANCO DOIS", "200.00", "118.01");
        auto f = abre(c.banco);
        importa(f.get(), c.arquivo);
        QCOMPARE(f->MemLinhas->recordCount(), 3);
        QVERIFY(f->MemLinhas->locate("T14_Identificador", "A4"));
        // Cancelled: nothing is sent.
        quandoAbrir("DialogoMotivo", [](QDialog* d) { d->reject(); });
        clica(parte<QPushButton>(f.get(), "BotaoIgnorar"));
        QCOMPARE(celula(f.get(), "A4", "Situação"), QString("A conciliar"));
        quandoAbrir("DialogoMotivo", [](QDialog* d) {
            auto* m = d->findChild<QLineEdit*>("frMotivo");
            m->setFocus();
            m->setText("Tarifa lançada no fim do mês");
            QTest::keyClick(m, Qt::Key_Return);
        });
        clica(parte<QPushButton>(f.get(), "BotaoIgnorar"));
        QCOMPARE(celula(f.get(), "A4", "Situação"), QString("Ignorada"));
        QCOMPARE(celula(f.get(), "A4", "Proposta / lançamento"), QString("Tarifa lançada no fim do mês"));
        QVERIFY(resumo(f.get()).contains("Ignoradas: 1 (-1,99)"));
        QVERIFY(!parte<QPushButton>(f.get(), "BotaoIgnorar")->isEnabled());
        parte<QComboBox>(f.get(), "ComboEstado")->setCurrentText("Ignoradas");
        QCOMPARE(coluna(*f->MemLinhas, "T14_Identificador"), QStringList{"A4"});

        clica(parte<QPushButton>(f.get(), "BotaoDesfazer"));
        QCOMPARE(f->MemLinhas->recordCount(), 0);
        parte<QComboBox>(f.get(), "ComboEstado")->setCurrentText("Todas");
        QCOMPARE(celula(f.get(), "A4", "Situação"), QString("A conciliar"));
        QVERIFY(Mensagens::textos().size() == 1); // only the import's
    }

    // A tie is the clerk's: F4 lists the line's candidates, the one chosen becomes the line's
    // marked proposal and is confirmed like any other; Desfazer then undoes the settlement it made.
    void escolheEDesfazQuitacao()
    {
        const qint64 banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                             {"T10_Banco", FT::String, "BANCO CINCO"},
                                             {"T10_NumFilial", FT::Integer, 1}});
        const qint64 errada = receber("NF777", "310.00", D);
        const qint64 certa = receber("NF555", "310.00", D.addDays(2));
        const QString arquivo = pasta.filePath("cinco.ofx");
        {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ofx({{D.addDays(1), "310.00", "E1", "DEPOSITO"}}, "310.00", D.addDays(1)));
        }
        auto f = abre(banco);
        importa(f.get(), arquivo);
        QCOMPARE(celula(f.get(), "E1", "Proposta / lançamento"), QString("Empate: 2 lançamentos do mesmo valor"));
        QVERIFY(!marcada(f.get(), "E1"));

        // Esc in the list changes nothing.
        quandoAbrir("DialogoCandidatos", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
        tecla(f.get(), "E1", Qt::Key_F4);
        QVERIFY(!marcada(f.get(), "E1"));
        QCOMPARE(f->MemCandidatos->recordCount(), 2);

        TFormT13_EXTRAT_Concil* form = f.get();
        quandoAbrir("DialogoCandidatos", [form, certa](QDialog* d) {
            auto* g = d->findChild<DBGrid*>("GridCandidatos");
            QVERIFY(g && g->hasFocus());
            QVERIFY(form->MemCandidatos->locate("qNumTitulo", certa));
            QTest::keyClick(g, Qt::Key_Return);
        });
        tecla(f.get(), "E1", Qt::Key_F4);
        QVERIFY(marcada(f.get(), "E1"));
        QVERIFY2(celula(f.get(), "E1", "Proposta / lançamento").startsWith("Escolhido: Receber NF555"),
                 qPrintable(celula(f.get(), "E1", "Proposta / lançamento")));
        tecla(f.get(), "E1", Qt::Key_Return);
        QCOMPARE(celula(f.get(), "E1", "Situação"), QString("Quitou lançamento"));
        QCOMPARE(celula(f.get(), "E1", "Proposta / lançamento"), QString("Conta a receber nº %1").arg(certa));

        auto quitacao = [&](qint64 titulo) {
            MemTable t;
            TParametros p;
            p.vTabela = &t;
            p.vFlagTab = 6;
            p.vFiltro = QString::number(titulo);
            p.vData1 = D.addDays(-30);
            p.vData2 = D.addDays(30);
            p.vFilial = "1";
            ConsultaParametros(p);
            return t.recordCount(); // open entries only
        };
        QCOMPARE(quitacao(certa), 0);
        QCOMPARE(quitacao(errada), 1);

        // Desfazer asks first, then the receivable is open again and the line to reconcile.
        QVERIFY(f->MemLinhas->locate("T14_Identificador", "E1"));
        QVERIFY(parte<QPushButton>(f.get(), "BotaoDesfazer")->isEnabled());
        Mensagens::limpa();
        clica(parte<QPushButton>(f.get(), "BotaoDesfazer"));
        QCOMPARE(Mensagens::textos().value(0),
                 QString("Esta linha quitou um lançamento. Desfazer a quitação e voltar a linha para a conciliar?"));
        QCOMPARE(celula(f.get(), "E1", "Situação"), QString("A conciliar"));
        QCOMPARE(quitacao(certa), 1);
    }

    // A fee the books lack: "Lançar" asks the supplier, account and cost centre, and the payable is
    // created settled on the line's date through the account; a refusal keeps the dialog open.
    void lancaTarifa()
    {
        const qint64 banco = GravaLinha(10, {{"T10_NumBanco", FT::Integer, 0},
                                             {"T10_Banco", FT::String, "BANCO QUATRO"},
                                             {"T10_NumFilial", FT::Integer, 1}});
        const qint64 fornec = GravaLinha(5, {{"T05_NumFornec", FT::Integer, 0},
                                             {"T05_Fornecedor", FT::String, "BANCO QUATRO SA"},
                                             {"T05_NumFilial", FT::Integer, 1}});
        const qint64 grupo =
            GravaLinha(8, {{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, "DESPESAS BANCARIAS"}});
        const qint64 tarifas = GravaLinha(9, {{"T09_NumPlano", FT::Integer, 0},
                                              {"T09_Plano", FT::String, "TARIFAS"},
                                              {"T09_Tipo", FT::Integer, 0},
                                              {"T09_Obs", FT::String, "Tarifa", 60},
                                              {"T09_NumFilial", FT::Integer, 0},
                                              {"T09_NumGrupo", FT::Integer, grupo}});
        QVERIFY(fornec > 0 && tarifas > 0);
        const QString arquivo = pasta.filePath("quatro.ofx");
        {
            QFile f(arquivo);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ofx({{D, "-4.50", "T1", "TARIFA PACOTE"}}, "-4.50", D));
        }
        DM->CarregaTabelas();
        DM->AguardaTabelas({DM->MemFornec_Look, DM->MemPlano_Look, DM->MemCCusto_Look});
        auto f = abre(banco);
        importa(f.get(), arquivo);
        QVERIFY(f->MemLinhas->locate("T14_Identificador", "T1"));
        Mensagens::limpa();
        const qint64 cc = adm;
        quandoAbrir("DialogoLancamento", [=](QDialog* d) {
            QCOMPARE(d->findChild<QLineEdit*>("frHistorico")->text(), QString("TARIFA PACOTE"));
            auto* ok = d->findChild<QPushButton*>("BotaoOK");
            d->findChild<DBLookupCombo*>("frLookupPlano")->setKeyValue(tarifas);
            d->findChild<DBLookupCombo*>("frLookupCCusto")->setKeyValue(cc);
            QTest::mouseClick(ok, Qt::LeftButton); // no supplier: refused, the dialog stays
            QVERIFY(d->isVisible());
            d->findChild<DBLookupCombo*>("frLookupFornec")->setKeyValue(fornec);
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        clica(parte<QPushButton>(f.get(), "BotaoLancar"));
        QCOMPARE(Mensagens::textos().size(), 1);
        QVERIFY2(Mensagens::textos().value(0).contains("fornecedor"), qPrintable(Mensagens::textos().value(0)));
        QCOMPARE(celula(f.get(), "T1", "Situação"), QString("Lançamento criado"));
        const qint64 criado = f->MemLinhas->fieldByName("T14_NumTitulo")->asLargeInt();
        QVERIFY(criado > 0);
        QCOMPARE(celula(f.get(), "T1", "Proposta / lançamento"), QString("Conta a pagar nº %1").arg(criado));
        MemTable pago;
        TParametros p;
        p.vTabela = &pago;
        p.vFlagTab = 57;
        p.vFiltro = QString::number(criado);
        p.vData1 = D.addDays(-3);
        p.vData2 = D.addDays(3);
        p.vFilial = "1";
        ConsultaParametros(p);
        QCOMPARE(pago.recordCount(), 1);
        QCOMPARE(pago.fieldByName("T07_Pago")->asMoney(), Reais("4.50"));
        QCOMPARE(pago.fieldByName("T07_NumBanco")->asLargeInt(), banco);
        QCOMPARE(pago.fieldByName("T07_Quitacao")->asDate(), D);

        // The whole import undone at once: the created payable goes, the line waits again.
        Mensagens::limpa();
        QVERIFY(parte<QPushButton>(f.get(), "BotaoDesfazerTodas")->isEnabled());
        clica(parte<QPushButton>(f.get(), "BotaoDesfazerTodas"));
        QCOMPARE(Mensagens::textos().value(0),
                 QString("Voltar a linha já decidida deste extrato para conciliar? As quitações feitas pelas linhas "
                         "serão desfeitas e os lançamentos criados por elas, excluídos."));
        QCOMPARE(celula(f.get(), "T1", "Situação"), QString("A conciliar"));
        QVERIFY(!parte<QPushButton>(f.get(), "BotaoDesfazerTodas")->isEnabled());
        ConsultaParametros(p);
        QCOMPARE(pago.recordCount(), 0);
    }

    // The server's refusals shown as they come: a broken file, and a line confirmed meanwhile by
    // someone else (the grid keeps its lines and marks).
    void recusas()
    {
        const Cenario c = cenario("BANCO TRES", "300.00", "218.01");
        auto f = abre(c.banco);
        const QString quebrado = pasta.filePath("quebrado.ofx");
        QFile q(quebrado);
        QVERIFY(q.open(QIODevice::WriteOnly));
        q.write(ofx({{D, "12a.00", "B1", "X"}}, "0.00", D));
        q.close();
        importa(f.get(), quebrado);
        QVERIFY2(Mensagens::ultima().contains("O arquivo não pôde ser lido. Linha 7: Valor inválido em TRNAMT"),
                 qPrintable(Mensagens::ultima()));
        QCOMPARE(parte<QComboBox>(f.get(), "ComboExtrato")->count(), 0);

        importa(f.get(), c.arquivo);
        QVERIFY(f->MemLinhas->locate("T14_Identificador", "A1"));
        // Another clerk confirms the credit first.
        MemTable outro;
        outro.addField("T14_NumLinha", FT::Integer);
        outro.addField("qSelecao", FT::Boolean);
        outro.addField("qAcao", FT::String, 1);
        outro.addField("qTipo", FT::String, 1);
        outro.addField("qNumTitulo", FT::Integer);
        outro.open();
        outro.append();
        outro.fieldByName("T14_NumLinha")->setAsLargeInt(f->MemLinhas->fieldByName("T14_NumLinha")->asLargeInt());
        outro.fieldByName("qSelecao")->setAsBoolean(true);
        outro.fieldByName("qAcao")->setAsString("C");
        outro.fieldByName("qTipo")->setAsString("R");
        outro.fieldByName("qNumTitulo")->setAsLargeInt(c.certa);
        outro.post();
        AtualizaDados(outro, 70, "teste", false);

        Mensagens::limpa();
        clica(parte<QPushButton>(f.get(), "BotaoConfirmar"));
        QVERIFY2(Mensagens::ultima().contains("A linha 7 do extrato já foi conciliada."), qPrintable(Mensagens::ultima()));
        QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);
        // All or nothing: the transfer was not recorded either, and the grid is as it was.
        QCOMPARE(celula(f.get(), "A1", "Situação"), QString("A conciliar"));
        QVERIFY(marcada(f.get(), "A1"));
        QVERIFY(marcada(f.get(), "A3"));
        f->MemLinhas->locate("T14_Identificador", "A3");
        clica(parte<QPushButton>(f.get(), "BotaoDesfazer")); // disabled: nothing to undo
        QCOMPARE(Mensagens::textos().size(), 2);
    }

    // The right: the action is in the table the access editor lists; a denied user finds the menu
    // entry disabled, and the server refuses the form's queries with its own text.
    void semDireito()
    {
        QAction* a = Acao("FIN_Conciliacao");
        QVERIFY(a);
        QCOMPARE(a->text(), QString("Conciliação Bancária"));
        QCOMPARE(a->property("Category").toString(), QString("02 Financeiro"));
        QCOMPARE(a->property("Tag").toInt(), 0);

        const Cenario c = cenario("BANCO QUATRO", "400.00", "318.01");
        const int joao = criaUsuario("JOAO", "J1");
        QVERIFY(joao > 1);
        QVERIFY(defineAcessos(joao, {"Conciliação Bancária"}));
        QVERIFY(sessao.entra("JOAO", "J1"));
        ConsultaDados(*DM->MemAcesso, 2, QString::number(DM->vNumUsuario), false, "teste");
        QCOMPARE(AplicaAcessos(*DM->MemAcesso), QStringList{"FIN_Conciliacao"});
        {
            TFrameMenu menu;
            menu.resize(1000, 700);
            menu.show();
            const int abas = menu.PageControl1->count();
            QPushButton* entrada = menu.entrada("Conciliação");
            QVERIFY(entrada);
            QVERIFY(!entrada->isEnabled());
            entrada->click(); // a disabled button opens nothing
            QCOMPARE(menu.PageControl1->count(), abas);
        }
        auto f = abre(c.banco);
        QVERIFY2(Mensagens::ultima().contains("Acesso negado: Conciliação Bancária"), qPrintable(Mensagens::ultima()));

        HabilitaTodasAcoes();
        QVERIFY(sessao.entra("ADMIN", "ADMIN"));
        TFrameMenu menu;
        menu.show();
        QVERIFY(menu.entrada("Conciliação")->isEnabled());
        menu.entrada("Conciliação")->click();
        QTRY_VERIFY(menu.PageControl1->currentWidget()->findChild<TFormT13_EXTRAT_Concil*>());
    }
};

QTEST_MAIN(TstConciliacao)
#include "tst_finance_conciliacao.moc"
