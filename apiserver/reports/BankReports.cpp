// Report queries of the bank accounts and the cash flow: what is still to come in and go out
// (open entries by due date), what did (the movements of the accounts), the movement of one
// account, the balances on a day, and the transfers (live, deleted, listed). The running balances
// and totals are the report's own sums over these rows; the server adds the balance before the
// period as a first row when asked.
#include "datasets/DataSetSupport.h"
#include "reports/Balances.h"
#include "reports/ReportBody.h"
#include "reports/ReportFamilies.h"

namespace orv::server {

namespace {

using FT = FieldType;

const QString SaldoAnterior = "SALDO ANTERIOR";

// The columns of a movement row, in the order the queries below select them. 'assinado' names the
// signed amount (credit - debit), which each report reads under its own name.
std::vector<FieldDef> camposMovimento(const char* assinado)
{
    return {
        {"MEM_Data", FT::Date},
        {"MEM_Nome", FT::String, 50},
        {"MEM_Banco", FT::String, 30},
        {"MEM_Plano", FT::String, 30},
        {"MEM_Historico1", FT::String, 60},
        {"MEM_Historico2", FT::String, 60},
        {"MEM_Cheque", FT::Integer},
        {"MEM_Parcela", FT::String, 10},
        {"MEM_Debito", FT::Money},
        {"MEM_Credito", FT::Money},
        {assinado, FT::Money},
        {"MEM_Tipo", FT::String, 1},
        {"MEM_Documento", FT::String, 10},
    };
}

struct Movimentos
{
    bool lancamentos = true; // settled receivables and payables
    bool transferencias = true;
    // Cash flow: the name of a transfer leg carries the other account and an entry names the
    // account it was settled through (the flow lists several accounts at once).
    bool fluxo = false;
};

// The movements of 'contas' dated in the request's period, oldest first.
void movimentos(Db& db, const Request& req, const AccountSet& contas, const Movimentos& m,
                const char* assinado, MemTable& out)
{
    const QString d1 = req.data1.toString(Qt::ISODate), d2 = req.data2.toString(Qt::ISODate);
    QVariantList params;
    QStringList partes;
    const QString contaDoLancamento = m.fluxo ? "b.T10_Banco" : "''";
    auto joinBanco = [&](const QString& p) {
        return m.fluxo ? QString(" LEFT JOIN T10_BANCOS b ON b.T10_NumBanco = t.%1NumBanco").arg(p)
                       : QString();
    };
    if (m.lancamentos) {
        const QString cr = contas.condition("t.T06_NumBanco", params);
        params << d1 << d2;
        partes << "SELECT t.T06_Quitacao, c.T04_Cliente, " + contaDoLancamento +
                      ", p.T09_Plano, t.T06_Obs1, t.T06_Obs2, 0, t.T06_Parcela, 0, t.T06_Recebido, "
                      "t.T06_Recebido, 'R', t.T06_Documento FROM T06_ARECEB t "
                      "LEFT JOIN T04_CLIENT c ON c.T04_NumCliente = t.T06_NumCliente "
                      "LEFT JOIN T09_PLACON p ON p.T09_NumPlano = t.T06_NumPlano" +
                      joinBanco("T06_") + " WHERE " + cr + " AND t.T06_Quitacao >= ? AND t.T06_Quitacao <= ?";
        const QString cp = contas.condition("t.T07_NumBanco", params);
        params << d1 << d2;
        partes << "SELECT t.T07_Quitacao, s.T05_Fornecedor, " + contaDoLancamento +
                      ", p.T09_Plano, t.T07_Obs1, t.T07_Obs2, t.T07_Cheque, t.T07_Parcela, t.T07_Pago, 0, "
                      "-t.T07_Pago, 'P', t.T07_Documento FROM T07_APAGAR t "
                      "LEFT JOIN T05_FORNEC s ON s.T05_NumFornec = t.T07_NumFornec "
                      "LEFT JOIN T09_PLACON p ON p.T09_NumPlano = t.T07_NumPlano" +
                      joinBanco("T07_") + " WHERE " + cp + " AND t.T07_Quitacao >= ? AND t.T07_Quitacao <= ?";
    }
    if (m.transferencias) {
        // One leg per account of the set: a transfer between two of them shows twice and cancels out.
        auto perna = [&](bool entrada) {
            const QString propria = entrada ? "t.T12_NumBanco_C" : "t.T12_NumBanco_D";
            const QString outra = entrada ? "t.T12_NumBanco_D" : "t.T12_NumBanco_C";
            const QString nome = entrada ? "Transf. de" : "Transf. p/";
            const QString debito = entrada ? "0" : "t.T12_Total", credito = entrada ? "t.T12_Total" : "0";
            const QString sinal = entrada ? "" : "-";
            const QString cond = contas.condition(propria, params);
            params << d1 << d2;
            partes << QString(
                          "SELECT t.T12_Data, %1, o.T10_Banco, '', t.T12_Obs1, t.T12_Obs2, t.T12_Cheque, '', "
                          "%2, %3, %4t.T12_Total, 'T', '' FROM T12_TRANSF t "
                          "LEFT JOIN T10_BANCOS o ON o.T10_NumBanco = %5 WHERE %6 "
                          "AND t.T12_Data >= ? AND t.T12_Data <= ?")
                          .arg(m.fluxo ? QString("'%1 ' || COALESCE(o.T10_Banco, '')").arg(nome)
                                       : QString("'%1'").arg(nome),
                               debito, credito, sinal, outra, cond);
        };
        perna(true);
        perna(false);
    }
    loadRows(db, partes.join(" UNION ALL ") + " ORDER BY 1, 12, 2", params, camposMovimento(assinado), out);
}

// The previous-balance row, put first: dated the day before the period, so it also sorts first.
void linhaSaldoAnterior(MemTable& out, const QDate& data1, Money saldo, const char* assinado)
{
    out.first();
    out.insert();
    out.fieldByName("MEM_Data")->setValue(data1.addDays(-1));
    out.fieldByName("MEM_Nome")->setValue(SaldoAnterior);
    out.fieldByName("MEM_Tipo")->setValue("S");
    out.fieldByName("MEM_Cheque")->setValue(0);
    out.fieldByName("MEM_Debito")->setAsMoney(Money());
    out.fieldByName("MEM_Credito")->setAsMoney(Money());
    out.fieldByName(assinado)->setAsMoney(saldo);
    out.post();
    out.first();
}

qint64 contaObrigatoria(const Request& req)
{
    const std::optional<qint64> banco = optionalKey(req, "BANCO");
    if (!banco) throw RequestError("É necessário informar a conta bancária desejada.");
    return *banco;
}

// Open receivables (+) and payables (-) of the branch due in the period, by due date.
void fluxoARealizar(Db& db, const Request& req, MemTable& out)
{
    const std::optional<qint64> filial = requiredBranch(req);
    requirePeriod(req);
    const bool saldo = flagOf(req, "SALDO");
    QVariantList params;
    QStringList partes;
    for (const bool receber : {true, false}) {
        const QString p = receber ? "T06_" : "T07_";
        QString from = receber ? "T06_ARECEB t" : "T07_APAGAR t";
        // The open entries of a branch by due date: the index of the open ones alone.
        if (filial && !db.isPostgres()) from += QString(" INDEXED BY IX_%1Abertos").arg(p);
        QString where =
            QString("t.%1Quitacao IS NULL AND t.%1Vencimento >= ? AND t.%1Vencimento <= ?").arg(p);
        params << req.data1.toString(Qt::ISODate) << req.data2.toString(Qt::ISODate);
        if (filial) {
            where += QString(" AND t.%1NumFilial = ?").arg(p);
            params << *filial;
        }
        const QString parceiro = receber ? "LEFT JOIN T04_CLIENT c ON c.T04_NumCliente = t.T06_NumCliente"
                                         : "LEFT JOIN T05_FORNEC c ON c.T05_NumFornec = t.T07_NumFornec";
        const QString nome = receber ? "T04_Cliente" : "T05_Fornecedor";
        const QString debito = receber ? "0" : "t.T07_Total", credito = receber ? "t.T06_Total" : "0";
        const QString sinal = receber ? "" : "-", tipo = receber ? "R" : "P";
        partes << QString("SELECT t.%1Vencimento, c.%2, '', p.T09_Plano, t.%1Obs1, t.%1Obs2, 0, t.%1Parcela, "
                          "%3, %4, %5t.%1Total, '%6', t.%1Documento FROM %7 %8 "
                          "LEFT JOIN T09_PLACON p ON p.T09_NumPlano = t.%1NumPlano WHERE %9")
                      .arg(p, nome, debito, credito, sinal, tipo, from, parceiro, where);
    }
    loadRows(db, partes.join(" UNION ALL ") + " ORDER BY 1, 12, 2", params,
             camposMovimento("MEM_VALNEGATIVO"), out);
    if (saldo)
        linhaSaldoAnterior(out, req.data1,
                           totalBalance(db, AccountSet{std::nullopt, filial}, req.data1, false),
                           "MEM_VALNEGATIVO");
}

// What came in and went out of the accounts of the branch (or of BANCO) in the period.
void fluxoRealizado(Db& db, const Request& req, MemTable& out)
{
    const std::optional<qint64> filial = requiredBranch(req);
    requirePeriod(req);
    const bool saldo = flagOf(req, "SALDO");
    const AccountSet contas{optionalKey(req, "BANCO"), filial};
    movimentos(db, req, contas, Movimentos{true, true, true}, "MEM_VALNEGATIVO", out);
    if (saldo)
        linhaSaldoAnterior(out, req.data1, totalBalance(db, contas, req.data1, false), "MEM_VALNEGATIVO");
}

void movimentacao(Db& db, const Request& req, MemTable& out)
{
    const AccountSet conta{contaObrigatoria(req), std::nullopt};
    requirePeriod(req);
    const bool saldo = flagOf(req, "SALDO");
    movimentos(db, req, conta, Movimentos{}, "MEM_Saldo", out);
    if (saldo) linhaSaldoAnterior(out, req.data1, totalBalance(db, conta, req.data1, false), "MEM_Saldo");
}

// Each account of the branch with its balance at the end of the day: the active ones, and the
// deactivated ones that still hold money.
void saldos(Db& db, const Request& req, MemTable& out)
{
    const std::optional<qint64> filial = requiredBranch(req);
    if (!req.data1.isValid()) throw RequestError("É necessário informar o dia do saldo.");
    const std::map<qint64, Money> saldo = balances(db, AccountSet{std::nullopt, filial}, req.data1, true);
    QString sql = "SELECT T10_NumBanco, T10_Banco, T10_Desativado FROM T10_BANCOS";
    QVariantList params;
    if (filial) {
        sql += " WHERE T10_NumFilial = ?";
        params << *filial;
    }
    QSqlQuery q = db.exec(sql + " ORDER BY T10_Banco, T10_NumBanco", params);
    MemTable::Loader loader(out);
    loader.addField({"T10_NumBanco", FT::Integer});
    loader.addField({"T10_Banco", FT::String, 30});
    loader.addField({"T10_Desativado", FT::Boolean});
    loader.addField({"qTotal", FT::Money});
    while (q.next()) {
        const auto it = saldo.find(q.value(0).toLongLong());
        const Money valor = it == saldo.end() ? Money() : it->second;
        const bool desativada = q.value(2).toBool();
        if (desativada && valor == Money()) continue;
        loader.beginRow();
        loader.setInt(0, q.value(0).toLongLong());
        loader.setString(1, q.value(1).toString());
        loader.setInt(2, desativada ? 1 : 0);
        loader.setMoney(3, valor);
        loader.endRow();
    }
    loader.finish();
}

// Transfers into (+) and out of (-) BANCO in the period.
void transferenciasDaConta(Db& db, const Request& req, MemTable& out)
{
    const AccountSet conta{contaObrigatoria(req), std::nullopt};
    requirePeriod(req);
    movimentos(db, req, conta, Movimentos{false, true, false}, "MEM_Valor", out);
}

// Deleted transfers dated in the period that touch an account of the branch (and BANCO when given),
// with when and by whom.
void transferenciasExcluidas(Db& db, const Request& req, MemTable& out)
{
    const std::optional<qint64> filial = requiredBranch(req);
    requirePeriod(req);
    const std::optional<qint64> banco = optionalKey(req, "BANCO");
    QString sql =
        "SELECT e.T12_NumTransf, e.T12_Data, e.T12_Exclusao, e.T12_Cheque, d.T10_Banco, c.T10_Banco, "
        "e.T12_Total, COALESCE(e.T12_UsuarioExc, u.T01_Usuario), e.T12_Obs1, e.T12_Obs2, "
        "e.T12_NumBanco_D, e.T12_NumBanco_C FROM T12_EXCLUI e "
        "LEFT JOIN T10_BANCOS d ON d.T10_NumBanco = e.T12_NumBanco_D "
        "LEFT JOIN T10_BANCOS c ON c.T10_NumBanco = e.T12_NumBanco_C "
        "LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = e.T12_NumUsuarioExc "
        "WHERE e.T12_Data >= ? AND e.T12_Data <= ?";
    QVariantList params{req.data1.toString(Qt::ISODate), req.data2.toString(Qt::ISODate)};
    if (filial) {
        sql += " AND (d.T10_NumFilial = ? OR c.T10_NumFilial = ?)";
        params << *filial << *filial;
    }
    if (banco) {
        sql += " AND (e.T12_NumBanco_D = ? OR e.T12_NumBanco_C = ?)";
        params << *banco << *banco;
    }
    static const std::vector<FieldDef> campos = {
        {"T12_NumTransf", FT::Integer}, {"T12_Data", FT::Date},          {"T12_Exclusao", FT::DateTime},
        {"T12_Cheque", FT::Integer},    {"qBanco_D", FT::String, 30},    {"qBanco_C", FT::String, 30},
        {"T12_Total", FT::Money},       {"T01_Usuario", FT::String, 30}, {"T12_Obs1", FT::String, 60},
        {"T12_Obs2", FT::String, 60},   {"T12_NumBanco_D", FT::Integer}, {"T12_NumBanco_C", FT::Integer},
    };
    loadRows(db, sql + " ORDER BY e.T12_Data, e.T12_NumTransf", params, campos, out);
}

// Transfers dated in the period (debiting or crediting BANCO when given), with both accounts.
void relacaoTransferencias(Db& db, const Request& req, MemTable& out)
{
    requirePeriod(req);
    const std::optional<qint64> banco = optionalKey(req, "BANCO");
    QString sql = "SELECT t.T12_NumTransf, t.T12_Data, t.T12_NumBanco_D, t.T12_NumBanco_C, d.T10_Banco, "
                  "c.T10_Banco, t.T12_Obs1, t.T12_Obs2, t.T12_Cheque, t.T12_Total FROM T12_TRANSF t "
                  "LEFT JOIN T10_BANCOS d ON d.T10_NumBanco = t.T12_NumBanco_D "
                  "LEFT JOIN T10_BANCOS c ON c.T10_NumBanco = t.T12_NumBanco_C "
                  "WHERE t.T12_Data >= ? AND t.T12_Data <= ?";
    QVariantList params{req.data1.toString(Qt::ISODate), req.data2.toString(Qt::ISODate)};
    if (banco) {
        sql += " AND (t.T12_NumBanco_D = ? OR t.T12_NumBanco_C = ?)";
        params << *banco << *banco;
    }
    static const std::vector<FieldDef> campos = {
        {"T12_NumTransf", FT::Integer},  {"T12_Data", FT::Date},       {"T12_NumBanco_D", FT::Integer},
        {"T12_NumBanco_C", FT::Integer}, {"BancoDeb", FT::String, 30}, {"BancoCre", FT::String, 30},
        {"T12_Obs1", FT::String, 60},    {"T12_Obs2", FT::String, 60}, {"T12_Cheque", FT::Integer},
        {"T12_Total", FT::Money},
    };
    loadRows(db, sql + " ORDER BY t.T12_Data, t.T12_NumTransf", params, campos, out);
}

} // namespace

void registerBankReports(ReportRegistry& registry)
{
    registry["FormT10_BANCOS_Fluxo1"] = ReportEntry(fluxoARealizar, "Fluxo de Caixa - A Realizar");
    registry["FormT10_BANCOS_Fluxo2"] = ReportEntry(fluxoRealizado, "Fluxo de Caixa - Realizado");
    registry["FormT10_BANCOS_Movime"] = ReportEntry(movimentacao, "Movimentação Bancária");
    registry["FormT10_BANCOS_Saldos"] = ReportEntry(saldos, "Saldo das Contas Bancárias");
    registry["FormT10_BANCOS_Transf"] = ReportEntry(transferenciasDaConta, "Transferências Realizadas");
    registry["FormT12_EXCLUI_Transf"] =
        ReportEntry(transferenciasExcluidas, "Relação das Transferências Excluídas");
    // Printed from the transfer register, whose print button follows the transfers report's right.
    registry["FormT12_TRANSF_Relat1"] = ReportEntry(relacaoTransferencias, "Transferências Realizadas");
}

} // namespace orv::server
