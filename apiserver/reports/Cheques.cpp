// Cheques drawn on one bank account: paid payables with a cheque number and transfers debited
// from the account with a cheque number. Amounts leave as positive debits.
#include "datasets/DataSetSupport.h"
#include "reports/ReportFamilies.h"

#include <QJsonValue>

namespace orv::server {

namespace {

using FT = FieldType;

// Built once and shared; the order matches the ten columns that each half of the UNION selects.
const std::vector<FieldDef>& camposCheque()
{
    static const std::vector<FieldDef> c = {
        {"MEM_Cheque", FT::Integer},        {"MEM_Data", FT::Date},
        {"ABS_Debito", FT::Money},          {"MEM_Nome", FT::String, 50},
        {"MEM_Banco", FT::String, 30},      {"MEM_Plano", FT::String, 30},
        {"MEM_Historico1", FT::String, 60}, {"MEM_Historico2", FT::String, 60},
        {"MEM_Documento", FT::String, 10},  {"MEM_Parcela", FT::String, 10},
    };
    return c;
}

// A whole number of the body ("12", 12 or ""); 'vazio' when absent or empty.
qint64 numero(const Request& req, const char* chave, qint64 vazio)
{
    const QJsonValue v = req.body.value(QLatin1String(chave));
    if (v.isUndefined() || v.isNull()) return vazio;
    // Values sent as JSON numbers are truncated to whole numbers.
    if (v.isDouble()) return qint64(v.toDouble());
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return vazio;
    bool ok = false;
    const qint64 n = s.toLongLong(&ok);
    // Text that is not a whole number, or is negative, is refused; the message shows at most 20 of
    // its characters.
    if (!ok || n < 0)
        throw RequestError(QString("Valor inválido em %1: \"%2\".").arg(QLatin1String(chave), s.left(20)));
    return n;
}

QVariant data(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

// Lists the cheques of the bank account BANCO, either by a range of cheque numbers (porIntervalo,
// the copy report) or by a date period. The range applies only when CHEQUE1 is above 0.
void cheques(Db& db, const Request& req, MemTable& out, bool porIntervalo)
{
    const qint64 banco = numero(req, "BANCO", 0);
    if (banco <= 0) throw RequestError("É necessário informar a conta bancária desejada.");
    const qint64 cheque1 = porIntervalo ? numero(req, "CHEQUE1", 0) : 0;
    const qint64 cheque2 = porIntervalo ? numero(req, "CHEQUE2", 0) : 0;
    // A range needs CHEQUE2 too: CHEQUE1 5 with CHEQUE2 absent (0) is refused, as 0 < 5.
    const bool intervalo = cheque1 > 0;
    if (intervalo && cheque2 < cheque1)
        throw RequestError("O número do cheque final precisa ser igual ou posterior ao inicial.");
    // Without a range the period is required; with a range the dates are ignored.
    if (!intervalo) {
        if (!req.data1.isValid() || !req.data2.isValid())
            throw RequestError("É necessário informar o período desejado.");
        if (req.data2 < req.data1) throw RequestError("A data final não pode ser anterior à data inicial.");
    }
    QString filtroPag, filtroTrf;
    QVariantList params{banco};
    QVariantList faixa;
    if (intervalo) {
        filtroPag = " AND a.T07_Cheque BETWEEN ? AND ?";
        filtroTrf = " AND t.T12_Cheque BETWEEN ? AND ?";
        faixa = {cheque1, cheque2};
    } else {
        // By date, only rows with a cheque number count; by range, the number itself selects them.
        filtroPag = " AND a.T07_Quitacao BETWEEN ? AND ? AND a.T07_Cheque > 0";
        filtroTrf = " AND t.T12_Data BETWEEN ? AND ? AND t.T12_Cheque > 0";
        faixa = {data(req.data1), data(req.data2)};
    }
    // Placeholders run bank and range for the payables, then bank and range for the transfers, so
    // by date the list is {banco, data1, data2, banco, data1, data2}.
    params << faixa << banco << faixa;
    // Both halves give the same ten columns. Payables put the supplier in the name and leave the
    // bank blank; transfers put 'Transf. p/' as the name and the credited account's name as the
    // bank. Rows sort by cheque number, then by date.
    const QString sql =
        "SELECT a.T07_Cheque, a.T07_Quitacao, ABS(a.T07_Pago), s.T05_Fornecedor, '', p.T09_Plano, "
        "a.T07_Obs1, "
        "a.T07_Obs2, a.T07_Documento, a.T07_Parcela FROM T07_APAGAR a "
        "LEFT JOIN T05_FORNEC s ON s.T05_NumFornec = a.T07_NumFornec "
        "LEFT JOIN T09_PLACON p ON p.T09_NumPlano = a.T07_NumPlano "
        "WHERE a.T07_NumBanco = ? AND a.T07_Quitacao IS NOT NULL" +
        filtroPag +
        " UNION ALL "
        "SELECT t.T12_Cheque, t.T12_Data, ABS(t.T12_Total), 'Transf. p/', c.T10_Banco, '', t.T12_Obs1, "
        "t.T12_Obs2, "
        "'', '' FROM T12_TRANSF t LEFT JOIN T10_BANCOS c ON c.T10_NumBanco = t.T12_NumBanco_C "
        "WHERE t.T12_NumBanco_D = ?" +
        filtroTrf + " ORDER BY 1, 2";
    loadRows(db, sql, params, camposCheque(), out);
}

} // namespace

void registerChequeReports(ReportRegistry& registry)
{
    // The issued list works by period; the copy accepts a cheque range.
    registry["FormT07_APAGAR_Cheque"] =
        ReportEntry([](Db& db, const Request& req, MemTable& out) { cheques(db, req, out, false); },
                    QStringLiteral("Relação dos Cheques Emitidos"));
    registry["FormT07_APAGAR_CpCheq"] =
        ReportEntry([](Db& db, const Request& req, MemTable& out) { cheques(db, req, out, true); },
                    QStringLiteral("Emissão da Cópia do Cheque"));
}

} // namespace orv::server
