#pragma once
// TTraducao: the captions of the standard dialogs and their buttons in Portuguese, replaced once
// before any form exists, so every message box of the program and of Qt reads the same.
#include <QTranslator>

namespace orv {

class TTraducao : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
    bool isEmpty() const override { return false; }

    // Installs the translator in the application (once).
    static void ChangeValues();
    // The replacement of one standard text ("" when it is not one of them).
    static QString traduz(const QString& texto);
    // The same for the texts of Qt's own file dialog.
    static QString traduzArquivos(const QString& texto);
};

} // namespace orv
