/*
 * Defines what both user editors share, a base DefinicaoEditor and a factory for the masked
 * password field, plus the insert dialog. The insert dialog declares its record fields in
 * MemTable1. Its validation gets the typed password and true for insert, and it places the name,
 * password and e-mail rows. NovoRegistro clears the password field and Padroes empties T01_Senha.
 * PreparaGravacao writes the encoded typed password into T01_Senha before saving.
 */
#include "registers/T01_USUARI.Inclui.h"

#include "registers/FuncTAB_USUARI.h"
#include "server/FuncSIS_FERRAM.h"

namespace orv {

DefinicaoEditor DefinicaoUsuarios()
{
    DefinicaoEditor d;
    d.flag = 1;
    d.campoChave = QStringLiteral("T01_NumUsuario");
    d.campoNome = QStringLiteral("T01_Usuario");
    d.campoDesativado = QStringLiteral("T01_Desativado");
    d.rotuloNome = QStringLiteral("Nome do Usuário");
    d.tamanhoNome = 20;
    d.etapa = &FuncTAB_USUARI::vEtapa;
    return d; // no lookup table; the validation needs the typed password (set by each editor)
}

DBEdit* CampoSenhaUsuario(QWidget* parent)
{
    auto* e = new DBEdit(parent);
    e->setObjectName(QStringLiteral("frSenha"));
    // Upper case and a 20-character limit bound the text that later reaches CodificaSenha.
    e->setCharCase(CharCase::Upper);
    e->setMaxChars(20);
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 35;")); // '#'
    return e;
}

TFormT01_USUARI_Inclui::TFormT01_USUARI_Inclui(QWidget* parent) : TModelo_Inclui(parent)
{
    setObjectName(QStringLiteral("FormT01_USUARI_Inclui"));
    MemTable1->addField(QStringLiteral("T01_NumUsuario"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T01_Usuario"), FieldType::String, 20);
    MemTable1->addField(QStringLiteral("T01_Desativado"), FieldType::Boolean);
    // Holds the scrambled form: 2 + 2 x 20 characters.
    MemTable1->addField(QStringLiteral("T01_Senha"), FieldType::String, 42);
    MemTable1->addField(QStringLiteral("T01_Email"), FieldType::String, 50);
    DefinicaoEditor d = DefinicaoUsuarios();
    // True marks an insert; the edit editor passes false for the same check.
    d.valida = [this](MemTable& t) { FuncTAB_USUARI::ValidaRegistro(t, frSenha->text(), true); };
    configura(d);

    frSenha = CampoSenhaUsuario(Panel1);
    frEmail = texto(QStringLiteral("frEmail"), QStringLiteral("T01_Email"), 50, CharCase::Lower);
    coloca(frNome, {}, 0, 0, 1, Label3);
    coloca(frSenha, QStringLiteral("Senha"), 1, 0);
    coloca(frEmail, QStringLiteral("E-mail"), 2, 0);
    grade()->setRowStretch(3, 1);
    focoEtapa(2, frSenha);
}

void TFormT01_USUARI_Inclui::Padroes()
{
    TModelo_Inclui::Padroes();
    // Runs after the base defaults, so T01_Senha starts empty on every new record.
    MemTable1->fieldByName(QStringLiteral("T01_Senha"))->setAsString(QString());
}

void TFormT01_USUARI_Inclui::NovoRegistro()
{
    // Cleared before the base reset, because the field is not bound to the record and the reset
    // does not touch it.
    frSenha->clear();
    TModelo_Inclui::NovoRegistro();
}

void TFormT01_USUARI_Inclui::PreparaGravacao()
{
    // Unlike the edit editor, this always encodes the typed text, even when it is empty.
    MemTable1->fieldByName(QStringLiteral("T01_Senha"))
        ->setAsString(CodificaSenha(QStringLiteral("C"), frSenha->text()));
}

} // namespace orv
