#pragma once
// Lookup frames: a title label, a drop-down lookup combo and a refresh button over the frame's
// own copy of one lookup table of DM. TFrame_LookupBase holds what every frame shares (layout,
// copying the DM table after its loading finished, the refresh of the speed button); a frame
// class gives its Definicao and its AtivaFiltro.
//
//     class TFrame_LookupClient : public TFrame_LookupBase {
//     public:
//         explicit TFrame_LookupClient(QWidget* parent = nullptr);  // passes its Definicao
//         void AtivaFiltro(const QString& pNumFilial, const QString& pOperacao);
//         DBLookupCombo* frLookupCliente;   // = combo()
//         MemTable* MemCliente;             // = tabela()
//     };
//
// Host forms bind the combo to their record: frame->combo()->bind(DSinclui, "T06_NumCliente").
#include "dataset/MemTable.h"

#include <QFrame>
#include <QString>

class QLabel;
class QToolButton;

namespace orv {

class DataSource;
class DBLookupCombo;
class TDM;

class TFrame_LookupBase : public QFrame
{
    Q_OBJECT
public:
    struct Definicao
    {
        QString nomeFrame;                  // object name of the frame ("Frame_LookupFilial")
        QString titulo;                     // label caption
        QString nomeCombo;                  // "frLookupFilial"
        QString nomeTabela;                 // the frame's table ("MemFilial")
        QString nomeBotaoRefresh;           // "BotaoRefreshFilial"
        QString hintRefresh;                // "Reler lista de filiais/empresas"
        QString campoChave;                 // "T00_NumFilial"
        QString camposLista;                // "T00_Filial" (several separated by ";")
        int linhas = 10;                    // rows shown in the list
        MemTable* TDM::*tabelaDM = nullptr; // &TDM::MemFilial_Look
        // Refresh query (ConsultaDados).
        int flag = 0;
        QString filtro;
        bool incluiDesativados = false;
        QString rotina; // "FrameLookupFilial"
    };

    TFrame_LookupBase(const Definicao& def, QWidget* parent = nullptr);

    QLabel* titulo() const { return Label1; }
    DBLookupCombo* combo() const { return combo_; }
    MemTable* tabela() const { return tabela_; }
    DataSource* fonteLista() const { return fonte_; }
    QToolButton* botaoRefresh() const { return botaoRefresh_; }
    const Definicao& definicao() const { return def_; }

    // DM's table of this frame (nullptr without DM).
    MemTable* tabelaDM() const;

    // Copies DM's table into the frame's table, after its background loading has finished.
    // Filter and sort settings of the frame's table stay.
    void copiaTabelaDM();
    // Filter off, filter text := 'texto', filter on when the text is not empty.
    void aplicaFiltro(const QString& texto, bool ligaQuandoVazio = false);

    // The speed button: reloads DM's table with the frame's query and copies it again, keeping
    // the chosen key. Errors reach the caller (the button shows them with MyMessage).
    void Refresh();

signals:
    void refreshFeito();

protected:
    QLabel* Label1;

private:
    Definicao def_;
    DBLookupCombo* combo_;
    QToolButton* botaoRefresh_;
    MemTable* tabela_;
    DataSource* fonte_;
};

// The branch chooser.
class TFrame_LookupFilial : public TFrame_LookupBase
{
    Q_OBJECT
public:
    explicit TFrame_LookupFilial(QWidget* parent = nullptr);

    // 1: branch 0 and active branches; 2: branch 0 and all; 3: active (branch 0 included);
    // 4: active real branches (> 0); 5: all real branches; other: everything.
    void AtivaFiltro(int pNumFiltro);
    static QString textoFiltro(int pNumFiltro);

    DBLookupCombo* frLookupFilial;
    MemTable* MemFilial;

public slots:
    void BotaoRefreshFilialClick();
};

} // namespace orv
