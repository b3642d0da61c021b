#pragma once

#include "core/session/secure_session_storage.h"

#include <QObject>

namespace QKeychain {
class Job;
}

namespace brelvo {

// The session in the operating system's credential store (Secret Service, through QtKeychain),
// under "auth_api_session". When the store cannot be reached (none, no session bus, locked or
// refused) the session is kept for this run only, never written in the clear, and
// `credentialStoreUnavailable` tells the user once. A removal always asks the store as well (an
// earlier run may have left a session there) and fails with CredentialStoreUnavailableException
// when it could neither delete nor overwrite it.
class SecureSessionStorageImpl : public QObject, public SecureSessionStorage {
    Q_OBJECT
public:
    static constexpr const char* key = "auth_api_session";

    // `service` names the application in the store; tests give one of their own.
    explicit SecureSessionStorageImpl(QString service = QStringLiteral("Brelvo"), QObject* parent = nullptr);

    QCoro::Task<std::optional<QString>> read() override;
    QCoro::Task<void> write(QString text) override;
    QCoro::Task<void> remove() override;

    bool keptForThisRunOnly() const { return m_memoryOnly; }

signals:
    void credentialStoreUnavailable(const QString& message);

private:
    void fallBackToMemory(const QKeychain::Job& failed);

    QString m_service;
    bool m_memoryOnly = false;
    MemorySessionStorage m_memory;
};

}  // namespace brelvo
