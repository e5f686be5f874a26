#pragma once
// Data generators shared by the benchmarks: realistic master-data rows (keys, branches, names
// with accents and mixed case, dates, amounts, flags), reproducible from a seed.
#include "dataset/MemTable.h"

#include <QDate>
#include <QString>
#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace orv::bench {

// A name of two to four words, about 20 characters, drawn from Brazilian first names, surnames
// and company words, in the letter cases users type.
inline QString randomName(std::mt19937& rng)
{
    static const char* const first[] = {"José",    "Maria",     "João",  "Ana",       "Álvaro",
                                        "Antônio", "Francisca", "Luís",  "Márcia",    "Sérgio",
                                        "Cláudia", "Inês",      "Pedro", "Érica",     "Otávio",
                                        "Lúcia",   "Raimundo",  "Fábio", "Conceição", "Jéssica"};
    static const char* const last[] = {"Silva", "Santos",    "Araújo",  "Gonçalves", "Pereira",   "Conceição",
                                       "Lima",  "Ribeiro",   "Simões",  "Magalhães", "Brandão",   "Assunção",
                                       "Rocha", "Guimarães", "Peçanha", "Falcão",    "Damasceno", "Mendonça"};
    static const char* const trade[] = {"Comércio",    "Padaria",  "Auto Peças", "Mercearia", "Distribuidora",
                                        "Construtora", "Farmácia", "Ótica",      "Açougue",   "Papelaria"};
    QString s;
    const unsigned kind = rng() % 3;
    if (kind == 0)
        s = QString::fromUtf8(trade[rng() % 10]) + u' ' + QString::fromUtf8(last[rng() % 18]);
    else
        s = QString::fromUtf8(first[rng() % 20]) + u' ' + QString::fromUtf8(last[rng() % 18]);
    if (rng() % 2) s += u' ' + QString::fromUtf8(last[rng() % 18]);
    switch (rng() % 6) {
    case 0:
        s = s.toUpper();
        break;
    case 1:
        s = s.toLower();
        break;
    default:
        break;
    }
    return s;
}

// A partner's name whose first word is built from syllables (about 65,000 different starts)
// followed by one or two surnames: initials then select a realistic share of 100,000 partners.
inline QString syllableName(std::mt19937& rng)
{
    static const char* const syl[] = {"BA", "BE", "BI", "BO", "CA", "CE", "CI", "CO", "DA", "DE",
                                      "DI", "DO", "FA", "FE", "GA", "GO", "JA", "JO", "LA", "LE",
                                      "LI", "LU", "MA", "ME", "MI", "MO", "NA", "NE", "PA", "PE",
                                      "RA", "RE", "RI", "RO", "SA", "SE", "TA", "TE", "VA", "VI"};
    QString first;
    const int n = 2 + int(rng() % 2);
    for (int i = 0; i < n; ++i)
        first += QLatin1String(syl[rng() % std::size(syl)]);
    return (first + u' ' + randomName(rng).section(u' ', 1)).left(40);
}

// Milliseconds since t0 on the steady clock.
inline double msSince(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Fills 'table' with a client-like register through the bulk loader:
// T04_NumCliente (1..rows, in random order), T04_NumFilial (0..7), T04_Nome, T04_Cidade,
// T04_Cadastro (date), T04_Limite (money), T04_Desativado (about 1 in 10), T04_CNPJCPF (unique).
inline void fillClients(MemTable& table, int rows, unsigned seed = 42)
{
    static const char* const cities[] = {"São Paulo",  "Belo Horizonte", "Goiânia",        "Curitiba",
                                         "Maceió",     "Florianópolis",  "Ribeirão Preto", "São Luís",
                                         "Uberlândia", "Cuiabá"};
    std::mt19937 rng(seed);
    std::vector<int> keys(static_cast<size_t>(rows));
    for (int i = 0; i < rows; ++i)
        keys[size_t(i)] = i + 1;
    std::shuffle(keys.begin(), keys.end(), rng);

    MemTable::Loader ld(table);
    const int key = ld.addField({"T04_NumCliente", FieldType::Integer});
    const int branch = ld.addField({"T04_NumFilial", FieldType::Integer});
    const int name = ld.addField({"T04_Nome", FieldType::String, 60});
    const int city = ld.addField({"T04_Cidade", FieldType::String, 40});
    const int since = ld.addField({"T04_Cadastro", FieldType::Date});
    const int limit = ld.addField({"T04_Limite", FieldType::Money});
    const int off = ld.addField({"T04_Desativado", FieldType::Boolean});
    const int doc = ld.addField({"T04_CNPJCPF", FieldType::String, 18});
    ld.reserve(rows);
    const QDate start(2001, 1, 1);
    for (int r = 0; r < rows; ++r) {
        ld.beginRow();
        ld.setInt(key, keys[size_t(r)]);
        ld.setInt(branch, int(rng() % 8));
        ld.setString(name, randomName(rng));
        ld.setString(city, QString::fromUtf8(cities[rng() % 10]));
        ld.setDate(since, start.addDays(int(rng() % 9000)));
        ld.setMoney(limit, Money::fromUnits(int64_t(rng() % 10'000'000) * 100));
        ld.setInt(off, rng() % 10 == 0);
        // Unique document numbers sharing their leading digits, the hard case for text sorts.
        const unsigned k = unsigned(keys[size_t(r)]);
        ld.setString(doc, QStringLiteral("%1.%2.%3-%4")
                              .arg(k / 1000000 % 1000, 3, 10, QLatin1Char('0'))
                              .arg(k / 1000 % 1000, 3, 10, QLatin1Char('0'))
                              .arg(k % 1000, 3, 10, QLatin1Char('0'))
                              .arg(rng() % 100, 2, 10, QLatin1Char('0')));
        ld.endRow();
    }
    ld.finish();
}

} // namespace orv::bench

namespace orv::bench {

// A receivables-like table of 20 columns (keys, document, dates, amounts, flags, texts) with the
// nulls an open entry has.
inline void fillReceivables(MemTable& table, int rows, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    MemTable::Loader ld(table);
    const FieldDef defs[] = {
        {"T06_NumTitulo", FieldType::Integer},     {"T06_NumFilial", FieldType::Integer},
        {"T06_NumCliente", FieldType::Integer},    {"T06_Documento", FieldType::String, 20},
        {"T06_Parcela", FieldType::Integer},       {"T06_Emissao", FieldType::Date},
        {"T06_Vencimento", FieldType::Date},       {"T06_Valor", FieldType::Money},
        {"T06_Juros", FieldType::Money},           {"T06_Desconto", FieldType::Money},
        {"T06_ValorRecebido", FieldType::Money},   {"T06_DataRecebimento", FieldType::Date},
        {"T06_Historico", FieldType::String, 100}, {"T06_NumConta", FieldType::Integer},
        {"T06_NumCCusto", FieldType::Integer},     {"T06_NumBanco", FieldType::Integer},
        {"T06_Recebido", FieldType::Boolean},      {"T06_Desativado", FieldType::Boolean},
        {"T04_Nome", FieldType::String, 60},       {"T06_Alteracao", FieldType::DateTime},
    };
    for (const FieldDef& d : defs)
        ld.addField(d);
    ld.reserve(rows);
    static const char* const histories[] = {"Venda a prazo", "Serviço de manutenção mensal", "Aluguel",
                                            "Parcela de contrato de fornecimento"};
    const QDate base(2024, 1, 1);
    for (int r = 0; r < rows; ++r) {
        ld.beginRow();
        const bool received = rng() % 3 == 0;
        ld.setInt(0, r + 1);
        ld.setInt(1, int(rng() % 4));
        ld.setInt(2, int(rng() % 5000) + 1);
        ld.setString(3, QStringLiteral("NF-%1/%2").arg(100000 + r).arg(rng() % 12 + 1));
        ld.setInt(4, int(rng() % 12) + 1);
        const QDate emission = base.addDays(int(rng() % 700));
        ld.setDate(5, emission);
        ld.setDate(6, emission.addDays(30));
        const Money value = Money::fromUnits(int64_t(rng() % 50'000'000) * 100);
        ld.setMoney(7, value);
        ld.setMoney(8, Money::fromUnits(int64_t(rng() % 100'000) * 100));
        ld.setMoney(9, Money());
        if (received) {
            ld.setMoney(10, value);
            ld.setDate(11, emission.addDays(int(rng() % 60)));
            ld.setInt(15, int(rng() % 8) + 1);
        }
        ld.setString(12, QString::fromUtf8(histories[rng() % 4]));
        ld.setInt(13, int(rng() % 300) + 1);
        ld.setInt(14, int(rng() % 40) + 1);
        ld.setInt(16, received);
        ld.setInt(17, rng() % 50 == 0);
        ld.setString(18, randomName(rng));
        ld.setDateTime(19, QDateTime(emission, QTime(int(rng() % 24), int(rng() % 60), int(rng() % 60))));
        ld.endRow();
    }
    ld.finish();
}

} // namespace orv::bench
