#pragma once
// Pieces the complete listings of clients and of suppliers share: the address block, the document
// labels that follow the kind of person, and the count in the summary.
#include "reports/engine/Relatorio.h"

namespace orv::rel {

// Address, district/postcode, city/state, reference, e-mail, site and notes of a record, from
// 36.2 mm down, closed by a rule; the right-hand column's labels start at xDireita.
void AdicionaEnderecoPessoa(Banda& b, const QString& prefixo, double xDireita);
// "ppLabelCNPJ" / "ppLabelInscr" read CNPJ and state registration for companies, CPF and identity
// for people.
void RotulosDocumentoPessoa(Banda& b, const QString& campoPJuridica);
// "Total ...:" with the number of records listed.
void ResumoContagem(Relatorio& r);

} // namespace orv::rel
