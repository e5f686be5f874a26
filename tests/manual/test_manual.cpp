// The manual keeps to the program: every text it quotes as the program's own (between « and »:
// captions, menu entries, buttons, messages) is a string literal of the client's or the server's
// sources, and every picture a chapter shows exists. "…" inside a quotation stands for a part the
// program fills in (a name, a number): each piece around it must be in one literal. Links between
// chapters lead to chapters that exist.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

const QString Fonte = QStringLiteral(ORVALIS_SOURCE_DIR);

QString le(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

// Every string literal of the sources, adjacent literals joined as the compiler joins them,
// escapes resolved and the accelerator marks (&) taken out; one per line.
QString literaisDoPrograma()
{
    static const QRegularExpression literal(R"re(((?:u8|u|L)?"(?:[^"\\\n]|\\.)*"\s*)+)re");
    static const QRegularExpression pedaco(R"re("((?:[^"\\\n]|\\.)*)")re");
    QString todos;
    for (const char* pasta : {"client", "apiserver"}) {
        QDirIterator it(Fonte + "/" + pasta, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString texto = le(it.next());
            for (auto m = literal.globalMatch(texto); m.hasNext();) {
                QString junto;
                const QString grupo = m.next().captured(0);
                for (auto p = pedaco.globalMatch(grupo); p.hasNext();)
                    junto += p.next().captured(1);
                junto.replace("\\\"", "\"").replace("\\n", " ").replace("\\\\", "\\");
                todos += junto + '\n';
                todos += QString(junto).remove('&') + '\n';
            }
        }
    }
    return todos;
}

// The quotation as the reader sees it: tags out, entities resolved, line breaks of the source folded.
QString visto(QString html)
{
    static const QRegularExpression marca("<[^>]*>");
    html.remove(marca);
    html.replace("&nbsp;", " ").replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"");
    html.replace("&amp;", "&");
    return html.simplified();
}

struct Capitulo
{
    QString nome, texto;
};

QList<Capitulo> capitulos()
{
    QList<Capitulo> l;
    const QDir d(Fonte + "/docs/manual/capitulos");
    for (const QString& n : d.entryList({"*.html"}, QDir::Files, QDir::Name))
        l.append({n, le(d.filePath(n))});
    return l;
}

} // namespace

TEST(ManualTest, QuotedTextsAreThePrograms)
{
    const QString programa = literaisDoPrograma();
    ASSERT_GT(programa.size(), 100000) << "sources not found under " << Fonte.toStdString();
    static const QRegularExpression citacao("«(.*?)»", QRegularExpression::DotMatchesEverythingOption);
    QStringList faltam;
    int citacoes = 0;
    for (const Capitulo& c : capitulos()) {
        for (auto m = citacao.globalMatch(c.texto); m.hasNext();) {
            ++citacoes;
            const QString texto = visto(m.next().captured(1));
            for (const QString& parte : texto.split(QChar(0x2026), Qt::SkipEmptyParts)) {
                const QString p = parte.trimmed();
                if (!p.isEmpty() && !programa.contains(p)) faltam << c.nome + ": «" + p + "»";
            }
        }
    }
    EXPECT_GT(citacoes, 0) << "the manual quotes nothing of the program";
    EXPECT_TRUE(faltam.isEmpty()) << "quoted but not in the program's sources:\n"
                                  << faltam.join('\n').toStdString();
}

TEST(ManualTest, EveryChapterHasItsTitleItsPicturesAndItsLinks)
{
    const QList<Capitulo> lista = capitulos();
    ASSERT_FALSE(lista.isEmpty());
    static const QRegularExpression img(R"re(<img\s[^>]*src="([^"]+)")re");
    static const QRegularExpression link(R"re(<a\s[^>]*href="([^"#:]+\.html)[^"]*")re");
    QStringList faltam;
    for (const Capitulo& c : lista) {
        if (!c.texto.trimmed().startsWith("<h1>")) faltam << c.nome + ": does not begin with <h1>";
        for (auto m = img.globalMatch(c.texto); m.hasNext();) {
            const QString src = m.next().captured(1);
            if (!QFile::exists(Fonte + "/docs/manual/" + src)) faltam << c.nome + ": " + src;
        }
        // Links between chapters name the chapter's file.
        for (auto m = link.globalMatch(c.texto); m.hasNext();) {
            const QString alvo = m.next().captured(1);
            if (!QFile::exists(Fonte + "/docs/manual/capitulos/" + alvo)) faltam << c.nome + ": link " + alvo;
        }
    }
    EXPECT_TRUE(faltam.isEmpty()) << faltam.join('\n').toStdString();
}
