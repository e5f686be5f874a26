/*
 * Builds a demonstration company in an empty database by sending requests to the server's own HTTP
 * handling, so every row passes the same token, rights and handler checks as a client's.
 * `fillDemoCompany` opens one transaction and refuses the work if `contentsBeyondFirstStart` finds
 * data. It then uses `Company`, whose helpers build one-row `MemTable`s with `row` and send them
 * through `DemoWriter`. Keys returned by earlier writes (groups, accounts, banks, parties,
 * entries) feed later rows, so the order of calls matters. Any non-200 answer throws, and the
 * enclosing transaction rolls everything back.
 */
#include "core/Demo.h"

#include "CodificaSenha.h"

#include "dataset/DataSetJson.h"
#include "http/Api.h"
#include "store/Seed.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <memory>
#include <vector>

namespace orv::server {

namespace {

using FT = FieldType;

// One field of a row built by `row`: its name, type, value and declared size.
struct Col
{
    QString name;
    FT type;
    // An invalid `QVariant` leaves the field unset in `row`, so it is sent as null.
    QVariant value; // invalid = null
    // 0 picks the default in `row`: 60 for strings, 0 for other types.
    int size = 0;
};

// Declares every column, opens the table and posts exactly one record. Only columns with a valid
// value are set, so the rest stay null in that record.
std::unique_ptr<MemTable> row(const std::vector<Col>& cols)
{
    auto t = std::make_unique<MemTable>();
    for (const Col& c : cols)
        t->addField(c.name, c.type, c.size ? c.size : (c.type == FT::String ? 60 : 0));
    t->open();
    t->append();
    for (const Col& c : cols)
        if (c.value.isValid()) t->fieldByName(c.name)->setValue(c.value);
    t->post();
    return t;
}

// Builds a `Money` value from its text form, as the entries give their amounts, e.g. "1500.00".
QVariant money(const char* text)
{
    return QVariant::fromValue(*Money::parse(std::string_view(text)));
}

// The server's own request handling, in this process and this thread: each write joins the
// transaction the whole company is written in, so a refusal leaves nothing behind.
class DemoWriter
{
public:
    // Issues a token for user 1, whom the rights checks never restrict, and keeps it as a ready
    // "Bearer ..." header for every request.
    DemoWriter(ServerContext& ctx) : ctx_(ctx), token_("Bearer " + ctx.tokens->issue(1).toUtf8()) {}

    // Sends one row as a POST; the answer body is the stored key as text, and `toLongLong` turns
    // it into the number (0 if the text is not a number).
    qint64 post(int flag, const MemTable& t)
    {
        return send("POST", flag, TabelaParaJSONUtf8(t, true)).toLongLong();
    }
    // The browses' delete: the key and the row version read.
    void remove(int flag, qint64 key, qint64 versao)
    {
        // `FILTRO` carries the key and `VERSAO` the row version read by the caller's query, as a
        // client's delete sends them.
        const QJsonObject o{{"FILTRO", QString::number(key)}, {"ROTINA", Rotina}, {"VERSAO", versao}};
        send("DELETE", flag, QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // The `false` argument sends the whole table, unlike `post`, for handlers that take several
    // rows in one POST.
    void postAll(int flag, const MemTable& t) { send("POST", flag, TabelaParaJSONUtf8(t, false)); }
    void put(int flag, const MemTable& t) { send("PUT", flag, TabelaParaJSONUtf8(t, false)); }

    // The rows of a data set, as the program's browses ask for them.
    std::unique_ptr<MemTable> query(int flag, const QString& filtro, int filial, const QDate& d1 = {},
                                    const QDate& d2 = {})
    {
        // Empty `DATA1`/`DATA2` strings stand for no date, which the server reads as an invalid
        // date. Dates otherwise go in the "dd/MM/yyyy" form the server parses.
        const QJsonObject o{{"FILTRO", filtro},
                            {"FILIAL", QString::number(filial)},
                            {"INCLUIDESAT", false},
                            {"ROTINA", Rotina},
                            {"DATA1", d1.isValid() ? d1.toString("dd/MM/yyyy") : QString()},
                            {"DATA2", d2.isValid() ? d2.toString("dd/MM/yyyy") : QString()}};
        // A GET whose JSON body carries the filters; the answer body is the table as JSON, loaded
        // into a fresh `MemTable`.
        const QByteArray answer = send("GET", flag, QJsonDocument(o).toJson(QJsonDocument::Compact));
        auto t = std::make_unique<MemTable>();
        JSONParaTabelaUtf8(*t, answer);
        return t;
    }

private:
    // Sent both in the query string and in the bodies of GET and DELETE as the `ROTINA`.
    static constexpr const char* Rotina = "Demonstracao";

    // Builds the request in memory, with `FLAG` and `ROTINA` in the target and a loopback remote
    // address, and runs it synchronously through `handleRequest` in this thread. Any status but
    // 200 throws, with the flag and the server's answer text, which aborts the demo's transaction.
    QByteArray send(const QByteArray& method, int flag, const QByteArray& body)
    {
        HttpRequest r;
        r.method = method;
        r.target = QString("/?FLAG=%1&ROTINA=%2").arg(flag).arg(Rotina).toUtf8();
        r.authorization = token_;
        r.remoteAddress = "127.0.0.1";
        r.body = body;
        const HttpResponse a = handleRequest(ctx_, r);
        if (a.status != 200)
            throw Error(QString("A empresa de demonstração não pôde ser gravada (FLAG %1): %2")
                            .arg(flag)
                            .arg(QString::fromUtf8(a.body)));
        return a.body;
    }

    ServerContext& ctx_;
    QByteArray token_;
};

// Holds the writer and the reference day. All dates are given as day offsets from `today`, so the
// demo data always sits around the day it is created.
struct Company
{
    DemoWriter& w;
    QDate today;

    qint64 group(const QString& name)
    {
        // Key 0 marks a new record; the returned value is the key the server assigned.
        return w.post(8, *row({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, name, 30}}));
    }
    qint64 account(const QString& name, int tipo, qint64 grupo)
    {
        // Accounts point at a group key from `group`; the demo uses `tipo` 1 under the revenue
        // groups and 0 under the expense groups.
        return w.post(9, *row({{"T09_NumPlano", FT::Integer, 0},
                               {"T09_Plano", FT::String, name, 30},
                               {"T09_Tipo", FT::Integer, tipo},
                               {"T09_NumFilial", FT::Integer, 0},
                               {"T09_NumGrupo", FT::Integer, grupo}}));
    }
    qint64 costCentre(const QString& name, int filial)
    {
        return w.post(11, *row({{"T11_NumCC", FT::Integer, 0},
                                {"T11_CentroCusto", FT::String, name, 30},
                                {"T11_NumFilial", FT::Integer, filial}}));
    }
    qint64 bank(const QString& name, int filial)
    {
        return w.post(10, *row({{"T10_NumBanco", FT::Integer, 0},
                                {"T10_Banco", FT::String, name, 30},
                                {"T10_NumFilial", FT::Integer, filial}}));
    }
    // A client (T04) or a supplier (T05).
    qint64 party(bool client, const QString& name, int filial, bool company, const QString& cnpj,
                 const QString& phone, const QString& street, const QString& district, const QString& city,
                 const QString& email)
    {
        // The same eleven columns serve both registers: only the prefix, the key and name column
        // names and the flag (4 or 5) differ. `Estado` is always "MG".
        const QString p = client ? "T04_" : "T05_";
        return w.post(client ? 4 : 5, *row({{client ? "T04_NumCliente" : "T05_NumFornec", FT::Integer, 0},
                                            {client ? "T04_Cliente" : "T05_Fornecedor", FT::String, name, 40},
                                            {p + "NumFilial", FT::Integer, filial},
                                            {p + "PJuridica", FT::Boolean, company},
                                            {p + "CNPJ", FT::String, cnpj, 20},
                                            {p + "Telefone1", FT::String, phone, 20},
                                            {p + "Endereco", FT::String, street, 40},
                                            {p + "Bairro", FT::String, district, 20},
                                            {p + "Cidade", FT::String, city, 30},
                                            {p + "Estado", FT::String, "MG", 2},
                                            {p + "Email", FT::String, email, 40}}));
    }

    // The issuer's data of a branch (receipts print them), edited as the branches register does.
    void branchData(int filial, const QString& emitente, const QString& cidade, const QString& cnpj)
    {
        // Reads the branches data set filtered by this branch number and finds its row. If the row
        // is missing, the demo stops before writing anything for it.
        auto t = w.query(0, QString::number(filial), 0);
        if (!t->locate("T00_NumFilial", filial))
            throw Error(QString("A empresa de demonstração não encontrou a filial %1.").arg(filial));
        t->edit();
        t->fieldByName("T00_Emitente")->setAsString(emitente);
        t->fieldByName("T00_Cidade")->setAsString(cidade);
        t->fieldByName("T00_CNPJ")->setAsString(cnpj);
        t->post();
        // The edited table goes back as a POST on flag 0, the same write the branches register
        // makes.
        w.post(0, *t);
    }

    // Defaults describe a receivable of branch 1 with one instalment, not settled. `value` stays
    // text so it can be parsed into `Money` for each column that needs it.
    struct Entry
    {
        bool receivable = true;
        int filial = 1;
        qint64 partner = 0, plano = 0, cc = 0;
        int emitted = 0, due = 0; // days from today
        QString document, history;
        const char* value = "0";
        // Sent as `qParcelas` and `qPeriodic`: the number of instalments and the days between
        // them.
        int instalments = 1, every = 30;
        // A cash entry: created settled on the emission day through this account.
        qint64 cashBank = 0;
    };

    // Inserts an entry (its instalments) and returns the number of the first.
    qint64 entry(const Entry& e)
    {
        // `T06_` columns for receivables (flag 6) and `T07_` for payables (flag 7); the partner
        // column differs as well.
        const QString p = e.receivable ? "T06_" : "T07_";
        // For example, `emitted` = -40 gives an emission date 40 days before `today`.
        const QDate emissao = today.addDays(e.emitted);
        // With `cashBank` set, the entry is sent already settled on its emission day: `Quitacao` =
        // emission, and `Total` and `Recebido`/`Pago` = value. Without it, `Quitacao` is null and
        // both amounts are 0. For example, the capital entry of 20000.00 with `emitted` -100
        // arrives settled 100 days ago for 20000.00.
        std::vector<Col> cols{
            {p + "NumTitulo", FT::Integer, 0},
            {p + "NumFilial", FT::Integer, e.filial},
            {e.receivable ? "T06_NumCliente" : "T07_NumFornec", FT::Integer, e.partner},
            {p + "NumPlano", FT::Integer, e.plano},
            {p + "NumCC", FT::Integer, e.cc},
            {p + "NumBanco", FT::Integer, e.cashBank},
            {p + "Emissao", FT::Date, emissao},
            {p + "Vencimento", FT::Date, today.addDays(e.due)},
            {p + "Quitacao", FT::Date, e.cashBank ? QVariant(emissao) : QVariant()},
            {p + "Documento", FT::String, e.document, 10},
            {p + "Valor", FT::Money, money(e.value)},
            {p + "Juros", FT::Money, money("0")},
            {p + "Total", FT::Money, money(e.cashBank ? e.value : "0")},
            {e.receivable ? "T06_Recebido" : "T07_Pago", FT::Money, money(e.cashBank ? e.value : "0")},
            {p + "OrigParcial", FT::Integer, 0},
            {p + "Parcela", FT::String, QString(), 10},
            {p + "Obs1", FT::String, e.history, 60},
            {p + "Obs2", FT::String, QString(), 60},
            {"qParcelas", FT::Integer, e.instalments},
            {"qPeriodic", FT::Integer, e.every},
            {p + "Versao", FT::Integer, 0}};
        // Only payables carry a cheque number; 0 here means none.
        if (!e.receivable) cols.push_back({"T07_Cheque", FT::Integer, 0});
        return w.post(e.receivable ? 6 : 7, *row(cols));
    }

    // Settles entry 'key' of 'filial' on 'day' (days from today) through 'bank', as the single
    // settlement editor does: 'paid' less than value + interest leaves the rest open.
    void settle(bool receivable, qint64 key, int filial, int day, qint64 bank, const char* interest,
                const char* paid, int cheque = 0)
    {
        // Reads the entry back as the editor would, so the settled row carries every field and the
        // version the server expects.
        const QString p = receivable ? "T06_" : "T07_";
        // The filter is the entry key within its branch; anything but exactly one row stops the
        // demo.
        auto t = w.query(receivable ? 6 : 7, QString::number(key), filial);
        if (t->recordCount() != 1)
            throw Error(QString("A empresa de demonstração não encontrou o lançamento %1.").arg(key));
        // Worked case r1: due `today`-10 and settled `today`-8, so two days late with 15.00
        // interest. Worked case r3: due `today`-15 and settled `today`-16 with -20.00, so 330.00
        // settles the 350.00.
        t->first();
        t->edit();
        t->fieldByName(p + "Quitacao")->setValue(today.addDays(day));
        t->fieldByName(p + "Juros")->setValue(money(interest));
        t->fieldByName(receivable ? "T06_Recebido" : "T07_Pago")->setValue(money(paid));
        t->fieldByName(p + "NumBanco")->setAsInteger(int(bank));
        // A cheque number is written only for payables and only when it is nonzero.
        if (!receivable && cheque) t->fieldByName("T07_Cheque")->setAsInteger(cheque);
        t->post();
        w.post(receivable ? 6 : 7, *t);
    }

    // The batch settlement of the open-entries browse: the listed rows, 'keys' marked.
    void settleBatch(qint64 bank, int filial, const QList<qint64>& keys, int day)
    {
        // Lists the branch's receivables across a window of 400 days on each side of `today`. This
        // window holds every entry the demo creates.
        auto t = w.query(6, QString(), filial, today.addDays(-400), today.addDays(400));
        // Every listed row is edited, so `qSelecao` is set explicitly: true for the keys asked for
        // and false for the rest.
        for (t->first(); !t->eof(); t->next()) {
            const bool mark = keys.contains(t->fieldByName("T06_NumTitulo")->asInteger());
            t->edit();
            t->fieldByName("qSelecao")->setAsBoolean(mark);
            if (mark) {
                t->fieldByName("T06_Quitacao")->setValue(today.addDays(day));
                t->fieldByName("T06_NumBanco")->setAsInteger(int(bank));
            }
            t->post();
        }
        // The whole list goes back as a PUT on flag 56; only marked rows carry the new settlement
        // date and bank.
        w.put(56, *t);
    }

    // Deletes a settled entry as the received or paid browse does (it goes to the deleted list).
    void deleteSettled(bool receivable, qint64 key, int filial, int day)
    {
        // Lists received (56) or paid (57) entries over the single day `day`. The cash entries
        // deleted by the demo are settled on their emission day, so passing that day finds them.
        auto t = w.query(receivable ? 56 : 57, QString::number(key), filial, today.addDays(day),
                         today.addDays(day));
        if (!t->locate(receivable ? "T06_NumTitulo" : "T07_NumTitulo", key))
            throw Error(QString("A empresa de demonstração não encontrou o lançamento %1.").arg(key));
        // Deletes through the entry's own flag (6 or 7), with the version just read as `VERSAO`.
        w.remove(receivable ? 6 : 7, key,
                 t->fieldByName(receivable ? "T06_Versao" : "T07_Versao")->asInteger());
    }

    // Finds the transfer by listing transfers on its day `day`. It then deletes the transfer with
    // the version that listing returned.
    void deleteTransfer(qint64 key, int day)
    {
        auto t = w.query(12, QString::number(key), 0, today.addDays(day), today.addDays(day));
        if (!t->locate("T12_NumTransf", key))
            throw Error(QString("A empresa de demonstração não encontrou a transferência %1.").arg(key));
        w.remove(12, key, t->fieldByName("T12_Versao")->asInteger());
    }

    // Moves `value` from bank `from` (`T12_NumBanco_D`) to bank `to` (`T12_NumBanco_C`) on day
    // `day`; returns the new transfer key.
    qint64 transfer(qint64 from, qint64 to, int day, const char* value, const QString& history)
    {
        return w.post(12, *row({{"T12_NumTransf", FT::Integer, 0},
                                {"T12_NumBanco_D", FT::Integer, from},
                                {"T12_NumBanco_C", FT::Integer, to},
                                {"T12_Data", FT::Date, today.addDays(day)},
                                {"T12_Obs1", FT::String, history, 60},
                                {"T12_Obs2", FT::String, QString(), 60},
                                {"T12_Total", FT::Money, money(value)},
                                {"T12_Cheque", FT::Integer, 0},
                                {"T12_Versao", FT::Integer, 0}}));
    }
};

// Returns the first column of the first row, or 0 when the query yields no row. `finish` releases
// the statement before the next one runs.
qint64 countOf(Db& db, const QString& sql)
{
    QSqlQuery q = db.exec(sql);
    const qint64 n = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return n;
}

} // namespace

// Counts rows in every register and entry table, deleted-entry tables included. It leaves out
// branch 1 and user 1, so their presence does not count.
QString contentsBeyondFirstStart(Db& db)
{
    struct Count
    {
        const char* sql;
        const char* what;
    };
    static const Count counts[] = {
        {"SELECT COUNT(*) FROM T00_FILIAL WHERE T00_NumFilial > 1", "filial(is) além da Matriz"},
        {"SELECT COUNT(*) FROM T01_USUARI WHERE T01_NumUsuario <> 1", "usuário(s) além do administrador"},
        {"SELECT COUNT(*) FROM T04_CLIENT", "cliente(s)"},
        {"SELECT COUNT(*) FROM T05_FORNEC", "fornecedor(es)"},
        {"SELECT COUNT(*) FROM T08_GRUPOS", "grupo(s) de contas"},
        {"SELECT COUNT(*) FROM T09_PLACON", "conta(s) do plano de contas"},
        {"SELECT COUNT(*) FROM T10_BANCOS", "conta(s) bancária(s)"},
        {"SELECT COUNT(*) FROM T11_CENCUS", "centro(s) de custo"},
        {"SELECT (SELECT COUNT(*) FROM T06_ARECEB) + (SELECT COUNT(*) FROM T06_EXCLUI)",
         "lançamento(s) a receber"},
        {"SELECT (SELECT COUNT(*) FROM T07_APAGAR) + (SELECT COUNT(*) FROM T07_EXCLUI)",
         "lançamento(s) a pagar"},
        {"SELECT (SELECT COUNT(*) FROM T12_TRANSF) + (SELECT COUNT(*) FROM T12_EXCLUI)", "transferência(s)"},
        {"SELECT COUNT(*) FROM T13_EXTRATO", "extrato(s) importado(s)"},
    };
    QStringList found;
    // Only nonzero counts are listed, e.g. "3 cliente(s)". An empty result therefore means every
    // count was 0.
    for (const Count& c : counts)
        if (const qint64 n = countOf(db, c.sql))
            found << QString("%1 %2").arg(n).arg(QString::fromUtf8(c.what));
    return found.join(", ");
}

// Everything, including the emptiness check, runs in one transaction on this thread's connection.
// The in-process requests join that transaction, so a refused write or a found row leaves the
// database as it was.
QString fillDemoCompany(ServerContext& ctx, const QDate& today)
{
    Db& db = ctx.database->threadDb();
    QString summary;
    db.transaction([&] {
        // Checked inside the transaction, so nothing can be written between the check and the
        // demo's own writes.
        const QString found = contentsBeyondFirstStart(db);
        if (!found.isEmpty())
            throw Error(QString("O banco de dados já tem dados (%1). A empresa de demonstração só é criada "
                                "num banco vazio, para que dados reais nunca sejam misturados com ela: use "
                                "--database com um arquivo novo.")
                            .arg(found));
        // Created inside the transaction so its token and requests exist only while the demo is
        // written.
        DemoWriter w(ctx);
        Company c{w, today};
        // Branch 1 is the head office, which exists before the demo and is left out of the
        // emptiness counts.
        const int matriz = 1;
        // The second branch is added directly on the connection rather than through a request; its
        // number is used for the rest of the demo.
        const int centro = addBranch(db, "Filial Centro");
        c.branchData(matriz, "ORVALIS DEMONSTRAÇÃO COMÉRCIO LTDA", "BELO HORIZONTE - MG",
                     "11.222.333/0001-81");
        c.branchData(centro, "ORVALIS DEMONSTRAÇÃO COMÉRCIO LTDA", "BELO HORIZONTE - MG",
                     "11.222.333/0002-62");

        // Groups are created before the accounts that reference their keys.
        const qint64 gReceitas = c.group("RECEITAS OPERACIONAIS");
        const qint64 gAdm = c.group("DESPESAS ADMINISTRATIVAS");
        const qint64 gPessoal = c.group("DESPESAS COM PESSOAL");
        const qint64 vendas = c.account("VENDAS DE MERCADORIAS", 1, gReceitas);
        const qint64 servicos = c.account("PRESTAÇÃO DE SERVIÇOS", 1, gReceitas);
        const qint64 aluguel = c.account("ALUGUEL", 0, gAdm);
        const qint64 energia = c.account("ENERGIA ELÉTRICA", 0, gAdm);
        const qint64 material = c.account("MATERIAL DE ESCRITÓRIO", 0, gAdm);
        const qint64 salarios = c.account("SALÁRIOS", 0, gPessoal);
        const qint64 gOutras = c.group("OUTRAS RECEITAS");
        const qint64 aporte = c.account("APORTE DE CAPITAL", 1, gOutras);

        // Cost centres and banks belong to a branch: two for the head office and one for the
        // second branch.
        const qint64 ccComercial = c.costCentre("COMERCIAL", matriz);
        const qint64 ccAdm = c.costCentre("ADMINISTRATIVO", matriz);
        const qint64 ccLoja = c.costCentre("LOJA CENTRO", centro);

        const qint64 caixa = c.bank("CAIXA MATRIZ", matriz);
        const qint64 banco = c.bank("BANCO DO VALE C/C 1234-5", matriz);
        const qint64 caixaCentro = c.bank("CAIXA FILIAL CENTRO", centro);

        // Clients and suppliers are created before the entries that use their keys.
        const qint64 padaria =
            c.party(true, "PADARIA BOM PÃO LTDA", matriz, true, "12.345.678/0001-95", "(31) 3333-1001",
                    "RUA DAS FLORES, 120", "CENTRO", "BELO HORIZONTE", "compras@bompao.com.br");
        const qint64 mercado =
            c.party(true, "MERCADO SÃO JORGE", matriz, true, "23.456.789/0001-95", "(31) 3333-1002",
                    "AV. AMAZONAS, 1500", "BARRO PRETO", "BELO HORIZONTE", "financeiro@mercadosj.com.br");
        const qint64 ana =
            c.party(true, "ANA PAULA FERREIRA", matriz, false, "123.456.789-09", "(31) 99999-1003",
                    "RUA PARAÍBA, 45", "FUNCIONÁRIOS", "BELO HORIZONTE", "ana.ferreira@email.com.br");
        const qint64 construtora =
            c.party(true, "CONSTRUTORA ALICERCE", matriz, true, "34.567.890/0001-30", "(31) 3333-1004",
                    "RUA TUPIS, 300", "CENTRO", "BELO HORIZONTE", "contato@alicerce.com.br");
        const qint64 estrela =
            c.party(true, "DISTRIBUIDORA ESTRELA", 0, true, "45.678.901/0001-75", "(31) 3333-1005",
                    "RUA DA BAHIA, 900", "LOURDES", "BELO HORIZONTE", "vendas@estrela.com.br");
        const qint64 farmacia =
            c.party(true, "FARMÁCIA SAÚDE", centro, true, "56.789.012/0001-00", "(31) 3333-1006",
                    "AV. AFONSO PENA, 700", "CENTRO", "BELO HORIZONTE", "farmacia@saude.com.br");
        const qint64 imobiliaria =
            c.party(false, "IMOBILIÁRIA CENTRAL", 0, true, "67.890.123/0001-16", "(31) 3333-2001",
                    "RUA ESPÍRITO SANTO, 50", "CENTRO", "BELO HORIZONTE", "aluguel@imobcentral.com.br");
        const qint64 luz =
            c.party(false, "COMPANHIA DE ENERGIA", 0, true, "78.901.234/0001-05", "0800 700 1000",
                    "AV. BARBACENA, 1200", "SANTO AGOSTINHO", "BELO HORIZONTE", "atendimento@energia.com.br");
        const qint64 papelaria =
            c.party(false, "PAPELARIA MODELO", matriz, true, "89.012.345/0001-79", "(31) 3333-2003",
                    "RUA CURITIBA, 210", "CENTRO", "BELO HORIZONTE", "pedidos@papelariamodelo.com.br");
        const qint64 contabil =
            c.party(false, "ESCRITÓRIO CONTÁBIL EXATO", 0, true, "90.123.456/0001-31", "(31) 3333-2004",
                    "RUA GOIÁS, 80", "CENTRO", "BELO HORIZONTE", "exato@contabil.com.br");

        // The partner used as the counterpart of the capital entries.
        const qint64 socios =
            c.party(true, "SÓCIOS DA EMPRESA", 0, false, "529.982.247-25", "(31) 3333-1000",
                    "RUA DAS FLORES, 100", "CENTRO", "BELO HORIZONTE", "socios@empresa.com.br");

        using E = Company::Entry;
        // The partners' capital: the accounts' opening money.
        E capital{
            true,      matriz, socios, aporte, ccAdm, -100, -100, "CAPITAL", "APORTE DE CAPITAL DOS SÓCIOS",
            "20000.00"};
        // Settled through the bank account 100 days ago, so this account has money before any
        // later movement.
        capital.cashBank = banco;
        c.entry(capital);
        E troco{true,     matriz, socios, aporte, ccAdm, -100, -100, "CAPITAL", "FUNDO DE TROCO DO CAIXA",
                "1000.00"};
        troco.cashBank = caixa;
        c.entry(troco);
        E capitalCentro{
            true, centro, socios, aporte, ccLoja, -100, -100, "CAPITAL", "FUNDO DE TROCO DO CAIXA", "800.00"};
        capitalCentro.cashBank = caixaCentro;
        c.entry(capitalCentro);
        // Receivables of the head office.
        const qint64 r1 = c.entry(E{true, matriz, padaria, vendas, ccComercial, -40, -10, "NF 1001",
                                    "VENDA DE MERCADORIAS EM 3 PARCELAS", "1500.00", 3, 30});
        // Settlement `day` -8 after a due day of -10 is what makes this payment late.
        c.settle(true, r1, matriz, -8, banco, "15.00", "515.00"); // two days late: interest
        const qint64 r2 = c.entry(E{true, matriz, mercado, vendas, ccComercial, -20, -5, "NF 1002",
                                    "VENDA DE MERCADORIAS", "800.00"});
        // Nothing is added as interest, so 500.00 against 800.00 leaves 300.00 open.
        c.settle(true, r2, matriz, -3, banco, "0", "500.00"); // partial: 300,00 stays open
        const qint64 r3 = c.entry(E{true, matriz, ana, servicos, ccComercial, -25, -15, "NF 1003",
                                    "PROJETO DE DECORAÇÃO", "350.00"});
        c.settle(true, r3, matriz, -16, caixa, "-20.00", "330.00"); // paid early: discount
        c.entry(E{true, matriz, construtora, servicos, ccComercial, -5, 10, "NF 1004",
                  "CONSULTORIA DE PROJETO", "4200.00"});
        c.entry(E{true, matriz, estrela, vendas, ccComercial, -32, -2, "NF 1005", "VENDA DE MERCADORIAS",
                  "980.00"});
        const qint64 b1 = c.entry(E{true, matriz, construtora, vendas, ccComercial, -30, -1, "NF 1007",
                                    "VENDA DE MATERIAIS", "200.00"});
        const qint64 b2 = c.entry(E{true, matriz, estrela, vendas, ccComercial, -29, -1, "NF 1008",
                                    "VENDA DE MERCADORIAS", "245.50"});
        // Both entries are settled today in one batch through the bank account, the way the
        // open-entries browse does it.
        c.settleBatch(banco, matriz, {b1, b2}, 0);
        E cash{true, matriz, padaria, vendas, ccComercial, 0, 0, "NF 1006", "VENDA À VISTA", "120.00"};
        cash.cashBank = caixa;
        c.entry(cash);
        c.entry(E{true, matriz, ana, servicos, ccComercial, 0, 20, "NF 1009", "PROJETO DE ILUMINAÇÃO",
                  "640.00", 2, 30});
        c.entry(E{true, matriz, mercado, vendas, ccComercial, -30, 0, "NF 1010", "VENDA DE MERCADORIAS",
                  "760.00"});
        c.entry(E{true, matriz, padaria, vendas, ccComercial, -26, 4, "NF 1011", "VENDA DE MERCADORIAS",
                  "410.00"});

        // Receivables of the second branch.
        c.entry(
            E{true, centro, farmacia, vendas, ccLoja, -10, 5, "NF 2001", "VENDA DE MERCADORIAS", "600.00"});
        const qint64 r7 = c.entry(
            E{true, centro, estrela, vendas, ccLoja, -12, -6, "NF 2002", "VENDA DE MERCADORIAS", "450.00"});
        // Paid in full on its due day, so no interest is charged.
        c.settle(true, r7, centro, -6, caixaCentro, "0", "450.00");

        // Payables.
        const qint64 p1 = c.entry(E{false, matriz, imobiliaria, aluguel, ccAdm, -30, -25, "ALUG-01",
                                    "ALUGUEL DA SEDE", "2500.00", 3, 30});
        // Paid in full on the due day of -25, with no interest.
        c.settle(false, p1, matriz, -25, banco, "0", "2500.00");
        c.entry(
            E{false, matriz, luz, energia, ccAdm, -12, 3, "CONTA 8841", "ENERGIA ELÉTRICA DO MÊS", "430.00"});
        c.entry(
            E{false, matriz, papelaria, material, ccAdm, -5, 0, "NF 5531", "MATERIAL DE LIMPEZA", "95.40"});
        const qint64 p3 = c.entry(E{false, matriz, papelaria, material, ccAdm, -10, -8, "NF 5520",
                                    "MATERIAL DE ESCRITÓRIO", "180.00"});
        // Cheque 101 is written into `T07_Cheque` because this is a payable.
        c.settle(false, p3, matriz, -8, banco, "0", "180.00", 101); // paid by cheque
        const qint64 p4 = c.entry(
            E{false, matriz, contabil, salarios, ccAdm, -15, -4, "HON 11", "HONORÁRIOS CONTÁBEIS", "900.00"});
        // Due -4 and paid -4, yet 9.00 interest is charged, so 909.00 settles the 900.00.
        c.settle(false, p4, matriz, -4, banco, "9.00", "909.00"); // late: interest
        c.entry(
            E{false, centro, imobiliaria, aluguel, ccLoja, -3, 12, "ALUG-C1", "ALUGUEL DA LOJA", "1200.00"});

        // A clerk who may not delete registers (sign in as MARIA / MARIA123).
        const qint64 maria =
            w.post(1, *row({{"T01_NumUsuario", FT::Integer, 0},
                            {"T01_Usuario", FT::String, "MARIA", 30},
                            {"T01_Desativado", FT::Boolean, false},
                            {"T01_Email", FT::String, "maria@empresa.com.br", 50},
                            {"T01_Senha", FT::String, CodificaSenha("C", "MARIA123"), 200}}));
        // Denied rights are sent as `T02_NumUsuario`/`T02_Acao` rows; captions must match menu
        // action captions exactly, because the rights check compares them with the caption each
        // operation needs.
        auto denied = std::make_unique<MemTable>();
        denied->addField("T02_NumUsuario", FT::Integer);
        denied->addField("T02_Acao", FT::String, 60);
        denied->open();
        for (const char* caption :
             {"Exclusão de Clientes", "Exclusão de Fornecedores", "Exclusão do Plano de Contas"}) {
            denied->append();
            denied->fieldByName("T02_NumUsuario")->setAsInteger(int(maria));
            denied->fieldByName("T02_Acao")->setAsString(QString::fromUtf8(caption));
            denied->post();
        }
        // All three denied actions go in one whole-table POST on flag 2 for the new user's key.
        w.postAll(2, *denied);

        // Transfers between the head office's accounts.
        c.transfer(banco, caixa, -7, "300.00", "SUPRIMENTO DE CAIXA");
        // The second transfer moves 1000.00 back to the bank, more than the 300.00 the first one
        // moved into the cash account. The cash account can fund it because it also holds the
        // change fund and cash sales.
        c.transfer(caixa, banco, -1, "1000.00", "DEPÓSITO DAS VENDAS");

        // Entries made by mistake and deleted, for the lists of deleted entries.
        E wrongSale{true,   matriz, mercado, vendas, ccComercial, -9, -9, "NF 1099", "LANÇADA EM DUPLICIDADE",
                    "75.00"};
        wrongSale.cashBank = caixa;
        // The entry is created settled on day -9 and deleted at once, which fills the deleted
        // receivables list.
        c.deleteSettled(true, c.entry(wrongSale), matriz, -9);
        E wrongPayment{
            false, matriz, papelaria, material, ccAdm, -6, -6, "NF 5599", "LANÇADA EM DUPLICIDADE", "42.00"};
        wrongPayment.cashBank = caixa;
        c.deleteSettled(false, c.entry(wrongPayment), matriz, -6);
        // The transfer is created and deleted on the same day -2, which fills the deleted
        // transfers list.
        c.deleteTransfer(c.transfer(caixa, banco, -2, "500.00", "DEPÓSITO DIGITADO ERRADO"), -2);

        // Counting again lists what the demo created, deleted entries included, for the returned
        // summary.
        const QString left = contentsBeyondFirstStart(db);
        summary = QString("Empresa de demonstração criada: %1.").arg(left);
    });
    return summary;
}

} // namespace orv::server
