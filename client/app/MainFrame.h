#pragma once
// TFrameMenu: the side menu, the tab pages in which forms open, the loading progress and the
// action list (core/Acoes.h) of the access rights.
#include <QFrame>
#include <QHash>
#include <QPointer>

class QAbstractButton;
class QKeyEvent;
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

    // Keyboard: F10 puts the focus on the side menu (and back on the page), F2 Cadastros,
    // F3 Financeiro, F4 Relatórios, F5 Ferramentas. In the menu: arrows, Home/End, Enter or Space
    // opens, Right opens a sub-menu, Left or Esc goes back. True when the key was the menu's.
    bool teclaMenu(QKeyEvent* e);
    void focaMenu();
    // The menu entry that has the keyboard focus (nullptr when the focus is elsewhere).
    QAbstractButton* entradaComFoco() const;

signals:
    void escolheFilial(); // "Filial/Empresa"
    void sair();          // "Sair"
    void configuracao();  // "Configuração"
    void usuarios();      // "Usuários"
    void fechamento();    // "Fechamento de Período"

public slots:
    void BotaoAbreFechaMenuClick();
    void cargaIniciada(const QString& texto);
    void cargaProgresso(int incremento);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    struct Entrada
    {
        QPushButton* texto = nullptr;
        QToolButton* icone = nullptr;
        QString classe; // registered form, "" when the entry needs none
        QString acao;   // governing action, "" when none
        QFrame* painel = nullptr;
        int subMenu = 0; // 2, 3 or 4 for the entries that open a sub-menu
    };
    QPushButton* adicionaEntrada(QFrame* painel, QVBoxLayout* lay, const QString& nome, const QString& texto,
                                 const QString& hint, const QString& icone, const QString& classe,
                                 const QString& acao, std::function<void()> handler);
    QFrame* criaSubMenu(const QString& nome, const QString& titulo);
    void paginaMudou();
    void abreManual();
    void abreModal(const QString& classe);

    int indiceEntrada(const QObject* botao) const;
    QAbstractButton* botaoDe(const Entrada& e) const;        // the text, or the icon of a narrow menu
    QList<int> entradasDoPainel(const QFrame* painel) const; // enabled, in order
    void marca(QAbstractButton* b);
    void desmarca();
    void abreSubMenu(int numero); // shows it and puts the focus on its first entry
    void saiDoMenu();             // the focus back on the current page
    void posicionaSubMenus();     // over the page, beside the side menu

    QList<Entrada> entradas_;
    bool estreito_ = false;
    QPointer<QAbstractButton> marcado_; // the entry shown as focused (a bare X server never
                                        // activates the window, so Qt's own focus state stays off)
    bool peloTeclado_ = false;          // an entry is being opened from the keyboard
};

} // namespace orv
