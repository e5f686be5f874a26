#pragma once
// TFormT13_EXTRAT_Concil: "Conciliação Bancária". The clerk chooses a bank account and the bank's
// file (an OFX statement or a collection return), imports it, and sees each line of the
// statement with what the server proposes it matches. Marked proposals are confirmed in one go
// (Enter); a line the books cannot explain is ignored with a reason; a reconciled or ignored line
// goes back to be reconciled, and the settlement a line made is undone while nothing touched the
// entry since. A line without a proposal (a tie, or only the amount in common) is given its entry
// by the clerk from the line's candidates ("Escolher", F4). Below the grid the statement's closing balance is set against the
// account's balance on that day.
//
// Every decision is the server's (FLAG 70 import, lines and confirmation; FLAG 71 the account's
// statements); the form only shows and sends what the clerk marked. A refused confirmation
// changes nothing, so the grid stays as it was.
#include "Money.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QVariant>
#include <QWidget>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace orv {

class DataSource;
class DBGrid;
class EnterAsTab;
class MemTable;
class TFrame_LookupBancos;

class TFormT13_EXTRAT_Concil : public QWidget
{
    Q_OBJECT
public:
    explicit TFormT13_EXTRAT_Concil(QWidget* parent = nullptr);

    // The line states as the server keeps them.
    enum Estado { AConciliar = 0, Conciliada = 1, Quitou = 2, Criou = 3, Ignorada = 4 };
    static QString textoEstado(int estado);

    TFrame_LookupBancos* Frame_LookupBancos;
    QLabel* LabelArquivo;
    QPushButton* BotaoArquivo;
    QPushButton* BotaoImportar;
    QComboBox* ComboExtrato; // the account's statements that brought lines, newest first
    QComboBox* ComboEstado;  // Todas / A conciliar / Conciliadas / Ignoradas
    DBGrid* GridLinhas;
    QLabel* LabelResumo;
    QPushButton* BotaoConfirmar;
    QPushButton* BotaoIgnorar;
    QPushButton* BotaoDesfazer;
    QPushButton* BotaoDesfazerTodas;
    QPushButton* BotaoEscolher;
    QPushButton* BotaoLancar;
    QPushButton* BotaoFechar;
    MemTable* MemLinhas;    // the chosen statement's lines, with the clerk's marks (qSelecao)
    MemTable* MemExtratos;  // the account's statements (FLAG 71)
    MemTable* MemCandidatos; // the candidates of the line last asked for (FLAG 70, "L<line>")

    // The file to import (chosen with BotaoArquivo).
    QString arquivo() const { return arquivo_; }
    void setArquivo(const QString& caminho);
    qint64 extratoAtual() const;

    void BotaoArquivoClick();
    void BotaoImportarClick();
    void BotaoConfirmarClick();
    void BotaoIgnorarClick();
    void BotaoDesfazerClick();
    // Every line of the statement that was decided (reconciled, settling, creating or ignored)
    // back to be reconciled, in one go: the whole import undone while nothing after it depends on it.
    void BotaoDesfazerTodasClick();
    // The current line's candidates, best first: the one chosen becomes the line's marked proposal.
    void BotaoEscolherClick();
    // A line the books lack (a fee, a credit of interest): asks partner, account, cost centre and
    // history and creates the entry settled on the line's date through the account.
    void BotaoLancarClick();
    // Inverts the mark of the current line (Space, or a click on its box).
    void MarcaLinha();

    // Tests: what the open dialog returns (empty = cancelled) and the reason typed for
    // "Ignorar" (empty = cancelled); unset shows the dialogs.
    static void setArquivoExtratoAutomatico(std::optional<QString> arquivo);
    static void setMotivoAutomatico(std::optional<QString> motivo);

    // Reads the chosen statement's lines again (after a change, or when the statement changes).
    void carregaLinhas();

protected:
    // The lines of a statement as the server answers them (FLAG 70).
    virtual void consultaLinhas(MemTable& resposta, qint64 extrato);
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void contaMudou();
    void carregaExtratos(qint64 escolher);
    void aplicaFiltroEstado();
    void calculaSaldos();
    void atualizaResumo();
    void atualizaBotoes();
    // Sends the lines with their action; true when the server took them all.
    bool envia(const QList<int>& linhas, const QString& acao, const QString& motivo = QString(),
               const QList<std::pair<QString, QVariant>>& extras = {});
    int linhaAtual() const; // row of the table under the cursor, -1 when none
    QString pedeMotivo();
    void mostraErro(const QString& texto);

    EnterAsTab* enterAsTab_;
    DataSource* dsLinhas_;
    QString arquivo_;
    QString saldos_; // the balance line of the summary
    int qtd_[5] = {}; // lines and their sums by state, over the whole statement
    Money soma_[5];
    int marcadas_ = 0;
    QSet<qint64> desmarcadas_; // proposals the clerk unmarked, kept across reloads
    struct Escolha
    {
        QString tipo, titulos, texto;
        qint64 titulo = 0;
        bool quitado = false;
        int pontos = 0;
    };
    QHash<qint64, Escolha> escolhidas_; // the clerk's choices not confirmed yet, by line
    void aplicaEscolha(const Escolha& e);
    bool mostrado_ = false;
};

} // namespace orv
