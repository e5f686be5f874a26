/*
 * Builds a listing report form from its own copy of a DefinicaoListagem. With a negative flag, the
 * filter area is a branch lookup box; otherwise it is a large bold centred label. The page header
 * gets the definition's captions and dash lines, and then its optional layout callback runs.
 * Validacao loads RelMemTable through CarregaRelatorio, using the register query or the branch
 * report query, and then applies the local filter. Before each page header prints, the report
 * title and document name are reset from the definition.
 */
#include "reports/FormModelo.Listagem.h"

#include "dataset/MemTable.h"
#include "registers/Frame.LookupFilial.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"
#include "widgets/DBLookupCombo.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orv {

TModeloListagem::TModeloListagem(const DefinicaoListagem& def, QWidget* parent)
    : TModeloRelatorio(parent), def_(def)
{
    setObjectName(def_.nome);
    setWindowTitle(def_.caption);
    // A negative flag means the report query by branch, so only that case creates
    // FrameLookupFilial. In every other case it stays null, and textoFilial and FormShow test for
    // that.
    if (def_.flag < 0) {
        GroupBox1 = new QGroupBox(QStringLiteral("Pertencente à Filial/Empresa (opcional)"));
        GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
        FrameLookupFilial = new TFrame_LookupFilial(GroupBox1);
        FrameLookupFilial->titulo()->hide();
        auto* l = new QVBoxLayout(GroupBox1);
        l->addWidget(FrameLookupFilial);
        adicionaFiltro(GroupBox1);
    } else {
        Label1 = new QLabel(def_.rotuloSemFiltro);
        Label1->setObjectName(QStringLiteral("Label1"));
        QFont f = Label1->font();
        f.setBold(true);
        // The label is 1.3 times its default size; a 9-point font becomes 11.7 points.
        f.setPointSizeF(f.pointSizeF() * 1.3);
        Label1->setFont(f);
        Label1->setAlignment(Qt::AlignCenter);
        Label1->setMinimumHeight(60);
        adicionaFiltro(Label1);
    }
    resize(560, 260);

    rel::Banda& cab = ppReport1.cabecalhoPagina;
    for (const auto& r : def_.cabecalhos)
        cab.adiciona(rel::Texto(QString(), r.x, 17.2, r.texto, rel::Fonte(), r.largura, r.alinhamento));
    for (const auto& r : def_.tracos)
        cab.adiciona(rel::Texto(QString(), r.x, 21.2, r.texto, rel::Fonte(), r.largura, r.alinhamento));
    // The layout callback runs after the captions and dash lines are added, so it extends the
    // header instead of replacing it.
    if (def_.layout) def_.layout(ppReport1);
    ppReport1.nomeDocumento = def_.titulo; // also names a spreadsheet exported without a layout
}

void TModeloListagem::FormShow()
{
    // Active branches (branch 0 included), nothing chosen.
    if (FrameLookupFilial) {
        FrameLookupFilial->AtivaFiltro(3);
        // Key -1 clears any choice, so textoFilial returns "0" until the user picks a branch.
        FrameLookupFilial->frLookupFilial->setKeyValue(-1);
    }
}

QString TModeloListagem::textoFilial() const
{
    // An empty display text counts as no choice even when a key is set. If branch 5 is chosen, the
    // result is "5".
    if (!FrameLookupFilial || FrameLookupFilial->frLookupFilial->displayText().isEmpty())
        return QStringLiteral("0");
    return QString::number(FrameLookupFilial->frLookupFilial->keyValue());
}

bool TModeloListagem::Validacao()
{
    // With nothing chosen, the body is {"FILIAL":"0"}.
    const QString corpo = QStringLiteral("{\"FILIAL\":\"%1\"}").arg(textoFilial());
    return CarregaRelatorio(
        [&] {
            if (def_.flag >= 0)
                ConsultaDados(*RelMemTable, def_.flag, def_.filtro, false,
                              def_.rotinaCaption ? def_.caption : def_.nome);
            else
                ConsultaRelatorio(*RelMemTable, corpo, def_.nome);
            // The filter is applied only after the query has filled the table, so it narrows the
            // rows that were returned.
            if (!def_.filtroLocal.isEmpty()) {
                RelMemTable->setFilter(def_.filtroLocal);
                RelMemTable->setFiltered(true);
            }
        },
        def_.mensagemVazia, def_.indice);
}

void TModeloListagem::ppReport1HeaderBand1BeforePrint(rel::Banda& b, const rel::Contexto& c)
{
    TModeloRelatorio::ppReport1HeaderBand1BeforePrint(b, c);
    // Reset on every header print, so both the printed title and the export's document name follow
    // the definition.
    b.elemento(QStringLiteral("ppRelator")).texto = def_.titulo;
    ppReport1.nomeDocumento = def_.titulo;
}

} // namespace orv
