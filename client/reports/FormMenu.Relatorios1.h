#pragma once
// TMenuRelatorios1: the report menu, a borderless page in the "Relatórios" tab. Eight panels of
// buttons; each button mirrors a menu action (enabled state and caption, so the access rights
// apply) and opens its report form modally. A button whose form is not built stays disabled.
#include <QString>
#include <QWidget>

class QPushButton;
class QScrollArea;

namespace orv {

class TMenuRelatorios1 : public QWidget
{
    Q_OBJECT
public:
    explicit TMenuRelatorios1(QWidget* parent = nullptr);

    QScrollArea* ScrollBox1;
    QPushButton* BotaoFechar;

    // The button of a report action (nullptr when none).
    QPushButton* botaoDaAcao(const QString& acao) const;
    // Opens the form of button 'nome' ("SpeedButton11") modally and frees it on return.
    void abreRelatorio(const QString& classe);

    void FormShow();
    void BotaoFecharClick();

protected:
    void showEvent(QShowEvent* e) override;
};

} // namespace orv
