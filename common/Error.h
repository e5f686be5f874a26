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

} // namespace orv
