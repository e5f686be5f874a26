/*
 * Builds the shared editors for receivable and payable entries from a DefinicaoConta. MontaConta
 * lays out one editor's controls on its Panel1 grid, following OpcoesConta, and returns a
 * CamposConta. That struct holds the widget pointers, the focus order and the helpers for
 * filtering lookups, recomputing totals and preparing a settlement. Insert and edit editors save
 * through their base class's PreparaGravacao; the single settlement validates and sends the row
 * itself and may offer a receipt. The batch dialog marks every selected row of MemQuitacao with
 * one date, bank and cheque, then sends them together. Each editor routes Tab through MoveFoco
 * over campos.ordemFoco.
 */
#include "finance/FormModelo.Contas.h"

#include "widgets/Digitacao.h"
#include "core/FormRegistry.h"
#include "registers/Frame.LookupBancos.h"
#include "registers/Frame.LookupCCusto.h"
#include "registers/Frame.LookupClient.h"
#include "registers/Frame.LookupFornec.h"
#include "registers/Frame.LookupPlaCon.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace orv {

// ---- helpers ----------------------------------------------------------------------------------

namespace {

// A caption above a control, as one cell.
QWidget* Celula(QWidget* pai, const QString& texto, QWidget* controle)
{
    // The control is reparented into the cell, and the label is made its buddy so the label's
    // mnemonic focuses it.
    auto* c = new QWidget(pai);
    auto* v = new QVBoxLayout(c);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(1);
    auto* l = new QLabel(texto, c);
    controle->setParent(c);
    v->addWidget(l);
    v->addWidget(controle);
    l->setBuddy(controle);
    return c;
}

// Several cells side by side.
QWidget* Linha(QWidget* pai, const QList<QWidget*>& celulas)
{
    auto* w = new QWidget(pai);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    for (QWidget* c : celulas) {
        c->setParent(w);
        h->addWidget(c);
    }
    // The trailing stretch keeps the cells packed to the left.
    h->addStretch();
    return w;
}

DBDateEdit* CriaData(QWidget* pai, const QString& nome, DataSource* ds, const QString& campo)
{
    auto* e = new DBDateEdit(pai);
    e->setObjectName(nome);
    e->setFixedWidth(120);
    // Without a data source the box is left unbound, and its value is then set and read by code
    // only.
    if (ds) e->bind(ds, campo);
    return e;
}

// An amount box selects its text when entered, so typing replaces the "0,00" it shows.
class SelecionaAoEntrar : public QObject
{
public:
    // The filter is a child of the edit, so it is deleted with it.
    explicit SelecionaAoEntrar(QLineEdit* e) : QObject(e), e_(e) { e->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* ev) override
    {
        // Only keyboard or programmatic focus selects the text; a mouse click keeps the caret
        // where it landed. The zero-delay call runs after the edit has finished its own focus-in
        // handling. The filter always returns false, so the edit still gets every event.
        if (ev->type() == QEvent::FocusIn &&
            static_cast<QFocusEvent*>(ev)->reason() != Qt::MouseFocusReason &&
            static_cast<QFocusEvent*>(ev)->reason() != Qt::PopupFocusReason)
            QTimer::singleShot(0, e_, [e = e_] { e->selectAll(); });
        return false;
    }

private:
    QLineEdit* e_;
};

DBCalcEdit* CriaValor(QWidget* pai, const QString& nome, DataSource* ds, const QString& campo)
{
    // DBCalcEdit is passed as a QLineEdit here, so the select-on-entry filter can be installed on
    // it.
    auto* e = new DBCalcEdit(pai);
    new SelecionaAoEntrar(e);
    e->setObjectName(nome);
    e->setFixedWidth(120);
    if (ds) e->bind(ds, campo);
    return e;
}

} // namespace

DefinicaoEditor DefinicaoEditorConta(const DefinicaoConta& d, int flag)
{
    DefinicaoEditor e;
    // A negative flag, the usual case, takes the definition's open-entries FLAG.
    e.flag = flag < 0 ? d.flag : flag;
    e.campoChave = d.campoChave;
    e.campoNome = d.campo("Obs1");
    e.rotuloNome = QStringLiteral("Histórico");
    e.tamanhoNome = 0; // the field's size
    e.caixaNome = CharCase::Normal;
    e.valida = d.ValidaRegistro;
    e.etapa = d.vEtapa;
    return e;
}

// ---- CamposConta ------------------------------------------------------------------------------

void CamposConta::filtraDependentes(const QString& filial, const QString& operacao) const
{
    // At most one of the two casts succeeds, according to which partner frame MontaConta created
    // for d.pagar.
    if (auto* c = qobject_cast<TFrame_LookupClient*>(FrameParceiro)) c->AtivaFiltro(filial, operacao);
    if (auto* f = qobject_cast<TFrame_LookupFornec*>(FrameParceiro)) f->AtivaFiltro(filial, operacao);
    if (FrameLookupPlaCon) FrameLookupPlaCon->AtivaFiltro(filial, operacao, def->tipoPlano);
    if (FrameLookupCCusto) FrameLookupCCusto->AtivaFiltro(filial, operacao);
}

// The three lookup keys are read before the refilter and written back after it, so the entry's
// partner, chart account and cost centre still show once the lists hold only this branch's rows.
// It dereferences the plan and cost-centre frames without checks; MontaConta always creates them.
void CamposConta::refiltraMantendoEscolhas(const QString& filial) const
{
    const qint64 parceiro = frLookupParceiro->keyValue();
    const qint64 plano = FrameLookupPlaCon->frLookupPlano->keyValue();
    const qint64 cc = FrameLookupCCusto->frLookupCCusto->keyValue();
    filtraDependentes(filial, QStringLiteral("Altera"));
    frLookupParceiro->setKeyValue(parceiro);
    FrameLookupPlaCon->frLookupPlano->setKeyValue(plano);
    FrameLookupCCusto->frLookupCCusto->setKeyValue(cc);
    if (FrameLookupBancos) {
        const qint64 banco = FrameLookupBancos->frLookupBanco->keyValue();
        FrameLookupBancos->AtivaFiltro(filial, QStringLiteral("Inclui"));
        FrameLookupBancos->frLookupBanco->setKeyValue(banco);
    }
}

QString CamposConta::historicoPadrao() const
{
    if (!FrameLookupPlaCon) return {};
    const qint64 chave = FrameLookupPlaCon->frLookupPlano->keyValue();
    // -1 is the lookup's "nothing chosen" key; with it, or when the plan table is not open, the
    // result is an empty string.
    if (chave == -1 || !FrameLookupPlaCon->MemPlano->active()) return {};
    return FrameLookupPlaCon->MemPlano
        ->lookup(QStringLiteral("T09_NumPlano"), chave, QStringLiteral("T09_Obs"))
        .toString();
}

void CamposConta::copiaNomeParceiro(MemTable& t) const
{
    if (frLookupParceiro) t.fieldByName(def->campoNomeParceiro)->setAsString(frLookupParceiro->displayText());
}

// Computes Valor plus Juros. For 100,00 and a discount of -5,00 the total is 95,00. Runs only when
// all three boxes exist, which is when op.quitacao is set. The total also overwrites the settled
// amount, so any amount typed there earlier is replaced.
void CamposConta::recalculaTotal() const
{
    if (!frTotal || !frValor || !frJuros) return;
    const Money total = frValor->value() + frJuros->value();
    frTotal->setText(DBCalcEdit::formatted(total));
    if (frQuitado) frQuitado->setText(DBCalcEdit::formatted(total));
}

bool CamposConta::confirmaParcial(QWidget* dono) const
{
    // A settled amount equal to or above the total needs no question. For a total of 100,00 and
    // 60,00 settled the user is asked, and "No" returns false with focus on the settled amount.
    if (frTotal->value() <= frQuitado->value()) return true;
    if (DM->MyMessage(def->perguntaParcial, QStringLiteral("YesNo"), dono, TipoMensagem::Confirmacao) ==
        mrYes)
        return true;
    frQuitado->setFocus(Qt::OtherFocusReason);
    return false;
}

// Posts the settled amount and the partner's name before running the register's checks and then
// the settlement checks. Either may throw, and the caller handles the exception.
void CamposConta::preparaQuitacao(MemTable& t) const
{
    if (t.state() == TableState::Browse) t.edit();
    copiaNomeParceiro(t);
    t.fieldByName(def->campoQuitado)->setAsMoney(frQuitado->value());
    t.post();
    def->ValidaRegistro(t);
    def->ValidaQuitacao(t);
}

CamposConta MontaConta(TModeloEditor& ed, const DefinicaoConta& d, const OpcoesConta& op)
{
    CamposConta c;
    c.def = &d;
    QWidget* p = ed.Panel1;
    DataSource* ds = ed.fonte();

    c.frValor = CriaValor(p, QStringLiteral("frValor"), ds, d.campo("Valor"));
    // With text dates, as in the settlement, the date boxes are read-only and unbound. frEmissao
    // and frVencimento stay null, so they are left out of the focus order and steps 6 and 7 get no
    // focus target.
    if (op.datasTexto) {
        c.frEmissaoTexto = new QLineEdit(p);
        c.frEmissaoTexto->setObjectName(QStringLiteral("frEmissao"));
        c.frVencimentoTexto = new QLineEdit(p);
        c.frVencimentoTexto->setObjectName(QStringLiteral("frVencimento"));
        for (QLineEdit* e : {c.frEmissaoTexto, c.frVencimentoTexto}) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
            e->setFixedWidth(120);
        }
    } else {
        c.frEmissao = CriaData(p, QStringLiteral("frEmissao"), ds, d.campo("Emissao"));
        c.frVencimento = CriaData(p, QStringLiteral("frVencimento"), ds, d.campo("Vencimento"));
    }
    c.frDocumento = ed.texto(QStringLiteral("frDocumento"), d.campo("Documento"), 10, CharCase::Upper);
    c.frDocumento->setFixedWidth(120);
    if (op.parcela) {
        c.frParcela = ed.texto(QStringLiteral("frParcela"), d.campo("Parcela"), 7, CharCase::Upper);
        c.frParcela->setInputMask(QStringLiteral("999/999; "));
        c.frParcela->setFixedWidth(80);
    }
    if (op.quitacao) c.frQuitacao = CriaData(p, QStringLiteral("frQuitacao"), ds, d.campo("Quitacao"));

    // Right group: branch, partner, chart account, cost centre.
    QWidget* celulaFilial;
    // The simple branch box is disabled and unfocusable and has its own DataSource over the branch
    // lookup table, which is null when there is no data module.
    if (op.filialSimples) {
        c.frLookupFilial = new DBLookupCombo(p);
        c.frLookupFilial->setObjectName(QStringLiteral("frLookupFilial"));
        auto* dsFilial = new DataSource(&ed, DM ? DM->MemFilial_Look : nullptr);
        dsFilial->setObjectName(QStringLiteral("DSMemFilial"));
        c.frLookupFilial->setListSource(dsFilial, QStringLiteral("T00_NumFilial"),
                                        QStringLiteral("T00_Filial"));
        c.frLookupFilial->setEnabled(false);
        c.frLookupFilial->setFocusPolicy(Qt::NoFocus);
        celulaFilial = Celula(p, QStringLiteral("Filial/Empresa"), c.frLookupFilial);
    } else {
        c.FrameLookupFilial = new TFrame_LookupFilial(p);
        c.FrameLookupFilial->titulo()->setText(QStringLiteral("Filial/Empresa"));
        c.frLookupFilial = c.FrameLookupFilial->frLookupFilial;
        celulaFilial = c.FrameLookupFilial;
    }
    c.frLookupFilial->bind(ds, d.campo("NumFilial"));
    if (d.pagar) {
        auto* f = new TFrame_LookupFornec(p);
        c.FrameParceiro = f;
        c.frLookupParceiro = f->frLookupFornec;
    } else {
        auto* f = new TFrame_LookupClient(p);
        c.FrameParceiro = f;
        c.frLookupParceiro = f->frLookupCliente;
    }
    c.frLookupParceiro->bind(ds, d.campoParceiro);
    c.FrameLookupPlaCon = new TFrame_LookupPlaCon(p);
    c.FrameLookupPlaCon->titulo()->setText(d.rotuloPlano);
    c.FrameLookupPlaCon->frLookupPlano->bind(ds, d.campo("NumPlano"));
    c.FrameLookupCCusto = new TFrame_LookupCCusto(p);
    c.FrameLookupCCusto->frLookupCCusto->bind(ds, d.campo("NumCC"));

    // The object name is frObs2 only on the insert editor, which is the one with parcelas; the
    // others name it frObs.
    c.frObs2 = ed.texto(op.parcelas ? QStringLiteral("frObs2") : QStringLiteral("frObs"), d.campo("Obs2"), 0);

    QGridLayout* g = ed.grade();
    QList<QWidget*> datas;
    if (op.datasTexto)
        datas = {Celula(p, QStringLiteral("Emissão"), c.frEmissaoTexto),
                 Celula(p, QStringLiteral("Vencimento"), c.frVencimentoTexto)};
    else
        datas = {Celula(p, QStringLiteral("Emissão"), c.frEmissao),
                 Celula(p, QStringLiteral("Vencimento"), c.frVencimento)};
    QList<QWidget*> documento = {Celula(p, QStringLiteral("Documento"), c.frDocumento)};
    if (c.frParcela) documento << Celula(p, QStringLiteral("Parcela"), c.frParcela);
    // Column 0 holds value, dates, document and settlement in rows 0 to 3. Column 1 holds branch,
    // partner, chart account and cost centre in the same rows. Rows 4 and 5 span both columns, and
    // row 6 takes either the instalment group or the amounts.
    g->addWidget(Linha(p, {Celula(p, QStringLiteral("Valor"), c.frValor)}), 0, 0);
    g->addWidget(Linha(p, datas), 1, 0);
    g->addWidget(Linha(p, documento), 2, 0);
    QList<QWidget*> quitacao;
    if (c.frQuitacao) quitacao << Celula(p, QStringLiteral("Quitação"), c.frQuitacao);
    if (op.quitacao && !d.campoCheque.isEmpty()) {
        // The cheque goes beside the settlement date, so the amounts' row leaves room for the bank.
        c.frCheque = new DBSpinEdit(p);
        c.frCheque->setObjectName(QStringLiteral("frCheque"));
        c.frCheque->setRange(0, 9999999);
        c.frCheque->setFixedWidth(100);
        c.frCheque->bind(ds, d.campoCheque);
        quitacao << Celula(p, QStringLiteral("Cheque"), c.frCheque);
    }
    if (!quitacao.isEmpty()) g->addWidget(Linha(p, quitacao), 3, 0);
    g->addWidget(celulaFilial, 0, 1);
    g->addWidget(c.FrameParceiro, 1, 1);
    g->addWidget(c.FrameLookupPlaCon, 2, 1);
    g->addWidget(c.FrameLookupCCusto, 3, 1);
    ed.coloca(ed.frNome, {}, 4, 0, 2, ed.Label3);
    ed.coloca(c.frObs2, QString(), 5, 0, 2);
    g->setColumnStretch(1, 1);

    QList<QWidget*> ordem = {c.frValor};
    if (c.frEmissao) ordem << c.frEmissao << c.frVencimento;
    ordem << c.frDocumento;
    if (c.frParcela) ordem << c.frParcela;
    // The simple branch box is disabled, so it gets a place in the tab order only when the full
    // branch frame is used.
    if (!op.filialSimples) ordem << c.frLookupFilial;
    ordem << c.frLookupParceiro << c.FrameLookupPlaCon->frLookupPlano << c.FrameLookupCCusto->frLookupCCusto
          << ed.frNome << c.frObs2;

    if (op.parcelas) {
        auto* grupo = new QGroupBox(QStringLiteral("Parcelas  Periodic."), p);
        grupo->setObjectName(QStringLiteral("GroupParcelas"));
        c.frQtdParcelas = new DBSpinEdit(grupo);
        c.frQtdParcelas->setObjectName(QStringLiteral("frQtdParcelas"));
        c.frQtdParcelas->setRange(1, 9999);
        c.frQtdParcelas->setToolTip(QStringLiteral("Quantidade de Parcelas"));
        c.frQtdParcelas->bind(ds, QStringLiteral("qParcelas"));
        c.frPeriodic = new DBSpinEdit(grupo);
        c.frPeriodic->setObjectName(QStringLiteral("frPeriodic"));
        c.frPeriodic->setRange(1, 999);
        c.frPeriodic->setToolTip(QStringLiteral(
            "Periodicidade dos próximos vencimentos (em dias), quando for mais de uma parcela."));
        c.frPeriodic->bind(ds, QStringLiteral("qPeriodic"));
        auto* h = new QHBoxLayout(grupo);
        h->setContentsMargins(6, 2, 6, 2);
        h->addWidget(c.frQtdParcelas);
        h->addWidget(c.frPeriodic);
        h->addStretch();
        g->addWidget(grupo, 6, 0);
        ordem << c.frQtdParcelas << c.frPeriodic;
    }

    if (op.quitacao) {
        c.frJuros = CriaValor(p, QStringLiteral("frJuros"), ds, d.campo("Juros"));
        if (!d.dicaJuros.isEmpty()) c.frJuros->setToolTip(d.dicaJuros);
        // When op.quitadoLigado is false, total and settled amount are unbound: FormShow and
        // recalculaTotal write them, and preparaQuitacao copies the settled amount into the
        // record. When it is true, both are bound, and Juros and the settled amount are disabled.
        c.frTotal =
            CriaValor(p, QStringLiteral("frTotal"), op.quitadoLigado ? ds : nullptr, d.campo("Total"));
        c.frTotal->setEnabled(false);
        c.frTotal->setFocusPolicy(Qt::NoFocus);
        c.frQuitado = CriaValor(p, d.nomeQuitado, op.quitadoLigado ? ds : nullptr, d.campoQuitado);
        if (op.quitadoLigado) {
            c.frJuros->setEnabled(false);
            c.frQuitado->setEnabled(false);
        }
        c.FrameLookupBancos = new TFrame_LookupBancos(p);
        c.FrameLookupBancos->frLookupBanco->bind(ds, d.campo("NumBanco"));
        QList<QWidget*> valores = {Celula(p, QStringLiteral("Desconto/Acréscimo"), c.frJuros),
                                   Celula(p, QStringLiteral("Total"), c.frTotal),
                                   Celula(p, d.rotuloQuitado, c.frQuitado)};
        // The settlement fields come last in the tab order, ahead of OK. Total is left out because
        // it cannot take focus.
        ordem.removeAll(c.frQuitacao);
        ordem << c.frQuitacao << c.frJuros << c.frQuitado << c.FrameLookupBancos->frLookupBanco;
        if (c.frCheque) ordem << c.frCheque;
        g->addWidget(Linha(p, valores), 6, 0);
        g->addWidget(c.FrameLookupBancos, 6, 1);
        // The lambdas capture a copy of c; recalculaTotal uses only the widget pointers, and the
        // copy shares those.
        AoSair(c.frValor, [c] { c.recalculaTotal(); });
        AoSair(c.frJuros, [c] { c.recalculaTotal(); });
    }
    // The empty stretching row keeps the rows above packed to the top.
    g->setRowStretch(7, 1);
    ordem << ed.BotaoOK;
    c.ordemFoco = ordem;
    ed.BotaoOK->setAutoDefault(true); // Enter on OK presses it

    // Focus by validation step.
    ed.focoEtapa(1, c.FrameLookupFilial ? c.frLookupFilial : nullptr);
    ed.focoEtapa(2, c.frLookupParceiro);
    ed.focoEtapa(3, c.FrameLookupPlaCon->frLookupPlano);
    ed.focoEtapa(4, c.FrameLookupCCusto->frLookupCCusto);
    ed.focoEtapa(5, c.frValor);
    ed.focoEtapa(6, c.frEmissao);
    ed.focoEtapa(7, c.frVencimento);
    ed.focoEtapa(8, ed.frNome);
    ed.focoEtapa(20, c.frQuitacao);
    ed.focoEtapa(21, c.frQuitado);
    ed.focoEtapa(22, c.FrameLookupBancos ? c.FrameLookupBancos->frLookupBanco : nullptr);
    return c;
}

// ---- receipt ----------------------------------------------------------------------------------

void ImprimeRecibo(QWidget* dono, const QString& classeRecibo, const QString& pergunta, const DadosRecibo& r)
{
    // Nothing happens unless the user answers Yes.
    if (DM->MyMessage(pergunta, QStringLiteral("YesNo"), dono, TipoMensagem::Confirmacao) != mrYes) return;
    const FabricaFormulario fabrica =
        classeRecibo.isEmpty() ? FabricaFormulario() : fabricaFormulario(classeRecibo);
    if (!fabrica) {
        DM->MyMessage(MsgReciboIndisponivel(), QStringLiteral("OK"), dono, TipoMensagem::Informacao);
        return;
    }
    // The form is parented to the owner's window. A dialog runs modally and is deleted afterwards;
    // any other widget is only shown and stays alive under that parent.
    QWidget* form = fabrica(dono ? dono->window() : nullptr);
    // The receipt form takes the entry through its properties (it fills the issuer itself).
    form->setProperty("nome", r.nome);
    form->setProperty("valor", QVariant::fromValue(r.valor));
    form->setProperty("referente", r.referente);
    form->setProperty("referente1", r.referente1);
    form->setProperty("data", r.data);
    form->setProperty("documento", r.documento.trimmed());
    if (auto* dlg = qobject_cast<QDialog*>(form))
        dlg->exec();
    else
        form->show();
    if (qobject_cast<QDialog*>(form)) delete form;
}

// ---- insert editor ----------------------------------------------------------------------------

TModeloConta_Inclui::TModeloConta_Inclui(const DefinicaoConta& d, QWidget* parent)
    : TModelo_Inclui(parent), conta_(d)
{
    setObjectName(d.formInclui);
    DeclaraCamposConta(*MemTable1, d, true);
    configura(DefinicaoEditorConta(d));
    OpcoesConta op;
    op.parcelas = true;
    campos = MontaConta(*this, d, op);
    // Both the field declaration and the editor configuration come before MontaConta, which binds
    // the controls to those fields.
    campos.FrameLookupFilial->AtivaFiltro(4); // FormShow: active real branches
    connect(campos.frLookupFilial, &DBLookupCombo::keyValueChanged, this, [this] {
        // While NovoRegistro sets the branch, this guard stops the change handler; NovoRegistro
        // then calls the handler itself, once the defaults are in place.
        if (!novoRegistro_) frLookupFilialChange();
    });
    AoSair(campos.FrameLookupPlaCon->frLookupPlano, [this] { Frame_LookupPlaConfrLookupPlanoExit(); });
}

bool TModeloConta_Inclui::focusNextPrevChild(bool proximo)
{
    return MoveFoco(this, campos.ordemFoco, proximo) || TModelo_Inclui::focusNextPrevChild(proximo);
}

// A new branch clears partner, chart account and cost centre to -1 and refilters them for that
// branch. A cleared branch (-1) is not refiltered.
void TModeloConta_Inclui::frLookupFilialChange()
{
    campos.frLookupParceiro->setKeyValue(-1);
    campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(-1);
    campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(-1);
    const qint64 filial = campos.frLookupFilial->keyValue();
    if (filial != -1) campos.filtraDependentes(QString::number(filial), QStringLiteral("Inclui"));
}

void TModeloConta_Inclui::Frame_LookupPlaConfrLookupPlanoExit()
{
    // On the insert editor the chosen account's standard history always replaces Obs1, even when
    // the standard history is empty.
    if (!MemTable1->active() || campos.FrameLookupPlaCon->frLookupPlano->keyValue() == -1) return;
    // The account's standard history replaces what was typed.
    const QString historico = campos.historicoPadrao();
    MemTable1->fieldByName(conta_.campo("Obs1"))->setAsString(historico);
}

void TModeloConta_Inclui::NovoRegistro()
{
    novoRegistro_ = true;
    TModelo_Inclui::NovoRegistro();
    const QDate hoje = QDate::currentDate();
    MemTable1->fieldByName(conta_.campo("NumFilial"))->setAsInteger(DM->vNumFilial);
    MemTable1->fieldByName(conta_.campo("NumTitulo"))->setAsInteger(0);
    MemTable1->fieldByName(conta_.campo("OrigParcial"))->setAsInteger(0);
    MemTable1->fieldByName(conta_.campo("NumBanco"))->setAsInteger(0);
    MemTable1->fieldByName(conta_.campo("Juros"))->setAsMoney(Money());
    MemTable1->fieldByName(conta_.campoQuitado)->setAsMoney(Money());
    MemTable1->fieldByName(conta_.campo("Emissao"))->setAsDate(hoje);
    MemTable1->fieldByName(conta_.campo("Vencimento"))->setAsDate(hoje);
    MemTable1->fieldByName(QStringLiteral("qParcelas"))->setAsInteger(1);
    // A new entry starts as one instalment with a 30-day periodicity, dated today, with zero key,
    // interest, amount settled, bank and cheque.
    MemTable1->fieldByName(QStringLiteral("qPeriodic"))->setAsInteger(30);
    if (!conta_.campoCheque.isEmpty()) MemTable1->fieldByName(conta_.campoCheque)->setAsInteger(0);
    campos.frLookupFilial->setKeyValue(DM->vNumFilial);
    novoRegistro_ = false;
    frLookupFilialChange();
    // The previous save's partner, chart account and cost centre are offered again only when the
    // branch is the one they were saved under; for any other branch they stay cleared.
    if (DM->vNumFilial == vRepeteFilial) {
        campos.frLookupParceiro->setKeyValue(vRepeteParceiro);
        campos.FrameLookupPlaCon->frLookupPlano->setKeyValue(vRepetePlano);
        campos.FrameLookupCCusto->frLookupCCusto->setKeyValue(vRepeteCCusto);
    }
    campos.frValor->setFocus(Qt::OtherFocusReason);
}

void TModeloConta_Inclui::PreparaGravacao()
{
    // Pushes what the controls hold into the record before it is switched to edit and the
    // partner's name is copied.
    DSinclui->updateRecord();
    if (MemTable1->state() == TableState::Browse) MemTable1->edit();
    campos.copiaNomeParceiro(*MemTable1);
}

void TModeloConta_Inclui::RegistroGravado()
{
    // Remembered for the next NovoRegistro. The 64-bit keys are narrowed to int.
    vRepeteParceiro = int(campos.frLookupParceiro->keyValue());
    vRepetePlano = int(campos.FrameLookupPlaCon->frLookupPlano->keyValue());
    vRepeteCCusto = int(campos.FrameLookupCCusto->frLookupCCusto->keyValue());
    vRepeteFilial = int(campos.frLookupFilial->keyValue());
}

// ---- edit editor ------------------------------------------------------------------------------

TModeloConta_Altera::TModeloConta_Altera(const DefinicaoConta& d, QWidget* parent)
    : TModelo_Altera(parent), conta_(d)
{
    setObjectName(d.formAltera);
    configura(DefinicaoEditorConta(d));
    OpcoesConta op;
    op.parcela = true;
    campos = MontaConta(*this, d, op);
    // Unlike the insert editor, every branch change here refilters at once, without clearing the
    // chosen partner, account or cost centre.
    campos.FrameLookupFilial->AtivaFiltro(5);
    frNumero->bind(DSaltera, d.campoChave);
    connect(campos.frLookupFilial, &DBLookupCombo::keyValueChanged, this, [this] { frLookupFilialChange(); });
    AoSair(campos.FrameLookupPlaCon->frLookupPlano, [this] { Frame_LookupPlaConfrLookupPlanoExit(); });
}

bool TModeloConta_Altera::focusNextPrevChild(bool proximo)
{
    return MoveFoco(this, campos.ordemFoco, proximo) || TModelo_Altera::focusNextPrevChild(proximo);
}

void TModeloConta_Altera::FormShow()
{
    MemTable* t = DSaltera->dataSet();
    if (!t || !t->active() || t->isEmpty()) return;
    // Refilters for the entry's own branch while keeping its choices, so an entry opened on
    // another branch shows its values.
    campos.refiltraMantendoEscolhas(t->fieldByName(conta_.campo("NumFilial"))->asString());
}

void TModeloConta_Altera::frLookupFilialChange()
{
    const qint64 filial = campos.frLookupFilial->keyValue();
    if (filial != -1) campos.filtraDependentes(QString::number(filial), QStringLiteral("Altera"));
}

void TModeloConta_Altera::Frame_LookupPlaConfrLookupPlanoExit()
{
    MemTable* t = DSaltera->dataSet();
    // Unlike the insert editor, the standard history is filled in only when the history box is
    // empty.
    if (!t || !t->active() || !frNome->text().trimmed().isEmpty()) return;
    if (campos.FrameLookupPlaCon->frLookupPlano->keyValue() == -1) return;
    if (t->state() == TableState::Browse) t->edit();
    t->fieldByName(conta_.campo("Obs1"))->setAsString(campos.historicoPadrao());
}

void TModeloConta_Altera::PreparaGravacao()
{
    MemTable* t = DSaltera->dataSet();
    DSaltera->updateRecord();
    if (t->state() == TableState::Browse) t->edit();
    campos.copiaNomeParceiro(*t);
}

// ---- single settlement ------------------------------------------------------------------------

TModeloConta_Quita1::TModeloConta_Quita1(const DefinicaoConta& d, QWidget* parent)
    : TModelo_Altera(parent), conta_(d)
{
    setObjectName(d.formQuita1);
    configura(DefinicaoEditorConta(d));
    OpcoesConta op;
    op.parcela = true;
    op.datasTexto = true;
    op.filialSimples = true;
    op.quitacao = true;
    campos = MontaConta(*this, d, op);
    // The entry's value cannot be changed when settling it.
    campos.frValor->setEnabled(false);
    frNumero->bind(DSaltera, d.campoChave);
}

bool TModeloConta_Quita1::focusNextPrevChild(bool proximo)
{
    return MoveFoco(this, campos.ordemFoco, proximo) || TModelo_Altera::focusNextPrevChild(proximo);
}

void TModeloConta_Quita1::FormShow()
{
    MemTable* t = DSaltera->dataSet();
    if (!t || !t->active() || t->isEmpty()) return;
    // Only active accounts of the entry's branch (or of branch 0) take money in.
    campos.refiltraMantendoEscolhas(t->fieldByName(conta_.campo("NumFilial"))->asString());
    const Money valor = t->fieldByName(conta_.campo("Valor"))->asMoney();
    // The total and the settled amount start at the entry's value, which makes a full settlement
    // the default.
    campos.frTotal->setText(DBCalcEdit::formatted(valor));
    campos.frQuitado->setText(DBCalcEdit::formatted(valor));
}

void TModeloConta_Quita1::BotaoOKClick()
{
    MemTable* t = DSaltera->dataSet();
    if (!t || !t->active()) return;
    try {
        // The partial-settlement question comes before anything is written, so answering No leaves
        // the record untouched.
        if (!campos.confirmaParcial(this)) return;
        DSaltera->updateRecord();
        campos.preparaQuitacao(*t);
        GravaDados(*t, conta_.flag, objectName(), true);
        ContaVersao(*t); // the row stays listed until the next search
        // The settled entry cannot be sent again from this form.
        Panel1->setEnabled(false);
        BotaoOK->setEnabled(false);
        if (!conta_.classeRecibo.isEmpty()) {
            DadosRecibo r;
            r.data = t->fieldByName(conta_.campo("Quitacao"))->asDate();
            r.referente = t->fieldByName(conta_.campo("Obs1"))->asString();
            r.referente1 = t->fieldByName(conta_.campo("Obs2"))->asString();
            r.valor = campos.frQuitado->value();
            r.nome = campos.frLookupParceiro->displayText();
            r.documento = campos.frDocumento->text();
            ImprimeRecibo(this, conta_.classeRecibo,
                          QStringLiteral("Quitação efetuada com sucesso.\rDeseja imprimir um recibo ?"), r);
        }
        modeloBotaoOKClick();
    } catch (const std::exception& e) {
        mostraErro(e);
        // The record goes back into edit, and focus moves to the step the checks stopped at.
        EditaDeNovo(*t, true);
        // Branch, value and dates cannot be changed here: their steps move no focus.
        const int etapa = conta_.vEtapa ? *conta_.vEtapa : 0;
        if (etapa != 1 && etapa != 5 && etapa != 6 && etapa != 7) focaEtapa();
    }
}

// ---- batch settlement -------------------------------------------------------------------------

TModeloConta_Quita2::TModeloConta_Quita2(const DefinicaoConta& d, QWidget* parent)
    : QDialog(parent), frQtd(new QLineEdit(this)), frTotal(new DBCalcEdit(this)),
      frQuitacao(new DBDateEdit(this)), FrameLookupBancos(new TFrame_LookupBancos(this)),
      BotaoOK(new QPushButton(QStringLiteral("OK"), this)),
      BotaoFechar(new QPushButton(QStringLiteral("Fechar"), this)), MemQuitacao(new MemTable(this)), conta_(d)
{
    setObjectName(d.formQuita2);
    setWindowTitle(d.captionLote);
    // Only a title bar is requested, so the window has no close button; the dialog is left through
    // OK or Fechar.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    new EnterAsTab(this);
    frQtd->setObjectName(QStringLiteral("frQtd"));
    frQtd->setEnabled(false);
    frQtd->setAlignment(Qt::AlignRight);
    frQtd->setFixedWidth(80);
    frTotal->setObjectName(QStringLiteral("frTotal"));
    frTotal->setEnabled(false);
    frTotal->setFixedWidth(120);
    frQuitacao->setObjectName(QStringLiteral("frQuitacao"));
    frQuitacao->setFixedWidth(120);
    MemQuitacao->setObjectName(QStringLiteral("MemQuitacao"));
    BotaoOK->setObjectName(QStringLiteral("BotaoOK"));
    BotaoOK->setToolTip(QStringLiteral("Efetiva a quitação dos lançamentos."));
    BotaoOK->setAutoDefault(true);
    BotaoFechar->setObjectName(QStringLiteral("BotaoFechar"));
    BotaoFechar->setAutoDefault(false);

    auto* selecionados = new QGroupBox(QStringLiteral(" Lançamentos selecionados: "), this);
    auto* hs = new QHBoxLayout(selecionados);
    hs->addWidget(Celula(selecionados, QStringLiteral("Quantidade"), frQtd));
    hs->addWidget(Celula(selecionados, QStringLiteral("Valor Total"), frTotal));
    hs->addStretch();
    auto* dados = new QGroupBox(
        QStringLiteral(" Os lançamentos selecionados serão quitados com as seguintes informações: "), this);
    auto* hd = new QHBoxLayout(dados);
    hd->addWidget(Celula(dados, QStringLiteral("Quitação"), frQuitacao), 0, Qt::AlignTop);
    FrameLookupBancos->setParent(dados);
    hd->addWidget(FrameLookupBancos, 1, Qt::AlignTop);
    if (!d.campoCheque.isEmpty()) {
        frCheque = new DBSpinEdit(dados);
        frCheque->setObjectName(QStringLiteral("frCheque"));
        frCheque->setRange(0, 9999999);
        hd->addWidget(Celula(dados, QStringLiteral("Cheque"), frCheque), 0, Qt::AlignTop);
    }
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BotaoOK);
    botoes->addWidget(BotaoFechar);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(selecionados);
    lay->addWidget(dados);
    lay->addLayout(botoes);
    resize(560, sizeHint().height());

    connect(BotaoOK, &QPushButton::clicked, this, [this] {
        // OK acts only when ValidaDigitacao accepts the dialog's input.
        if (ValidaDigitacao(this)) BotaoOKClick();
    });
    connect(BotaoFechar, &QPushButton::clicked, this, [this] { BotaoFecharClick(); });
}

// The caller gives the number and total of the selected entries, which are only shown.
void TModeloConta_Quita2::defineSelecao(int quantidade, Money total)
{
    frQtd->setText(QString::number(quantidade));
    frTotal->setText(DBCalcEdit::formatted(total));
}

void TModeloConta_Quita2::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // FormShow runs on the first show only, but the dialog is re-centred on its parent's window
    // each time it is shown.
    if (!mostrado_) {
        mostrado_ = true;
        FormShow();
    }
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
}

bool TModeloConta_Quita2::focusNextPrevChild(bool proximo)
{
    QList<QWidget*> ordem = {frQuitacao, FrameLookupBancos->frLookupBanco};
    if (frCheque) ordem << frCheque;
    ordem << BotaoOK << BotaoFechar;
    return MoveFoco(this, ordem, proximo) || QDialog::focusNextPrevChild(proximo);
}

void TModeloConta_Quita2::FormShow()
{
    // Lists the banks of the current session branch with no bank chosen, and proposes today as the
    // settlement date.
    FrameLookupBancos->AtivaFiltro(QString::number(DM->vNumFilial), QStringLiteral("Inclui"));
    FrameLookupBancos->frLookupBanco->setKeyValue(-1);
    frQuitacao->setDate(QDate::currentDate());
    frQuitacao->setFocus(Qt::OtherFocusReason);
}

void TModeloConta_Quita2::PreparaQuitacao()
{
    // Only rows marked qSelecao are edited. The filter is still on when the method returns, so the
    // table then exposes only the selected rows.
    MemQuitacao->setFiltered(false);
    MemQuitacao->setFilter(QStringLiteral("qSelecao = True"));
    MemQuitacao->setFiltered(true);
    const qint64 banco = FrameLookupBancos->frLookupBanco->keyValue();
    const QDate data = frQuitacao->date();
    MemQuitacao->first();
    while (!MemQuitacao->eof()) {
        MemQuitacao->edit();
        MemQuitacao->fieldByName(conta_.campo("NumBanco"))->setAsLargeInt(banco);
        MemQuitacao->fieldByName(conta_.campo("Quitacao"))->setAsDate(data);
        if (frCheque) MemQuitacao->fieldByName(conta_.campoCheque)->setAsInteger(frCheque->value());
        MemQuitacao->post();
        MemQuitacao->next();
    }
}

void TModeloConta_Quita2::BotaoOKClick()
{
    try {
        // tag_ records which group of checks was running, so the error handler knows where to put
        // focus. Step 1 covers the date checks and focuses the date; any later failure, server
        // errors included, focuses the bank.
        tag_ = 1;
        const QDate data = frQuitacao->date();
        if (!data.isValid()) throw Error(QStringLiteral("A data da quitação precisa ser informada."));
        // The date may not be before v1Emissao, when that is set, nor more than 30 days after
        // today: today plus 30 days passes, today plus 31 fails.
        if (v1Emissao.isValid() && data < v1Emissao)
            throw Error(QStringLiteral(
                "A data da quitação não pode ser anterior à emissão das contas selecionadas."));
        if (data > QDate::currentDate().addDays(30))
            throw Error(QStringLiteral("A data da quitação não pode ser muito superior à data atual."));
        tag_ = 2;
        // A bank counts as missing when its key is -1 or when the combo shows no text.
        if (FrameLookupBancos->frLookupBanco->keyValue() == -1 ||
            FrameLookupBancos->frLookupBanco->displayText().isEmpty())
            throw Error(QStringLiteral("A conta bancária precisa ser informada."));
        // A batch whose rows could not all be marked is not sent: it would settle the wrong set.
        try {
            PreparaQuitacao();
        } catch (const std::exception& e) {
            throw Error(QStringLiteral("Ocorreu um erro na preparação dos dados para quitação.\r") +
                        TextoErro(e));
        }
        AtualizaDados(*MemQuitacao, conta_.flagLote, objectName(), false);
        DM->MsgSucesso(QStringLiteral("Quitação realizada com sucesso."));
        // Closes the dialog as Accepted only after the server has taken the batch.
        accept();
    } catch (const std::exception& e) {
        DM->MyMessage(TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        if (tag_ == 1)
            frQuitacao->setFocus(Qt::OtherFocusReason);
        else
            FrameLookupBancos->frLookupBanco->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace orv
