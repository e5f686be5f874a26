#pragma once
// The financial data set of the server benchmarks, written straight into the database of a real
// ServerOrvalis in bulk (multi-row inserts in one transaction, indexes built after the load):
// receivables and payables over 10 branches dated 01/2024 to 01/2027, clients, suppliers, bank
// accounts and transfers. Entries due before today are mostly settled; about one settlement in
// twelve is partial and leaves its open remainder (half of the older remainders settled later),
// and about one settled entry in fifty was deleted (T06_EXCLUI/T07_EXCLUI, with when and who), as
// was one transfer in fifty (T12_EXCLUI).
// The live entries keep their numbers 1..N less the deleted ones' numbers, as in a real store.
#include "BenchData.h"
#include "core/Db.h"
#include "datasets/DataSetSupport.h"
#include "support/ServerFixture.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace orv::bench::finance {

constexpr int Branches = 10;

// Rows of one table inserted many at a time through one prepared statement.
class BulkInsert
{
public:
    BulkInsert(server::Db& db, const QString& table, const QStringList& columns, int perStatement = 200)
        : db_(db), table_(table), columns_(columns), per_(perStatement), full_(db.connection())
    {
        full_.prepare(sql(per_));
    }
    ~BulkInsert() { flush(); }
    void add(const QVariantList& row)
    {
        values_ += row;
        if (values_.size() == qsizetype(per_) * columns_.size()) run(full_);
    }
    void flush()
    {
        if (values_.isEmpty()) return;
        QSqlQuery q(db_.connection());
        q.prepare(sql(int(values_.size() / columns_.size())));
        run(q);
    }

private:
    QString sql(int rows) const
    {
        QStringList marks;
        for (int i = 0; i < columns_.size(); ++i)
            marks << "?";
        const QString one = "(" + marks.join(", ") + ")";
        QStringList all;
        for (int i = 0; i < rows; ++i)
            all << one;
        return QString("INSERT INTO %1 (%2) VALUES %3").arg(table_, columns_.join(", "), all.join(", "));
    }
    void run(QSqlQuery& q)
    {
        for (int i = 0; i < values_.size(); ++i)
            q.bindValue(i, values_[i]);
        if (!q.exec()) {
            std::fprintf(stderr, "bulk insert into %s failed\n", table_.toUtf8().constData());
            std::exit(2);
        }
        q.finish();
        values_.clear();
    }
    server::Db& db_;
    QString table_;
    QStringList columns_;
    int per_;
    QSqlQuery full_;
    QVariantList values_;
};

struct Data
{
    std::vector<std::vector<int>> clientsOf, suppliersOf; // per branch 1..10: parties of that branch or 0
    std::vector<std::vector<int>> banksOf;
    int receita = 0, despesa = 0, cc = 0;
    std::vector<QString> clientNames;
};

inline QString iso(const QDate& d)
{
    return d.toString(Qt::ISODate);
}

inline QString cents(qint64 c)
{
    return Money::fromUnits(c * 100).toString();
}

// About one transfer in fifty was deleted: moved from T12_TRANSF to T12_EXCLUI, deleted by the
// administrator on its own date. Deterministic (by number), so it also completes a database loaded
// before deleted transfers were part of the set. Returns how many were moved.
inline qint64 deleteTransfers(server::Db& db)
{
    const QString when = db.isPostgres() ? "T12_Data + TIME '10:30:00'" : "T12_Data || ' 10:30:00'";
    qint64 moved = 0;
    db.transaction([&] {
        db.exec(
            "INSERT INTO T12_EXCLUI (T12_NumTransf, T12_NumFilial, T12_NumBanco_D, T12_NumBanco_C, "
            "T12_Data, T12_Obs1, T12_Obs2, T12_Total, T12_Cheque, T12_Exclusao, T12_NumUsuarioExc, "
            "T12_UsuarioExc) SELECT T12_NumTransf, 0, T12_NumBanco_D, T12_NumBanco_C, T12_Data, T12_Obs1, "
            "T12_Obs2, T12_Total, T12_Cheque, " +
            when + ", 1, 'ADMIN' FROM T12_TRANSF WHERE T12_NumTransf % 50 = 0");
        QSqlQuery q = db.exec("DELETE FROM T12_TRANSF WHERE T12_NumTransf % 50 = 0");
        moved = q.numRowsAffected();
    });
    return moved;
}

// Loads 'entries' receivables and entries/2 payables (live rows; the deleted ones come on top),
// 'clients' clients, clients/10 suppliers and 'transfers' transfers into the server's empty store.
inline Data load(test::TestServer& s, int entries, int clients, int transfers)
{
    using Clock = std::chrono::steady_clock;
    Data d;
    d.clientsOf.resize(Branches + 1);
    d.suppliersOf.resize(Branches + 1);
    d.banksOf.resize(Branches + 1);
    std::mt19937 rng(2026);
    server::Db& db = s.db();
    const bool pg = db.isPostgres();
    const auto t0 = Clock::now();
    // A big page cache for the load, so index pages are not spilled and read again all along.
    if (!pg) db.exec("PRAGMA cache_size = -500000");
    // Indexes are built once after the load (sorting) instead of row by row.
    QStringList indexes;
    {
        QSqlQuery q =
            db.exec(pg ? "SELECT indexname, indexdef FROM pg_indexes WHERE schemaname = 'public' AND "
                         "tablename IN ('t04_client', 't05_fornec', 't06_areceb', 't07_apagar', "
                         "'t06_exclui', 't07_exclui', 't12_transf') AND indexname NOT LIKE '%pkey'"
                       : "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                         "AND tbl_name IN ('T04_CLIENT', 'T05_FORNEC', 'T06_ARECEB', 'T07_APAGAR', "
                         "'T06_EXCLUI', 'T07_EXCLUI', 'T12_TRANSF')");
        QStringList names;
        while (q.next()) {
            names << q.value(0).toString();
            indexes << q.value(1).toString();
        }
        q.finish();
        for (const QString& n : names)
            db.exec("DROP INDEX " + n);
    }
    qint64 partials = 0, deleted = 0;
    db.transaction([&] {
        for (int b = 2; b <= Branches; ++b)
            db.exec("INSERT INTO T00_FILIAL (T00_NumFilial, T00_Filial, T00_NomeBusca) VALUES (?, ?, ?)",
                    {b, QString("FILIAL %1").arg(b), QString("FILIAL %1").arg(b)});
        db.exec(
            "INSERT INTO T08_GRUPOS (T08_NumGrupo, T08_Grupo, T08_NomeBusca) VALUES (1, 'GERAL', 'GERAL')");
        db.exec("INSERT INTO T09_PLACON (T09_NumPlano, T09_Plano, T09_Tipo, T09_NumFilial, T09_NumGrupo, "
                "T09_NomeBusca) VALUES (1, 'VENDAS', 1, 0, 1, 'VENDAS'), (2, 'COMPRAS', 0, 0, 1, 'COMPRAS')");
        db.exec("INSERT INTO T11_CENCUS (T11_NumCC, T11_CentroCusto, T11_NumFilial, T11_NomeBusca) VALUES "
                "(1, 'GERAL', 0, 'GERAL')");
        d.receita = 1;
        d.despesa = 2;
        d.cc = 1;
        int bank = 0;
        for (int b = 1; b <= Branches; ++b) {
            for (int i = 0; i < 3; ++i) {
                ++bank;
                const QString name = QString("BANCO %1 FILIAL %2").arg(i + 1).arg(b);
                db.exec(
                    "INSERT INTO T10_BANCOS (T10_NumBanco, T10_Banco, T10_NumFilial, T10_NomeBusca) VALUES "
                    "(?, ?, ?, ?)",
                    {bank, name, b, name});
                d.banksOf[size_t(b)].push_back(bank);
            }
        }
        {
            BulkInsert ins(db, "T04_CLIENT",
                           {"T04_NumCliente", "T04_Cliente", "T04_NumFilial", "T04_Cidade", "T04_NomeBusca"});
            for (int i = 1; i <= clients; ++i) {
                const QString name = orv::bench::syllableName(rng);
                const int b = rng() % 10 == 0 ? 0 : int(rng() % Branches) + 1;
                ins.add({i, name, b, QString("Cidade %1").arg(rng() % 50), server::nomeBusca(name)});
                d.clientNames.push_back(name);
                for (int f = 1; f <= Branches; ++f)
                    if (b == 0 || b == f) d.clientsOf[size_t(f)].push_back(i);
            }
        }
        {
            BulkInsert ins(db, "T05_FORNEC",
                           {"T05_NumFornec", "T05_Fornecedor", "T05_NumFilial", "T05_NomeBusca"});
            for (int i = 1; i <= clients / 10; ++i) {
                const QString name = orv::bench::syllableName(rng);
                const int b = rng() % 10 == 0 ? 0 : int(rng() % Branches) + 1;
                ins.add({i, name, b, server::nomeBusca(name)});
                for (int f = 1; f <= Branches; ++f)
                    if (b == 0 || b == f) d.suppliersOf[size_t(f)].push_back(i);
            }
        }
        // Entries from 01/2024 to 01/2027: those due before today mostly settled.
        const QDate start(2024, 1, 1), today = QDate::currentDate();
        auto fill = [&](bool receivable, int count) {
            const QString p = receivable ? "T06_" : "T07_";
            QStringList cols;
            for (const char* c : {"NumTitulo", "NumFilial"})
                cols << p + c;
            cols << (receivable ? "T06_NumCliente" : "T07_NumFornec");
            for (const char* c : {"NumPlano", "NumCC", "NumBanco", "Emissao", "Vencimento", "Quitacao",
                                  "Documento", "Valor", "Juros", "Total", receivable ? "Recebido" : "Pago",
                                  "OrigParcial", "Parcela", "Obs1", "Obs2"})
                cols << p + c;
            BulkInsert ins(db, receivable ? "T06_ARECEB" : "T07_APAGAR", cols, 100);
            QStringList gone = cols;
            for (const char* c : {"Exclusao", "NumUsuarioExc", "UsuarioExc"})
                gone << p + c;
            BulkInsert del(db, receivable ? "T06_EXCLUI" : "T07_EXCLUI", gone, 100);
            const QString obs = receivable ? "Venda a prazo" : "Compra de mercadorias";
            int key = 0;
            for (int live = 0; live < count;) {
                const int b = int(rng() % Branches) + 1;
                const auto& parties = receivable ? d.clientsOf[size_t(b)] : d.suppliersOf[size_t(b)];
                const QDate emissao = start.addDays(int(rng() % 1125));
                const QDate venc = emissao.addDays(int(rng() % 60));
                const bool settled = venc < today ? rng() % 10 != 0 : rng() % 20 == 0;
                const qint64 valor = 1000 + qint64(rng() % 500000);
                const qint64 juros = settled && rng() % 4 == 0 ? qint64(rng() % 2000) - 1000 : 0;
                QDate quit = venc.addDays(int(rng() % 21) - 10);
                if (quit < emissao) quit = emissao;
                const int party = parties[rng() % parties.size()];
                const QVariant banco = settled ? QVariant(d.banksOf[size_t(b)][rng() % 3]) : QVariant();
                const QString parcela = QString("%1/012").arg(int(rng() % 12) + 1, 3, 10, QChar('0'));
                const QString doc = QString("NF%1").arg(key + 1);
                // Settled in part: the settled entry keeps what was received, the rest stays open
                // as a new entry of the same document, due the same day.
                const bool partial = settled && live + 1 < count && rng() % 12 == 0;
                const qint64 paid = partial ? (valor + juros) * qint64(30 + rng() % 61) / 100 : valor + juros;
                QVariantList row{++key,
                                 b,
                                 party,
                                 receivable ? d.receita : d.despesa,
                                 d.cc,
                                 banco,
                                 iso(emissao),
                                 iso(venc),
                                 settled ? QVariant(iso(quit)) : QVariant(),
                                 doc,
                                 cents(valor),
                                 cents(juros),
                                 cents(valor + juros),
                                 settled ? cents(paid) : cents(0),
                                 0,
                                 parcela,
                                 obs,
                                 QString()};
                if (settled && !partial && rng() % 50 == 0) {
                    // Deleted after its settlement, by the administrator; some older rows kept no name.
                    const QDateTime when(quit.addDays(int(rng() % 90)),
                                         QTime(8 + int(rng() % 10), int(rng() % 60), int(rng() % 60)));
                    row << when.toString("yyyy-MM-dd HH:mm:ss") << 1
                        << (rng() % 4 == 0 ? QVariant() : QVariant("ADMIN"));
                    del.add(row);
                    ++deleted;
                    continue;
                }
                ins.add(row);
                ++live;
                if (!partial) continue;
                ++partials;
                const qint64 rest = valor + juros - paid;
                const QDate later = quit.addDays(1 + int(rng() % 60));
                const bool paidLater = later < today && rng() % 2 == 0;
                const int origin = key;
                ins.add({++key, b, party, receivable ? d.receita : d.despesa, d.cc,
                         paidLater ? QVariant(d.banksOf[size_t(b)][rng() % 3]) : QVariant(), iso(emissao),
                         iso(venc), paidLater ? QVariant(iso(later)) : QVariant(), doc, cents(rest), cents(0),
                         cents(rest), paidLater ? cents(rest) : cents(0), origin, parcela, obs, QString()});
                ++live;
            }
        };
        fill(true, entries);
        fill(false, entries / 2);
        {
            BulkInsert ins(db, "T12_TRANSF",
                           {"T12_NumTransf", "T12_NumBanco_D", "T12_NumBanco_C", "T12_Data", "T12_Obs1",
                            "T12_Total", "T12_Cheque"});
            for (int i = 1; i <= transfers; ++i) {
                const int deb = int(rng() % (Branches * 3)) + 1;
                int cre = int(rng() % (Branches * 3)) + 1;
                if (cre == deb) cre = deb % (Branches * 3) + 1;
                ins.add({i, deb, cre, iso(start.addDays(int(rng() % 1125))), "Transferência entre contas",
                         cents(1000 + qint64(rng() % 1000000)), 0});
            }
        }
        deleteTransfers(db);
        if (pg) {
            // Keys were given: move the sequences past them.
            for (const char* t :
                 {"T00_FILIAL:T00_NumFilial", "T04_CLIENT:T04_NumCliente", "T05_FORNEC:T05_NumFornec",
                  "T06_ARECEB:T06_NumTitulo", "T07_APAGAR:T07_NumTitulo", "T06_EXCLUI:T06_NumExclusao",
                  "T07_EXCLUI:T07_NumExclusao", "T08_GRUPOS:T08_NumGrupo", "T09_PLACON:T09_NumPlano",
                  "T10_BANCOS:T10_NumBanco", "T11_CENCUS:T11_NumCC", "T12_TRANSF:T12_NumTransf"}) {
                const QStringList tc = QString(t).split(':');
                db.exec(QString("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT MAX(%2) FROM %1))")
                            .arg(tc[0].toLower(), tc[1].toLower()));
            }
        }
    });
    const auto ti = Clock::now();
    for (const QString& sql : indexes)
        db.exec(sql);
    std::printf("  indexes built in %.1f s\n", msSince(ti) / 1000);
    std::printf("loaded %d receivables, %d payables (%lld partial settlements with their remainders, %lld "
                "deleted settled entries), %d clients, %d suppliers, %d transfers in %.1f s\n",
                entries, entries / 2, partials, deleted, clients, clients / 10, transfers,
                msSince(t0) / 1000);
    if (pg) {
        const auto t1 = Clock::now();
        db.exec("ANALYZE"); // what autovacuum does soon after a bulk load
        std::printf("  ANALYZE %.1f s\n", msSince(t1) / 1000);
    }
    return d;
}

// The generator's lists, read back from a database loaded by an earlier run.
inline Data readBack(test::TestServer& s)
{
    Data d;
    d.clientsOf.resize(Branches + 1);
    d.suppliersOf.resize(Branches + 1);
    d.banksOf.resize(Branches + 1);
    d.receita = 1;
    d.despesa = 2;
    d.cc = 1;
    server::Db& db = s.db();
    QSqlQuery q = db.exec("SELECT T04_NumCliente, T04_NumFilial, T04_Cliente FROM T04_CLIENT ORDER BY 1");
    while (q.next()) {
        const int b = q.value(1).toInt();
        for (int f = 1; f <= Branches; ++f)
            if (b == 0 || b == f) d.clientsOf[size_t(f)].push_back(q.value(0).toInt());
        d.clientNames.push_back(q.value(2).toString());
    }
    q = db.exec("SELECT T10_NumBanco, T10_NumFilial FROM T10_BANCOS ORDER BY 1");
    while (q.next())
        d.banksOf[size_t(q.value(1).toInt())].push_back(q.value(0).toInt());
    return d;
}

} // namespace orv::bench::finance
