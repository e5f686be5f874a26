#pragma once
// TFormT00_FILIAL_Escolh: choice of the branch the work is done for.
#include <QDialog>

class QLabel;
class QPushButton;

namespace orv {

class DBLookupCombo;
class DataSource;
class TFrame_LookupFilial;

class TFormT00_FILIAL_Escolh : public QDialog
{
    Q_OBJECT
public:
    explicit TFormT00_FILIAL_Escolh(QWidget* parent = nullptr);

    TFrame_LookupFilial* Frame_LookupFilial;
    DBLookupCombo* frLookupNumFilial;
    QPushButton* BotaoOK;

    // Text of the branch combo (shown in the status bar when the form closes).
    QString textoFilial() const;

public slots:
    void FormShow();
    void BotaoOKClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void seleciona(qint64 chave);
    bool sincronizando_ = false;
};

} // namespace orv
