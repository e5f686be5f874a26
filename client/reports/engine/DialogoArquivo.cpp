/*
 * Builds report file names and picks the folder and file a report is saved to.
 * NomeArquivoRelatorio turns a title and date into a file name. PastaRelatorios reads the last
 * folder from DM's INI configuration and falls back to the documents folder, or to the home folder
 * if that is missing. EscolheArquivoRelatorio opens a save dialog in that folder. When the user
 * accepts, it passes the chosen file to GuardaPastaRelatorios, which writes the file's folder
 * through DM->gravaConfig.
 */
#include "reports/engine/DialogoArquivo.h"

#include "server/DataModule.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

namespace orv::rel {

namespace {
const QString kChavePasta = QStringLiteral("INDICE/PastaRelatorios");
}

QString NomeArquivoRelatorio(const QString& titulo, const QDate& data, const QString& extensao)
{
    QString nome;
    for (const QChar c : titulo) {
        // Path separators and the colon become '-', while control characters and *?"<>| are
        // dropped. For example, "Caixa A/B: total?" becomes "Caixa A-B- total".
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':'))
            nome += QLatin1Char('-');
        else if (c.category() == QChar::Other_Control || QStringLiteral("*?\"<>|").contains(c))
            continue;
        else
            nome += c;
    }
    // Collapses whitespace runs and trims the ends, so dropped characters leave no doubled or edge
    // spaces.
    nome = nome.simplified();
    // Windows refuses names ending in a dot or a space.
    while (nome.endsWith(QLatin1Char('.')) || nome.endsWith(QLatin1Char(' ')))
        nome.chop(1);
    if (nome.isEmpty()) nome = QStringLiteral("Relatório");
    // An invalid date adds no suffix. A dot is always inserted before 'extensao'.
    if (data.isValid()) nome += QLatin1Char(' ') + data.toString(QStringLiteral("yyyy-MM-dd"));
    return nome + QLatin1Char('.') + extensao;
}

QString PastaRelatorios()
{
    // With no data module, the configured folder is skipped and only the standard locations are
    // used.
    if (DM) {
        const QString pasta =
            QSettings(DM->arquivoConfig(), QSettings::IniFormat).value(kChavePasta).toString().trimmed();
        // A saved folder is used only while it still exists as a directory.
        if (!pasta.isEmpty() && QFileInfo(pasta).isDir()) return pasta;
    }
    const QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documentos).isDir() ? documentos : QDir::homePath();
}

void GuardaPastaRelatorios(const QString& arquivo)
{
    if (DM) DM->gravaConfig(QStringLiteral("PastaRelatorios"), QFileInfo(arquivo).absolutePath());
}

QString EscolheArquivoRelatorio(QWidget* pai, const QString& titulo, const QString& nomeSugerido,
                                const QString& filtro, const QString& extensao, bool confirmaSobrescrita)
{
    QFileDialog dlg(pai, titulo, PastaRelatorios(), filtro);
    dlg.setObjectName(QStringLiteral("SaveDialog"));
    // Qt's own dialog: its texts can be given in Portuguese on every desktop.
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // With 'confirmaSobrescrita' false, the dialog accepts an existing name without asking.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmaSobrescrita);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(extensao);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Salvar em:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Nome do arquivo:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Tipo:"));
    dlg.setLabelText(QFileDialog::Accept, QStringLiteral("Salvar"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Cancelar"));
    dlg.selectFile(nomeSugerido);
    // Cancelling, or accepting with nothing selected, returns an empty string and leaves the saved
    // folder unchanged.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return QString();
    const QString arquivo = dlg.selectedFiles().constFirst();
    if (!arquivo.isEmpty()) GuardaPastaRelatorios(arquivo);
    return arquivo;
}

} // namespace orv::rel
