/*
 * Holds the client's shared state: connection settings read from Config2.ini in the program
 * folder, the in-memory lookup tables, and the message helpers. The constructor creates the
 * tables, makes the first instance the global DM and reads the configuration. CarregaTabelas loads
 * the branch lookup on the calling thread and the other lookups on two pool threads.
 * AguardaTabelas blocks, with a local event loop, until the group that owns a given table has
 * finished, and the destructor waits for both groups because the workers write into this object's
 * tables. Every message first goes to a process-wide automatic responder when one is set;
 * otherwise it is shown as a box centred over the main window.
 */
#include "server/DataModule.h"
#include "widgets/Digitacao.h"

#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"
#include "server/SIS_FERRAM.Mensag.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace orv {

TDM* DM = nullptr;

namespace {

// A function-local static, so one responder serves the whole process and every TDM.
RespostaAutomatica& respostaAutomatica()
{
    static RespostaAutomatica r;
    return r;
}

const QString kSecao = QStringLiteral("INDICE/");
const QString kRotinaCarga = QStringLiteral("DataModule.CarregaTabelas");

// Booleans of Config2.ini are "1"/"0"; other spellings a person may type are accepted too.
bool leBooleano(const QSettings& ini, const QString& chave, bool padrao)
{
    // A missing key gives 'padrao'. "TRUE" gives true, "0" false and "2" true; text that is
    // neither a boolean word nor a number, such as "sim", also falls back to 'padrao'.
    const QVariant v = ini.value(kSecao + chave);
    if (!v.isValid()) return padrao;
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    bool ok = false;
    const int n = s.toInt(&ok);
    return ok ? n != 0 : padrao;
}

QString textoIni(const QVariant& valor)
{
    // Booleans are written as "1"/"0", the form leBooleano reads back; every other value is stored
    // as its string.
    if (valor.typeId() == QMetaType::Bool) return valor.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return valor.toString();
}

QMessageBox::Icon icone(TipoMensagem tipo)
{
    switch (tipo) {
    case TipoMensagem::Erro:
        return QMessageBox::Critical;
    case TipoMensagem::Informacao:
        return QMessageBox::Information;
    case TipoMensagem::Confirmacao:
        return QMessageBox::Question;
    case TipoMensagem::Aviso:
        return QMessageBox::Warning;
    }
    // Reached only for a value outside the four enumerators.
    return QMessageBox::NoIcon;
}

// File-level flags shared by all TDM instances. They are written by the pool threads and read by
// cargaConcluidaComSucesso, hence atomic.
std::atomic<bool> falhaGrupo1{false};
std::atomic<bool> falhaGrupo2{false};

} // namespace

// One mutex for the process; ConfiguraAcessoServidor sets the connection fields under it.
QMutex& TDM::mutexConexao()
{
    static QMutex m;
    return m;
}

TDM::TDM(const QString& pasta, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    // A field holding an unreadable amount or date says so through the program's own messages.
    InstalaGuardaDigitacao();
    // Walks up from the control to the nearest widget whose name starts with "Form" or that is a
    // QDialog. If none is found, the error box belongs to the control's top-level window.
    DefineAvisoDigitacao([this](QWidget* controle, const QString& texto) {
        QWidget* dono = controle ? controle->window() : nullptr;
        for (QWidget* p = controle; p; p = p->parentWidget())
            if (p->objectName().startsWith(QLatin1String("Form")) || p->inherits("QDialog")) {
                dono = p;
                break;
            }
        MyMessage(texto, QStringLiteral("OK"), dono, TipoMensagem::Erro);
    });
    // The trailing slash lets arquivoConfig and the other paths be built by plain concatenation.
    if (!pasta.isEmpty()) vPasta = QDir(pasta).absolutePath() + QLatin1Char('/');
    auto cria = [this](const char* nome) {
        auto* t = new MemTable(this);
        t->setObjectName(QString::fromLatin1(nome));
        return t;
    };
    MemConfig = cria("MemConfig");
    MemAcesso = cria("MemAcesso");
    MemDashboard = cria("MemDashboard");
    RelMemTable = cria("RelMemTable");
    MemFilial_Look = cria("MemFilial_Look");
    MemCliente_Look = cria("MemCliente_Look");
    MemFornec_Look = cria("MemFornec_Look");
    MemGrupo_Look = cria("MemGrupo_Look");
    MemPlano_Look = cria("MemPlano_Look");
    MemBanco_Look = cria("MemBanco_Look");
    MemCCusto_Look = cria("MemCCusto_Look");
    // Only the first instance becomes the global DM; the destructor clears it only for that same
    // instance.
    if (!DM) DM = this;
    ConfiguraAcessoServidor();
}

TDM::~TDM()
{
    // The workers write into tables owned by this object.
    TaskConsulta1.waitForFinished();
    TaskConsulta2.waitForFinished();
    if (DM == this) DM = nullptr;
}

QString TDM::arquivoConfig() const
{
    return vPasta + QStringLiteral("Config2.ini");
}

void TDM::ConfiguraAcessoServidor()
{
    // With no usable folder, falls back to the executable's folder, or to the current directory
    // when no application object exists.
    if (vPasta.isEmpty() || !QFileInfo(vPasta).isDir()) {
        const QString dir =
            QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        vPasta = QDir(dir).absolutePath() + QLatin1Char('/');
    }
    QMutexLocker lock(&mutexConexao());
    vSkin = 1;
    vPorta = QStringLiteral("7051");
    vDicaSenha = true;
    vLimite1ano = true;
    vHost = QStringLiteral("localhost");
    vHttps = false;
    vArquivoCA.clear();
    vModuloServer = vPasta + NomeModuloServidor();

    const QString arquivo = arquivoConfig();
    QSettings ini(arquivo, QSettings::IniFormat);
    // On first run, writes the defaults, then returns with the fields as set above. The "https"
    // and "CertificadoCA" keys are not written.
    if (!QFileInfo::exists(arquivo)) {
        ini.setValue(kSecao + QStringLiteral("Host"), vHost);
        ini.setValue(kSecao + QStringLiteral("ModuloServidor"), vModuloServer);
        ini.setValue(kSecao + QStringLiteral("Porta"), vPorta);
        ini.setValue(kSecao + QStringLiteral("MostraDicaSenha"), QStringLiteral("1"));
        ini.setValue(kSecao + QStringLiteral("Skin"), QString::number(vSkin));
        ini.setValue(kSecao + QStringLiteral("LocalDB"), vPasta + QStringLiteral("Orvalis2.FDB"));
        ini.setValue(kSecao + QStringLiteral("Limite1ano"), QStringLiteral("1"));
        ini.sync();
        return;
    }
    // Unlike the first-run defaults, a missing Host or ModuloServidor key reads as empty here.
    vHost = ini.value(kSecao + QStringLiteral("Host"), QString()).toString();
    vModuloServer = ini.value(kSecao + QStringLiteral("ModuloServidor"), QString()).toString();
    vPorta = ini.value(kSecao + QStringLiteral("Porta"), QStringLiteral("7051")).toString();
    vDicaSenha = leBooleano(ini, QStringLiteral("MostraDicaSenha"), true);
    bool ok = false;
    // A non-numeric Skin value falls back to 1.
    const int skin = ini.value(kSecao + QStringLiteral("Skin"), 1).toString().toInt(&ok);
    vSkin = ok ? skin : 1;
    vLimite1ano = leBooleano(ini, QStringLiteral("Limite1ano"), true);
    vHttps = leBooleano(ini, QStringLiteral("https"), false);
    vArquivoCA = ini.value(kSecao + QStringLiteral("CertificadoCA"), QString()).toString().trimmed();
    // A relative CA path is resolved against the program folder.
    if (!vArquivoCA.isEmpty()) vArquivoCA = QDir(vPasta).absoluteFilePath(vArquivoCA);
}

void TDM::gravaConfig(const QString& chave, const QVariant& valor) const
{
    // Each call opens, writes and syncs the file on its own, so one value is saved per call.
    QSettings ini(arquivoConfig(), QSettings::IniFormat);
    ini.setValue(kSecao + chave, textoIni(valor));
    ini.sync();
}

// ---- background loading -------------------------------------------------------------------

void TDM::CarregaTabelas()
{
    // Closed before reloading, so no lookup keeps showing the previous load while the new one
    // runs.
    for (MemTable* t : {MemFilial_Look, MemCliente_Look, MemFornec_Look, MemGrupo_Look, MemPlano_Look,
                        MemBanco_Look, MemCCusto_Look})
        t->close();
    emit cargaIniciada(QStringLiteral("Carregando informações do servidor."));
    // The branch lookup is filled on the calling thread before the workers start, with its
    // arguments passed as they stand.
    ConsultaDados(*MemFilial_Look, 0, QStringLiteral("20"), false, kRotinaCarga);
    iniciaFuturos();
}

void TDM::iniciaFuturos()
{
    // The flags are reset on every load, so a failure from an earlier load does not stick.
    falhaGrupo1 = false;
    falhaGrupo2 = false;
    futurosIniciados_ = true;
    // Progress signals are emitted from the pool threads; the receivers live on the UI thread,
    // so they are queued there.
    TaskConsulta1 = QtConcurrent::run([this]() -> QString {
        // An exception stays inside the worker: it sets the group's flag and becomes the future's
        // result text. An empty string means success.
        try {
            carregaGrupo1();
        } catch (const std::exception& e) {
            falhaGrupo1 = true;
            return QString::fromUtf8(e.what());
        }
        return QString();
    });
    TaskConsulta2 = QtConcurrent::run([this]() -> QString {
        try {
            carregaGrupo2();
        } catch (const std::exception& e) {
            falhaGrupo2 = true;
            return QString::fromUtf8(e.what());
        }
        return QString();
    });
}

void TDM::carregaGrupo1()
{
    for (MemTable* t : {MemGrupo_Look, MemPlano_Look, MemBanco_Look, MemCCusto_Look}) {
        // Each table gets its own flag value, passed on to ConsultaDados as it stands.
        const int flag = t == MemGrupo_Look ? 8 : t == MemPlano_Look ? 9 : t == MemBanco_Look ? 10 : 11;
        ConsultaDados(*t, flag, QString(), true, kRotinaCarga);
        // Four steps of 15 plus carregaGrupo2's two of 20 add up to 100.
        emit cargaProgresso(15);
    }
}

void TDM::carregaGrupo2()
{
    ConsultaDados(*MemCliente_Look, 54, QString(), true, kRotinaCarga);
    emit cargaProgresso(20);
    ConsultaDados(*MemFornec_Look, 55, QString(), true, kRotinaCarga);
    emit cargaProgresso(20);
}

bool TDM::cargaConcluida() const
{
    // A future that was never started counts as not completed.
    return futurosIniciados_ && TaskConsulta1.isFinished() && TaskConsulta2.isFinished();
}

bool TDM::cargaConcluidaComSucesso() const
{
    return cargaConcluida() && !falhaGrupo1 && !falhaGrupo2;
}

void TDM::AguardaTabelas(std::initializer_list<const MemTable*> tabelas)
{
    // Returns at once if loading never started or this group is done. The second isFinished check
    // avoids entering the loop when the future finished while the watcher was being set up.
    auto aguarda = [this](QFuture<QString> futuro) {
        if (!futurosIniciados_ || futuro.isFinished()) return;
        QEventLoop loop;
        QFutureWatcher<QString> watcher;
        QObject::connect(&watcher, &QFutureWatcher<QString>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(futuro);
        if (!futuro.isFinished()) loop.exec();
    };
    // A table outside both groups, such as MemFilial_Look, which is loaded synchronously, causes
    // no wait.
    for (const MemTable* t : tabelas) {
        if (t == MemGrupo_Look || t == MemPlano_Look || t == MemBanco_Look || t == MemCCusto_Look)
            aguarda(TaskConsulta1);
        else if (t == MemCliente_Look || t == MemFornec_Look)
            aguarda(TaskConsulta2);
    }
}

// ---- lookup table upkeep ------------------------------------------------------------------

void TDM::IncluiRegistro(const MemTable& origem, MemTable& destino)
{
    // An inactive destination is skipped without any signal.
    if (!destino.active()) return;
    destino.append();
    destino.copyRecord(origem);
    destino.post();
    // The signal goes through the global DM, so nothing is signalled when DM is null.
    if (DM) emit DM->tabelaLookupAlterada(&destino);
}

void TDM::AlteraRegistro(const MemTable& origem, MemTable& destino, bool desativado, qint64 chave,
                         const QString& campoChave)
{
    if (!destino.active()) return;
    // If no record has the key, nothing changes. A change is done as delete plus append, so the
    // record moves to the end; with 'desativado' it is only removed.
    if (!destino.locate(campoChave, QVariant(chave))) return;
    destino.deleteRecord();
    if (!desativado) {
        destino.append();
        destino.copyRecord(origem);
        destino.post();
    }
    if (DM) emit DM->tabelaLookupAlterada(&destino);
}

// ---- messages -----------------------------------------------------------------------------

void TDM::setRespostaAutomatica(RespostaAutomatica resposta)
{
    respostaAutomatica() = std::move(resposta);
}

bool TDM::respostaAutomaticaAtiva()
{
    return bool(respostaAutomatica());
}

namespace {

// While a message of a form is open, the form's own activation handling is suspended (the login
// dialog shows its tip on activation).
struct SuspendeAtivacao
{
    QPointer<QWidget> dono;
    QVariant anterior;
    // Saves the previous value of the property so it can be put back afterwards.
    explicit SuspendeAtivacao(QWidget* d) : dono(d)
    {
        if (dono) {
            anterior = dono->property("orvSemAtivacao");
            dono->setProperty("orvSemAtivacao", true);
        }
    }
    ~SuspendeAtivacao()
    {
        // The owner is activated again just after the box closes; that activation still
        // belongs to the message.
        if (dono)
            QTimer::singleShot(200, dono.data(), [d = dono, a = anterior] {
                if (d) d->setProperty("orvSemAtivacao", a);
            });
    }
};

// adjustSize comes first so width and height are final before centring. The box is centred on the
// reference window's frame if it is visible, otherwise on the primary screen's available area.
void centraEm(QWidget* janela, QWidget* referencia)
{
    janela->adjustSize();
    QRect area;
    if (referencia && referencia->isVisible())
        area = referencia->frameGeometry();
    else if (QScreen* tela = QGuiApplication::primaryScreen())
        area = tela->availableGeometry();
    if (area.isValid()) janela->move(area.center() - QPoint(janela->width() / 2, janela->height() / 2));
}

} // namespace

int TDM::MyMessage(const QString& mensagem, const QString& botoes, QWidget* dono, TipoMensagem tipo, bool padraoNao)
{
    // "OK" in any case gives a single button; any other text gives Sim/Não.
    const bool ok = botoes.toUpper() == QLatin1String("OK");
    // When a responder is set, it answers instead of the box, and its return value is passed back
    // unchanged.
    if (auto& r = respostaAutomatica()) {
        MensagemExibida m{mensagem, botoes, tipo, dono ? dono->objectName() : QString(), false, padraoNao};
        return r(m);
    }
    // Lives until the function returns, so the owner's activation handling is suspended for the
    // whole time the box is open.
    SuspendeAtivacao suspende(dono);
    QWidget* pai = dono ? dono : janelaPrincipal;
    QMessageBox box(icone(tipo), QStringLiteral("Atenção"), mensagem, QMessageBox::NoButton, pai);
    box.setObjectName(QStringLiteral("MyMessage"));
    if (ok) {
        box.addButton(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    } else {
        box.addButton(QMessageBox::Yes)->setText(QStringLiteral("&Sim"));
        QPushButton* nao = box.addButton(QMessageBox::No);
        nao->setText(QStringLiteral("&Não"));
        if (padraoNao) box.setDefaultButton(nao);
    }
    centraEm(&box, janelaPrincipal);
    QCoreApplication::processEvents();
    const int r = box.exec();
    switch (r) {
    case QMessageBox::Ok:
        return mrOk;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    default:
        // Closing the box without a button counts as OK for a single-button box and as cancel for
        // Sim/Não.
        return ok ? mrOk : mrCancel;
    }
}

void TDM::MsgSucesso(const QString& mensagem)
{
    // Counted even when an automatic responder answers.
    ++sucessos_;
    if (auto& r = respostaAutomatica()) {
        MensagemExibida m{mensagem, QStringLiteral("OK"), TipoMensagem::Informacao, QString(), true};
        r(m);
        return;
    }
    TFormMensagem::AbreForm(mensagem, janelaPrincipal);
}

void TDM::ShowMessage(const QString& mensagem)
{
    if (auto& r = respostaAutomatica()) {
        r(MensagemExibida{mensagem, QString(), TipoMensagem::Informacao, QString(), false});
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationDisplayName(), mensagem, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ShowMessage"));
    centraEm(&box, nullptr);
    box.exec();
}

void TDM::MessageBox(const QString& mensagem, const QString& titulo, TipoMensagem tipo)
{
    if (auto& r = respostaAutomatica()) {
        r(MensagemExibida{mensagem, QStringLiteral("OK"), tipo, titulo, false});
        return;
    }
    QMessageBox box(icone(tipo), titulo, mensagem, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("MessageBox"));
    centraEm(&box, nullptr);
    box.exec();
}

// ---- period checks ------------------------------------------------------------------------

namespace {

QWidget* campo(QWidget* form, const QString& nome)
{
    return form ? form->findChild<QWidget*>(nome) : nullptr;
}

QDate dataDe(QWidget* w)
{
    return w ? w->property("date").toDate() : QDate();
}

void foca(QWidget* w)
{
    if (w && w->isEnabled()) w->setFocus();
}

} // namespace

bool TDM::ValidaPeriodo1(QWidget* form, const QString& campoInicio, const QString& campoFim)
{
    QWidget* w1 = campo(form, campoInicio);
    QWidget* w2 = campo(form, campoFim);
    // Focus goes to the end field, the one to correct.
    if (dataDe(w1) > dataDe(w2)) {
        MyMessage(QStringLiteral("A data final tem que ser igual ou posterior à inicial."),
                  QStringLiteral("OK"), janelaPrincipal, TipoMensagem::Erro);
        foca(w2);
        return false;
    }
    return true;
}

bool TDM::ValidaPeriodo2(QWidget* form, const QString& campoInicio, const QString& campoFim)
{
    if (!ValidaPeriodo1(form, campoInicio, campoFim)) return false;
    QWidget* w1 = campo(form, campoInicio);
    QWidget* w2 = campo(form, campoFim);
    // Checked only when vLimite1ano is set. Dates 370 days apart are rejected and 369 are
    // accepted; focus goes to the start field.
    if (vLimite1ano && dataDe(w1).daysTo(dataDe(w2)) > 369) {
        MyMessage(QStringLiteral("O intervalo entre as datas não pode ser superior a 1 ano."),
                  QStringLiteral("OK"), janelaPrincipal, TipoMensagem::Erro);
        foca(w1);
        return false;
    }
    return true;
}

} // namespace orv
