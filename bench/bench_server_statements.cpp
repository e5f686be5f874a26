// Speed of importing and reconciling a bank statement against the data set of the server
// benchmarks (FinanceData.h: 1,000,000 receivables and 500,000 payables over three years): an
// OFX of N lines for one account of branch 3 (most credits pay an open receivable of the branch
// and name its document, the others are unrelated credits and debits), then
//   import   POST FLAG 70: read, keyed and stored
//   match    GET FLAG 70: every line with its proposal
//   confirm  PUT FLAG 70 of the first M proposed lines (each settles its receivable)
//   again    the same file imported again (nothing new)
// The confirmations change the database: run it on a copy.
// Options: --backend sqlite|pg --database FILE|URL (an already loaded data set) --lines N --confirm M
#include "BenchData.h"
#include "FinanceData.h"
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QCoreApplication>
#include <cstdio>
#include <random>

using namespace orv;
using namespace orv::test;
using namespace orv::bench::finance;
using Clock = std::chrono::steady_clock;
using FT = orv::FieldType;

namespace {

constexpr auto ms = &orv::bench::msSince;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ServerOptions o;
    int lines = 10000, confirm = 1000;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == "--backend")
            o.backend = next().toStdString();
        else if (args[i] == "--database")
            o.database = next();
        else if (args[i] == "--lines")
            lines = next().toInt();
        else if (args[i] == "--confirm")
            confirm = next().toInt();
    }
    if (o.database.isEmpty()) {
        std::fprintf(stderr, "--database: a data set loaded by bench_server_finance (a copy: it is changed)\n");
        return 2;
    }
    TestServer server(o);
    if (server.count("T06_ARECEB") == 0) {
        std::fprintf(stderr, "%s holds no data set\n", qPrintable(o.database));
        return 1;
    }
    const Data d = readBack(server);
    const int filial = 3;
    const int banco = d.banksOf[filial].front();
    ApiClient c(server.baseUrl());
    if (c.login("ADMIN", "ADMIN").status != 200) return 1;

    // Open receivables of the branch due in the latest months that have enough of them.
    const auto open = server.rows(QString("SELECT T06_NumTitulo, T06_Vencimento, T06_Valor, T06_Documento FROM T06_ARECEB "
                                          "WHERE T06_NumFilial = ? AND T06_Quitacao IS NULL ORDER BY T06_Vencimento DESC "
                                          "LIMIT %1")
                                      .arg(lines),
                                  {filial});
    std::mt19937 rng(21);
    QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nCHARSET:1252\n\n<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS>"
                     "<CURDEF>BRL<BANKACCTFROM><BANKID>341<ACCTID>1</BANKACCTFROM><BANKTRANLIST>\n";
    int paying = 0;
    for (int i = 0; i < lines; ++i) {
        QDate date;
        QString amount, memo;
        if (i < int(open.size()) && rng() % 10 < 7) {
            const QVariantList& r = open[i];
            date = QDate::fromString(r[1].toString().left(10), Qt::ISODate).addDays(int(rng() % 3));
            amount = orv::server::moneyFromDb(r[2]).toString();
            memo = "PIX RECEBIDO DOC " + r[3].toString();
            ++paying;
        } else {
            date = QDate(2026, 6, 1).addDays(int(rng() % 180));
            const qint64 c2 = qint64(100 + rng() % 5000000);
            amount = (rng() % 2 ? "-" : "") + cents(c2);
            memo = QString("LANCAMENTO %1").arg(i);
        }
        ofx += "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>" + date.toString("yyyyMMdd").toLatin1() + "<TRNAMT>" +
               amount.toLatin1() + "<FITID>B" + QByteArray::number(i) + "<MEMO>" + memo.toLatin1() + "</STMTTRN>\n";
    }
    ofx += "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    std::printf("%s: %d lines (%d paying an open receivable), %.1f MB, account %d of branch %d\n", o.backend.c_str(),
                lines, paying, ofx.size() / 1e6, banco, filial);

    auto row = oneRow({{"T13_NumBanco", FT::Integer, banco},
                       {"T13_Arquivo", FT::String, "bench.ofx"},
                       {"qConteudo", FT::Memo, QString::fromLatin1(ofx.toBase64())}});
    auto t0 = Clock::now();
    const HttpResult imp = c.write(70, *row);
    const double tImport = ms(t0);
    if (imp.status != 200) {
        std::fprintf(stderr, "import: %ld %s\n", imp.status, qPrintable(imp.text()));
        return 1;
    }
    t0 = Clock::now();
    const HttpResult got = c.query(70, imp.text());
    const double tMatch = ms(t0);
    MemTable l;
    got.loadInto(l);
    int proposed = 0;
    for (l.first(); !l.eof(); l.next())
        if (!l.fieldByName("qTipo")->asString().isEmpty()) ++proposed;
    std::printf("import %.0f ms; lines with proposals %.0f ms (%d of %d proposed); import + match %.0f ms (bar 2,000)\n",
                tImport, tMatch, proposed, l.recordCount(), tImport + tMatch);

    // Confirm the first M proposals.
    auto tb = std::make_unique<MemTable>();
    for (int i = 0; i < l.fieldCount(); ++i)
        tb->addField(l.fieldDef(i));
    tb->addField("qSelecao", FT::Boolean);
    tb->addField("qAcao", FT::String, 1);
    tb->open();
    int marked = 0;
    for (l.first(); !l.eof(); l.next()) {
        const bool mark = marked < confirm && !l.fieldByName("qTipo")->asString().isEmpty();
        if (!mark) continue;
        tb->append();
        for (int i = 0; i < l.fieldCount(); ++i)
            tb->field(i)->setValue(l.field(i)->value());
        tb->fieldByName("qSelecao")->setAsBoolean(true);
        tb->fieldByName("qAcao")->setAsString("C");
        tb->post();
        ++marked;
    }
    t0 = Clock::now();
    const HttpResult conf = c.update(70, *tb);
    const double tConfirm = ms(t0);
    std::printf("confirm %d lines: %.0f ms (status %ld%s%s) (bar 1,000 for 1,000)\n", marked, tConfirm, conf.status,
                conf.status == 200 ? "" : ": ", conf.status == 200 ? "" : qPrintable(conf.text().left(200)));
    t0 = Clock::now();
    const HttpResult again = c.write(70, *row);
    const double tAgain = ms(t0);
    const auto counts = server.rows("SELECT T13_Linhas, T13_Repetidas FROM T13_EXTRATO WHERE T13_NumExtrato = ?",
                                    {again.text().toLongLong()});
    std::printf("import again %.0f ms: %s new, %s already there\n", tAgain,
                counts.empty() ? "?" : qPrintable(counts[0][0].toString()),
                counts.empty() ? "?" : qPrintable(counts[0][1].toString()));
    return conf.status == 200 ? 0 : 1;
}
