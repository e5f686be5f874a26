#pragma once
// Upper-case typing for plain line edits (the login and settings fields).
class QLineEdit;

namespace orv {
void ForcaMaiusculas(QLineEdit* edit);
} // namespace orv
