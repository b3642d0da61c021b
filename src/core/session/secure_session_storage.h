#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace brelvo {

// The one stored text of the signed-in session, kept where the operating system keeps secrets.
class SecureSessionStorage {
public:
    virtual ~SecureSessionStorage() = default;
    virtual QCoro::Task<std::optional<QString>> read() = 0;   // nothing when none is stored
    virtual QCoro::Task<void> write(QString text) = 0;
    virtual QCoro::Task<void> remove() = 0;
};

// Kept in memory only: for this run of the program, and for tests.
class MemorySessionStorage : public SecureSessionStorage {
public:
    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString text) override;
    QCoro::Task<void> remove() override;

    const std::optional<QString>& stored() const { return m_text; }

private:
    std::optional<QString> m_text;
};

}  // namespace brelvo
