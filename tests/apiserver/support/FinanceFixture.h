#pragma once
// The master records a receivable or payable needs (branches, client, supplier, accounts, cost
// centre, bank accounts), made fresh through the API in branches of their own, so the shared
// server's other data never shows in a test's answers.
#include "support/DataSetRows.h"
#include "support/ServerFixture.h"

#include <QDate>
#include <memory>

namespace orv::test {

struct Masters
{
    int filial = 0, outra = 0;
    qint64 cliente = 0, fornec = 0, receita = 0, despesa = 0, cc = 0, banco = 0, bancoOutra = 0;
    qint64 clienteOutra = 0;
    QString nomeCliente, nomeFornec;
};

// The row the receivable editors send (the fields of its in-memory table).
std::unique_ptr<MemTable> receivableRow(const Masters& mk, qint64 key, const QVariant& valor,
                                        const QDate& emissao, const QDate& vencimento, int parcelas = 1,
                                        int periodic = 30);

// The masters of a fresh branch (and of a second one, for the branch checks).
Masters makeMasters(TestServer& server, ApiClient& api);

} // namespace orv::test
