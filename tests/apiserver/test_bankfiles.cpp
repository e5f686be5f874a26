// The readers of what banks send: OFX statements (SGML and XML, the charsets, time zones, decimal
// marks, balance rows) and collection returns (CNAB 240 segments T+U, CNAB 400 of two banks), on
// small files made here, and the refusals of broken files with their line and reason; then the
// "--ler-extrato" command.
#include "bankfiles/BankFile.h"
#include "support/BankFileSamples.h"
#include "support/ServerFixture.h"

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace orv;
using namespace orv::server;
using namespace orv::test;

namespace {

// Dereferences the parse result without checking it, so callers pass only literal text that
// Money::parse accepts.
Money M(const char* t)
{
    return *Money::parse(std::string_view(t));
}

const char* const kOfx1 = "OFXHEADER:100\r\n"
                          "DATA:OFXSGML\r\n"
                          "VERSION:102\r\n"
                          "SECURITY:NONE\r\n"
                          "ENCODING:USASCII\r\n"
                          "CHARSET:1252\r\n"
                          "COMPRESSION:NONE\r\n"
                          "OLDFILEUID:NONE\r\n"
                          "NEWFILEUID:NONE\r\n"
                          "\r\n"
                          "<OFX>\r\n"
                          "<SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS>"
                          "<DTSERVER>20260302120000[-03:BRT]<LANGUAGE>POR</SONRS></SIGNONMSGSRSV1>\r\n"
                          "<BANKMSGSRSV1><STMTTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>\r\n"
                          "<STMTRS><CURDEF>BRL<BANKACCTFROM><BANKID>0341<BRANCHID>1234<ACCTID>56789-0"
                          "<ACCTTYPE>CHECKING</BANKACCTFROM>\r\n"
                          "<BANKTRANLIST><DTSTART>20260201<DTEND>20260228\r\n"
                          "<STMTTRN>\r\n"
                          "<TRNTYPE>OTHER\r\n"
                          "<DTPOSTED>20260131000000[-03:BRT]\r\n"
                          "<TRNAMT>1500.00\r\n"
                          "<FITID>0\r\n"
                          "<MEMO>SALDO ANTERIOR\r\n"
                          "</STMTTRN>\r\n"
                          "<STMTTRN>\r\n"
                          "<TRNTYPE>CREDIT\r\n"
                          "<DTPOSTED>20260203100000[-3:EST]\r\n"
                          "<TRNAMT>1234,56\r\n"
                          "<FITID>A1\r\n"
                          "<CHECKNUM>000123\r\n"
                          "<MEMO>TED RECEBIDA ACME\r\n"
                          "</STMTTRN>\r\n"
                          "<STMTTRN>\r\n"
                          "<TRNTYPE>DEBIT\r\n"
                          "<DTPOSTED>20260204\r\n"
                          "<TRNAMT>-0.10\r\n"
                          "<FITID>A1\r\n"
                          "<MEMO>TARIFA\r\n"
                          "</STMTTRN>\r\n"
                          "<STMTTRN>\r\n"
                          "<TRNTYPE>DEBIT\r\n"
                          "<DTPOSTED>20260205\r\n"
                          "<TRNAMT>25.00\r\n"
                          "<FITID>\r\n"
                          "<MEMO>PAGTO \xC9GUA \x96 CONTA\r\n" // Latin-1/1252 bytes
                          "</STMTTRN>\r\n"
                          "<STMTTRN><TRNTYPE>OTHER<DTPOSTED>20260228<TRNAMT>2709.46<FITID>X"
                          "<MEMO>S A L D O</STMTTRN>\r\n"
                          "</BANKTRANLIST>\r\n"
                          "<LEDGERBAL><BALAMT>2709.46<DTASOF>20260228</LEDGERBAL>\r\n"
                          "</STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\r\n";

// An OFX 2.x XML statement that tests several things. It has an explicit plus sign, UTF-8 text
// with an &amp; entity, an empty MEMO and a timestamp with fractional seconds. Its "Saldo do dia"
// row carries a 13-digit amount and must be dropped as a balance row. It ends with a dot-decimal
// amount using a comma thousands mark.
const char* const kOfx2 =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\" OLDFILEUID=\"NONE\" NEWFILEUID=\"NONE\"?>\n"
    "<OFX><BANKMSGSRSV1><STMTTRNRS><STMTRS><CURDEF>BRL</CURDEF>\n"
    "<BANKACCTFROM><BANKID>001</BANKID><ACCTID>99</ACCTID></BANKACCTFROM>\n"
    "<BANKTRANLIST><DTSTART>20260301</DTSTART><DTEND>20260331</DTEND>\n"
    "<STMTTRN><TRNTYPE>CREDIT</TRNTYPE><DTPOSTED>20260310</DTPOSTED><TRNAMT>+10.5</TRNAMT>"
    "<FITID>Z9</FITID><NAME>JOSÉ &amp; FILHOS</NAME><MEMO></MEMO></STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260311120000.000[-03:BRT]</DTPOSTED>"
    "<TRNAMT>-9999999999999.99</TRNAMT><FITID>Z10</FITID><MEMO>Saldo do dia</MEMO></STMTTRN>\n"
    "<STMTTRN><TRNTYPE>DEBIT</TRNTYPE><DTPOSTED>20260312</DTPOSTED>"
    "<TRNAMT>-1,000.00</TRNAMT><FITID>Z11</FITID><MEMO>Aluguel março</MEMO></STMTTRN>\n"
    "</BANKTRANLIST></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";

// Builds a CNAB 400 return of three lines: header, one detail, and a trailer starting with "9".
// The test below checks which column feeds which field. Detail column 111 gives the payment date,
// 147 the due date and 296 the credit date, all as ddMMyy. The 13-digit numbers at 153, 176, 241
// and 254 are read as cents, so 15000 becomes a face value of 150.00.
QByteArray cnab400(const char* bank, bool itau)
{
    QStringList l;
    // The bank code written at column 77 of the header picks the detail layout. Code 999 has no
    // layout and is refused in the broken-files test.
    l << Record(400).put(1, "02RETORNO01COBRANCA").put(77, bank).put(95, "020326").s;
    Record d(400);
    d.put(1, "1").put(109, "06").put(111, "050326").put(117, "NF-77").put(147, "280226").num(153, 13, 15000)
        .num(176, 13, 250).num(241, 13, 500).num(254, 13, 14500).num(267, 13, 0).put(296, "060326");
    // The two layouts keep the title id in different places, and only the 341 layout carries a
    // payer name. For 237 the id comes from column 71 and the memo is expected empty.
    if (itau)
        d.put(63, "12345678").put(325, "MARIA DA SILVA");
    else
        d.put(71, "000000009876");
    l << d.s;
    l << Record(400).put(1, "9").s;
    // Lines end in a bare "\n" here, while cnab240 output ends lines in CRLF, so the reader is
    // exercised with both line endings.
    return l.join("\n").toLatin1() + "\n";
}

} // namespace

TEST(BankFilesTest, OfxOfBothVersionsWithTheQuirksBanksSend)
{
    // The SGML file is expected to yield three events; the two balance rows and the closing
    // LEDGERBAL row do not become events.
    const BankFile f = readBankFile(kOfx1);
    EXPECT_EQ(f.format, "OFX");
    EXPECT_EQ(f.bank, "0341");
    EXPECT_EQ(f.branch, "1234");
    EXPECT_EQ(f.account, "56789-0");
    EXPECT_EQ(f.start, QDate(2026, 2, 1));
    EXPECT_EQ(f.end, QDate(2026, 2, 28));
    EXPECT_EQ(f.closingBalance, M("2709.46"));
    EXPECT_EQ(f.balanceRowsSkipped, 2); // "SALDO ANTERIOR" and "S A L D O"
    ASSERT_EQ(f.events.size(), 3u);
    EXPECT_EQ(f.events[0].date, QDate(2026, 2, 3)); // the bank's day, whatever the zone
    EXPECT_EQ(f.events[0].amount, M("1234.56"));     // comma as the decimal mark
    EXPECT_EQ(f.events[0].document, "000123");
    EXPECT_EQ(f.events[1].amount, M("-0.10"));
    EXPECT_EQ(f.events[1].id, "A1"); // repeated FITIDs are kept as sent
    EXPECT_EQ(f.events[2].amount, M("-25.00")); // a debit sent positive
    EXPECT_TRUE(f.events[2].id.isEmpty());
    EXPECT_EQ(f.events[2].memo, QString::fromUtf8("PAGTO ÉGUA – CONTA")); // 1252 bytes, not UTF-8
    EXPECT_EQ(f.events[2].line, 38);

    const BankFile x = readBankFile(kOfx2);
    EXPECT_EQ(x.bank, "001");
    ASSERT_EQ(x.events.size(), 2u) << "the \"Saldo do dia\" row is left out";
    // "+10.5" is accepted with its sign and one decimal and compares equal to 10.50.
    EXPECT_EQ(x.events[0].amount, M("10.50"));
    EXPECT_EQ(x.events[0].memo, QString::fromUtf8("JOSÉ & FILHOS")); // UTF-8 and entities
    EXPECT_EQ(x.events[1].amount, M("-1000.00"));
    EXPECT_EQ(x.events[1].memo, QString::fromUtf8("Aluguel março"));
    // UTF-8 read as UTF-8 even where the header says 1252.
    QByteArray utf = QByteArray(kOfx1).replace("PAGTO \xC9GUA \x96 CONTA", "PAGTO ÁGUA");
    // The replaced text stays on the same line, so only the memo bytes change. Since these bytes
    // are valid UTF-8, the reader decodes them as UTF-8 instead of following the CHARSET:1252
    // header.
    EXPECT_EQ(readBankFile(utf).events[2].memo, QString::fromUtf8("PAGTO ÁGUA"));
}

TEST(BankFilesTest, AmountsAreExactDecimalText)
{
    // Either mark may be the decimal one, with the other read as a thousands separator. Extra
    // trailing zeros are trimmed ("10.500" gives 10.50), but a third significant decimal is
    // refused ("10.005"). Up to 13 integer digits pass, and the 14-digit "99999999999999.00"
    // fails.
    const std::pair<const char*, const char*> ok[] = {
        {"1234.56", "1234.56"}, {"-1234,56", "-1234.56"}, {"1.234,56", "1234.56"}, {"1,234.56", "1234.56"},
        {"+10", "10"},          {"0.1", "0.10"},          {"10.500", "10.50"},    {"-0,01", "-0.01"},
        {"9999999999999.99", "9999999999999.99"}};
    for (const auto& [in, out] : ok) {
        const auto m = parseBankAmount(QString::fromUtf8(in));
        ASSERT_TRUE(m) << in;
        EXPECT_EQ(*m, M(out)) << in;
    }
    // Among the refusals, "1.2345,00" has a thousands group that is not three digits and "12," has
    // a decimal mark with no digits. "1e3" uses exponent notation, and "١٢" uses digits outside
    // 0-9.
    for (const char* bad : {"", "abc", "1.2O", "10.005", "1.23.4,5", "1.2345,00", "12,", "--1", "1e3",
                            "99999999999999.00", "١٢"})
        EXPECT_FALSE(parseBankAmount(QString::fromUtf8(bad))) << bad;
}

TEST(BankFilesTest, CollectionReturnsReadEachTitleAsOneEvent)
{
    // The cnab240 row fields are, in order: our number, document, occurrence code, face value,
    // interest, discount, paid, net, fee (all in cents), then the due, payment and credit dates as
    // ddMMyyyy.
    const BankFile f = readBankFile(cnab240({
        {"00000000000000012345", "NF-1", "06", 10000, 250, 0, 10250, 10100, 150, "28022026", "02032026", "03032026"},
        {"00000000000000012346", "NF-2", "02", 5000, 0, 0, 0, 0, 0, "15032026", "00000000", "00000000"},
    }));
    EXPECT_EQ(f.format, "CNAB240");
    EXPECT_EQ(f.bank, "341");
    ASSERT_EQ(f.events.size(), 2u);
    const BankEvent& e = f.events[0];
    EXPECT_TRUE(e.settles);
    EXPECT_EQ(e.line, 3);
    EXPECT_EQ(e.id, "00000000000000012345");
    EXPECT_EQ(e.document, "NF-1");
    EXPECT_EQ(e.dueDate, QDate(2026, 2, 28));
    EXPECT_EQ(e.date, QDate(2026, 3, 2));
    EXPECT_EQ(e.creditDate, QDate(2026, 3, 3));
    EXPECT_EQ(e.faceValue, M("100.00"));
    EXPECT_EQ(e.interest, M("2.50"));
    EXPECT_EQ(e.paid, M("102.50"));
    // The event amount is the paid value: 100.00 plus 2.50 interest gives 102.50. Net is 102.50
    // minus the 1.50 fee, which is 101.00.
    EXPECT_EQ(e.amount, M("102.50"));
    EXPECT_EQ(e.net, M("101.00"));
    EXPECT_EQ(e.fee, M("1.50"));
    // The dates "00000000" in the second row give invalid QDates instead of an error.
    EXPECT_FALSE(f.events[1].settles); // an entry confirmation, not a payment
    EXPECT_FALSE(f.events[1].date.isValid());

    for (const auto& [bank, itau] : {std::pair{"237", false}, std::pair{"341", true}}) {
        const BankFile r = readBankFile(cnab400(bank, itau));
        EXPECT_EQ(r.format, "CNAB400");
        ASSERT_EQ(r.events.size(), 1u) << bank;
        const BankEvent& t = r.events[0];
        EXPECT_EQ(t.id, itau ? "12345678" : "000000009876");
        EXPECT_EQ(t.document, "NF-77");
        EXPECT_TRUE(t.settles);
        EXPECT_EQ(t.date, QDate(2026, 3, 5));
        EXPECT_EQ(t.dueDate, QDate(2026, 2, 28));
        EXPECT_EQ(t.creditDate, QDate(2026, 3, 6));
        EXPECT_EQ(t.faceValue, M("150.00"));
        EXPECT_EQ(t.discount, M("5.00"));
        EXPECT_EQ(t.paid, M("145.00"));
        EXPECT_EQ(t.fee, M("2.50"));
        // Net is paid minus fee: 145.00 - 2.50 = 142.50.
        EXPECT_EQ(t.net, M("142.50"));
        EXPECT_EQ(t.memo, itau ? "MARIA DA SILVA" : "");
    }
}

TEST(BankFilesTest, BrokenFilesAreRefusedWithTheLineAndTheReason)
{
    // A settled title of 100.00 with no interest, discount or fee, used as the base that each
    // broken CNAB case alters.
    const Titulo pago{"1", "NF-1", "06", 10000, 0, 0, 10000, 10000, 0, "28022026", "02032026", "03032026"};
    QByteArray truncated = QByteArray(kOfx1);
    truncated.truncate(truncated.indexOf("</BANKTRANLIST>"));
    QByteArray letters = cnab240({pago});
    letters.replace(242 * 3 + 77 + 11, 1, "O"); // in the amount paid of segment U
    QByteArray order = cnab240({pago});
    const qsizetype t = order.indexOf("\r\n") + 2, t2 = order.indexOf("\r\n", t) + 2, u = order.indexOf("\r\n", t2) + 2;
    const QByteArray segT = order.mid(t2, u - t2);
    order.remove(t2, u - t2);
    order.insert(order.indexOf("\r\n", t2) + 2, segT); // U before T
    QByteArray shortLine = cnab240({pago});
    shortLine.remove(240 * 2 + 4 + 100, 1);

    const std::tuple<const char*, QByteArray, QString> cases[] = {
        {"OFX truncated", truncated, "Linha 45: O arquivo terminou antes de fechar <BANKTRANLIST>: está incompleto."},
        {"OFX letters in an amount",
         QByteArray(kOfx1).replace("<TRNAMT>1234,56", "<TRNAMT>12a4,56"),
         "Linha 26: Valor inválido em TRNAMT: \"12a4,56\"."},
        {"OFX impossible date", QByteArray(kOfx1).replace("<DTPOSTED>20260204", "<DTPOSTED>20260231"),
         "Linha 33: Data inválida em DTPOSTED: \"20260231\"."},
        {"OFX without amount", QByteArray(kOfx1).replace("<TRNAMT>-0.10\r\n", ""),
         "Linha 31: Lançamento sem valor (TRNAMT)."},
        {"CNAB 240 without trailer", cnab240({pago}, true, false),
         "Linha 5: O arquivo terminou sem o registro final (tipo 9): está incompleto."},
        {"CNAB 240 shipment, not a return", cnab240({pago}, false),
         "Linha 1: O arquivo não é um retorno do banco (código 2 na coluna 143): é uma remessa?"},
        {"CNAB 240 letters", letters, "Linha 4: Valor inválido em valor pago (colunas 78 a 92): \"00000000001O000\"."},
        {"CNAB 240 segment order", order, "Linha 3: Segmento U sem o segmento T que o precede."},
        {"CNAB 240 short line", shortLine, "Linha 3: A linha tem 239 caracteres; no formato CNAB 240 cada linha tem 240."},
        {"CNAB 240 impossible date", cnab240({{"1", "NF-1", "06", 1, 0, 0, 1, 1, 0, "31022026", "02032026", "03032026"}}),
         "Linha 3: Data inválida em vencimento (colunas 74 a 81): \"31022026\"."},
        {"CNAB 400 of a bank without a layout", cnab400("999", false),
         "Linha 1: Retorno CNAB 400 do banco 999: este banco ainda não tem o seu leiaute no programa (há os dos "
         "bancos 237 e 341)."},
        {"unknown", QByteArray("data;valor\n01/02/2026;10,00\n"),
         "Linha 1: Formato não reconhecido: o arquivo não é um extrato OFX nem um retorno CNAB 240 ou 400."},
        {"empty", QByteArray("\n\n"), "O arquivo está vazio."},
    };
    // Each case must throw BankFileError with exactly the expected text. If readBankFile returns
    // normally, the case is recorded as accepted. Any other exception type escapes the loop and
    // fails the whole test.
    for (const auto& [name, content, message] : cases) {
        try {
            readBankFile(content);
            ADD_FAILURE() << name << ": accepted";
        } catch (const BankFileError& e) {
            EXPECT_EQ(e.message(), message) << name;
        }
    }
}

// The command prints one JSON object per event and refuses a broken file with exit code 1.
TEST(BankFilesTest, ReadCommandPrintsOneJsonObjectPerLine)
{
    // The temporary directory and the three files written into it are removed when dir goes out of
    // scope at the end of the test.
    QTemporaryDir dir;
    const QString ofx = dir.filePath("extrato.ofx"), cnab = dir.filePath("retorno.ret"),
                  bad = dir.filePath("ruim.ofx");
    for (const auto& [path, content] :
         {std::pair{ofx, QByteArray(kOfx1)},
          std::pair{cnab, cnab240({{"77", "NF-9", "06", 10000, 0, 500, 9500, 9350, 150, "28022026", "02032026",
                                    "03032026"}})},
          std::pair{bad, QByteArray(kOfx1).replace("<TRNAMT>-0.10", "<TRNAMT>x")}}) {
        // The QFile is destroyed at the end of each loop pass, which closes it, so each file is
        // complete on disk before the command reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    auto r = TestServer::runOnce({"--ler-extrato", ofx});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    const QStringList lines = r.output.trimmed().split('\n');
    // Three lines, one per event of kOfx1; the balance rows print nothing.
    ASSERT_EQ(lines.size(), 3);
    const QJsonObject first = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_EQ(first["formato"].toString(), "OFX");
    // Dates are printed as dd/MM/yyyy, and amounts as strings with two decimals.
    EXPECT_EQ(first["data"].toString(), "03/02/2026");
    EXPECT_EQ(first["valor"].toString(), "1234.56");
    EXPECT_EQ(first["id"].toString(), "A1");
    EXPECT_EQ(first["historico"].toString(), "TED RECEBIDA ACME");
    EXPECT_EQ(QJsonDocument::fromJson(lines[1].toUtf8()).object()["valor"].toString(), "-0.10");

    r = TestServer::runOnce({"--ler-extrato", cnab});
    ASSERT_EQ(r.exitCode, 0) << r.output.toStdString();
    // This return holds a single title, so the whole trimmed output is one JSON object.
    const QJsonObject c = QJsonDocument::fromJson(r.output.trimmed().toUtf8()).object();
    EXPECT_EQ(c["formato"].toString(), "CNAB240");
    // Face 100.00 minus the 5.00 discount gives 95.00 paid, and 95.00 minus the 1.50 fee gives the
    // 93.50 net.
    EXPECT_EQ(c["valor"].toString(), "95.00");
    EXPECT_EQ(c["pago"].toString(), "95.00");
    EXPECT_EQ(c["desconto"].toString(), "5.00");
    EXPECT_EQ(c["tarifa"].toString(), "1.50");
    EXPECT_EQ(c["liquido"].toString(), "93.50");
    EXPECT_EQ(c["credito"].toString(), "03/03/2026");
    EXPECT_EQ(c["id"].toString(), "77");
    EXPECT_TRUE(c["liquidacao"].toBool());

    r = TestServer::runOnce({"--ler-extrato", bad});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.output.contains("Linha 34: Valor inválido em TRNAMT: \"x\".")) << r.output.toStdString();
}
