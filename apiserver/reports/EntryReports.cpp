// Report queries over receivables and payables: the open, settled and deleted listings and the
// reports of open and settled entries together. One implementation for both sides (EntryKind);
// what differs between reports (which entries, which date the period applies to, which keys of the
// body filter) is a Selection.
#include "datasets/Entries.h"
#include "reports/ReportBody.h"
#include "reports/ReportFamilies.h"

#include <QJsonValue>
#include <QStringList>
#include <cmath>
#include <optional>

namespace orv::server {

namespace {

using FT = FieldType;

enum class Rows { Open, Settled, Deleted, Both };

// How FILTRO names the date the period applies to: "EMISSAO"/"VENCIMENTO", the digits "0"/"1"/"2"
// of the settled lists (emission, due, settlement), or not at all (settlement date).
enum class Codes { Named, Digits, None };

// What the report groups by; the rows come in that order, then by the chosen date.
enum class Criterion { Date, Document, Partner, CostCentre, Account };

struct Selection
{
    Rows rows;
    Codes codes;
    bool banco = false;     // BANCO: the settling account
    bool documento = false; // DOCUMEN: the document starts with
    Criterion criterion = Criterion::Date;
};

// DOCUMEN: text (or a number typed as one), trimmed and in upper case; absent or blank = any.
QString documentoDe(const Request& req)
{
    const QJsonValue v = req.body.value("DOCUMEN");
    if (v.isUndefined() || v.isNull()) return {};
    if (v.isString()) return v.toString().trimmed().toUpper();
    const double d = v.toDouble();
    if (v.isDouble() && d == std::floor(d) && std::fabs(d) < 1e10) return QString::number(qint64(d));
    throw RequestError(QString("Valor inválido em DOCUMEN: \"%1\".").arg(shownValue(v)));
}

// The date column the period applies to, by the report's codes of FILTRO.
QString colunaData(const EntryKind& k, const Request& req, Codes codes)
{
    const QString f = req.filtro.trimmed().toUpper();
    switch (codes) {
    case Codes::None:
        return k.f("Quitacao");
    case Codes::Named:
        if (f == "EMISSAO") return k.f("Emissao");
        if (f == "VENCIMENTO") return k.f("Vencimento");
        break;
    case Codes::Digits:
        if (f == "0") return k.f("Emissao");
        if (f == "1") return k.f("Vencimento");
        if (f == "2") return k.f("Quitacao");
        break;
    }
    if (f.isEmpty()) throw RequestError("É necessário informar em FILTRO a data a que o período se refere.");
    throw RequestError(QString("Critério de data inválido em FILTRO: \"%1\".").arg(req.filtro.left(20)));
}

std::vector<FieldDef> campos(const EntryKind& k, Rows rows)
{
    std::vector<FieldDef> c = {
        {k.f("NumTitulo"), FT::Integer},
        {k.f("NumFilial"), FT::Integer},
        {k.partner, FT::Integer},
        {k.f("NumPlano"), FT::Integer},
        {k.f("NumCC"), FT::Integer},
        {k.f("NumBanco"), FT::Integer},
        {k.f("Emissao"), FT::Date},
        {k.f("Vencimento"), FT::Date},
        {k.f("Quitacao"), FT::Date},
        {k.f("Documento"), FT::String, 10},
        {k.f("Parcela"), FT::String, 10},
        {k.f("Valor"), FT::Money},
        {k.paid, FT::Money},
        {k.f("Obs1"), FT::String, 60},
        {k.f("Obs2"), FT::String, 60},
        {k.partnerName, FT::String, 50},
        {"T11_CentroCusto", FT::String, 30},
        {"T08_Grupo", FT::String, 30},
        {"T09_Plano", FT::String, 30},
        {"T10_Banco", FT::String, 30},
    };
    if (rows == Rows::Deleted) {
        c.push_back({k.p + "EXCLUSAO", FT::DateTime});
        c.push_back({"T01_Usuario", FT::String, 30});
    }
    return c;
}

void executa(Db& db, const EntryKind& k, const Selection& s, const Request& req, MemTable& out)
{
    const std::optional<qint64> filial = requiredBranch(req);
    requirePeriod(req);
    const QString data = "t." + colunaData(k, req, s.codes);
    const std::optional<qint64> parceiro = optionalKey(req, &k == &receivables() ? "CLIENTE" : "FORNEC");
    const std::optional<qint64> grupo = optionalKey(req, "GRUPO"), plano = optionalKey(req, "PLANO"),
                                cc = optionalKey(req, "CCUSTO");
    const std::optional<qint64> banco = s.banco ? optionalKey(req, "BANCO") : std::nullopt;
    const QString documento = s.documento ? documentoDe(req) : QString();

    // An open entry has received nothing; its amount column says so whatever it holds.
    const QString pago =
        s.rows == Rows::Both
            ? QString("CASE WHEN t.%1 IS NULL THEN 0 ELSE t.%2 END").arg(k.f("Quitacao"), k.paid)
            : "t." + k.paid;
    QStringList select;
    for (const char* c : {"NumTitulo", "NumFilial"})
        select << "t." + k.f(c);
    select << "t." + k.partner;
    for (const char* c : {"NumPlano", "NumCC", "NumBanco", "Emissao", "Vencimento", "Quitacao", "Documento",
                          "Parcela", "Valor"})
        select << "t." + k.f(c);
    select << pago;
    for (const char* c : {"Obs1", "Obs2"})
        select << "t." + k.f(c);
    select << "c." + k.partnerName << "cc.T11_CentroCusto"
           << "g.T08_Grupo"
           << "p.T09_Plano"
           << "b.T10_Banco";
    QString from = (s.rows == Rows::Deleted ? k.deletedTable : k.table) + " t";
    // The open entries of one branch by due date: the index of the open entries alone (SQLite,
    // without statistics, would read every entry of the period by the index of all of them).
    if (s.rows == Rows::Open && filial && data == "t." + k.f("Vencimento") && !db.isPostgres())
        from += QString(" INDEXED BY IX_%1Abertos").arg(k.p);
    // LEFT JOINs keep the entries table first, so its branch-and-date indexes drive the query.
    from += QString(" LEFT JOIN %1 c ON c.%2 = t.%3").arg(k.partnerTable, k.partnerKey, k.partner);
    from += QString(" LEFT JOIN T09_PLACON p ON p.T09_NumPlano = t.%1").arg(k.f("NumPlano"));
    from += " LEFT JOIN T08_GRUPOS g ON g.T08_NumGrupo = p.T09_NumGrupo";
    from += QString(" LEFT JOIN T11_CENCUS cc ON cc.T11_NumCC = t.%1").arg(k.f("NumCC"));
    from += QString(" LEFT JOIN T10_BANCOS b ON b.T10_NumBanco = t.%1").arg(k.f("NumBanco"));
    if (s.rows == Rows::Deleted) {
        // The name kept when the entry was deleted; the user's current name for older rows.
        select << "t." + k.f("Exclusao") << QString("COALESCE(t.%1, u.T01_Usuario)").arg(k.f("UsuarioExc"));
        from += QString(" LEFT JOIN T01_USUARI u ON u.T01_NumUsuario = t.%1").arg(k.f("NumUsuarioExc"));
    }

    QStringList where;
    QVariantList params;
    if (filial) {
        where << "t." + k.f("NumFilial") + " = ?";
        params << *filial;
    }
    where << data + " >= ?" << data + " <= ?";
    params << req.data1.toString(Qt::ISODate) << req.data2.toString(Qt::ISODate);
    if (s.rows == Rows::Open) where << "t." + k.f("Quitacao") + " IS NULL";
    if (s.rows == Rows::Settled || s.rows == Rows::Deleted) where << "t." + k.f("Quitacao") + " IS NOT NULL";
    auto igual = [&](const QString& coluna, const std::optional<qint64>& valor) {
        if (!valor) return;
        where << coluna + " = ?";
        params << *valor;
    };
    igual("t." + k.partner, parceiro);
    igual("p.T09_NumGrupo", grupo);
    igual("t." + k.f("NumPlano"), plano);
    igual("t." + k.f("NumCC"), cc);
    igual("t." + k.f("NumBanco"), banco);
    if (!documento.isEmpty()) {
        where << QString("UPPER(SUBSTR(t.%1, 1, CAST(? AS INTEGER))) = ?").arg(k.f("Documento"));
        params << int(documento.size()) << documento;
    }
    QString ordem;
    switch (s.criterion) {
    case Criterion::Date:
        break;
    case Criterion::Document:
        ordem = "t." + k.f("Documento") + ", ";
        break;
    case Criterion::Partner:
        ordem = "c." + k.partnerName + ", ";
        break;
    case Criterion::CostCentre:
        ordem = "cc.T11_CentroCusto, ";
        break;
    case Criterion::Account:
        ordem = "p.T09_Plano, ";
        break;
    }
    const QString sql = QString("SELECT %1 FROM %2 WHERE %3 ORDER BY %4%5, t.%6")
                            .arg(select.join(", "), from, where.join(" AND "), ordem, data, k.f("NumTitulo"));
    loadRows(db, sql, params, campos(k, s.rows), out);
}

void registra(ReportRegistry& registry, const QString& nome, const EntryKind& k, Selection s,
              const char* direito)
{
    registry[nome] =
        ReportEntry([&k, s](Db& db, const Request& req, MemTable& out) { executa(db, k, s, req, out); },
                    QString::fromUtf8(direito));
}

} // namespace

void registerEntryReports(ReportRegistry& registry)
{
    const EntryKind& r = receivables();
    const EntryKind& p = payables();
    registra(registry, "FormT06_ARECEB_Relat1", r, {Rows::Open, Codes::Named},
             "Relação das Contas a Receber");
    registra(registry, "FormT06_RECEBI_Relat1", r, {Rows::Settled, Codes::Digits, true},
             "Relação das Contas Recebidas");
    registra(registry, "FormT06_EXCLUI_Recebi", r, {Rows::Deleted, Codes::None},
             "Relação das Contas Excluídas - Recebidas");
    registra(registry, "FormT07_APAGAR_Relat1", p, {Rows::Open, Codes::Named}, "Relação das Contas a Pagar");
    registra(registry, "FormT07_PAGAS1_Relat1", p, {Rows::Settled, Codes::Digits, true},
             "Relação das Contas Pagas");
    registra(registry, "FormT07_EXCLUI_Pagas1", p, {Rows::Deleted, Codes::None},
             "Relação das Contas Excluídas - Pagas");

    // Open and settled entries together, by the criterion each report groups by.
    auto ambos = [](Criterion c) { return Selection{Rows::Both, Codes::Named, false, true, c}; };
    registra(registry, "FormT06_ARECEB_Period", r, ambos(Criterion::Date), "Contas a Receber/Recebidas");
    registra(registry, "FormT06_ARECEB_Docume", r, ambos(Criterion::Document),
             "Contas a Receber/Recebidas - Por Documento");
    registra(registry, "FormT06_ARECEB_Client", r, ambos(Criterion::Partner),
             "Contas a Receber/Recebidas - Por Cliente");
    registra(registry, "FormT06_ARECEB_CCusto", r, ambos(Criterion::CostCentre),
             "Contas a Receber/Recebidas - Por C. Custo");
    registra(registry, "FormT06_ARECEB_PConta", r, ambos(Criterion::Account),
             "Contas a Receber/Receb. - Por Plano de Contas");
    registra(registry, "FormT07_APAGAR_Period", p, ambos(Criterion::Date), "Contas a Pagar/Pagas");
    registra(registry, "FormT07_APAGAR_Docume", p, ambos(Criterion::Document),
             "Contas a Pagar/Pagas - Por Documento");
    registra(registry, "FormT07_APAGAR_Fornec", p, ambos(Criterion::Partner),
             "Contas a Pagar/Pagas - Por Fornecedor");
    registra(registry, "FormT07_APAGAR_CCusto", p, ambos(Criterion::CostCentre),
             "Contas a Pagar/Pagas - Por Centro de Custo");
    registra(registry, "FormT07_APAGAR_PConta", p, ambos(Criterion::Account),
             "Contas a Pagar/Pagas - Por Plano de Contas");
}

} // namespace orv::server
