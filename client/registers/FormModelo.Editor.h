#pragma once
// What the insert and edit templates share: the name field, the OK button, Enter as Tab, the
// register's save declaration (FLAG, key, lookup table, validation with its step number and the
// control of each step) and a small grid to lay the register's controls out, caption above
// control.
#include "widgets/DBControls.h"
#include "widgets/EnterAsTab.h"

#include <QFrame>
#include <QGridLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <functional>

namespace orv {

struct DefinicaoEditor
{
    int flag = -1;           // write FLAG
    QString campoChave;      // "T04_NumCliente"
    QString campoNome;       // bound to frNome
    QString campoDesativado; // "T04_Desativado"
    QString rotuloNome;      // Label3
    int tamanhoNome = 40;
    CharCase caixaNome = CharCase::Upper;
    // The data module's lookup table kept in step (nullptr: none, as for users).
    std::function<MemTable*()> tabelaLookup;
    // ValidaRegistro of the register's FuncTAB unit and its vEtapa.
    std::function<void(MemTable&)> valida;
    int* etapa = nullptr;
};

// After a failed save: the row goes back to editing, what was typed kept ('cancela' first drops
// a half-made post). Never throws.
void EditaDeNovo(MemTable& t, bool cancela);

class TModeloEditor : public QWidget
{
    Q_OBJECT
public:
    explicit TModeloEditor(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Label3;
    DBEdit* frNome;
    QFrame* Panel11;
    QPushButton* BotaoOK;
    EnterAsTab* JvEnterAsTab1;

    virtual DataSource* fonte() const = 0;
    virtual void BotaoOKClick() = 0;
    const DefinicaoEditor& definicao() const { return def_; }
    // The control that belongs to a validation step (focus after an error).
    QWidget* controleDaEtapa(int etapa) const { return focos_.value(etapa); }

    // ---- building the register's controls (also used by shared builders of several registers) --
    // Places a control with its caption above it; returns the caption label (created when
    // 'rotulo' is null).
    QLabel* coloca(QWidget* controle, const QString& texto, int linha, int coluna, int colunas = 1,
                   QLabel* rotulo = nullptr);
    void colocaSemRotulo(QWidget* controle, int linha, int coluna, int colunas = 1);
    // Data-aware text edit bound to 'campo' of the editor's source.
    DBEdit* texto(const QString& nome, const QString& campo, int tamanho, CharCase caixa = CharCase::Normal);
    // Focus targets of the validation steps.
    void focoEtapa(int etapa, QWidget* controle) { focos_.insert(etapa, controle); }
    QGridLayout* grade() const { return grade_; }

protected:
    void configura(const DefinicaoEditor& def);
    // Register-specific preparation before the post (step 1 of both saves).
    virtual void PreparaGravacao() {}
    // The error path of both saves: the message, then the focus on the control of vEtapa.
    void mostraErro(const std::exception& e);
    void focaEtapa();
    void executaValidacao(MemTable& t);
    void showEvent(QShowEvent* e) override;
    // Enter and Tab follow the reading order of the grid (rows top to bottom, each row left to
    // right), then OK, whatever order the controls were created in.
    bool focusNextPrevChild(bool proximo) override;
    QList<QWidget*> ordemLeitura() const;

    DefinicaoEditor def_;
    QGridLayout* grade_;

private:
    QHash<int, QWidget*> focos_;
};

} // namespace orv
