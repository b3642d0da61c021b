#include "secure_session_storage_impl.h"
#include "utils/log_categories.h"

#include "exceptions/session_exceptions.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>

namespace brelvo {

namespace {

template <typename Job>
std::unique_ptr<Job> makeKeychainJob(const QString& service)
{
    auto job = std::make_unique<Job>(service);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);   // a session is never written in the clear
    job->setKey(QString::fromLatin1(SecureSessionStorageImpl::key));
    return job;
}

QCoro::Task<void> runKeychainJob(QKeychain::Job& job)
{
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

// Only these two answers come from a store that was reached. Everything else (no Secret Service,
// no session bus, a locked or refused keyring, which the library reports as OtherError or
// AccessDenied rather than NoBackendAvailable) means the store cannot be used this run.
bool storeAnswered(QKeychain::Error error)
{
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

}  // namespace

SecureSessionStorageImpl::SecureSessionStorageImpl(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
}

void SecureSessionStorageImpl::fallBackToMemory(const QKeychain::Job& failed)
{
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    // The library's words name the store's fault, never the secret.
    qCWarning(lcSession).noquote() << "secure storage unavailable, keeping the session for this run:"
                                   << failed.errorString();
    emit credentialStoreUnavailable(tr("This computer's credential store cannot be reached, so you will need to sign "
                                       "in again the next time Brelvo starts."));
}

QCoro::Task<std::optional<QString>> SecureSessionStorageImpl::read()
{
    if (m_memoryOnly)
        co_return co_await m_memory.read();
    const auto job = makeKeychainJob<QKeychain::ReadPasswordJob>(m_service);
    co_await runKeychainJob(*job);
    if (job->error() == QKeychain::NoError && !job->textData().isEmpty())
        co_return job->textData();
    if (job->error() == QKeychain::NoError)
        co_return std::nullopt;   // overwritten with nothing when it could not be deleted
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    fallBackToMemory(*job);
    co_return co_await m_memory.read();
}

QCoro::Task<void> SecureSessionStorageImpl::write(QString text)
{
    if (m_memoryOnly)
        co_return co_await m_memory.write(std::move(text));
    const auto job = makeKeychainJob<QKeychain::WritePasswordJob>(m_service);
    job->setTextData(text);
    co_await runKeychainJob(*job);
    if (storeAnswered(job->error()))
        co_return;
    fallBackToMemory(*job);
    co_return co_await m_memory.write(std::move(text));
}

QCoro::Task<void> SecureSessionStorageImpl::remove()
{
    co_await m_memory.remove();
    // The store is asked even when this run keeps its session in memory: an earlier run may have
    // left one there. A store that answers but cannot delete is overwritten with nothing.
    const auto deleting = makeKeychainJob<QKeychain::DeletePasswordJob>(m_service);
    co_await runKeychainJob(*deleting);
    if (storeAnswered(deleting->error()))
        co_return;
    const auto overwriting = makeKeychainJob<QKeychain::WritePasswordJob>(m_service);
    overwriting->setTextData(QString());
    co_await runKeychainJob(*overwriting);
    if (overwriting->error() == QKeychain::NoError)
        co_return;
    fallBackToMemory(*deleting);
    throw CredentialStoreUnavailableException(tr("This computer's credential store cannot be reached (%1)")
                                                  .arg(deleting->errorString()));
}

}  // namespace brelvo
