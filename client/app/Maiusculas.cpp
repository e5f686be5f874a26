/*
 * Makes a line edit upper-case its text as the user types, and accepts any input.
 */
#include "app/Maiusculas.h"

#include <QLineEdit>
#include <QValidator>

namespace orv {

namespace {
class MaiusculasValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
    void fixup(QString& input) const override { input = input.toUpper(); }
};
} // namespace

void ForcaMaiusculas(QLineEdit* edit)
{
    // The edit is the validator's parent, so the validator is deleted with the edit.
    edit->setValidator(new MaiusculasValidator(edit));
}

} // namespace orv
