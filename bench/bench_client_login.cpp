// From pressing OK on the sign-in to the branch choice opening, with a server holding 10,000
// clients, 10,000 suppliers and 1,000 chart accounts, over loopback. The real client window and
// a real ServerOrvalis; the data goes in through the server's API first (the generator is not
// what is measured).
#include "app/Main.h"
#include "app/T01_USUARI.Login1.h"
#include "server/DataModule.h"
#include "server/FuncSIS_FERRAM.h"
#include "server/FuncTAB_HORSE.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <numeric>
#include <random>

using namespace orv;

namespace {

// Row counts the generator writes; in geraDados the indices split by them: 0 to 9999 are clients,
// 10000 to 19999 suppliers, 20000 to 20999 accounts.
constexpr int kClientes = 10000;
constexpr int kFornecedores = 10000;
constexpr int kContas = 1000;

// The server executable is looked for in the same folder as this benchmark's binary.
QString servidorExe()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ServerOrvalis");
}

// Listening on port 0 lets the system pick a free port; the port is read, and the listener closes
// when s goes out of scope, so the child process can bind it.
int portaLivre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Owns the temporary folder with the database and the settings file, and the server process. dir
// must stay declared before banco and ini, because members are initialized in declaration order
// and both call dir.filePath.
struct Servidor
{
    QTemporaryDir dir;
    QString banco = dir.filePath(QStringLiteral("bench.db"));
    QString ini = dir.filePath(QStringLiteral("bench.ini"));
    QProcess proc;
    int porta = 0;

    bool inicia()
    {
        QFile f(ini);
        // A minimal settings file is written only if none exists yet in the folder.
        if (!f.exists() && f.open(QIODevice::WriteOnly)) f.write("[INDICE]\n");
        f.close();
        porta = portaLivre();
        proc.start(servidorExe(), {QStringLiteral("--config"), ini, QStringLiteral("--port"),
                                   QString::number(porta), QStringLiteral("--database"), banco});
        // Succeeds only if the process starts within 5 s and AguardaPorta, given 20 s for the
        // chosen port, also succeeds.
        return proc.waitForStarted(5000) && AguardaPorta(QStringLiteral("127.0.0.1"), porta, 20000);
    }
    // Asks the process to end, waits up to 5 s, then kills it. The destructor calls this, so every
    // return from main stops the server.
    void para()
    {
        proc.terminate();
        if (!proc.waitForFinished(5000)) proc.kill();
        proc.waitForFinished(2000);
    }
    ~Servidor() { para(); }
};

QString nome(std::mt19937& rng, const char* prefixo, int n)
{
    static const char* const partes[] = {"Silva",   "Araújo",  "Comércio",  "Gonçalves", "Distribuidora",
                                         "Ribeiro", "Peçanha", "Mercearia", "Falcão",    "Brandão"};
    // The prefix and two random parts fill the first three places and n the fourth, e.g. "Cliente
    // Silva Ribeiro 42", cut to 40 characters.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(QString::fromLatin1(prefixo), QString::fromUtf8(partes[rng() % 10]),
             QString::fromUtf8(partes[rng() % 10]))
        .arg(n)
        .left(40);
}

// One register row (key 0 = new) written through the server, as the insert editors do.
int grava(int flag, const QList<QPair<QString, QVariant>>& campos)
{
    // Each field's type follows its value: bool becomes Boolean, int becomes Integer, anything
    // else a 40-wide String. So {"T08_NumGrupo", 0} gives an Integer field.
    MemTable t;
    for (const auto& [nome, valor] : campos)
        t.addField(nome,
                   valor.typeId() == QMetaType::Bool  ? FieldType::Boolean
                   : valor.typeId() == QMetaType::Int ? FieldType::Integer
                                                      : FieldType::String,
                   valor.typeId() == QMetaType::QString ? 40 : 0);
    t.open();
    t.append();
    for (const auto& [nome, valor] : campos)
        t.fieldByName(nome)->setValue(valor);
    t.post();
    // geraDados uses the value returned for the group as the accounts' T09_NumGrupo.
    return GravaDados(t, flag, QStringLiteral("BenchClient"), true);
}

// Clients, suppliers, one account group and the chart of accounts, through the server's API
// (four writers at a time).
bool geraDados()
{
    try {
        // The user number is set on DM before any write is sent.
        DM->vNumUsuario = ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")).toInt();
        const int grupo = grava(8, {{"T08_NumGrupo", 0},
                                    {"T08_Grupo", QStringLiteral("DESPESAS GERAIS")},
                                    {"T08_Desativado", false}});
        // One index per row to write; blockingMap returns only after every write has run.
        QList<int> indices(kClientes + kFornecedores + kContas);
        std::iota(indices.begin(), indices.end(), 0);
        // At most four writes run at once; the pool's usual size is restored after the map.
        QThreadPool::globalInstance()->setMaxThreadCount(4);
        QtConcurrent::blockingMap(indices, [grupo](int i) {
            // Seeding with the index makes each row's name the same on every run, whatever thread
            // runs it.
            std::mt19937 rng(i);
            if (i < kClientes)
                grava(4, {{"T04_NumCliente", 0},
                          {"T04_Cliente", nome(rng, "Cliente", i)},
                          {"T04_NumFilial", int(i % 2)},
                          {"T04_Desativado", false}});
            else if (i < kClientes + kFornecedores)
                grava(5, {{"T05_NumFornec", 0},
                          {"T05_Fornecedor", nome(rng, "Fornecedor", i)},
                          {"T05_NumFilial", int(i % 2)},
                          {"T05_Desativado", false}});
            else
                grava(9, {{"T09_NumPlano", 0},
                          {"T09_Plano", nome(rng, "Conta", i).left(30)},
                          {"T09_Tipo", int(i % 2)},
                          {"T09_NumFilial", 0},
                          {"T09_NumGrupo", grupo},
                          {"T09_Desativado", false}});
        });
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
        return true;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gerador: %s\n", e.what());
        return false;
    }
}

// Set by main only after the data is generated; both benchmarks read the port through it.
Servidor* servidor = nullptr;

void BM_LoginAteEscolhaDaFilial(benchmark::State& state)
{
    // The window must not start its own server; the instance name is unique per process and the
    // desktop folder is temporary.
    TFormMain::opcoes().iniciaServidor = false;
    TFormMain::opcoes().nomeInstancia =
        QStringLiteral("OrvalisBench-%1").arg(QCoreApplication::applicationPid());
    QTemporaryDir pasta;
    TFormMain::opcoes().pastaDesktop = pasta.path();
    setEncerraProcesso([] {});
    // No person here: a message (the screen-size warning of a small virtual screen) is answered.
    TDM::setRespostaAutomatica([](const MensagemExibida&) { return mrOk; });
    TDM dm(pasta.path());
    // DM points at this local data module and is cleared before dm is destroyed.
    DM = &dm;

    for (auto _ : state) {
        dm.vHost = QStringLiteral("127.0.0.1");
        dm.vPorta = QString::number(servidor->porta);
        dm.vDicaSenha = false;
        dm.vLogin = false;
        QElapsedTimer relogio;
        // Stays -1 unless the branch choice is seen; checked after the wait to skip the run.
        double segundos = -1;
        bool pronto = false;
        // Presses OK on the sign-in as soon as it opens, then waits for the branch choice.
        auto* sonda = new QTimer;
        // Polls the visible dialogs every 2 ms. It captures locals by reference, so it is stopped
        // and deleted before the iteration ends.
        sonda->setInterval(2);
        QObject::connect(sonda, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* d = qobject_cast<QDialog*>(w);
                if (!d || !d->isVisible()) continue;
                // The invalid clock guards against pressing OK twice. The clock starts after the
                // fields are filled, so only the click onward is timed.
                if (d->objectName() == QLatin1String("FormT01_USUARI_Login1") && !relogio.isValid()) {
                    auto* login = static_cast<TFormT01_USUARI_Login1*>(d);
                    login->frNome->setText(QStringLiteral("ADMIN"));
                    login->frSenha->setText(QStringLiteral("ADMIN"));
                    relogio.start();
                    login->PngSpeedButton1->click();
                } else if (d->objectName() == QLatin1String("FormT00_FILIAL_Escolh") && !pronto) {
                    // Nanoseconds to seconds: 1,250,000,000 ns gives 1.25 s.
                    segundos = relogio.nsecsElapsed() / 1e9;
                    pronto = true;
                    d->accept();
                }
            }
        });
        sonda->start();
        {
            // The window lives in this scope, so it is destroyed before the timer is deleted. The
            // wait gives up after 30 s.
            TFormMain janela;
            janela.show();
            QElapsedTimer limite;
            limite.start();
            while (!pronto && limite.elapsed() < 30000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            sonda->stop();
            // Lets the accepted branch dialog be handled before the window is destroyed.
            QCoreApplication::processEvents();
        }
        delete sonda;
        if (segundos < 0) {
            state.SkipWithError("a escolha da filial não abriu");
            break;
        }
        // With UseManualTime only this interval counts, not the window's start or teardown.
        state.SetIterationTime(segundos);
        // Lookup row counts show how many rows reached the client.
        state.counters["clientes"] = double(dm.MemCliente_Look->recordCount());
        state.counters["fornecedores"] = double(dm.MemFornec_Look->recordCount());
        state.counters["contas"] = double(dm.MemPlano_Look->recordCount());
    }
    DM = nullptr;
}
BENCHMARK(BM_LoginAteEscolhaDaFilial)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The six background loads alone (what fills the first completion tick).
void BM_CargaDasTabelas(benchmark::State& state)
{
    // Loads the tables without the window, signing in directly through ValidaLogin.
    QTemporaryDir pasta;
    TDM dm(pasta.path());
    DM = &dm;
    dm.vHost = QStringLiteral("127.0.0.1");
    dm.vPorta = QString::number(servidor->porta);
    dm.vNumUsuario = ValidaLogin(QStringLiteral("ADMIN"), QStringLiteral("ADMIN")).toInt();
    for (auto _ : state) {
        dm.CarregaTabelas();
        // Both background tasks must finish before the outcome is checked; a failed load ends the
        // run.
        dm.TaskConsulta1.waitForFinished();
        dm.TaskConsulta2.waitForFinished();
        if (!dm.cargaConcluidaComSucesso()) {
            state.SkipWithError("carga falhou");
            break;
        }
    }
    DM = nullptr;
}
BENCHMARK(BM_CargaDasTabelas)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Lives until main returns, so its destructor stops the server on every path.
    Servidor s;
    if (!s.inicia()) {
        std::fprintf(stderr, "ServerOrvalis não iniciou (%s)\n", qPrintable(servidorExe()));
        return 1;
    }
    {
        // Generation uses its own data module in this scope, destroyed before the benchmarks
        // create theirs.
        QTemporaryDir pasta;
        TDM dm(pasta.path());
        DM = &dm;
        dm.vHost = QStringLiteral("127.0.0.1");
        dm.vPorta = QString::number(s.porta);
        QElapsedTimer t;
        t.start();
        const bool ok = geraDados();
        DM = nullptr;
        if (!ok) return 1;
        std::fprintf(stderr, "dados gerados em %.1f s\n", t.elapsed() / 1000.0);
    }
    // Published only now, so the benchmarks never see a server without its data.
    servidor = &s;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    servidor = nullptr;
    return 0;
}
