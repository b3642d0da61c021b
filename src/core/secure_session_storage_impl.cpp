/*
 * Keeps one session text in the system credential store through QtKeychain, and moves to an
 * in-memory store when the computer has none. Reading, writing and removing take the same path:
 * build a job, await it, then sort its error into success, no store or failure. Once m_memoryOnly
 * is set, all three go straight to memory.
 */
#include "secure_session_storage_impl.h"

#include <qt6keychain/keychain.h>

#include <QCoro/QCoroSignal>

#include <memory>
#include <stdexcept>

namespace brelvo {

namespace {

template <typename Job>
std::unique_ptr<Job> makeJob(const QString& service)
{
    auto job = std::make_unique<Job>(service);
    // The unique_ptr owns the job, and callers read its error and text after it has finished; a
    // job that deleted itself would break both.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);   // a session is never written in the clear
    job->setKey(QString::fromLatin1(SecureSessionStorageImpl::key));
    return job;
}

QCoro::Task<void> run(QKeychain::Job& job)
{
    // The signal is awaited only after start() returns, so the job has to finish later from the
    // event loop, not inside start().
    job.start();
    co_await qCoro(&job, &QKeychain::Job::finished);
}

bool noStore(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

[[noreturn]] void fail(const QKeychain::Job& job)
{
    throw std::runtime_error(QStringLiteral("secure storage: %1").arg(job.errorString()).toStdString());
}

}  // namespace

SecureSessionStorageImpl::SecureSessionStorageImpl(QString service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
}

void SecureSessionStorageImpl::fallBackToMemory()
{
    // Two jobs can be waiting at once and both find no store; this check keeps the signal to one.
    if (m_memoryOnly)
        return;
    m_memoryOnly = true;
    emit credentialStoreUnavailable(
        tr("This computer has no credential store, so you will need to sign in again the next time Brelvo starts."));
}

QCoro::Task<std::optional<QString>> SecureSessionStorageImpl::read()
{
    if (m_memoryOnly)
        co_return co_await m_memory.read();
    const auto job = makeJob<QKeychain::ReadPasswordJob>(m_service);
    co_await run(*job);
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (noStore(job->error())) {
        fallBackToMemory();
        co_return co_await m_memory.read();
    }
    fail(*job);
}

QCoro::Task<void> SecureSessionStorageImpl::write(QString text)
{
    if (m_memoryOnly)
        co_return co_await m_memory.write(std::move(text));
    const auto job = makeJob<QKeychain::WritePasswordJob>(m_service);
    // Copied, not moved: the text is needed again below if there turns out to be no store.
    job->setTextData(text);
    co_await run(*job);
    if (job->error() == QKeychain::NoError)
        co_return;
    if (noStore(job->error())) {
        fallBackToMemory();
        co_return co_await m_memory.write(std::move(text));
    }
    fail(*job);
}

QCoro::Task<void> SecureSessionStorageImpl::remove()
{
    if (m_memoryOnly)
        co_return co_await m_memory.remove();
    const auto job = makeJob<QKeychain::DeletePasswordJob>(m_service);
    co_await run(*job);
    // An entry that is already gone counts as removed, so a second remove() succeeds.
    if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
        co_return;
    if (noStore(job->error())) {
        fallBackToMemory();
        co_return co_await m_memory.remove();
    }
    fail(*job);
}

}  // namespace brelvo
