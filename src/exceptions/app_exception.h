#pragma once

#include <QString>

#include <exception>

namespace brelvo {

// Base of the system's refusals: carries the sentence staff will read. Screens show
// userMessage(); logs may add technical detail of their own.
class AppException : public std::exception {
public:
    explicit AppException(QString userMessage);

    const QString& userMessage() const { return m_userMessage; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_userMessage;
    QByteArray m_what;
};

}  // namespace brelvo
