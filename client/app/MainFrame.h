#pragma once
// TFrameMenu: the side menu, the tab pages in which forms open, the loading progress and the
// action list (core/Acoes.h) of the access rights.
#include <QFrame>
#include <QHash>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

namespace orv {

class TFrameMenu : public QFrame
{
    Q_OBJECT
public:
    explicit TFrameMenu(QWidget* parent = nullptr);
    ~TFrameMenu() override;

    QFrame* PanelMenu1; // side menu
    QFrame* PanelMenu2; // "Cadastros"
    QFrame* PanelMenu3; // "Financeiro"
    QFrame* PanelMenu4; // "Ferramentas"
    QToolButton* BotaoAbreFechaMenu;
    QFrame* PanelFrame;
    QLabel* LblProgressBar;
    QProgressBar* ProgressBar1;
    QTabWidget* PageControl1;
    QWidget* PageLogo;
    QWidget* TabSheet2;
    QLabel* ImageLogo;

    // Opens the registered form 'classe' in a page captioned 'caption', or activates the page
    // that already has that caption. Returns the form (nullptr when it is not registered).
    QWidget* MostrarFormulario(const QString& classe, const QString& caption);
    // The page with exactly that caption (nullptr when none).
    QWidget* pagina(const QString& caption) const;
    // Clicks "BotaoFechar" of every form open in a page, from the last page down to the second.
    // Closes every form page; false when one of them kept its typed work (the clerk said "Não"
    // to discarding it), which then stays open and current.
    bool FecharTodasAbas();
    // Shows one sub-menu (2, 3 or 4) or hides it when shown; 0 hides all.
    void alternaSubMenu(int numero);
    // Enables each menu entry when its form is registered and its action (if any) is enabled.
    void atualizaEntradas();
    // The side-menu button whose text is 'texto' (nullptr when none).
    QPushButton* entrada(const QString& texto) const;
    bool menuEstreito() const { return estreito_; }
    // Shows the picture of the settings (T03_ArqFoto) on the logo page when the file exists.
    void mostraFoto(const QString& arquivo);

signals:
    void escolheFilial(); // "Filial/Empresa"
    void sair();          // "Sair"
    void configuracao();  // "Configuração"
    void usuarios();      // "Usuários"

public slots:
    void BotaoAbreFechaMenuClick();
    void cargaIniciada(const QString& texto);
    void cargaProgresso(int incremento);

protected:
    void showEvent(QShowEvent* e) override;

private:
    struct Entrada
    {
        QPushButton* texto = nullptr;
        QToolButton* icone = nullptr;
        QString classe; // registered form, "" when the entry needs none
        QString acao;   // governing action, "" when none
    };
    QPushButton* adicionaEntrada(QFrame* painel, QVBoxLayout* lay, const QString& nome, const QString& texto,
                                 const QString& hint, const QString& icone, const QString& classe,
                                 const QString& acao, std::function<void()> handler);
    QFrame* criaSubMenu(const QString& nome, const QString& titulo);
    void paginaMudou();
    void abreManual();
    void abreModal(const QString& classe);

    QList<Entrada> entradas_;
    bool estreito_ = false;
};

} // namespace orv
