#pragma once
// A short question with one answer: a text that may not be blank (a reason) or a date. OK takes
// only a filled answer; Cancelar or Esc gives up. The object name tells the uses apart (tests open
// each by it).
#include <QDialog>

class QLineEdit;

namespace orv {

class DBDateEdit;

class DialogoPergunta : public QDialog
{
public:
    enum Resposta { Texto, Data };
    DialogoPergunta(QWidget* pai, const QString& nome, const QString& titulo, const QString& pergunta,
                    Resposta resposta, int tamanho = 120);

    QLineEdit* frMotivo = nullptr; // Texto
    DBDateEdit* frData = nullptr;  // Data
};

} // namespace orv
