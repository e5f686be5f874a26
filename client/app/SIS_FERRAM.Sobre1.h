#pragma once
// TFormSIS_FERRAM_Sobre1: the about page (a tab page): program title, the server's version (FLAG
// 99, "SOBRE"), the site and the support address as link labels.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

namespace orv {

class TUrlLabel;

class TFormSIS_FERRAM_Sobre1 : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSIS_FERRAM_Sobre1(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* frTitulo;
    QLabel* frServidor;
    QLabel* Image2;
    TUrlLabel* UrlSite;
    TUrlLabel* UrlEmail;
    QPushButton* BotaoFechar;

    static QString enderecoSite();
    static QString emailSuporte();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void centraPainel();
};

} // namespace orv
