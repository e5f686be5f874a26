#pragma once
// Errors are exceptions whose message is the Portuguese text the user sees.
#include <QString>
#include <stdexcept>

namespace orv {

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

// The text to show for any exception: an Error's own message, otherwise what() read as UTF-8.
inline QString TextoErro(const std::exception& e)
{
    const auto* err = dynamic_cast<const Error*>(&e);
    return err ? err->message() : QString::fromUtf8(e.what());
}

} // namespace orv
