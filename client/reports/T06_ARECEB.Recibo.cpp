/*
 * Lets the user type in a receipt, or pick an already received account to fill it, and prints it
 * from the on-screen boxes. The constructor builds three filter groups (issuer data, a button that
 * opens the received-accounts query, and the receipt data) and a detail band whose named elements
 * are filled only at print time. FormActivate reloads the issuer boxes from DM each time the form
 * is shown or becomes active. Validacao loads a table whose rows decide only how many receipts
 * print. ppReport1BeforePrint sizes the band for one or two receipts per page, and the detail
 * callback copies the boxes into the elements.
 */
#include "reports/T06_ARECEB.Recibo.h"

#include "core/FormRegistry.h"
#include "dataset/MemTable.h"
#include "finance/FuncVAL_EXTENS.h"
#include "finance/T06_RECEBI.Consul.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace orv {

using namespace rel;

namespace {

// Creates a line edit owned by pai, named so it can be found by object name; maximo caps how many
// characters the user can type.
QLineEdit* campo(QWidget* pai, const char* nome, int maximo)
{
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(maximo);
    return e;
}

// Prefix for every database error shown by this form; the text of the caught exception is appended
// after it.
const QString ErroBanco = QStringLiteral("Ocorreu um erro no acesso ao banco de dados.\rMensagem original: ");

} // namespace

TFormT06_ARECEB_Recibo::TFormT06_ARECEB_Recibo(QWidget* parent) : TModeloRelatorio(parent)
{
    setObjectName(QStringLiteral("FormT06_ARECEB_Recibo"));
    setWindowTitle(QStringLiteral("Emissão do Recibo"));

    // The issuer boxes are filled from the branch values kept in DM (see FormActivate), but they
    // stay editable, so what prints is whatever the boxes hold.
    auto* emitente =
        new QGroupBox(QStringLiteral(" Dados do Emitente (informações gravadas no cadastro de filiais) "));
    emitente->setObjectName(QStringLiteral("GroupBox1"));
    auto* fe = new QFormLayout(emitente);
    frEmitente = campo(emitente, "frEmitente", 40);
    frCNPJ = campo(emitente, "frCNPJ", 40);
    frCidade = campo(emitente, "frCidade", 40);
    fe->addRow(QStringLiteral("Emitente"), frEmitente);
    fe->addRow(QStringLiteral("CPF/CNPJ"), frCNPJ);
    fe->addRow(QStringLiteral("Cidade"), frCidade);
    adicionaFiltro(emitente);

    // Opens the received-accounts query; a chosen row is copied into the receipt boxes by
    // BotaoConsultaClick.
    BotaoConsulta =
        new QPushButton(QStringLiteral("Clique aqui para emitir um recibo a partir de uma conta recebida "));
    BotaoConsulta->setObjectName(QStringLiteral("BotaoConsulta"));
    BotaoConsulta->setAutoDefault(false);
    BotaoConsulta->setMinimumHeight(32);
    adicionaFiltro(BotaoConsulta);

    auto* dados = new QGroupBox;
    dados->setObjectName(QStringLiteral("GroupBox2"));
    auto* fd = new QFormLayout(dados);
    frNome = campo(dados, "frNome", 50);
    frValor = new DBCalcEdit(dados);
    frValor->setObjectName(QStringLiteral("frValor"));
    frValor->setMaxLength(13);
    // The amount starts at 1 and the date below at today, so a receipt can be printed without
    // picking an account.
    frValor->setValue(Money::fromInt(1));
    frReferente = campo(dados, "frReferente", 60);
    frReferente1 = campo(dados, "frReferente1", 60);
    frData = new DBDateEdit(dados);
    frData->setObjectName(QStringLiteral("frData"));
    frData->setDate(QDate::currentDate());
    frObs1 = campo(dados, "frObs1", 60);
    frObs2 = campo(dados, "frObs2", 60);
    Check2Recibos = new QCheckBox(QStringLiteral("Emitir 2 recibos por folha"), dados);
    Check2Recibos->setObjectName(QStringLiteral("Check2Recibos"));
    // Checked by default; ppReport1BeforePrint and Validacao both read this box, so it changes
    // both the band height and the number of rows.
    Check2Recibos->setChecked(true);
    fd->addRow(QStringLiteral("Recebi de"), frNome);
    fd->addRow(QStringLiteral("a importância de "), frValor);
    fd->addRow(QStringLiteral("Referente a"), frReferente);
    fd->addRow(QString(), frReferente1);
    fd->addRow(QStringLiteral("em"), frData);
    fd->addRow(QStringLiteral("Observações"), frObs1);
    fd->addRow(QString(), frObs2);
    fd->addRow(QString(), Check2Recibos);
    adicionaFiltro(dados);

    // Spreadsheet export is hidden and disabled, leaving only the printed receipt.
    BotaoExcel->hide();
    BotaoExcel->setEnabled(false);
    connect(BotaoConsulta, &QPushButton::clicked, this, &TFormT06_ARECEB_Recibo::BotaoConsultaClick);
    resize(640, 600);

    // Layout: no page header or footer; the detail band is the receipt.
    ppReport1.cabecalhoPagina.visivel = false;
    ppReport1.rodapePagina.visivel = false;
    // Validacao sets the page limit to 1 again before each run.
    ppReport1.limitePaginas = 1;
    Banda& d = ppReport1.detalhe;
    d.altura = 130;
    const Fonte normal;
    // ppMoldura is named so ppReport1BeforePrint can find it and set its height to 125 for two
    // receipts or 225 for one.
    Elemento moldura = Retangulo(0, 0, 186, 125, 1.5);
    moldura.nome = QStringLiteral("ppMoldura");
    d.adiciona(moldura);
    d.adiciona(Texto(QStringLiteral("ppTitulo"), 0, 8, QStringLiteral("===  R E C I B O  ==="),
                     Fonte().tamanho(14).bold(), 186, Alinhamento::Centro));
    d.adiciona(Texto(QString(), 6, 24, QStringLiteral("Recebemos de "), normal));
    Elemento nome = Texto(QStringLiteral("ppNome"), 34, 24, QString(), Fonte().bold(), 148);
    // cortaTexto is set here and on ppExtenso2, the two elements that get a trail of 80 asterisks
    // appended at print time.
    nome.cortaTexto = true;
    d.adiciona(nome);
    d.adiciona(Texto(QString(), 6, 32, QStringLiteral("a importância de"), normal));
    d.adiciona(
        Texto(QStringLiteral("ppValor"), 120, 32, QString(), Fonte().bold(), 62, Alinhamento::Direita));
    // The amount in words spans two elements: ppExtenso1 opens with "(" and ppExtenso2 ends with
    // the asterisks.
    d.adiciona(Texto(QStringLiteral("ppExtenso1"), 6, 40, QString(), normal, 176));
    Elemento ext2 = Texto(QStringLiteral("ppExtenso2"), 6, 45, QString(), normal, 176);
    ext2.cortaTexto = true;
    d.adiciona(ext2);
    d.adiciona(Texto(QString(), 6, 55, QStringLiteral("Referente a "), normal));
    d.adiciona(Texto(QStringLiteral("ppReferente"), 34, 55, QString(), normal, 148));
    d.adiciona(Texto(QStringLiteral("ppReferente1"), 34, 60, QString(), normal, 148));
    d.adiciona(Texto(QStringLiteral("ppObs1"), 6, 68, QString(), normal, 176));
    d.adiciona(Texto(QStringLiteral("ppObs2"), 6, 73, QString(), normal, 176));
    d.adiciona(Texto(QStringLiteral("ppData"), 0, 84, QString(), normal, 186, Alinhamento::Centro));
    d.adiciona(Linha(48, 104, 90, 0.75));
    d.adiciona(
        Texto(QStringLiteral("ppEmpresa"), 0, 106, QString(), Fonte().bold(), 186, Alinhamento::Centro));
    d.adiciona(Texto(QStringLiteral("ppCNPJ"), 0, 111, QString(), normal, 186, Alinhamento::Centro));
    // Every detail band print goes through this callback, which overwrites the named texts from
    // the current box values.
    d.antesDeImprimir = [this](Banda& b, const Contexto& c) { ppReport1DetailBand1BeforePrint(b, c); };
}

void TFormT06_ARECEB_Recibo::showEvent(QShowEvent* e)
{
    // The base handler runs first; FormActivate then refreshes the issuer boxes.
    TModeloRelatorio::showEvent(e);
    FormActivate();
}

void TFormT06_ARECEB_Recibo::changeEvent(QEvent* e)
{
    TModeloRelatorio::changeEvent(e);
    // Also refreshes when the window regains activation, so DM values changed while the form was
    // inactive are picked up.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void TFormT06_ARECEB_Recibo::FormActivate()
{
    try {
        // Returns without touching the boxes when DM or its branch lookup table is missing or not
        // open.
        if (!DM || !DM->MemFilial_Look || !DM->MemFilial_Look->active()) return;
        // The boxes are filled only when the current branch number is found in the lookup table;
        // the texts themselves come from DM's v-prefixed values, not from fields of the located
        // row.
        if (DM->MemFilial_Look->locate(QStringLiteral("T00_NumFilial"), DM->vNumFilial)) {
            frEmitente->setText(DM->vEmitente);
            frCidade->setText(DM->vCidade);
            frCNPJ->setText(DM->vCNPJ);
        }
    } catch (const std::exception& e) {
        // A database error is reported and then closes the form.
        DM->MyMessage(ErroBanco + TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        close();
    }
}

void TFormT06_ARECEB_Recibo::BotaoConsultaClick()
{
    // Modal dialog on the stack; the boxes are filled only when it is accepted and its table is
    // open and not empty, from that table's current row.
    TFormT06_RECEBI_Consul dlg(this);
    if (dlg.exec() == QDialog::Accepted && dlg.MemTable1->active() && !dlg.MemTable1->isEmpty()) {
        MemTable& t = *dlg.MemTable1;
        // T06_Obs1 and T06_Obs2 go to the two Referente lines, not to the Obs boxes; T06_Documento
        // goes to setDocumento, which may write frObs1.
        Preenche(t.fieldByName(QStringLiteral("T04_Cliente"))->asString(),
                 t.fieldByName(QStringLiteral("T06_Recebido"))->asMoney(),
                 t.fieldByName(QStringLiteral("T06_Obs1"))->asString(),
                 t.fieldByName(QStringLiteral("T06_Obs2"))->asString(),
                 t.fieldByName(QStringLiteral("T06_Quitacao"))->asDate(),
                 t.fieldByName(QStringLiteral("T06_Documento"))->asString());
        frNome->setFocus();
    }
    // Runs whatever the dialog returned, so the issuer boxes are reloaded from DM after every
    // query.
    FormActivate();
}

void TFormT06_ARECEB_Recibo::Preenche(const QString& nome, Money valor, const QString& referente,
                                      const QString& referente1, const QDate& data, const QString& documento)
{
    setNome(nome);
    frValor->setValue(valor);
    setReferente(referente);
    setReferente1(referente1);
    setData(data);
    setDocumento(documento);
}

bool TFormT06_ARECEB_Recibo::Validacao()
{
    try {
        // The wait cursor is restored on both the success path and the catch path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (DM->MemConfig && DM->MemConfig->active()) DM->MemConfig->first();
        ppReport1.limitePaginas = 1;
        RelMemTable->close();
        // Fills RelMemTable. If it is still not open afterwards, the thrown error is reported
        // through the catch below and false is returned.
        ConsultaDados(*RelMemTable, 3, QString(), false, windowTitle());
        if (!RelMemTable->active()) throw Error(QStringLiteral("Configurações do sistema não encontradas."));
        // The printed texts come from the boxes; the table only says how many receipts print.
        if (Check2Recibos->isChecked()) {
            // One blank row is appended to whatever the query returned, so the detail band prints
            // one extra receipt with the same texts.
            RelMemTable->append();
            RelMemTable->post();
        }
        ppReport1.dados = RelMemTable;
        QApplication::restoreOverrideCursor();
        return true;
    } catch (const std::exception& e) {
        QApplication::restoreOverrideCursor();
        DM->MyMessage(ErroBanco + TextoErro(e), QStringLiteral("OK"), this, TipoMensagem::Erro);
        return false;
    }
}

void TFormT06_ARECEB_Recibo::ppReport1BeforePrint(Relatorio& r)
{
    TModeloRelatorio::ppReport1BeforePrint(r);
    const bool dois = Check2Recibos->isChecked();
    // Two per page gives a band of 130 with a 125 frame; one per page gives 230 with 225. Both
    // leave 5 below the frame.
    r.detalhe.altura = dois ? 130 : 230;
    r.detalhe.elemento(QStringLiteral("ppMoldura")).altura = dois ? 125 : 225;
}

void TFormT06_ARECEB_Recibo::ppReport1DetailBand1BeforePrint(Banda& b, const Contexto&)
{
    // 80 asterisks are appended to the name and to the second amount line, filling the rest of
    // each line (both elements have cortaTexto set).
    const QString estrelas(80, u'*');
    b.elemento(QStringLiteral("ppNome")).texto = frNome->text() + estrelas;
    const Money valor = frValor->value();
    // The mask keeps at least one integer digit and always two decimals, with grouping by
    // thousands.
    b.elemento(QStringLiteral("ppValor")).texto = QStringLiteral("R$ ") + valor.format(u"###,##0.00");
    b.elemento(QStringLiteral("ppReferente")).texto = frReferente->text();
    b.elemento(QStringLiteral("ppReferente1")).texto = frReferente1->text();
    // Both Obs lines print only when Obs1 has text; a blank Obs1 drops Obs2 even if it is filled.
    // Obs2 gets six spaces, the length of "Obs.: ", so it aligns under the Obs1 text.
    if (!frObs1->text().isEmpty()) {
        b.elemento(QStringLiteral("ppObs1")).texto = QStringLiteral("Obs.: ") + frObs1->text();
        b.elemento(QStringLiteral("ppObs2")).texto = QStringLiteral("      ") + frObs2->text();
    } else {
        // The band elements keep the texts of the previous print, so they must be cleared
        // explicitly here.
        b.elemento(QStringLiteral("ppObs1")).texto.clear();
        b.elemento(QStringLiteral("ppObs2")).texto.clear();
    }
    // For example, a city box holding Curitiba and a date of 5 March 2024 print as "Curitiba,
    // 05/03/2024".
    b.elemento(QStringLiteral("ppData")).texto =
        frCidade->text() + QStringLiteral(", ") + frData->date().toString(QStringLiteral("dd/MM/yyyy"));
    b.elemento(QStringLiteral("ppEmpresa")).texto = frEmitente->text();
    b.elemento(QStringLiteral("ppCNPJ")).texto = frCNPJ->text();
    QStringList linhas;
    // ValorExtenso fills linhas, and the two reads below need it to hold at least two entries;
    // each line is passed through NomeProprio before printing.
    ValorExtenso(linhas, QString(), valor, QString(), 2, 75, u'*');
    b.elemento(QStringLiteral("ppExtenso1")).texto = QStringLiteral("(") + NomeProprio(linhas[0]);
    b.elemento(QStringLiteral("ppExtenso2")).texto = NomeProprio(linhas[1]) + estrelas;
}

QString TFormT06_ARECEB_Recibo::nome() const
{
    return frNome->text();
}
void TFormT06_ARECEB_Recibo::setNome(const QString& v)
{
    frNome->setText(v);
}
QVariant TFormT06_ARECEB_Recibo::valorVariant() const
{
    return QVariant::fromValue(frValor->value());
}
// A Money variant is taken as is; any other variant is parsed from its string form, and a string
// that does not parse leaves the amount unchanged.
void TFormT06_ARECEB_Recibo::setValorVariant(const QVariant& v)
{
    if (v.userType() == qMetaTypeId<Money>())
        frValor->setValue(v.value<Money>());
    else if (auto m = Money::parse(QStringView(v.toString())))
        frValor->setValue(*m);
}
QString TFormT06_ARECEB_Recibo::referente() const
{
    return frReferente->text();
}
void TFormT06_ARECEB_Recibo::setReferente(const QString& v)
{
    frReferente->setText(v);
}
QString TFormT06_ARECEB_Recibo::referente1() const
{
    return frReferente1->text();
}
void TFormT06_ARECEB_Recibo::setReferente1(const QString& v)
{
    frReferente1->setText(v);
}
QDate TFormT06_ARECEB_Recibo::data() const
{
    return frData->date();
}
void TFormT06_ARECEB_Recibo::setData(const QDate& d)
{
    frData->setDate(d);
}
// The document is always stored. Only a non-blank value rewrites frObs1, trimmed (for example "
// 123 " becomes "Documento 123"); a blank one leaves Obs1 as it was.
void TFormT06_ARECEB_Recibo::setDocumento(const QString& d)
{
    documento_ = d;
    if (!d.trimmed().isEmpty()) frObs1->setText(QStringLiteral("Documento ") + d.trimmed());
}

// Registers the form with the form registry under its class.
ORV_REGISTRA_FORMULARIO(TFormT06_ARECEB_Recibo);

} // namespace orv
