#pragma once

#include <QString>

#include <stdexcept>

namespace forms {

// A run-time failure of the program or of the runtime it stands on: a file
// that cannot be read, a 16-bit overflow, a text that is not a number. Guarded
// procedures catch it and take their failure path; anything that escapes an
// unguarded event procedure is shown by the presenter in a message box.
class RuntimeError : public std::runtime_error {
public:
    explicit RuntimeError(const QString &message)
        : std::runtime_error(message.toStdString())
        , message_(message)
    {
    }

    const QString &message() const { return message_; }

private:
    QString message_;
};

} // namespace forms
