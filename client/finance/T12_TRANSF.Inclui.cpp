/*
 * Insert editor of bank transfers, plus the pieces the edit editor reuses: the save definition,
 * the construction of the shared controls and the amount limit check. MontaTransf places date,
 * debit and credit account lookups, amount, cheque number and two description lines on an editor's
 * grid and pairs save steps 1 to 5 with their controls. ConfereLimiteValor sets the step to 4, the
 * amount's step, before it throws. Two event filters keep the cheque box from stepping and warn
 * when the amount box is left above the limit.
 */
#include "finance/T12_TRANSF.Inclui.h"

#include "finance/FuncTAB_TRANSF.h"
#include "registers/Frame.LookupBancos.h"
#include "server/DataModule.h"
#include "widgets/DBLookupCombo.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

namespace orv {

namespace {

// The limit in whole units, the same figure MsgValorMaximo states.
const Money kValorMaximo = Money::fromInt(999999999);

QString MsgValorMaximo()
{
    return QStringLiteral("O valor não pode ser superior a 999.999.999,00.");
}

// The cheque number is typed, never stepped: arrow keys and the wheel leave it alone.
class SemSetas : public QObject
{
public:
    using QObject::QObject;

protected:
    // Returning true swallows the event, so arrows, page keys and the wheel never change the
    // value; every other event goes on.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            if (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown)
                return true;
        } else if (e->type() == QEvent::Wheel) {
            return true;
        }
        return QObject::eventFilter(o, e);
    }
};

// Leaving the amount box with more than the limit says so and keeps the focus there.
class LimiteAoSair : public QObject
{
public:
    // Parented to the field, the filter is deleted with it.
    explicit LimiteAoSair(DBCalcEdit* campo) : QObject(campo), campo_(campo) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // avisando_ blocks a second warning while the first is being shown, since the message
        // window can itself take the focus away.
        if (e->type() == QEvent::FocusOut && campo_->value() > kValorMaximo && !avisando_) {
            avisando_ = true;
            if (DM)
                DM->MyMessage(MsgValorMaximo(), QStringLiteral("OK"), campo_->window(), TipoMensagem::Erro);
            campo_->setFocus(Qt::OtherFocusReason);
            avisando_ = false;
        }
        // The focus-out still passes on after the focus is set back.
        return QObject::eventFilter(o, e);
    }

private:
    DBCalcEdit* campo_;
    bool avisando_ = false;
};

// Makes a bank lookup frame on the editor's panel, with its title, bound to one field of the
// editor's source.
TFrame_LookupBancos* FrameBanco(TModeloEditor& ed, const char* nome, const QString& titulo,
                                const QString& campo)
{
    auto* f = new TFrame_LookupBancos(ed.Panel1);
    f->setObjectName(QLatin1String(nome));
    f->titulo()->setText(titulo);
    f->frLookupBanco->bind(ed.fonte(), campo);
    return f;
}

} // namespace

DefinicaoEditor DefinicaoTransf()
{
    DefinicaoEditor d;
    // The same flag, key and validation serve both transfer editors.
    d.flag = 12;
    d.campoChave = QStringLiteral("T12_NumTransf");
    d.campoNome = QStringLiteral("T12_Obs1");
    d.rotuloNome = QStringLiteral("Descrição da Tranferência");
    d.tamanhoNome = 60;
    d.caixaNome = CharCase::Normal;
    d.valida = FuncTAB_TRANSF::ValidaRegistro;
    // The definition holds the address of FuncTAB_TRANSF::vEtapa, the variable ConfereLimiteValor
    // sets.
    d.etapa = &FuncTAB_TRANSF::vEtapa;
    return d;
}

CamposTransf MontaTransf(TModeloEditor& ed)
{
    CamposTransf c;
    c.frData = new DBDateEdit(ed.Panel1);
    c.frData->setObjectName(QStringLiteral("frData"));
    c.frData->bind(ed.fonte(), QStringLiteral("T12_Data"));
    ed.coloca(c.frData, QStringLiteral("Data"), 0, 0);

    c.Frame_LookupBancosDEB =
        FrameBanco(ed, "Frame_LookupBancosDEB", QStringLiteral("Conta Bancária - Débito"),
                   QStringLiteral("T12_NumBanco_D"));
    // Each lookup frame spans both columns, on rows 1 and 2.
    ed.colocaSemRotulo(c.Frame_LookupBancosDEB, 1, 0, 2);
    c.Frame_LookupBancosCRE =
        FrameBanco(ed, "Frame_LookupBancosCRE", QStringLiteral("Conta Bancária - Crédito"),
                   QStringLiteral("T12_NumBanco_C"));
    ed.colocaSemRotulo(c.Frame_LookupBancosCRE, 2, 0, 2);

    c.frTotal = new DBCalcEdit(ed.Panel1);
    c.frTotal->setObjectName(QStringLiteral("frTotal"));
    // No length limit: the shown amount carries thousands separators; the value limit is checked.
    c.frTotal->bind(ed.fonte(), QStringLiteral("T12_Total"));
    c.frTotal->installEventFilter(new LimiteAoSair(c.frTotal));
    ed.coloca(c.frTotal, QStringLiteral("Valor"), 3, 0);

    c.frCheque = new DBSpinEdit(ed.Panel1);
    c.frCheque->setObjectName(QStringLiteral("frCheque"));
    // Cheque numbers run from 0 to 9999999; with no buttons and SemSetas installed they can only
    // be typed.
    c.frCheque->setRange(0, 9999999);
    c.frCheque->setButtonSymbols(QAbstractSpinBox::NoButtons);
    c.frCheque->installEventFilter(new SemSetas(c.frCheque));
    c.frCheque->bind(ed.fonte(), QStringLiteral("T12_Cheque"));
    ed.coloca(c.frCheque, QStringLiteral("Cheque"), 3, 1);

    // The description frNome, with Label3 as its label, takes row 4 across both columns; the
    // second line takes row 5.
    ed.coloca(ed.frNome, {}, 4, 0, 2, ed.Label3);
    c.frObs2 = ed.texto(QStringLiteral("frObs2"), QStringLiteral("T12_Obs2"), 60);
    ed.colocaSemRotulo(c.frObs2, 5, 0, 2);
    ed.grade()->setColumnStretch(0, 1);
    ed.grade()->setColumnStretch(1, 1);
    // The stretch goes to row 6, below the last control, so extra height stays under the fields.
    ed.grade()->setRowStretch(6, 1);

    // focoEtapa pairs step numbers with controls: 1 date, 2 debit account, 3 credit account, 4
    // amount, 5 description.
    ed.focoEtapa(1, c.frData);
    ed.focoEtapa(2, c.Frame_LookupBancosDEB->frLookupBanco);
    ed.focoEtapa(3, c.Frame_LookupBancosCRE->frLookupBanco);
    ed.focoEtapa(4, c.frTotal);
    ed.focoEtapa(5, ed.frNome);
    return c;
}

void ConfereLimiteValor(const CamposTransf& c)
{
    if (c.frTotal->value() > kValorMaximo) {
        FuncTAB_TRANSF::vEtapa = 4;
        throw Error(MsgValorMaximo());
    }
}

TFormT12_TRANSF_Inclui::TFormT12_TRANSF_Inclui(QWidget* parent) : TModelo_Inclui(parent)
{
    setObjectName(QStringLiteral("FormT12_TRANSF_Inclui"));
    // The in-memory row: key, the two account numbers, date, two descriptions of 60 characters,
    // amount, cheque and version.
    MemTable1->addField(QStringLiteral("T12_NumTransf"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T12_NumBanco_D"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T12_NumBanco_C"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T12_Data"), FieldType::Date);
    MemTable1->addField(QStringLiteral("T12_Obs1"), FieldType::String, 60);
    MemTable1->addField(QStringLiteral("T12_Obs2"), FieldType::String, 60);
    MemTable1->addField(QStringLiteral("T12_Total"), FieldType::Money);
    MemTable1->addField(QStringLiteral("T12_Cheque"), FieldType::Integer);
    MemTable1->addField(QStringLiteral("T12_Versao"), FieldType::Integer);
    configura(DefinicaoTransf());
    campos = MontaTransf(*this);
    frData = campos.frData;
    Frame_LookupBancosDEB = campos.Frame_LookupBancosDEB;
    Frame_LookupBancosCRE = campos.Frame_LookupBancosCRE;
    frTotal = campos.frTotal;
    frCheque = campos.frCheque;
    frObs2 = campos.frObs2;
    // FormShow runs here once to fill the two account lookups.
    FormShow();
}

void TFormT12_TRANSF_Inclui::FormShow()
{
    // A transfer belongs to no branch: the active accounts of every branch are offered.
    Frame_LookupBancosDEB->AtivaFiltro(QString(), QStringLiteral("Relat"));
    Frame_LookupBancosCRE->AtivaFiltro(QString(), QStringLiteral("Relat"));
}

void TFormT12_TRANSF_Inclui::NovoRegistro()
{
    // The defaults come after the base has started the new row: today's date, cheque 0, and the
    // focus on the date.
    TModelo_Inclui::NovoRegistro();
    MemTable1->fieldByName(QStringLiteral("T12_Data"))->setAsDate(QDate::currentDate());
    MemTable1->fieldByName(QStringLiteral("T12_Cheque"))->setAsInteger(0);
    frData->setFocus(Qt::OtherFocusReason);
}

void TFormT12_TRANSF_Inclui::PreparaGravacao()
{
    ConfereLimiteValor(campos);
}

} // namespace orv
