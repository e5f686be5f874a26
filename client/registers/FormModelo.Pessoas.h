#pragma once
// The client and supplier editors share one design (prefix T04 or T05): this builds their
// controls on an insert or edit editor and declares the insert editor's fields.
#include "registers/FormModelo.Editor.h"
#include "registers/Frame.LookupFilial.h"

namespace orv {

struct CamposPessoa {
    bool fornecedor = false;
    DBCheckBox* frPJuridica = nullptr;
    QLabel* LabelCNPJ = nullptr;
    QLabel* LabelInscricao = nullptr;
    DBEdit* frCNPJ = nullptr;
    DBEdit* frInscricao = nullptr;
    DBEdit* frEmail = nullptr;
    DBEdit* frSite = nullptr;
    DBEdit* frTelefone1 = nullptr;
    DBEdit* frTelefone2 = nullptr;
    DBEdit* frEndereco = nullptr;
    DBEdit* frBairro = nullptr;
    DBEdit* frCidade = nullptr;
    DBComboBox* frEstado = nullptr;
    DBEdit* frCEP = nullptr;
    DBEdit* frPontoRefer = nullptr;
    DBEdit* frObs1 = nullptr;
    DBEdit* frObs2 = nullptr;
    DBDateEdit* frDataNasc = nullptr;  // clients
    DBComboBox* frSexo = nullptr;      // clients
    DBEdit* frRazaoSocial = nullptr;   // suppliers
    DBEdit* frContato = nullptr;       // suppliers
    TFrame_LookupFilial* FrameLookupFilial = nullptr;

    // "CNPJ" / "Inscrição Estadual" for a legal person, "CPF" / "Identidade" otherwise.
    void aplicaTipoPessoa(bool juridica);
};

// Write FLAG, key, name, lookup table and validation of the client (false) or supplier register.
DefinicaoEditor DefinicaoPessoa(bool fornecedor);
void DeclaraCamposPessoa(MemTable& t, bool fornecedor);
// Lays out the controls; the last row is left for the edit editor's "Desativado".
CamposPessoa MontaPessoa(TModeloEditor& ed, bool fornecedor);

} // namespace orv
