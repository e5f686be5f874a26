/*
 * Builds the data the finance suites need. receivableRow packs one receivable into a one-row table
 * with the editor's fields, and makeMasters creates the records that row refers to. Branches go
 * straight into the database through server.exec. Clients, the supplier, the account group, the
 * accounts, the cost centre and the banks go through api.write, each returning the new key read
 * from the answer text. Every name starts with one fresh tag, so lookups by name find only this
 * run's rows.
 */
#include "support/FinanceFixture.h"

namespace orv::test {

using FT = orv::FieldType;

std::unique_ptr<MemTable> receivableRow(const Masters& mk, qint64 key, const QVariant& valor,
                                        const QDate& emissao, const QDate& vencimento, int parcelas,
                                        int periodic)
{
    // Quitacao is an invalid QVariant, so oneRow leaves it null; juros, total and recebido start
    // as zero Money, and qParcelas and qPeriodic go along as extra fields.
    return oneRow({{"T06_NumTitulo", FT::Integer, key},
                   {"T06_NumFilial", FT::Integer, mk.filial},
                   {"T06_NumCliente", FT::Integer, mk.cliente},
                   {"T06_NumPlano", FT::Integer, mk.receita},
                   {"T06_NumCC", FT::Integer, mk.cc},
                   {"T06_NumBanco", FT::Integer, 0},
                   {"T06_Emissao", FT::Date, emissao},
                   {"T06_Vencimento", FT::Date, vencimento},
                   {"T06_Quitacao", FT::Date, QVariant()},
                   {"T06_Documento", FT::String, "NF123", 10},
                   {"T06_Valor", FT::Money, valor},
                   {"T06_Juros", FT::Money, QVariant::fromValue(Money())},
                   {"T06_Total", FT::Money, QVariant::fromValue(Money())},
                   {"T06_Recebido", FT::Money, QVariant::fromValue(Money())},
                   {"T06_OrigParcial", FT::Integer, 0},
                   {"T06_Parcela", FT::String, QString(), 10},
                   {"T06_Obs1", FT::String, "Venda a prazo", 60},
                   {"T06_Obs2", FT::String, "", 60},
                   {"qParcelas", FT::Integer, parcelas},
                   {"qPeriodic", FT::Integer, periodic},
                   {"T04_Cliente", FT::String, mk.nomeCliente, 50},
                   {"T06_Versao", FT::Integer, 0}});
}

Masters makeMasters(TestServer& server, ApiClient& api)
{
    Masters mk;
    // Each flag passed matches the table prefix of the row's fields (4 for T04, 5 for T05, and so
    // on); a failed write is reported but not fatal, and a non-numeric answer then reads as 0.
    auto writeOk = [&](int flag, const MemTable& row) {
        const HttpResult r = api.write(flag, row);
        EXPECT_EQ(r.status, 200) << r.text().toStdString();
        return r.text().toLongLong();
    };
    auto newBranch = [&](const QString& name) {
        server.exec("INSERT INTO T00_FILIAL (T00_Filial, T00_NomeBusca) VALUES (?, ?)", {name, name});
        // Reads the key back by the name just inserted.
        return server.scalar("SELECT T00_NumFilial FROM T00_FILIAL WHERE T00_Filial = ?", {name}).toInt();
    };
    const QString t = uniqueTag(8);
    mk.filial = newBranch(t + " FILIAL");
    mk.outra = newBranch(t + " OUTRA");
    mk.nomeCliente = t + " ÁGUA CLIENTE";
    mk.nomeFornec = t + " FORNECEDOR";
    // Key 0 makes each write an insert, and the answer text is the new key.
    mk.cliente = writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                     {"T04_Cliente", FT::String, mk.nomeCliente},
                                     {"T04_NumFilial", FT::Integer, mk.filial}}));
    // A client in the second branch, for the branch checks.
    mk.clienteOutra = writeOk(4, *oneRow({{"T04_NumCliente", FT::Integer, 0},
                                          {"T04_Cliente", FT::String, t + " DE OUTRA"},
                                          {"T04_NumFilial", FT::Integer, mk.outra}}));
    mk.fornec = writeOk(5, *oneRow({{"T05_NumFornec", FT::Integer, 0},
                                    {"T05_Fornecedor", FT::String, mk.nomeFornec},
                                    {"T05_NumFilial", FT::Integer, 0}}));
    // The group is written first because both accounts below refer to it.
    const qint64 grupo =
        writeOk(8, *oneRow({{"T08_NumGrupo", FT::Integer, 0}, {"T08_Grupo", FT::String, t + " GRUPO"}}));
    // tipo 1 names the revenue account and 0 the expense account.
    auto plano = [&](int tipo) {
        return writeOk(9, *oneRow({{"T09_NumPlano", FT::Integer, 0},
                                   {"T09_Plano", FT::String, t + (tipo ? " RECEITA" : " DESPESA")},
                                   {"T09_Tipo", FT::Integer, tipo},
                                   {"T09_NumFilial", FT::Integer, 0},
                                   {"T09_NumGrupo", FT::Integer, grupo}}));
    };
    mk.receita = plano(1);
    mk.despesa = plano(0);
    mk.cc = writeOk(11, *oneRow({{"T11_NumCC", FT::Integer, 0},
                                 {"T11_CentroCusto", FT::String, t + " CC"},
                                 {"T11_NumFilial", FT::Integer, mk.filial}}));
    mk.banco = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                    {"T10_Banco", FT::String, t + " BANCO"},
                                    {"T10_NumFilial", FT::Integer, mk.filial}}));
    // A second bank account, in the other branch.
    mk.bancoOutra = writeOk(10, *oneRow({{"T10_NumBanco", FT::Integer, 0},
                                         {"T10_Banco", FT::String, t + " CAIXA"},
                                         {"T10_NumFilial", FT::Integer, mk.outra}}));
    return mk;
}


} // namespace orv::test
