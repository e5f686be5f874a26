#pragma once
// TFormSIS_FERRAM_Histor: the change history page (a tab page), read from the history resource
// that each release updates (newest version first).
#include <QWidget>

class QPlainTextEdit;
class QPushButton;

namespace orv {

class TFormSIS_FERRAM_Histor : public QWidget
{
    Q_OBJECT
public:
    explicit TFormSIS_FERRAM_Histor(QWidget* parent = nullptr);

    QPlainTextEdit* Memo1;
    QPushButton* BotaoFechar;

    // The history text of this version of the program.
    static QString textoHistorico();
};

} // namespace orv
