// Writes against a real server when things go wrong: the session expired in the middle of a save,
// a record changed by another user meanwhile, and the whole conversation over TLS.
#include "support/ClienteFixture.h"

#include "dataset/MemTable.h"
#include "registers/FormModelo.Alteracao.h"
#include "server/DataModule.h"
#include "server/FuncTAB_HORSE.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace orv;

namespace {

// A one-row client document with the structure the server answers.
std::unique_ptr<MemTable> novoCliente(const QString& nome)
{
    auto t = std::make_unique<MemTable>();
    ConsultaDados(*t, 4, QStringLiteral("ZZZ_NADA_ZZZ"), true, QStringLiteral("Teste"));
    t->append();
    t->fieldByName(QStringLiteral("T04_NumCliente"))->setAsInteger(0);
    t->fieldByName(QStringLiteral("T04_Cliente"))->setAsString(nome);
    t->fieldByName(QStringLiteral("T04_NumFilial"))->setAsInteger(0);
    t->post();
    return t;
}

int quantos(const QString& nome)
{
    MemTable t;
    ConsultaDados(t, 4, nome, true, QStringLiteral("Teste"));
    return t.recordCount();
}

// A self-signed certificate for 127.0.0.1 / localhost, made now.
bool certificado(const QString& pasta, QString* cert, QString* chave)
{
    *cert = pasta + QStringLiteral("/servidor.pem");
    *chave = pasta + QStringLiteral("/servidor.key");
    QProcess p;
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
             "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", *chave, "-out", *cert});
    return p.waitForFinished(60000) && p.exitCode() == 0;
}

} // namespace

class TstGravacaoSegura : public QObject
{
    Q_OBJECT
    orv::teste::SessaoTeste sessao;

private slots:
    void initTestCase() { QVERIFY2(sessao.inicia(), qPrintable(sessao.erro)); }
    void init() { orv::teste::Mensagens::limpa(); }

    // The token is no longer accepted when the user saves: after the new sign-in the save is made
    // (once), instead of being reported as done while nothing was stored.
    void gravacaoRepetidaAposNovoLogin()
    {
        int reLogins = 0;
        setReLogin([&] {
            ++reLogins;
            ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        });
        const QString nome = QStringLiteral("RELOGIN ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        auto t = novoCliente(nome);
        DM->vJWT = QStringLiteral("expirado.token.x");
        const int chave = GravaDados(*t, 4, QStringLiteral("FormT04_CLIENT_Inclui"), true);
        QCOMPARE(reLogins, 1);
        QVERIFY(chave > 0);
        QCOMPARE(quantos(nome), 1);

        // Deletion too.
        DM->vJWT = QStringLiteral("expirado.token.y");
        ExcluiDados(chave, 4, QStringLiteral("FormT04_CLIENT_Exclui"), 0);
        QCOMPARE(reLogins, 2);
        QCOMPARE(quantos(nome), 0);
        setReLogin({});
    }

    // The password change with an expired session: without a new sign-in it fails with a message
    // (it used to look done); after one it is made.
    void senhaComSessaoExpirada()
    {
        const QString numero = QString::number(DM->vNumUsuario);
        setReLogin({});
        DM->vJWT = QStringLiteral("expirado.token.z");
        QString erro;
        try {
            GravaNovaSenha(numero, QStringLiteral("ADMIN"), QStringLiteral("TROCADA"));
        } catch (const Error& e) {
            erro = e.message();
        }
        QVERIFY2(erro.contains(QStringLiteral("a senha não foi alterada")), qPrintable(erro));

        int reLogins = 0;
        setReLogin([&] {
            ++reLogins;
            ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN"));
        });
        DM->vJWT = QStringLiteral("expirado.token.w");
        GravaNovaSenha(numero, QStringLiteral("ADMIN"), QStringLiteral("TROCADA"));
        QCOMPARE(reLogins, 1);
        QVERIFY_THROWS_EXCEPTION(Error, ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
        GravaNovaSenha(numero, QStringLiteral("TROCADA"), QStringLiteral("ADMIN"));
        QVERIFY(!ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")).isEmpty());
        setReLogin({});
    }

    // Two copies of one record: the second save is refused with the server's text and the row
    // keeps what was typed; the editor's row counts its version after a save.
    void alteracaoSobreCopiaAntiga()
    {
        const QString nome = QStringLiteral("COPIA ") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        auto novo = novoCliente(nome);
        QVERIFY(GravaDados(*novo, 4, QStringLiteral("Teste"), true) > 0);
        MemTable a, b;
        ConsultaDados(a, 4, nome, true, QStringLiteral("Teste"));
        ConsultaDados(b, 4, nome, true, QStringLiteral("Teste"));
        QCOMPARE(a.recordCount(), 1);

        a.edit();
        a.fieldByName(QStringLiteral("T04_Cidade"))->setAsString(QStringLiteral("PRIMEIRA"));
        a.post();
        GravaDados(a, 4, QStringLiteral("FormT04_CLIENT_Altera"), true);
        TModelo_Altera::ContaVersao(a);
        QCOMPARE(a.fieldByName(QStringLiteral("T04_Versao"))->asInteger(), 1);

        b.edit();
        b.fieldByName(QStringLiteral("T04_Cidade"))->setAsString(QStringLiteral("SEGUNDA"));
        b.post();
        QString erro;
        try {
            GravaDados(b, 4, QStringLiteral("FormT04_CLIENT_Altera"), true);
        } catch (const Error& e) {
            erro = e.message();
        }
        QVERIFY2(erro.contains(QStringLiteral(
                     "O registro foi alterado por outro usuário. Consulte-o novamente antes de gravar.")),
                 qPrintable(erro));
        QCOMPARE(b.fieldByName(QStringLiteral("T04_Cidade"))->asString(), QStringLiteral("SEGUNDA"));

        // The first copy, counted, saves again.
        a.edit();
        a.fieldByName(QStringLiteral("T04_Cidade"))->setAsString(QStringLiteral("TERCEIRA"));
        a.post();
        GravaDados(a, 4, QStringLiteral("FormT04_CLIENT_Altera"), true);
    }

    // https: the client verifies the server's certificate against the company's CA file.
    void conversaPorTls()
    {
        QTemporaryDir pasta;
        QString cert, chave;
        if (!certificado(pasta.path(), &cert, &chave)) QSKIP("openssl não disponível");
        orv::teste::ServidorTeste tls;
        tls.ajustes = {QStringLiteral("CertificadoTLS=") + cert, QStringLiteral("ChaveTLS=") + chave};
        QString erro;
        QVERIFY2(tls.inicia(&erro), qPrintable(erro));

        const QString portaAntes = DM->vPorta;
        const QString jwtAntes = DM->vJWT;
        DM->vPorta = QString::number(tls.porta());
        DM->vHttps = true;
        DM->vArquivoCA = cert;
        QCOMPARE(ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")), QStringLiteral("1"));
        MemTable filiais;
        ConsultaDados(filiais, 0, QStringLiteral("20"), true, QStringLiteral("Teste"));
        QVERIFY(filiais.recordCount() >= 2);

        // Without the CA the certificate is not trusted: no conversation.
        DM->vArquivoCA.clear();
        QVERIFY_THROWS_EXCEPTION(Error, ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
        // Plain HTTP to the TLS port gets nothing either.
        DM->vHttps = false;
        QVERIFY_THROWS_EXCEPTION(Error, ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));

        DM->vPorta = portaAntes;
        DM->vJWT = jwtAntes;
    }
};

QTEST_MAIN(TstGravacaoSegura)
#include "tst_GravacaoSegura.moc"
