// The report template and the master-data listings against a real server: what the PDF says and
// where, page counts and "page n of m", the spreadsheet read back by openpyxl, the preview, the
// printer, the report menu and the access rights.
#include "registers_ajuda.h"

#include "app/uTraducao.h"
#include "core/Acoes.h"
#include "core/FormRegistry.h"
#include "registers/Frame.LookupFilial.h"
#include "reports/FormMenu.Relatorios1.h"
#include "reports/FormModelo.Listagem.h"
#include "reports/T00_FILIAL.Relat1.h"
#include "reports/T01_USUARI.Relat1.h"
#include "reports/T04_CLIENT.Relat1.h"
#include "reports/T04_CLIENT.Relat2.h"
#include "reports/T05_FORNEC.Relat1.h"
#include "reports/T05_FORNEC.Relat2.h"
#include "reports/T08_GRUPOS.Relat1.h"
#include "reports/T09_PLACON.Relat1.h"
#include "reports/T10_BANCOS.Relat1.h"
#include "reports/T11_CENCUS.Relat1.h"
#include "reports/engine/Saidas.h"
#include "reports/engine/Visualizacao.h"
#include "server/FuncTAB_HORSE.h"
#include "support/LeituraSaidas.h"
#include "widgets/DBLookupCombo.h"

#include <QAction>
#include <QFileDialog>
#include <QJsonArray>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

using namespace orv;
using namespace orv::teste;

namespace {

// Writes one record through GravaDados. It builds a one-row table whose column types follow each
// value's QVariant type: int, bool and date map directly, and anything else, string literals
// included, becomes a 100-character string. It returns the number GravaDados gives back, which
// planoDeContas uses as the new group's key.
qint64 grava(int flag, std::initializer_list<std::pair<const char*, QVariant>> valores)
{
    MemTable t;
    for (const auto& [campo, v] : valores) {
        FieldType tipo = FieldType::String;
        switch (v.typeId()) {
        case QMetaType::Int:
            tipo = FieldType::Integer;
            break;
        case QMetaType::Bool:
            tipo = FieldType::Boolean;
            break;
        case QMetaType::QDate:
            tipo = FieldType::Date;
            break;
        default:
            break;
        }
        t.addField(QString::fromLatin1(campo), tipo, tipo == FieldType::String ? 100 : 0);
    }
    t.open();
    t.append();
    for (const auto& [campo, v] : valores)
        t.fieldByName(QString::fromLatin1(campo))->setValue(v);
    t.post();
    // flag is passed through unchanged; callers pass 4, 8 and 9 alongside T04_, T08_ and T09_
    // fields.
    return GravaDados(t, flag, QStringLiteral("Teste"), true);
}

// Opens a listing form with no parent and fixes its print date so the output text is stable. It
// then shows the form and waits for it on screen; a window that never appears only warns. The
// returned unique_ptr owns the form.
template <class F> std::unique_ptr<F> abreListagem()
{
    auto* l = new F(nullptr);
    l->ppReport1.dataImpressao = QDateTime(QDate(2026, 12, 13), QTime(10, 0));
    l->show();
    if (!QTest::qWaitForWindowExposed(l)) qWarning("janela do relatório não exposta");
    return std::unique_ptr<F>(l);
}

} // namespace

// QtTest runs the slots in declaration order, and they share the server session, the output folder
// and filial2. semRegistrosAtivos needs the empty registers found before any rows are written.
// clientes and planoDeContas use the branch that filiais creates.
class TstListagens : public QObject
{
    Q_OBJECT
    SessaoTeste sessao;
    QTemporaryDir pasta;
    // Stays zero until filiais stores the second branch's number.
    int filial2 = 0;

    QString pdf(TModeloRelatorio* f, const QString& nome)
    {
        const QString arq = pasta.filePath(nome);
        // Removing any earlier file first keeps a failed write from leaving an old PDF for a later
        // check to read.
        QFile::remove(arq);
        // An empty path tells the caller the form did not write the PDF.
        if (!f->GravaPdf(arq)) return {};
        return arq;
    }

private slots:
    void initTestCase()
    {
        // Every later slot talks to the server through this session, so a failure here stops the
        // run with its error text.
        QVERIFY2(sessao.inicia(), qPrintable(sessao.erro));
        // ORVALIS_GUARDA_SAIDAS=1 keeps the PDFs and spreadsheets for a look.
        pasta.setAutoRemove(qEnvironmentVariableIsEmpty("ORVALIS_GUARDA_SAIDAS"));
        if (!pasta.autoRemove()) qInfo("saídas em %s", qPrintable(pasta.path()));
        // The settings table is loaded before the tables; later slots reload it the same way after
        // changing a setting.
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Teste"));
        // Branch 1 is made the current one before the tables are loaded.
        DM->vNumFilial = 1;
        DM->CarregaTabelas();
        // The wait covers the branch lookup because filiais reads a branch name from it.
        DM->AguardaTabelas({DM->MemFilial_Look});
    }
    // Clearing messages before each slot means ultima() and exibidas() report only what that slot
    // caused.
    void init() { Mensagens::limpa(); }

    // Registers with no active record answer with the listing's message and nothing is output.
    void semRegistrosAtivos()
    {
        // Groups, banks and cost centres all start with empty registers and must refuse alike. The
        // factories keep each form's lifetime inside its loop turn.
        std::vector<std::function<std::unique_ptr<TModeloListagem>()>> formas = {
            [] { return std::unique_ptr<TModeloListagem>(abreListagem<TFormT08_GRUPOS_Relat1>()); },
            [] { return std::unique_ptr<TModeloListagem>(abreListagem<TFormT10_BANCOS_Relat1>()); },
            [] { return std::unique_ptr<TModeloListagem>(abreListagem<TFormT11_CENCUS_Relat1>()); }};
        for (const auto& abre : formas) {
            auto f = abre();
            QVERIFY(f);
            clica(f->BotaoVisualiza);
            QCOMPARE(Mensagens::ultima(), QString("Não existem registros cadastrados ou ativos."));
            QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Erro);
            // No preview exists, so nothing was output.
            QVERIFY(f->visualizacao() == nullptr);
            // After the message, focus returns to the preview button.
            QCOMPARE(QApplication::focusWidget(), f->BotaoVisualiza);
            Mensagens::limpa();
        }
        // No client has been written yet either, but this listing answers with its filter message
        // instead.
        auto c = abreListagem<TFormT04_CLIENT_Relat1>();
        clica(c->BotaoVisualiza);
        QCOMPARE(Mensagens::ultima(), QString("Não existem registros que satisfaçam ao filtro informado."));
    }

    // Branch 0 is never printed; the deactivated flag is a check box; the furniture and the
    // column captions stand where the layout puts them.
    void filiais()
    {
        // The server's new branch number must be above 1, the branch made current in initTestCase.
        filial2 = sessao.servidor.adicionaFilial(QStringLiteral("FILIAL BETA"));
        QVERIFY(filial2 > 1);
        // The footer text comes from the settings, which are read again before the form opens.
        QVERIFY(gravaConfiguracao("T03_Rodape", QStringLiteral("Rodapé de teste")));
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Teste"));
        auto f = abreListagem<TFormT00_FILIAL_Relat1>();
        QCOMPARE(f->windowTitle(), QString("Relação das Filiais/Empresas"));
        QCOMPARE(f->Label1->text(), QString("Listagem das Filiais/Empresas"));
        const QString arq = pdf(f.get(), "filiais.pdf");
        QVERIFY(!arq.isEmpty());
        const QString texto = textoPdf(arq);
        QVERIFY2(texto.contains("Relação das Filiais"), qPrintable(texto));
        QVERIFY(texto.contains("Página 1 de 1"));
        QVERIFY(texto.contains("FILIAL BETA"));
        QVERIFY(texto.contains("Orvalis 2.0.4"));
        QVERIFY(texto.contains("Rodapé de teste"));
        QVERIFY(texto.contains("13/12/2026"));
        // Branch 0's name is looked up so the next check can show it is not printed as a line of
        // its own.
        const QString nome0 = DM->MemFilial_Look->lookup("T00_NumFilial", 0, "T00_Filial").toString();
        QVERIFY(!texto.contains(nome0 + "\n")); // branch 0 left out
        QCOMPARE(paginasPdf(arq), 1);

        bool existe = false;
        const QString ref = referencia("filiais.txt", &existe);
        QVERIFY2(existe, "reference tests/data/reports/filiais.txt is missing");
        // The whole extracted text must equal the stored reference, so any change in layout or
        // wording shows up here.
        QCOMPARE(texto, ref);

        // Millimetres: the column captions at 17.2 mm under the header's top (top margin 10),
        // 12 mm from the left edge; the CNPJ column right-aligned at 158 mm of the band.
        const auto palavras = palavrasPdf(arq);
        const PalavraPdf numero = palavraPdf(palavras, "Número");
        QVERIFY(!numero.texto.isEmpty());
        // Half a millimetre of slack allows for font metrics and rounding in the PDF's word
        // positions.
        QVERIFY2(std::abs(numero.x - 12.0) < 0.5, qPrintable(QString::number(numero.x)));
        QVERIFY2(numero.y > 10 + 17.2 - 0.3 && numero.y < 10 + 17.2 + 1.2,
                 qPrintable(QString::number(numero.y)));
        const PalavraPdf rodape = palavraPdf(palavras, "Rodapé");
        QVERIFY2(rodape.y > 297 - 15 - 5.3 && rodape.y < 297 - 15, qPrintable(QString::number(rodape.y)));
        const PalavraPdf data = palavraPdf(palavras, "13/12/2026");
        // x2 is the word's right edge; the 12 mm margin plus 186 mm puts the right-aligned date's
        // end at 198 mm.
        QVERIFY2(std::abs(data.x2 - (12 + 186)) < 0.5, qPrintable(QString::number(data.x2)));
    }

    // Clients: summary and complete, no branch chosen lists every branch; the tax-number labels
    // follow the kind of person; the count in the summary.
    void clientes()
    {
        // A person with CPF and birth date in branch 1 and a company in the new branch give one
        // case each for the branch filter and for the tax-number labels.
        grava(4, {{"T04_NumCliente", 0},
                  {"T04_Cliente", "ANA PESSOA FISICA"},
                  {"T04_NumFilial", 1},
                  {"T04_PJuridica", false},
                  {"T04_CNPJ", "529.982.247-25"},
                  {"T04_DataNasc", QDate(1980, 5, 17)}});
        grava(4, {{"T04_NumCliente", 0},
                  {"T04_Cliente", "BETA COMERCIO LTDA"},
                  {"T04_NumFilial", filial2},
                  {"T04_PJuridica", true},
                  {"T04_CNPJ", "11.222.333/0001-81"}});
        auto f = abreListagem<TFormT04_CLIENT_Relat1>();
        QVERIFY(f->GroupBox1);
        QCOMPARE(f->GroupBox1->title(), QString("Pertencente à Filial/Empresa (opcional)"));
        // "0" is the no-branch choice, so the first PDF must list the clients of both branches.
        QCOMPARE(f->textoFilial(), QString("0"));
        QString texto = textoPdf(pdf(f.get(), "clientes1.pdf"));
        QVERIFY2(texto.contains("ANA PESSOA FISICA") && texto.contains("BETA COMERCIO LTDA"),
                 qPrintable(texto));
        QVERIFY(texto.contains("Relação dos Clientes (resumido)"));
        QVERIFY(texto.contains("17/05/1980"));

        // One branch: its clients and branch 0's only.
        f->FrameLookupFilial->frLookupFilial->setKeyValue(1);
        // With branch 1 chosen, the company is left out because it belongs to filial2.
        QCOMPARE(f->textoFilial(), QString("1"));
        texto = textoPdf(pdf(f.get(), "clientes1b.pdf"));
        QVERIFY(texto.contains("ANA PESSOA FISICA"));
        QVERIFY(!texto.contains("BETA COMERCIO LTDA"));

        auto g = abreListagem<TFormT04_CLIENT_Relat2>();
        texto = textoPdf(pdf(g.get(), "clientes2.pdf"));
        // The person gets the CPF and Identidade labels, the company CNPJ and Inscr. Estad.
        QVERIFY2(texto.contains("CPF .........: 529.982.247-25"), qPrintable(texto));
        QVERIFY(texto.contains("Identidade ..:"));
        QVERIFY(texto.contains("CNPJ ........: 11.222.333/0001-81"));
        QVERIFY(texto.contains("Inscr. Estad.:"));
        QVERIFY(texto.contains("Pessoa Jurídica"));
        // The summary count must read 2, one per client written above; \b keeps a number such as
        // 20 from matching.
        QVERIFY(QRegularExpression("Total \\.\\.\\.:\\s+2\\b").match(texto).hasMatch());
    }

    // The chart of accounts: each branch on its own page, accounts by group, Receita/Despesa.
    void planoDeContas()
    {
        // The two new groups' keys come back from grava and are given to the accounts below.
        const qint64 g1 = grava(8, {{"T08_NumGrupo", 0}, {"T08_Grupo", "DESPESAS FIXAS"}});
        const qint64 g2 = grava(8, {{"T08_NumGrupo", 0}, {"T08_Grupo", "VENDAS"}});
        // Type 0 prints as Despesa and type 1 as Receita, as the checks below expect; ENERGIA BETA
        // is the only account in the second branch.
        grava(9, {{"T09_NumPlano", 0},
                  {"T09_Plano", "ALUGUEL"},
                  {"T09_Tipo", 0},
                  {"T09_NumFilial", 1},
                  {"T09_NumGrupo", int(g1)}});
        grava(9, {{"T09_NumPlano", 0},
                  {"T09_Plano", "VENDAS A VISTA"},
                  {"T09_Tipo", 1},
                  {"T09_NumFilial", 1},
                  {"T09_NumGrupo", int(g2)}});
        grava(9, {{"T09_NumPlano", 0},
                  {"T09_Plano", "ENERGIA BETA"},
                  {"T09_Tipo", 0},
                  {"T09_NumFilial", filial2},
                  {"T09_NumGrupo", int(g1)}});
        auto f = abreListagem<TFormT09_PLACON_Relat1>();
        const QString arq = pdf(f.get(), "plano.pdf");
        // One page for each branch that has accounts: branch 1 and FILIAL BETA.
        QCOMPARE(paginasPdf(arq), 2);
        const QStringList paginas = textoPdf(arq).split(QChar('\f'));
        // The order of the two branch pages is not assumed, so the BETA page is found by its name.
        const int beta = paginas[0].contains("FILIAL BETA") ? 0 : 1;
        QVERIFY(paginas[beta].contains("ENERGIA BETA"));
        QVERIFY(!paginas[beta].contains("ALUGUEL"));
        QVERIFY(paginas[1 - beta].contains(QRegularExpression("Despesa\\s+ALUGUEL")));
        QVERIFY(paginas[1 - beta].contains(QRegularExpression("Receita\\s+VENDAS A VISTA")));
        // Accounts are listed by group, so DESPESAS FIXAS comes before VENDAS A VISTA on branch
        // 1's page.
        QVERIFY(paginas[1 - beta].indexOf("DESPESAS FIXAS") < paginas[1 - beta].indexOf("VENDAS A VISTA"));
        QVERIFY(paginas[0].contains("Página 1 de 2") && paginas[1].contains("Página 2 de 2"));
    }

    // The spreadsheet: sheet1, Calibri, real numbers and dates with the template's formats,
    // Sim/Não; an existing name is never overwritten.
    void excel()
    {
        auto f = abreListagem<TFormT04_CLIENT_Relat1>();
        const QString base = pasta.filePath("clientes");
        // An automatic file name takes the place of the save dialog, so the click writes straight
        // to base.
        TModeloRelatorio::setArquivoExcelAutomatico(base);
        clica(f->BotaoExcel);
        QCOMPARE(Mensagens::ultima(), QString("Arquivo gerado com sucesso."));
        // No extension was given, so ".xlsx" is appended.
        QVERIFY(QFile::exists(base + ".xlsx"));
        const QJsonObject x = leXlsx(base + ".xlsx");
        QCOMPARE(x["sheets"].toArray().at(0).toString(), QString("sheet1"));
        const QJsonArray linhas = x["rows"].toArray();
        // One header row plus the two clients written by clientes.
        QCOMPARE(linhas.size(), 3);
        const QJsonArray cab = linhas[0].toArray();
        // The report's captions where it has them, the field name elsewhere; no record version.
        int cNome = -1, cNum = -1, cData = -1, cPJ = -1;
        for (int i = 0; i < cab.size(); ++i) {
            const QString n = cab[i].toObject()["v"].toString();
            QVERIFY2(!n.endsWith("_Versao", Qt::CaseInsensitive) && !n.contains("senha", Qt::CaseInsensitive),
                     qPrintable(n));
            if (n == "Nome do Cliente") cNome = i;
            if (n == "T04_NumCliente") cNum = i;
            if (n == "Data Nasc.") cData = i;
            if (n == "T04_PJuridica") cPJ = i;
        }
        QVERIFY(cNome >= 0 && cNum >= 0 && cData >= 0 && cPJ >= 0);
        const QJsonArray ana = linhas[1].toArray(); // sorted by name
        QCOMPARE(ana[cNome].toObject()["v"].toString(), QString("ANA PESSOA FISICA"));
        QCOMPARE(ana[cNome].toObject()["font"].toString(), QString("Calibri"));
        QCOMPARE(ana[cNum].toObject()["t"].toString(), QString("n"));
        // "t" is the cell type, "n" for number and "d" for date, and "f" is the format taken from
        // the template.
        QCOMPARE(ana[cNum].toObject()["f"].toString(), QString("#,###,##0"));
        QCOMPARE(ana[cData].toObject()["t"].toString(), QString("d"));
        QCOMPARE(ana[cData].toObject()["v"].toString(), QString("1980-05-17 00:00:00"));
        QCOMPARE(ana[cData].toObject()["f"].toString(), QString("dd/mm/yyyy"));
        QCOMPARE(ana[cPJ].toObject()["v"].toString(), QString("Não"));
        // false prints as Não and true as Sim; row 2 is the company.
        QCOMPARE(linhas[2].toArray()[cPJ].toObject()["v"].toString(), QString("Sim"));

        // Existing files: the name itself or the name plus ".xlsx".
        const QByteArray antes = [&] {
            QFile a(base + ".xlsx");
            a.open(QIODevice::ReadOnly);
            return a.readAll();
        }();
        // The file's bytes were kept just above. Both the bare name, which would get the extension
        // added, and the full name already exist; each must be refused with an information
        // message, and the bytes must stay unchanged.
        for (const QString& nome : {base, base + ".xlsx"}) {
            Mensagens::limpa();
            TModeloRelatorio::setArquivoExcelAutomatico(nome);
            clica(f->BotaoExcel);
            QCOMPARE(Mensagens::ultima(), QString("Já existe um arquivo com este nome. Operação cancelada."));
            QCOMPARE(Mensagens::exibidas().last().tipo, TipoMensagem::Informacao);
        }
        QFile a(base + ".xlsx");
        a.open(QIODevice::ReadOnly);
        QCOMPARE(a.readAll(), antes);
        // Another extension is kept as typed, with spreadsheet content.
        TModeloRelatorio::setArquivoExcelAutomatico(pasta.filePath("clientes.dados"));
        // With an extension other than .xlsx, the name stays as typed and the file still holds a
        // workbook.
        clica(f->BotaoExcel);
        QCOMPARE(leXlsx(pasta.filePath("clientes.dados"))["sheets"].toArray().at(0).toString(),
                 QString("sheet1"));
        // A folder that cannot be written: the error text after the template's message.
        Mensagens::limpa();
        // New files cannot be created under /proc, so the write fails; the message is the
        // template's text, a carriage return, then the error.
        TModeloRelatorio::setArquivoExcelAutomatico("/proc/orvalis/x.xlsx");
        clica(f->BotaoExcel);
        QVERIFY(Mensagens::ultima().startsWith("Ocorreu um erro gerar ao gerar o relatório no excel.\r"));
        // Clearing the automatic name brings the dialog back for later slots.
        TModeloRelatorio::setArquivoExcelAutomatico(std::nullopt);
    }

    // The save dialogs of the spreadsheet and of the preview's PDF: Qt's own dialog in Portuguese,
    // the report's title and date as the name, in the documents folder first and then in the
    // folder last used.
    void dialogosDeArquivo()
    {
        // Loads the Portuguese texts that the dialog's labels are compared against below.
        TTraducao::ChangeValues();
        // An empty saved folder makes the dialog start in the documents folder, or in the home
        // folder when there is none.
        DM->gravaConfig("PastaRelatorios", QString());
        const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString inicial = QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
        QTemporaryDir escolhida;
        struct Visto
        {
            QString pasta, nome, salvar, cancelar, rotuloNome, voltar;
        };
        // Arms a one-time answer for the next save dialog. It records the folder, the suggested
        // name and the labels shown. It cancels when arquivo is empty; otherwise it moves to
        // arquivo's folder, types its name and accepts.
        auto responde = [](Visto* visto, const QString& arquivo) {
            quandoAbrir("SaveDialog", [visto, arquivo](QDialog* d) {
                auto* fd = qobject_cast<QFileDialog*>(d);
                QVERIFY(fd);
                visto->pasta = fd->directory().absolutePath();
                // fileNameEdit and backButton are object names inside Qt's widget-based
                // QFileDialog, reached here to read what the user would see.
                visto->nome = fd->findChild<QLineEdit*>("fileNameEdit")->text();
                visto->salvar = fd->labelText(QFileDialog::Accept);
                visto->cancelar = fd->labelText(QFileDialog::Reject);
                visto->rotuloNome = fd->labelText(QFileDialog::FileName);
                visto->voltar = fd->findChild<QToolButton*>("backButton")->toolTip();
                if (arquivo.isEmpty()) {
                    fd->reject();
                    return;
                }
                // As a person would: goes to the folder and types the name over the suggestion.
                fd->setDirectory(QFileInfo(arquivo).absolutePath());
                fd->findChild<QLineEdit*>("fileNameEdit")->setText(QFileInfo(arquivo).fileName());
                d->accept(); // through QDialog: QFileDialog's override is protected
            });
        };
        auto f = abreListagem<TFormT04_CLIENT_Relat1>();
        TModeloRelatorio::setArquivoExcelAutomatico(std::nullopt);
        Visto v1;
        // Even when cancelled, the dialog must have offered the title-and-date name in the
        // starting folder, and no message follows.
        responde(&v1, QString()); // cancelled: nothing written, nothing remembered
        clica(f->BotaoExcel);
        QCOMPARE(v1.pasta, QDir(inicial).absolutePath());
        QCOMPARE(v1.nome, QString("Relação dos Clientes (resumido) 2026-12-13.xlsx"));
        QCOMPARE(v1.salvar, QString("Salvar"));
        QCOMPARE(v1.cancelar, QString("Cancelar"));
        QCOMPARE(v1.rotuloNome, QString("Nome do arquivo:"));
        QCOMPARE(v1.voltar, QString("Voltar"));
        QCOMPARE(Mensagens::textos(), QStringList());

        Visto v2;
        responde(&v2, QDir(escolhida.path()).filePath("clientes"));
        // Accepting writes clientes.xlsx in the chosen folder, which becomes the last folder used.
        clica(f->BotaoExcel);
        QCOMPARE(Mensagens::ultima(), QString("Arquivo gerado com sucesso."));
        QVERIFY(QFile::exists(QDir(escolhida.path()).filePath("clientes.xlsx")));

        // The preview's PDF starts where the spreadsheet went.
        Visto v3;
        // The preview is answered first. Inside it, the save-dialog answer is armed just before
        // the PDF button is clicked, and then the preview is closed.
        quandoAbrir("ppPrintPreview", [&](QDialog* d) {
            responde(&v3, QDir(escolhida.path()).filePath("clientes.pdf"));
            d->findChild<QToolButton*>("BotaoPDF")->click();
            d->reject();
        });
        clica(f->BotaoVisualiza);
        // The PDF dialog opens in the folder the spreadsheet went to, not in the documents folder.
        QCOMPARE(v3.pasta, QDir(escolhida.path()).absolutePath());
        QCOMPARE(v3.nome, QString("Relação dos Clientes (resumido) 2026-12-13.pdf"));
        QCOMPARE(v3.salvar, QString("Salvar"));
        QVERIFY(textoPdf(QDir(escolhida.path()).filePath("clientes.pdf")).contains("ANA PESSOA FISICA"));
    }

    // A top margin of 25 in the settings moves the header to 25 mm; preview at 100 %, maximised,
    // or over the main window with T03_RelTelaParcial on; pages drawn only when seen.
    void margemEVisualizacao()
    {
        // The new margin takes effect only after MemConfig is reloaded on the next line.
        QVERIFY(gravaConfiguracao("T03_MargemSup", 25));
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Teste"));
        auto f = abreListagem<TFormT04_CLIENT_Relat1>();
        const auto palavras = palavrasPdf(pdf(f.get(), "margem.pdf"));
        const PalavraPdf sistema = palavraPdf(palavras, "Orvalis");
        // The system name in the header must sit between 25 and 27.5 mm from the top of the page.
        QVERIFY2(sistema.y > 25.0 && sistema.y < 27.5, qPrintable(QString::number(sistema.y)));

        bool maximizada = false;
        double zoom = 0;
        int desenhadas = -1, total = 0;
        quandoAbrir("ppPrintPreview", [&](QDialog* d) {
            auto* v = qobject_cast<rel::TVisualizacao*>(d);
            maximizada = v->windowState() & Qt::WindowMaximized;
            zoom = v->zoom();
            // The short wait lets the preview paint before the count of drawn pages is read.
            QTest::qWait(50);
            desenhadas = v->paginasDesenhadas();
            total = v->documento().totalPaginas();
            d->reject();
        });
        clica(f->BotaoVisualiza);
        QVERIFY(maximizada);
        QCOMPARE(zoom, 100.0);
        QCOMPARE(total, 1);
        // The single page has been drawn at most once, never more pages than the document holds.
        QVERIFY(desenhadas >= 0 && desenhadas <= 1);

        QWidget principal;
        principal.setGeometry(40, 50, 700, 500);
        // The partial preview is placed over this window. The pointer is cleared right after the
        // click because principal is local.
        DM->janelaPrincipal = &principal;
        QVERIFY(gravaConfiguracao("T03_RelTelaParcial", true));
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Teste"));
        QRect geometria;
        quandoAbrir("ppPrintPreview", [&](QDialog* d) {
            geometria = d->geometry();
            maximizada = d->windowState() & Qt::WindowMaximized;
            d->reject();
        });
        clica(f->BotaoVisualiza);
        DM->janelaPrincipal = nullptr;
        QVERIFY(!maximizada);
        // In partial mode, the preview takes the main window's geometry instead of being
        // maximised.
        QCOMPARE(geometria, principal.geometry());
        // Both settings are put back and reloaded, so later slots lay out with a 10 mm top margin
        // and a maximised preview.
        QVERIFY(gravaConfiguracao("T03_RelTelaParcial", false));
        QVERIFY(gravaConfiguracao("T03_MargemSup", 10));
        ConsultaDados(*DM->MemConfig, 3, QString(), false, QStringLiteral("Teste"));
    }

    // The printer through the print dialog (answered with a PDF printer); the form closes after.
    void impressora()
    {
        const QString arq = pasta.filePath("impresso.pdf");
        // The hook stands in for the print dialog: it turns the printer into a PDF writer aimed at
        // arq and returns true, as a confirming user would.
        rel::setDialogoImpressaoAutomatico([&](QPrinter& p) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(arq);
            return true;
        });
        auto f = abreListagem<TFormT01_USUARI_Relat1>();
        clica(f->BotaoImprime);
        // The hook is removed before any check, so a failing check cannot leave it in place for
        // later slots.
        rel::setDialogoImpressaoAutomatico(nullptr);
        // After printing, the form closes itself.
        QVERIFY(!f->isVisible());
        const QString texto = textoPdf(arq);
        QVERIFY2(texto.contains("ADMIN") && texto.contains("Relação dos Usuários"), qPrintable(texto));
        QCOMPARE(paginasPdf(arq), 1);
    }

    // Esc closes; afterwards the shared table keeps its rows without index or filter.
    void escFechaELimpaIndice()
    {
        auto f = abreListagem<TFormT00_FILIAL_Relat1>();
        // Validacao prepares the shared RelMemTable with the branch-number index and a filter, as
        // the next two checks show.
        QVERIFY(f->Validacao());
        QCOMPARE(DM->RelMemTable->indexFieldNames(), QString("T00_NumFilial:N"));
        QVERIFY(DM->RelMemTable->filtered());
        f->activateWindow();
        QTest::keyClick(f.get(), Qt::Key_Escape);
        QVERIFY(!f->isVisible());
        QVERIFY(DM->RelMemTable->active());
        // The rows stay loaded: at least branch 1 and the branch that filiais added.
        QVERIFY(DM->RelMemTable->recordCount() >= 2);
        QVERIFY(!DM->RelMemTable->filtered());
        QCOMPARE(DM->RelMemTable->indexFieldNames(), QString());
    }

    // The menu mirrors the actions: captions, rights, and forms still to come stay disabled.
    void menu()
    {
        TMenuRelatorios1 m;
        m.show();
        auto* b12 = m.findChild<QPushButton*>("SpeedButton12");
        QVERIFY(b12);
        QCOMPARE(b12->text(), QString("Relação dos Clientes - Resumido"));
        QVERIFY(b12->isEnabled());
        QVERIFY(m.findChild<QPushButton*>("SpeedButton56")->text() == QString("Emissão do Recibo"));
        // A button whose form is not in the program stays disabled.
        auto* b41 = m.findChild<QPushButton*>("SpeedButton41");
        // A class with no registered form makes FormShow disable the button on its next pass.
        b41->setProperty("classe", QString("TFormInexistente"));
        m.FormShow();
        QVERIFY(!b41->isEnabled());
        // FormShow reads each action's state again, so disabling the action disables its button
        // while the caption stays.
        Acao("REL3_RelacaoClientes")->setEnabled(false);
        m.FormShow();
        QVERIFY(!b12->isEnabled());
        QCOMPARE(b12->text(), QString("Relação dos Clientes - Resumido"));
        // Enabling every action again leaves the rest of the run unaffected.
        HabilitaTodasAcoes();
        m.FormShow();
        QVERIFY(b12->isEnabled());
        // A button opens its form modally.
        QString aberto;
        // The answer closes the modal form so the click returns and the title can be compared.
        quandoAbrir("FormT08_GRUPOS_Relat1", [&](QDialog* d) {
            aberto = d->windowTitle();
            d->close();
        });
        clica(m.findChild<QPushButton*>("SpeedButton16"));
        QCOMPARE(aberto, QString("Relação dos Grupos de Contas"));
    }
};

QTEST_MAIN(TstListagens)
#include "tst_reports_listagens.moc"
