// Importing a bank's file into an account: each line stored once however often the file (or an
// overlapping one) is imported, and the proposals of the matching, which an amount alone would
// get wrong.
#include "support/BankFileSamples.h"
#include "support/FinanceFixture.h"

#include "auth/Passwords.h"
#include "datasets/DataSetSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <atomic>
#include <functional>
#include <thread>

using namespace orv;
using namespace orv::test;
using FT = orv::FieldType;

namespace {

const QDate D0(2026, 5, 11);

QString ofxDate(const QDate& d)
{
    return d.toString("yyyyMMdd");
}

QByteArray ofx(const QList<std::tuple<QDate, const char*, const char*, const char*>>& lines)
{
    QByteArray s = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS>"
                   "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>341<ACCTID>1</BANKACCTFROM><BANKTRANLIST>"
                   "<DTSTART>20260501<DTEND>20260531\n";
    for (const auto& [d, amount, fitid, memo] : lines)
        s += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>" + ofxDate(d).toLatin1() + "<TRNAMT>" + amount + "<FITID>" +
             fitid + "<MEMO>" + memo + "</STMTTRN>\n";
    s += "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00<DTASOF>20260531</LEDGERBAL></STMTRS></STMTTRNRS>"
         "</BANKMSGSRSV1></OFX>\n";
    return s;
}

// The clerk's table sent back with PUT: every line of 'l' as it came (proposals included) with the
// clerk's mark and action, plus the fields of 'extra' set on every row; 'each' marks each row.
std::unique_ptr<MemTable> clerkTable(MemTable& l, const std::function<void(MemTable& line, MemTable& row)>& each,
                                     const QList<std::pair<const char*, QVariant>>& extra = {})
{
    auto tb = std::make_unique<MemTable>();
    for (int i = 0; i < l.fieldCount(); ++i)
        tb->addField(l.fieldDef(i));
    tb->addField("qSelecao", FT::Boolean);
    tb->addField("qAcao", FT::String, 1);
    for (const auto& [name, v] : extra)
        tb->addField(name, v.typeId() == QMetaType::QString ? FT::String : FT::Integer, 60);
    tb->open();
    for (l.first(); !l.eof(); l.next()) {
        tb->append();
        for (int i = 0; i < l.fieldCount(); ++i)
            tb->field(i)->setValue(l.field(i)->value());
        for (const auto& [name, v] : extra)
            tb->fieldByName(name)->setValue(v);
        each(l, *tb);
        tb->post();
    }
    return tb;
}

class BankStatementsTest : public ServerTest
{
protected:
    Masters mk;
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        mk = makeMasters(server(), api());
    }
    HttpResult import(ApiClient& c, const QByteArray& content, const QString& name = "extrato.ofx")
    {
        const QString b64 = QString::fromLatin1(content.toBase64());
        return c.write(70, *oneRow({{"T13_NumBanco", FT::Integer, mk.banco},
                                    {"T13_Arquivo", FT::String, name},
                                    {"qConteudo", FT::Memo, b64}}));
    }
    qint64 receivable(const char* doc, const QDate& due)
    {
        auto row = receivableRow(mk, 0, QVariant::fromValue(Money::fromInt(100)), D0.addDays(-30), due);
        row->edit();
        row->fieldByName("T06_Documento")->setAsString(doc);
        row->post();
        const HttpResult r = api().write(6, *row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    }
    std::unique_ptr<MemTable> lines(qint64 extrato)
    {
        auto t = std::make_unique<MemTable>();
        const HttpResult r = api().query(70, QString::number(extrato));
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        if (r.status == 200) r.loadInto(*t);
        return t;
    }
    // Every line of the statement (or those of 'ids') marked with 'acao', the server's proposals as
    // they came.
    HttpResult act(qint64 extrato, const QString& acao, const QStringList& ids = {})
    {
        auto l = lines(extrato);
        return api().update(70, *clerkTable(*l, [&](MemTable& line, MemTable& row) {
            row.fieldByName("qSelecao")->setAsBoolean(ids.isEmpty() ||
                                                      ids.contains(line.fieldByName("T14_Identificador")->asString()) ||
                                                      ids.contains(line.fieldByName("T14_Documento")->asString()));
            row.fieldByName("qAcao")->setAsString(acao);
        }));
    }
    QVariantList header(qint64 extrato)
    {
        const auto rows = server().rows("SELECT T13_Linhas, T13_Repetidas FROM T13_EXTRATO WHERE T13_NumExtrato = ?",
                                        {extrato});
        return rows.empty() ? QVariantList() : rows.front();
    }
};

} // namespace

TEST_P(BankStatementsTest, ALineIsStoredOnceHoweverOftenItsFileIsImported)
{
    const auto base = QList<std::tuple<QDate, const char*, const char*, const char*>>{
        {D0, "100.00", "F1", "PIX RECEBIDO"},
        {D0, "-12.00", "F2", "TARIFA"},
        {D0, "0.00", "F0", "SALDO ANTERIOR"}, // a balance row: left out
        {D0.addDays(1), "7.00", "DUP", "CREDITO A"},
        {D0.addDays(1), "8.00", "DUP", "CREDITO B"}, // repeated FITID: kept by date, amount and order
    };
    const HttpResult first = import(api(), ofx(base));
    ASSERT_EQ(first.status, 200) << first.text().toStdString();
    EXPECT_EQ(header(first.text().toLongLong()), (QVariantList{4, 0}));
    EXPECT_EQ(lines(first.text().toLongLong())->recordCount(), 4);

    const HttpResult again = import(api(), ofx(base));
    ASSERT_EQ(again.status, 200);
    EXPECT_EQ(header(again.text().toLongLong()), (QVariantList{0, 4}));
    EXPECT_EQ(lines(again.text().toLongLong())->recordCount(), 0);

    auto overlap = base;
    overlap.removeAt(0);
    overlap << std::tuple{D0.addDays(2), "55.50", "F3", "TED"};
    const HttpResult next = import(api(), ofx(overlap));
    ASSERT_EQ(next.status, 200);
    EXPECT_EQ(header(next.text().toLongLong()), (QVariantList{1, 3}));
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T14_EXTLIN WHERE T14_NumBanco = ?", {mk.banco}).toInt(), 5);

    // The account's statements, newest first.
    MemTable list;
    const HttpResult l = api().query(71, QString::number(mk.banco));
    ASSERT_EQ(l.status, 200);
    l.loadInto(list);
    ASSERT_EQ(list.recordCount(), 3);
    list.first();
    EXPECT_EQ(list.fieldByName("T13_NumExtrato")->asLargeInt(), next.text().toLongLong());
    EXPECT_EQ(list.fieldByName("T13_Formato")->asString(), "OFX");
    EXPECT_EQ(list.fieldByName("T13_SaldoFinal")->asMoney(), Money::fromInt(1000));
}

TEST_P(BankStatementsTest, AProposalNeedsMoreThanTheAmount)
{
    // Two open entries of the same amount: the one due on the day of the credit is what an
    // amount-and-date match would take; the credit names the other.
    const qint64 wrong = receivable("NF777", D0);
    const qint64 right = receivable("NF555", D0.addDays(3));
    const HttpResult t = api().write(12, *oneRow({{"T12_NumTransf", FT::Integer, 0},
                                                 {"T12_NumBanco_D", FT::Integer, mk.banco},
                                                 {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                                                 {"T12_Data", FT::Date, D0},
                                                 {"T12_Obs1", FT::String, "Para o caixa"},
                                                 {"T12_Total", FT::Money, QVariant::fromValue(Money::fromInt(80))}}));
    ASSERT_EQ(t.status, 200) << t.text().toStdString();
    // Both entries are of the same client, whose name the credit also carries: the name decides
    // nothing, the invoice's number does.
    const QByteArray a1 = "PIX RECEBIDO " + mk.nomeCliente.toUtf8() + " REF NF555";
    const HttpResult r = import(api(), ofx({{D0, "100.00", "A1", a1.constData()},
                                            {D0.addDays(1), "100.00", "A2", "DEPOSITO"},
                                            {D0, "-80.00", "A3", "TRANSF ENTRE CONTAS"},
                                            {D0, "-1.99", "A4", "TARIFA"}}));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    auto l = lines(r.text().toLongLong());
    ASSERT_EQ(l->recordCount(), 4);
    struct Expect
    {
        const char* id;
        QString tipo;
        qint64 key;
        int candidates;
    };
    const Expect expected[] = {{"A1", "R", right, 2},
                               {"A2", "", 0, 2}, // two of that amount and nothing to tell them apart
                               {"A3", "T", t.text().toLongLong(), 1},
                               {"A4", "", 0, 0}};
    for (const Expect& e : expected) {
        ASSERT_TRUE(l->locate("T14_Identificador", e.id)) << e.id;
        EXPECT_EQ(l->fieldByName("qTipo")->asString(), e.tipo) << e.id;
        EXPECT_EQ(l->fieldByName("qNumTitulo")->asLargeInt(), e.key) << e.id;
        EXPECT_EQ(l->fieldByName("qCandidatos")->asInteger(), e.candidates) << e.id;
        EXPECT_EQ(l->fieldByName("T14_Estado")->asInteger(), 0) << e.id;
    }
    EXPECT_NE(right, wrong);

    // The tie is the clerk's: the line's candidates, best first, both of them.
    ASSERT_TRUE(l->locate("T14_Identificador", "A2"));
    MemTable cands;
    const HttpResult c = api().query(70, "L" + l->fieldByName("T14_NumLinha")->asString());
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    c.loadInto(cands);
    ASSERT_EQ(cands.recordCount(), 2);
    QSet<qint64> keys;
    for (cands.first(); !cands.eof(); cands.next()) {
        keys << cands.fieldByName("qNumTitulo")->asLargeInt();
        EXPECT_EQ(cands.fieldByName("qTipo")->asString(), "R");
        EXPECT_EQ(cands.fieldByName("qValor")->asMoney(), Money::fromInt(100));
    }
    EXPECT_EQ(keys, (QSet<qint64>{right, wrong}));
    cands.first();
    EXPECT_EQ(cands.fieldByName("qNumTitulo")->asLargeInt(), wrong); // due on the day: closer
    EXPECT_EQ(api().query(70, "Lx").status, 400);
    EXPECT_EQ(api().query(70, "L999999").status, 404);
}

// Confirming: an open entry is settled by the settlement's own path (date, amount, account, a
// remainder when less came in), a transfer is recorded as matched; a line is confirmed once; the
// entry taken leaves the other lines' candidates.
TEST_P(BankStatementsTest, ConfirmingSettlesOrRecordsTheMatchOnce)
{
    const qint64 wrong = receivable("NF777", D0);
    const qint64 right = receivable("NF555", D0.addDays(3));
    const HttpResult t = api().write(12, *oneRow({{"T12_NumTransf", FT::Integer, 0},
                                                 {"T12_NumBanco_D", FT::Integer, mk.banco},
                                                 {"T12_NumBanco_C", FT::Integer, mk.bancoOutra},
                                                 {"T12_Data", FT::Date, D0},
                                                 {"T12_Obs1", FT::String, "Para o caixa"},
                                                 {"T12_Total", FT::Money, QVariant::fromValue(Money::fromInt(80))}}));
    ASSERT_EQ(t.status, 200);
    const HttpResult r = import(api(), ofx({{D0, "100.00", "A1", "PIX RECEBIDO REF NF555"},
                                            {D0.addDays(1), "60.00", "A2", "DEPOSITO NF777"},
                                            {D0, "-80.00", "A3", "TRANSF ENTRE CONTAS"},
                                            {D0, "-1.99", "A4", "TARIFA"}}));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    auto l = lines(r.text().toLongLong());
    ASSERT_EQ(l->recordCount(), 4);
    // The clerk's table: every line, the marked ones with their action.
    auto marca = [&](const QMap<QString, std::tuple<QString, QString, qint64, QString>>& acoes) {
        return clerkTable(*l, [&](MemTable& line, MemTable& row) {
            const QString id = line.fieldByName("T14_Identificador")->asString();
            row.fieldByName("qSelecao")->setAsBoolean(acoes.contains(id));
            if (!acoes.contains(id)) return;
            const auto& [acao, tipo, key, motivo] = acoes[id];
            row.fieldByName("qAcao")->setAsString(acao);
            if (!tipo.isEmpty()) row.fieldByName("qTipo")->setAsString(tipo);
            if (key) row.fieldByName("qNumTitulo")->setAsLargeInt(key);
            row.fieldByName("T14_Motivo")->setAsString(motivo); // T14_Motivo comes with the lines
        });
    };
    // The second line pays 60,00 of NF777: settled in part, the rest stays open.
    HttpResult c = api().update(70, *marca({{"A1", {"C", "R", right, ""}},
                                            {"A2", {"C", "R", wrong, ""}},
                                            {"A3", {"C", "T", t.text().toLongLong(), ""}},
                                            {"A4", {"I", "", 0, "Tarifa lançada no fim do mês"}}}));
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    const auto settled = server().rows("SELECT T06_Quitacao, T06_Recebido, T06_NumBanco FROM T06_ARECEB WHERE "
                                       "T06_NumTitulo = ?",
                                       {right});
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0][0].toString().left(10), D0.toString(Qt::ISODate));
    EXPECT_EQ(Money::parse(QStringView(settled[0][1].toString())), Money::fromInt(100));
    EXPECT_EQ(settled[0][2].toLongLong(), mk.banco);
    EXPECT_EQ(Money::parse(QStringView(
                  server().scalar("SELECT T06_Valor FROM T06_ARECEB WHERE T06_OrigParcial = ?", {wrong}).toString())),
              Money::fromInt(40));
    const auto estados = server().rows("SELECT T14_Identificador, T14_Estado, T14_Tipo, T14_NumTitulo FROM T14_EXTLIN "
                                       "WHERE T14_NumExtrato = ? ORDER BY T14_Linha",
                                       {r.text().toLongLong()});
    ASSERT_EQ(estados.size(), 4u);
    EXPECT_EQ(estados[0][1].toInt(), 2);
    EXPECT_EQ(estados[1][1].toInt(), 2);
    EXPECT_EQ(estados[2][1].toInt(), 1);
    EXPECT_EQ(estados[2][2].toString(), "T");
    EXPECT_EQ(estados[3][1].toInt(), 4);
    // The reason travels with the line.
    auto depois = lines(r.text().toLongLong());
    ASSERT_TRUE(depois->locate("T14_Identificador", "A4"));
    EXPECT_EQ(depois->fieldByName("T14_Motivo")->asString(), "Tarifa lançada no fim do mês");
    // The settlement left its audit row like the editor's.
    EXPECT_GE(server().scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T06_ARECEB' AND chave = ?",
                              {right})
                  .toInt(),
              2);

    // Once only, and all or nothing: a batch holding a line already confirmed changes nothing.
    c = api().update(70, *marca({{"A1", {"C", "R", right, ""}}}));
    EXPECT_EQ(c.status, 409);
    EXPECT_EQ(c.text(), "A linha 7 do extrato já foi conciliada.");
    // Any line may go back while nothing touched what it did: a reconciled one at once, one that
    // settled an entry by undoing the settlement (a remainder it left open is deleted).
    const auto before = server().rows("SELECT T06_Versao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {right});
    const qint64 rest = server().scalar("SELECT T06_NumTitulo FROM T06_ARECEB WHERE T06_OrigParcial = ?", {wrong}).toLongLong();
    c = api().update(70, *marca({{"A3", {"D", "", 0, ""}}, {"A1", {"D", "", 0, ""}}, {"A2", {"D", "", 0, ""}}}));
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    for (const qint64 k : {right, wrong}) {
        const auto row = server().rows("SELECT T06_Quitacao, T06_Recebido, T06_NumBanco, T06_Valor, T06_Total, "
                                       "T06_Versao FROM T06_ARECEB WHERE T06_NumTitulo = ?",
                                       {k});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_TRUE(row[0][0].isNull()) << k;
        EXPECT_EQ(Money::parse(QStringView(row[0][3].toString())), Money::fromInt(100)) << k;
        EXPECT_EQ(Money::parse(QStringView(row[0][4].toString())), Money::fromInt(100)) << k;
    }
    EXPECT_EQ(server().rows("SELECT T06_Versao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {right})[0][0].toLongLong(),
              before[0][0].toLongLong() + 1);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial = ?", {wrong}).toInt(), 0);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T14_EXTLIN WHERE T14_NumExtrato = ? AND T14_Estado = 0",
                              {r.text().toLongLong()})
                  .toInt(),
              3);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM AUDITORIA WHERE tabela = 'T06_ARECEB' AND chave = ? AND "
                              "operacao = 'E'",
                              {rest})
                  .toInt(),
              1);

    // Settled again; once the entry is edited afterwards, the line can no longer undo it.
    l = lines(r.text().toLongLong());
    c = api().update(70, *marca({{"A1", {"C", "R", right, ""}}}));
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    const auto now = server().rows("SELECT T06_Versao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {right});
    server().exec("UPDATE T06_ARECEB SET T06_Obs2 = 'alterado', T06_Versao = T06_Versao + 1 WHERE T06_NumTitulo = ?",
                  {right});
    l = lines(r.text().toLongLong());
    c = api().update(70, *marca({{"A1", {"D", "", 0, ""}}}));
    EXPECT_EQ(c.status, 409);
    EXPECT_TRUE(c.text().startsWith(QString("O lançamento nº %1 foi alterado depois").arg(right))) << c.text().toStdString();
    EXPECT_EQ(server().rows("SELECT T06_Versao FROM T06_ARECEB WHERE T06_NumTitulo = ?", {right})[0][0].toLongLong(),
              now[0][0].toLongLong() + 1);
    c = api().update(70, *marca({{"A4", {"D", "", 0, ""}}, {"A3", {"I", "", 0, ""}}}));
    EXPECT_EQ(c.status, 400);
    EXPECT_EQ(c.text(), "Informe o motivo de ignorar a linha 9 do extrato.");
    EXPECT_EQ(server().scalar("SELECT T14_Estado FROM T14_EXTLIN WHERE T14_NumExtrato = ? AND T14_Identificador = 'A4'",
                              {r.text().toLongLong()})
                  .toInt(),
              4);
}

// A collection return: matched by the title's document and face value; confirmed, the title is
// settled whole on the day the money reached the account, with what reached it (paid 102,50 less the fee of 1,50 = 101,00: 1,00 of
// interest); events that are not payments are not imported.
TEST_P(BankStatementsTest, ACollectionReturnSettlesTheTitleWithWhatTheAccountReceived)
{
    const qint64 titulo = receivable("NF900", D0);
    const QString due = D0.toString("ddMMyyyy"), pay = D0.addDays(2).toString("ddMMyyyy"),
                  credit = D0.addDays(3).toString("ddMMyyyy");
    const QByteArray ret = cnab240({{"000000000000000099", "NF900", "06", 10000, 250, 0, 10250, 10100, 150,
                                     qPrintable(due), qPrintable(pay), qPrintable(credit)},
                                    {"000000000000000100", "NF901", "02", 5000, 0, 0, 0, 0, 0, qPrintable(due),
                                     "00000000", "00000000"}});
    const HttpResult r = import(api(), ret, "retorno.ret");
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    auto l = lines(r.text().toLongLong());
    ASSERT_EQ(l->recordCount(), 1);
    l->first();
    EXPECT_EQ(l->fieldByName("T14_Valor")->asMoney(), Money::fromInt(101));
    EXPECT_EQ(l->fieldByName("qTipo")->asString(), "R");
    EXPECT_EQ(l->fieldByName("qNumTitulo")->asLargeInt(), titulo);

    const HttpResult c = api().update(70, *clerkTable(*l, [](MemTable&, MemTable& row) {
        row.fieldByName("qSelecao")->setAsBoolean(true);
        row.fieldByName("qAcao")->setAsString("C");
    }));
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    const auto row = server().rows("SELECT T06_Quitacao, T06_Recebido, T06_Juros, T06_Total FROM T06_ARECEB WHERE "
                                   "T06_NumTitulo = ?",
                                   {titulo});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toString().left(10), D0.addDays(3).toString(Qt::ISODate)); // the credit date
    EXPECT_EQ(Money::parse(QStringView(row[0][1].toString())), Money::fromInt(101));
    EXPECT_EQ(Money::parse(QStringView(row[0][2].toString())), Money::fromInt(1));
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_OrigParcial = ?", {titulo}).toInt(), 0);
}

// The collection return settles each title; the statement's one credit for them all matches the
// titles it settled that day (their amounts add up to it), not a single entry of that amount. An
// entry is matched once per layer (statement, return), and a settlement one file made is undone
// only after the other file's line that relies on it.
TEST_P(BankStatementsTest, AStatementCreditMatchesTheTitlesItsReturnSettled)
{
    const QByteArray due = D0.toString("ddMMyyyy").toLatin1(), credit = D0.addDays(1).toString("ddMMyyyy").toLatin1();
    QList<qint64> titulos;
    std::vector<Titulo> ret;
    static const char* docs[] = {"NF910", "NF911", "NF912"};
    static const char* nossos[] = {"000000000000000910", "000000000000000911", "000000000000000912"};
    for (int i = 0; i < 3; ++i) {
        titulos << receivable(docs[i], D0);
        ret.push_back({nossos[i], docs[i], "06", 10000, 0, 0, 10000, 9850, 150, due.constData(), due.constData(),
                       credit.constData()});
    }
    const HttpResult rr = import(api(), cnab240(ret), "retorno.ret");
    ASSERT_EQ(rr.status, 200) << rr.text().toStdString();
    const qint64 retorno = rr.text().toLongLong();
    HttpResult c = act(retorno, "C");
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T14_EXTLIN WHERE T14_NumExtrato = ? AND T14_Estado = 2", {retorno})
                  .toInt(),
              3);

    const HttpResult ro = import(api(), ofx({{D0.addDays(1), "295.50", "C1", "CRED COBRANCA"}}));
    ASSERT_EQ(ro.status, 200) << ro.text().toStdString();
    const qint64 extrato = ro.text().toLongLong();
    auto l = lines(extrato);
    ASSERT_EQ(l->recordCount(), 1);
    l->first();
    QSet<qint64> proposed;
    for (const QString& k : l->fieldByName("qTitulos")->asString().split(','))
        proposed << k.toLongLong();
    EXPECT_EQ(proposed, (QSet<qint64>{titulos[0], titulos[1], titulos[2]}));
    EXPECT_EQ(l->fieldByName("qTipo")->asString(), "R");
    EXPECT_TRUE(l->fieldByName("qQuitado")->asBoolean());

    c = act(extrato, "C");
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T18_EXTTIT t JOIN T14_EXTLIN l ON l.T14_NumLinha = t.T18_NumLinha "
                              "WHERE l.T14_NumExtrato = ?",
                              {extrato})
                  .toInt(),
              3);
    l = lines(extrato);
    l->first();
    EXPECT_EQ(l->fieldByName("T14_Estado")->asInteger(), 1);
    EXPECT_EQ(l->fieldByName("qTitulos")->asString().split(',').size(), 3);

    // A sum that does not add up is refused.
    c = act(extrato, "D");
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    {
        auto t = lines(extrato);
        c = api().update(70, *clerkTable(*t, [&](MemTable&, MemTable& row) {
            row.fieldByName("qSelecao")->setAsBoolean(true);
            row.fieldByName("qAcao")->setAsString("C");
            row.fieldByName("qTitulos")->setAsString(QString("%1,%2").arg(titulos[0]).arg(titulos[1]));
        }));
        EXPECT_EQ(c.status, 400);
        EXPECT_TRUE(c.text().startsWith("A soma dos lançamentos escolhidos não confere")) << c.text().toStdString();
    }
    c = act(extrato, "C");
    ASSERT_EQ(c.status, 200) << c.text().toStdString();

    // Undoing the return's settlement waits for the statement's line that relies on it.
    c = act(retorno, "D", {"NF910"});
    EXPECT_EQ(c.status, 409) << c.text().toStdString();
    EXPECT_TRUE(c.text().contains("desfaça aquela linha antes")) << c.text().toStdString();
    ASSERT_EQ(act(extrato, "D").status, 200);
    c = act(retorno, "D");
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    for (qint64 k : titulos) {
        const auto row = server().rows("SELECT T06_Quitacao, T06_Juros, T06_Total FROM T06_ARECEB WHERE T06_NumTitulo = ?", {k});
        ASSERT_EQ(row.size(), 1u);
        EXPECT_TRUE(row[0][0].isNull());
        EXPECT_EQ(Money::parse(QStringView(row[0][2].toString())), Money::fromInt(100));
    }
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T18_EXTTIT WHERE T18_NumBanco = ?", {mk.banco}).toInt(), 0);
}

// A fee the books lack: the line creates the payable, settled on its date through the account, and
// putting the line back deletes it (into the deletion store, as any settled entry's deletion).
TEST_P(BankStatementsTest, ALineCreatesTheEntryTheBooksLack)
{
    const HttpResult r = import(api(), ofx({{D0, "-12.34", "T1", "TARIFA PACOTE"}}));
    ASSERT_EQ(r.status, 200) << r.text().toStdString();
    const qint64 extrato = r.text().toLongLong();
    auto l = lines(extrato);
    auto send = [&](const QList<std::pair<const char*, QVariant>>& extra) {
        return api().update(70, *clerkTable(
                                    *l,
                                    [&](MemTable&, MemTable& row) {
                                        row.fieldByName("qSelecao")->setAsBoolean(true);
                                        row.fieldByName("qAcao")->setAsString(extra.isEmpty() ? "D" : "N");
                                    },
                                    extra));
    };
    // Without the supplier: the cash entry's own message, naming the line.
    HttpResult c = send({{"qNumPlano", mk.despesa}, {"qNumCC", mk.cc}, {"qHistorico", QString("Tarifa")}});
    EXPECT_EQ(c.status, 400);
    EXPECT_EQ(c.text(), "Linha 7 do extrato: O nome do fornecedor precisa ser informado.");
    c = send({{"qNumParceiro", mk.fornec},
              {"qNumPlano", mk.despesa},
              {"qNumCC", mk.cc},
              {"qHistorico", QString("Tarifa do pacote")},
              {"qDocumento", QString("TAR0526")}});
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    const auto row = server().rows("SELECT l.T14_Estado, l.T14_Tipo, p.T07_Quitacao, p.T07_Pago, p.T07_NumBanco, "
                                   "p.T07_Obs1, p.T07_NumTitulo FROM T14_EXTLIN l JOIN T07_APAGAR p ON p.T07_NumTitulo = "
                                   "l.T14_NumTitulo WHERE l.T14_NumExtrato = ?",
                                   {extrato});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0][0].toInt(), 3);
    EXPECT_EQ(row[0][1].toString(), "P");
    EXPECT_EQ(row[0][2].toString().left(10), D0.toString(Qt::ISODate));
    EXPECT_EQ(Money::parse(QStringView(row[0][3].toString())), *Money::parse(u"12.34"));
    EXPECT_EQ(row[0][4].toLongLong(), mk.banco);
    EXPECT_EQ(row[0][5].toString(), "Tarifa do pacote");
    const qint64 key = row[0][6].toLongLong();

    l = lines(extrato);
    c = send({});
    ASSERT_EQ(c.status, 200) << c.text().toStdString();
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T07_APAGAR WHERE T07_NumTitulo = ?", {key}).toInt(), 0);
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T07_EXCLUI WHERE T07_NumTitulo = ?", {key}).toInt(), 1);
    EXPECT_EQ(server().scalar("SELECT T14_Estado FROM T14_EXTLIN WHERE T14_NumExtrato = ?", {extrato}).toInt(), 0);
}

TEST_P(BankStatementsTest, BrokenFilesAndDeniedUsersAreRefused)
{
    HttpResult r = import(api(), QByteArray(ofx({{D0, "12a.00", "B1", "X"}})));
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.text().startsWith("O arquivo não pôde ser lido. Linha 7: Valor inválido em TRNAMT")) << r.text().toStdString();
    EXPECT_EQ(server().scalar("SELECT COUNT(*) FROM T13_EXTRATO WHERE T13_NumBanco = ?", {mk.banco}).toInt(), 0);
    r = import(api(), "");
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(r.text(), "O arquivo do extrato está vazio.");

    const QString name = "CONC" + uniqueTag(6);
    server().exec("INSERT INTO T01_USUARI (T01_Usuario, T01_Senha, T01_Desativado, T01_NomeBusca) VALUES (?, ?, ?, ?)",
                  {name, orv::server::hashPassword("C1"), false, orv::server::nomeBusca(name)});
    const int user = server().scalar("SELECT T01_NumUsuario FROM T01_USUARI WHERE T01_Usuario = ?", {name}).toInt();
    server().exec("INSERT INTO T02_ACESSO (T02_NumUsuario, T02_Acao) VALUES (?, ?)", {user, "Conciliação Bancária"});
    auto c = newClient();
    ASSERT_EQ(c->login(name, "C1").status, 200);
    r = import(*c, ofx({{D0, "1.00", "B2", "X"}}));
    EXPECT_EQ(r.status, 403);
    EXPECT_EQ(r.text(), "Acesso negado: Conciliação Bancária");
    EXPECT_EQ(c->query(71, QString::number(mk.banco)).status, 403);
}

ORV_SERVER_SUITE(BankStatementsTest);

// A server killed while it confirms a statement leaves every line either applied with its
// settlement or not applied at all.
class BankStatementsCrashTest : public ServerTest
{
};

TEST_P(BankStatementsCrashTest, KilledWhileConfirmingLeavesNoLineHalfApplied)
{
    ServerOptions o;
    o.backend = GetParam();
    TestServer s(o);
    ApiClient admin(s.baseUrl());
    ASSERT_EQ(admin.login("ADMIN", "ADMIN").status, 200);
    const Masters mk = makeMasters(s, admin);
    constexpr int N = 300;
    // N instalments of 100,00, one a day.
    const HttpResult w =
        admin.write(6, *receivableRow(mk, 0, QVariant::fromValue(Money::fromInt(100 * N)), D0, D0, N, 1));
    ASSERT_EQ(w.status, 200) << w.text().toStdString();
    std::vector<std::pair<QDate, qint64>> entries;
    for (const QVariantList& r : s.rows("SELECT T06_Vencimento, T06_NumTitulo FROM T06_ARECEB WHERE T06_NumFilial = ? "
                                        "ORDER BY T06_Vencimento",
                                        {mk.filial}))
        entries.push_back({QDate::fromString(r[0].toString().left(10), Qt::ISODate), r[1].toLongLong()});
    ASSERT_EQ(int(entries.size()), N);
    QList<std::tuple<QDate, const char*, const char*, const char*>> credits;
    std::vector<QByteArray> ids(N);
    for (int i = 0; i < N; ++i) {
        ids[i] = "C" + QByteArray::number(i);
        credits << std::tuple{entries[i].first, "100.00", ids[i].constData(), "CREDITO"};
    }
    const HttpResult imp = admin.write(70, *oneRow({{"T13_NumBanco", FT::Integer, mk.banco},
                                                    {"T13_Arquivo", FT::String, "grande.ofx"},
                                                    {"qConteudo", FT::Memo, QString::fromLatin1(ofx(credits).toBase64())}}));
    ASSERT_EQ(imp.status, 200) << imp.text().toStdString();
    MemTable l;
    const HttpResult rl = admin.query(70, imp.text());
    ASSERT_EQ(rl.status, 200);
    rl.loadInto(l);
    ASSERT_EQ(l.recordCount(), N);
    size_t i = 0;
    auto tb = clerkTable(l, [&](MemTable&, MemTable& row) {
        row.fieldByName("qSelecao")->setAsBoolean(true);
        row.fieldByName("qAcao")->setAsString("C");
        row.fieldByName("qTipo")->setAsString("R");
        row.fieldByName("qNumTitulo")->setAsLargeInt(entries[i++].second);
    });

    const bool caught = killDuringWrite(s, {"UPDATE T06", "UPDATE T14", "INSERT INTO AUDIT"}, [&] {
        ApiClient c(s.baseUrl());
        c.token = admin.token;
        c.update(70, *tb);
    });
    const int applied = s.scalar("SELECT COUNT(*) FROM T14_EXTLIN WHERE T14_NumExtrato = ? AND T14_Estado = 2",
                                 {imp.text().toLongLong()})
                            .toInt();
    const int settled =
        s.scalar("SELECT COUNT(*) FROM T06_ARECEB WHERE T06_NumFilial = ? AND T06_Quitacao IS NOT NULL", {mk.filial})
            .toInt();
    EXPECT_TRUE(applied == 0 || applied == N) << applied;
    EXPECT_EQ(applied, settled);
    if (caught) {
        EXPECT_EQ(applied, 0);
    }
    std::printf("killed %s the transaction; lines applied: %d\n", caught ? "inside" : "outside", applied);
}

ORV_SERVER_SUITE(BankStatementsCrashTest);
