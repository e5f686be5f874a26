/*
 * Gives Qt's own message boxes, dialog buttons and file dialog Portuguese texts through a
 * QTranslator subclass. ChangeValues installs, once per process, Qt's Brazilian Portuguese qtbase
 * translation when it can be loaded, and then an instance of this class. Qt searches translators
 * in the reverse order of installation, so these tables are asked before qtbase. translate sends
 * each request by context to one of two lookup tables. An empty result means "no answer", and Qt
 * then tries the next translator or keeps the source text.
 */
#include "app/uTraducao.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>

namespace orv {

// Exact-match lookup, so the key must carry the same '&' accelerator Qt uses. For example, "&Yes"
// finds "&Sim", but "Yes" finds nothing. The four caption keys (Warning, Error, Information,
// Confirm) all give the same word.
QString TTraducao::traduz(const QString& texto)
{
    // Function-local static, built once on the first call. Since C++11 its initialisation is
    // thread-safe.
    static const QHash<QString, QString> tabela = {
        {QStringLiteral("Warning"), QStringLiteral("Atenção")},
        {QStringLiteral("Error"), QStringLiteral("Atenção")},
        {QStringLiteral("Information"), QStringLiteral("Atenção")},
        {QStringLiteral("Confirm"), QStringLiteral("Atenção")},
        {QStringLiteral("&Yes"), QStringLiteral("&Sim")},
        {QStringLiteral("&No"), QStringLiteral("&Não")},
        {QStringLiteral("OK"), QStringLiteral("OK")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancelar")},
        {QStringLiteral("&Help"), QStringLiteral("&Ajuda")},
        {QStringLiteral("Help"), QStringLiteral("Ajuda")},
        {QStringLiteral("&Abort"), QStringLiteral("&Abortar")},
        {QStringLiteral("&Retry"), QStringLiteral("&Repetir")},
        {QStringLiteral("&Ignore"), QStringLiteral("&Ignorar")},
        {QStringLiteral("&All"), QStringLiteral("&Tudo")},
        {QStringLiteral("N&o to All"), QStringLiteral("N&ao para Tudo")},
        {QStringLiteral("Yes to &All"), QStringLiteral("Sim para &Tudo")},
        {QStringLiteral("&Close"), QStringLiteral("&Fechar")},
        // Qt spells some of its buttons without the accelerator.
        {QStringLiteral("Abort"), QStringLiteral("&Abortar")},
        {QStringLiteral("Retry"), QStringLiteral("&Repetir")},
        {QStringLiteral("Ignore"), QStringLiteral("&Ignorar")},
        {QStringLiteral("Close"), QStringLiteral("&Fechar")},
    };
    // QHash::value returns an empty QString for a key not in the table, and translate passes that
    // back unchanged.
    return tabela.value(texto);
}

// Same exact-match rule as traduz. The "%1" placeholders stay in the replacements so that Qt's
// later arg() call still fills in the file or folder name.
QString TTraducao::traduzArquivos(const QString& texto)
{
    // Qt's own file dialog (report files are saved through it on every desktop), for machines
    // without Qt's Portuguese translation.
    static const QHash<QString, QString> tabela = {
        {QStringLiteral("Look in:"), QStringLiteral("Examinar:")},
        {QStringLiteral("Back"), QStringLiteral("Voltar")},
        {QStringLiteral("Forward"), QStringLiteral("Avançar")},
        {QStringLiteral("Parent Directory"), QStringLiteral("Pasta acima")},
        {QStringLiteral("Create New Folder"), QStringLiteral("Criar nova pasta")},
        {QStringLiteral("List View"), QStringLiteral("Lista")},
        {QStringLiteral("Detail View"), QStringLiteral("Detalhes")},
        {QStringLiteral("Files of type:"), QStringLiteral("Tipo:")},
        {QStringLiteral("File name:"), QStringLiteral("Nome do arquivo:")},
        {QStringLiteral("File &name:"), QStringLiteral("&Nome do arquivo:")},
        {QStringLiteral("Directory:"), QStringLiteral("Pasta:")},
        {QStringLiteral("&Open"), QStringLiteral("&Abrir")},
        {QStringLiteral("&Save"), QStringLiteral("&Salvar")},
        {QStringLiteral("&Choose"), QStringLiteral("&Escolher")},
        {QStringLiteral("Open"), QStringLiteral("Abrir")},
        {QStringLiteral("Save As"), QStringLiteral("Salvar como")},
        {QStringLiteral("&Rename"), QStringLiteral("&Renomear")},
        {QStringLiteral("&Delete"), QStringLiteral("&Excluir")},
        {QStringLiteral("Show &hidden files"), QStringLiteral("Mostrar arquivos &ocultos")},
        {QStringLiteral("&New Folder"), QStringLiteral("&Nova pasta")},
        {QStringLiteral("New Folder"), QStringLiteral("Nova pasta")},
        {QStringLiteral("Recent Places"), QStringLiteral("Locais recentes")},
        {QStringLiteral("My Computer"), QStringLiteral("Meu computador")},
        {QStringLiteral("Computer"), QStringLiteral("Computador")},
        {QStringLiteral("All Files (*)"), QStringLiteral("Todos os arquivos (*)")},
        {QStringLiteral("Delete"), QStringLiteral("Excluir")},
        {QStringLiteral("Are you sure you want to delete '%1'?"),
         QStringLiteral("Tem certeza de que deseja excluir '%1'?")},
        {QStringLiteral("%1 already exists.\nDo you want to replace it?"),
         QStringLiteral("%1 já existe.\nDeseja substituí-lo?")},
        {QStringLiteral("%1\nFile not found.\nPlease verify the correct file name was given."),
         QStringLiteral("%1\nArquivo não encontrado.\nVerifique se o nome do arquivo está correto.")},
        {QStringLiteral("%1\nDirectory not found.\nPlease verify the correct directory name was given."),
         QStringLiteral("%1\nPasta não encontrada.\nVerifique se o nome da pasta está correto.")},
        {QStringLiteral("'%1' is write protected.\nDo you want to delete it anyway?"),
         QStringLiteral("'%1' está protegido contra gravação.\nDeseja excluí-lo mesmo assim?")},
        {QStringLiteral("Could not delete directory."), QStringLiteral("Não foi possível excluir a pasta.")},
        {QStringLiteral("Name"), QStringLiteral("Nome")},
        {QStringLiteral("Size"), QStringLiteral("Tamanho")},
        {QStringLiteral("Type"), QStringLiteral("Tipo")},
        {QStringLiteral("Kind"), QStringLiteral("Tipo")},
        {QStringLiteral("Date Modified"), QStringLiteral("Modificado em")},
        {QStringLiteral("Folder"), QStringLiteral("Pasta")},
        {QStringLiteral("File Folder"), QStringLiteral("Pasta")},
        {QStringLiteral("File"), QStringLiteral("Arquivo")},
        {QStringLiteral("%1 File"), QStringLiteral("Arquivo %1")},
        {QStringLiteral("Drive"), QStringLiteral("Unidade")},
    };
    return tabela.value(texto);
}

// Disambiguation and plural count are ignored, so every plural form of a text gets the same
// replacement.
QString TTraducao::translate(const char* context, const char* sourceText, const char*, int) const
{
    // Only the dialog and button texts of Qt itself; the program's own texts are Portuguese.
    const QByteArray ctx(context ? context : "");
    // Contexts of the file dialog, its file-system model and its icon provider use the file table.
    if (ctx == "QFileDialog" || ctx == "QFileSystemModel" || ctx == "QAbstractFileIconProvider")
        return traduzArquivos(QString::fromUtf8(sourceText));
    // Any other context returns empty, so the program's own texts and all other Qt texts pass
    // through untouched.
    if (ctx != "QPlatformTheme" && ctx != "QMessageBox" && ctx != "QDialogButtonBox" &&
        ctx != "QGnomeTheme" && ctx != "QErrorMessage")
        return QString();
    return traduz(QString::fromUtf8(sourceText));
}

// Calls made before a QCoreApplication exists do nothing and leave the guard unset, so a later
// call can still install.
void TTraducao::ChangeValues()
{
    // Set only after a successful installation; every later call returns at once.
    static TTraducao* instalado = nullptr;
    if (instalado || !QCoreApplication::instance()) return;
    // Qt's own Portuguese texts when installed; the table above answers first.
    auto* qt = new QTranslator(QCoreApplication::instance());
    // load() looks in Qt's translations directory for a file named from the locale with the
    // "qtbase" prefix and "_" separator. If none is found it returns false and the translator is
    // discarded.
    if (qt->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    // Installed after qtbase, so Qt asks it first; its empty answers fall through to qtbase.
    instalado = new TTraducao(QCoreApplication::instance());
    QCoreApplication::installTranslator(instalado);
}

} // namespace orv
