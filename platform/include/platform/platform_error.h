// PlatformError: a failure reported by a platform service (a store that cannot be read or
// written, a plug-in that is missing, ...).
#pragma once

#include <QString>
#include <stdexcept>

namespace platform {

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    QString message() const { return message_; }

private:
    QString message_;
};

} // namespace platform
