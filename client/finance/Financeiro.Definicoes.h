#pragma once
// Receivables (T06) and payables (T07) are one design with two sets of names: this declaration
// holds every point in which they differ (field prefix, partner, amount settled, chart type,
// FLAGs, texts, actions and form names), so the shared forms and rules read their differences
// from here instead of being written twice.
//
//     const DefinicaoConta& d = ContaReceber();
//     d.campo("Valor")        // "T06_Valor"
//     d.campoParceiro         // "T06_NumCliente"   (payables: "T07_NumFornec")
//     d.campoQuitado          // "T06_Recebido"     (payables: "T07_Pago")
#include "dataset/MemTable.h"
#include "widgets/MemTableModel.h"

#include <QString>

namespace orv {

struct DefinicaoConta
{
    bool pagar = false;
    QString prefixo; // "T06"
    QString campo(const char* nome) const { return prefixo + QLatin1Char('_') + QLatin1String(nome); }

    // ---- fields ----------------------------------------------------------------------------------
    QString campoChave;        // "T06_NumTitulo"
    QString campoParceiro;     // "T06_NumCliente" / "T07_NumFornec"
    QString campoNomeParceiro; // "T04_Cliente" / "T05_Fornecedor" (the chooser's text, copied before saving)
    QString campoQuitado;      // "T06_Recebido" / "T07_Pago"
    QString campoCheque;       // "" / "T07_Cheque"

    // ---- server --------------------------------------------------------------------------------
    int flag = 6;          // open entries: search, insert, edit, single settlement, delete
    int flagLote = 56;     // batch settlement (AtualizaDados)
    int flagQuitadas = 56; // settled entries (search and edit of a settled entry)

    // ---- choosers --------------------------------------------------------------------------------
    QString tipoPlano;   // chart account type: "1" revenue, "0" expense
    QString rotuloPlano; // caption of the chart chooser in the editors

    // ---- texts -----------------------------------------------------------------------------------
    QString msgParceiroVazio; // ValidaRegistro step 2
    QString msgQuitadoZero;   // ValidaQuitacao step 21
    QString rotuloQuitado;    // "Valor Recebido" / "Valor Pago"
    QString nomeQuitado;      // object name of that box: "frRecebido" / "frPago"
    QString perguntaParcial;  // the partial-settlement question
    QString dicaJuros;        // hint of frJuros ("" for payables)
    QString promptAbertas;    // filter prompt of the open entries' browse
    QString captionLote;      // caption of the batch dialog

    // ---- browse of the open entries -------------------------------------------------------------
    QString captionAbertas; // tab caption: "Contas a Receber"
    QList<GridColumn> colunasAbertas;
    QString acaoInclui, acaoAltera, acaoExclui, acaoQuita, acaoImprime;
    QString dicaImprime;
    QString classeListagem; // the listing form ("TFormT06_ARECEB_Relat1")
    QString classeRecibo;   // receipt form offered after a settlement ("" for payables)

    // ---- form names (object names; the class is "T" + the name) ---------------------------------
    QString formExclui, formInclui, formAltera, formQuita1, formQuita2;

    // ---- the register's validation unit (FuncTAB_ARECEB / FuncTAB_APAGAR) -----------------------
    void (*ValidaRegistro)(MemTable&) = nullptr;
    void (*ValidaQuitacao)(MemTable&) = nullptr;
    int* vEtapa = nullptr;
};

const DefinicaoConta& ContaReceber();
const DefinicaoConta& ContaPagar();

// Declares the record's fields in the order the editors keep them (the insert editor's MemTable1):
// key, branch, partner, chart, cost centre, bank, dates, document, amounts, instalment label,
// history lines; 'parcelas' adds qParcelas and qPeriodic; then the partner's name and, for
// payables, the cheque number.
void DeclaraCamposConta(MemTable& t, const DefinicaoConta& d, bool parcelas);

} // namespace orv
