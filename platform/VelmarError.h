#pragma once

#include <QString>
#include <stdexcept>

// The program's general exception: whatever reaches the event loop is shown by
// the application's error dialog and the loop goes on.
class VelmarError : public std::runtime_error {
public:
    explicit VelmarError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// A failed prepare or execute of an SQL statement; carries the driver's text.
class DatabaseError : public VelmarError {
public:
    using VelmarError::VelmarError;
};
