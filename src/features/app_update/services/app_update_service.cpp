/*
 * Finds a newer published installer, downloads it into an owner-only folder and starts it once its
 * signature verifies. A timer drives the checks: a HEAD answer's stamp is compared with the
 * build's own, a newer installer is streamed into a ".part" file and renamed, and the result
 * becomes the provider's state. Installing starts from that state, possibly hours later, so it
 * examines the folder and the signature on disk afresh. A flag keeps two checks from overlapping,
 * and a coroutine that waited looks at its cancellation token before it touches the service again.
 */
#include "features/app_update/services/app_update_service.h"

#include "base/clock_provider.h"
#include "core/build_stamp.h"
#include "features/app_update/model/update_stamp.h"
#include "features/app_update/services/installer_signature.h"
#include "utils/debug_logger_service.h"
#include "utils/error_logger.h"
#include "utils/http_client.h"
#include "utils/log_categories.h"
#include "utils/logging_providers.h"

#include "build_stamp_values.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QStandardPaths>

#include <QCoro/QCoroNetworkReply>

#include <unistd.h>

#include <stdexcept>

namespace brelvo {

namespace {

const QString kTag = QStringLiteral("app-update");

// A check that went wrong; its text is what the log's "check failed" carries.
class UpdateCheckFailure : public std::runtime_error {
public:
    explicit UpdateCheckFailure(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// One of these bits is enough to make a folder count as open: mode 0700 passes, 0750 does not.
constexpr QFile::Permissions kOpenToOthers = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                             | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The link test stands on its own because isDir() follows a link and would accept one that points
// at a folder. The owner must be the effective user, since an owner could change the permissions
// back at will.
bool isPrivateFolder(const QString& path)
{
    const QFileInfo folder(path);
    return folder.exists() && !folder.isSymLink() && folder.isDir() && folder.ownerId() == ::geteuid()
           && !(folder.permissions() & kOpenToOthers);
}

QString signaturePath(const QString& target)
{
    return target + QStringLiteral(".sig");
}

struct Fetched {
    // The header's raw text, still Base64; empty when the answer carried none.
    QByteArray signature;
    // The content-length, or none when the header is absent or not a number; the caller then has
    // no size to compare.
    std::optional<qint64> announced;
};

// The GET of the installer stamped `stamp`, its body written into `part` as it arrives. Fails
// once nothing has arrived for `stall`: a download that hangs must not keep every later check
// from running.
QCoro::Task<Fetched> fetchInto(QNetworkAccessManager& network, QNetworkRequest request, QString stamp, QFile& part,
                               std::chrono::milliseconds stall, Clock& clock, CancellationToken cancel)
{
    // The network manager owns the reply and may delete it during the wait. The guarded pointer
    // then turns null, which is why the later callbacks test it.
    const QPointer<QNetworkReply> reply = network.get(request);
    // Runs on every way out, the throws below included.
    const auto cleanup = qScopeGuard([reply] {
        if (reply)
            reply->deleteLater();
    });
    // An aborted reply ends with an error whatever the cause, so each callback notes its own
    // reason here and the code after the wait picks the exception from these.
    bool stalled = false;
    bool cancelled = false;
    std::optional<int> refused;
    std::optional<QString> writeFailure;
    TimerHandle silence;
    // Restarted by the headers and by each chunk that was written, so the limit applies to a
    // silence and not to the whole transfer: with 60 seconds, a ten-minute download passes as long
    // as data keeps arriving.
    const auto quiet = [&] {
        silence = clock.singleShot(stall, [&stalled, reply] {
            stalled = true;
            if (reply)
                reply->abort();
        });
    };
    quiet();
    // The context object of the connections. It is declared after the locals that the handlers
    // capture by reference, so it is destroyed before them and no handler can run on a dead local.
    QObject receiving;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiving, quiet);
    // The object may have been replaced since the HEAD: only the installer of that stamp is taken.
    const auto refusedStatus = [&reply, &stamp]() -> std::optional<int> {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The status is the refusal's value even when only the stamp differs, so a replaced object
        // is reported as "download refused: 200".
        if (status != 200 || QString::fromUtf8(reply->rawHeader("x-amz-meta-built")) != stamp)
            return status;
        return std::nullopt;
    };
    QObject::connect(reply, &QNetworkReply::readyRead, &receiving, [&] {
        // Data may still be signalled around an abort; nothing of a refused answer may reach the
        // file.
        if (refused)
            return;
        // The assignment is intended. It is tested before the first write, so the body of an error
        // answer is not stored as an installer.
        if ((refused = refusedStatus())) {
            reply->abort();
            return;
        }
        const QByteArray chunk = reply->readAll();
        // A short write counts as a failure too, for example on a full disk.
        if (part.write(chunk) != chunk.size()) {
            writeFailure = part.errorString();
            reply->abort();
            return;
        }
        quiet();
    });
    const CancellationRegistration onCancel = cancel.onCancel([&cancelled, reply] {
        cancelled = true;
        if (reply)
            reply->abort();
    });
    // The -1 sets no limit on the wait itself; the silence timer ends a hung transfer by aborting
    // the reply.
    if (!reply->isFinished())
        co_await qCoro(reply.data()).waitForFinished(std::chrono::milliseconds(-1));
    silence.cancel();
    // Tested first, because a cancelled download is not a failed one and would otherwise be
    // reported as a transport error. A reply that is gone can no longer be read, so it counts as
    // cancelled as well.
    if (cancelled || !reply)
        throw RequestCancelledException("Download cancelled");
    if (stalled)
        throw UpdateCheckFailure(QStringLiteral("download stalled"));
    if (writeFailure)
        throw UpdateCheckFailure(QStringLiteral("cannot write %1: %2").arg(part.fileName(), *writeFailure));
    // No status at all means that the connection failed before the server answered.
    if (!refused && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw HttpTransportException(QStringLiteral("ClientException: %1").arg(reply->errorString()).toStdString(),
                                     reply->error());
    // An answer without a body, such as an empty 404, never reaches the readyRead handler, so it
    // is judged here.
    if (!refused)
        refused = refusedStatus();
    if (refused)
        throw UpdateCheckFailure(QStringLiteral("download refused: %1").arg(*refused));
    // Picks up bytes that arrived after the last readyRead was handled.
    if (const QByteArray rest = reply->readAll(); part.write(rest) != rest.size())
        throw UpdateCheckFailure(QStringLiteral("cannot write %1: %2").arg(part.fileName(), part.errorString()));
    Fetched fetched;
    fetched.signature = reply->rawHeader("x-amz-meta-signature");
    bool announced = false;
    const qint64 length = reply->rawHeader("content-length").toLongLong(&announced);
    if (announced)
        fetched.announced = length;
    // A body cut off before its announced length reads as cut short, not as the broken
    // connection that ended it.
    if (!fetched.announced && reply->error() != QNetworkReply::NoError)
        throw HttpTransportException(QStringLiteral("ClientException: %1").arg(reply->errorString()).toStdString(),
                                     reply->error());
    co_return fetched;
}

}  // namespace

bool AppUpdateDeps::enabled() const
{
    return builtStampOf(buildText).has_value() && !installerUrl.isEmpty();
}

QString AppUpdateDeps::privateFolder(const QString& parent)
{
    const QString path = QDir(parent).filePath(QStringLiteral("brelvo-update"));
    if (!QFileInfo::exists(path)) {
        QDir().mkpath(parent);
        // Made owner-only from the start, so there is no moment another account could write to it.
        QDir(parent).mkdir(QStringLiteral("brelvo-update"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Judged whether the folder was just made or already there. The results of the two creation
    // calls are not looked at, because a folder that could not be made fails this test as not
    // existing.
    if (!isPrivateFolder(path))
        throw UpdateCheckFailure(QStringLiteral("update folder not private"));
    return path;
}

AppUpdateDeps AppUpdateDeps::built()
{
    AppUpdateDeps deps;
    deps.makeClient = [] { return std::make_unique<HttpClient>(); };
    // The user's own cache, not a fixed name in the shared temporary folder that another account
    // could make first.
    deps.updateFolder = [] { return privateFolder(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)); };
    deps.launcher = {.start = [](const QString& program, const QStringList& arguments) {
                         return QProcess::startDetached(program, arguments);
                     },
                     .exit = [](int code) { QCoreApplication::exit(code); }};
    deps.buildText = BuildStamp::appRevision();
    deps.installerUrl = QUrl(QStringLiteral(BRELVO_UPDATE_INSTALLER_URL));
    deps.publicKeyPem = QByteArrayLiteral(BRELVO_UPDATE_PUBLIC_KEY_PEM);
    return deps;
}

AppUpdateService::AppUpdateService(AppUpdateDeps deps, Clock& clock, DebugLoggerService& logger)
    : m_deps(std::move(deps)), m_clock(clock), m_logger(logger), m_tasks(logFailureTo(lcAppUpdate(), "AppUpdateService"))
{
}

AppUpdateService::~AppUpdateService() = default;

std::optional<AppUpdateReady> AppUpdateService::build(Ref&)
{
    // A build that is not enabled gets no timer, so tick() never runs for it.
    if (m_deps.enabled())
        m_timer = m_clock.singleShot(kFirstCheck, [this] { tick(); });
    return std::nullopt;
}

void AppUpdateService::tick()
{
    // The next check is scheduled without waiting for this one. A download that outlasts the
    // interval is harmless, since checkAgainst() returns while m_checking is set.
    m_tasks.start(check());
    m_timer = m_clock.singleShot(kCheckEvery, [this] { tick(); });
}

QCoro::Task<void> AppUpdateService::check()
{
    const std::optional<QString> own = builtStampOf(m_deps.buildText);
    if (!own || m_deps.installerUrl.isEmpty())
        co_return;
    co_await checkAgainst(*own);
}

QCoro::Task<void> AppUpdateService::checkAgainst(QString ownStamp)
{
    if (const std::optional<AppUpdateReady>& ready = state()) {
        // One found update stays for the run; a check only shows a hidden offer again.
        if (ready->hidden)
            setState(ready->withHidden(false));
        co_return;
    }
    if (m_checking)
        co_return;
    m_checking = true;
    const CancellationToken alive = m_tasks.token();
    std::unique_ptr<HttpClient> client = m_deps.makeClient();
    // Held until after the catch block, so that the client is disposed on both paths before
    // anything else happens.
    std::exception_ptr failure;
    try {
        co_await fetchNewer(*client, ownStamp, alive);
    } catch (...) {
        failure = std::current_exception();
    }
    client->dispose();
    // A cancelled token means the service is ending or gone, so neither the log nor m_checking may
    // be touched from here on.
    if (!alive)
        co_return;
    if (failure)
        log(QStringLiteral("check failed"), {{"error", ErrorLogger::errorText(failure)}});
    m_checking = false;
}

QCoro::Task<void> AppUpdateService::fetchNewer(HttpClient& client, QString ownStamp, CancellationToken alive)
{
    QNetworkRequest head(m_deps.installerUrl);
    head.setSslConfiguration(m_deps.tls);
    const HttpResponse answer = co_await client.send(head, "HEAD", {}, m_deps.headTimeout, alive, m_clock);
    if (!alive)
        co_return;
    const QString stamp = QString::fromUtf8(answer.header("x-amz-meta-built"));
    // The shape is tested before the comparison, since text order only matches time order between
    // complete stamps. Against an own stamp of "2026-11-11:1032", both "2026-11-11:0900" and the
    // same stamp again end the check, while "2026-11-12:0800" goes on.
    if (answer.status != 200 || !isCompleteStamp(stamp) || stamp <= ownStamp)
        co_return;
    const QString version = QString::fromUtf8(answer.header("x-amz-meta-version"));
    const QString revision = QString::fromUtf8(answer.header("x-amz-meta-rev"));
    const QString target = QDir(m_deps.updateFolder()).filePath(installerFileName(stamp));

    bool announced = false;
    const qint64 length = answer.header("content-length").toLongLong(&announced);
    // Lets an installer fetched in an earlier run be offered without a second download. An answer
    // without a content-length always downloads again. Only size and presence count here; the
    // contents are judged by install().
    const bool complete = announced && QFileInfo(target).isFile() && QFileInfo(target).size() == length
                          && QFileInfo::exists(signaturePath(target));
    if (!complete) {
        co_await download(client, stamp, target, alive);
        if (!alive)
            co_return;
    }
    // Reached only with the installer under its final name, so the offer never points at a ".part"
    // file.
    setState(AppUpdateReady{.version = version, .file = target, .hidden = false});
    log(QStringLiteral("ready"), {{"version", version}, {"rev", revision}, {"built", stamp}});
}

QCoro::Task<void> AppUpdateService::download(HttpClient& client, QString stamp, QString target, CancellationToken alive)
{
    QFile part(target + QStringLiteral(".part"));
    // Truncating drops what an interrupted download left behind; transfers are not resumed.
    if (!part.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UpdateCheckFailure(QStringLiteral("cannot write %1: %2").arg(part.fileName(), part.errorString()));
    QNetworkRequest get(m_deps.installerUrl);
    get.setSslConfiguration(m_deps.tls);
    const Fetched fetched =
        co_await fetchInto(*client.getClient(), get, stamp, part, m_deps.downloadStall, m_clock, alive);
    // Closed before its size is read, so that buffered bytes have reached the file. With 1000
    // bytes announced and 600 stored, the download is cut short and the earlier installer stays as
    // it was.
    part.close();
    if (fetched.announced && part.size() != *fetched.announced)
        throw UpdateCheckFailure(QStringLiteral("download cut short"));

    // The old signature goes before the old installer, so stopping at any point here cannot leave
    // it lying beside a new file.
    QFile::remove(signaturePath(target));
    // QFile::rename() does not overwrite, so the target must be gone first.
    if (QFile::exists(target) && !QFile::remove(target))
        throw UpdateCheckFailure(QStringLiteral("cannot replace %1").arg(target));
    if (!part.rename(target))
        throw UpdateCheckFailure(QStringLiteral("cannot rename %1: %2").arg(part.fileName(), part.errorString()));
    // Written last: an installer without its signature is never complete, so a crash before
    // this fetches it again.
    if (!fetched.signature.isEmpty()) {
        // QSaveFile puts the file in place only at commit(), so a half-written signature never
        // counts as present.
        QSaveFile signature(signaturePath(target));
        if (!signature.open(QIODevice::WriteOnly) || signature.write(fetched.signature) != fetched.signature.size()
            || !signature.commit())
            throw UpdateCheckFailure(QStringLiteral("cannot write %1").arg(signaturePath(target)));
    }
}

void AppUpdateService::later()
{
    if (const std::optional<AppUpdateReady>& ready = state())
        setState(ready->withHidden(true));
}

std::optional<QString> AppUpdateService::install()
{
    // A copy and not a reference: the state is cleared below while the file path is still needed.
    const std::optional<AppUpdateReady> ready = state();
    if (!ready)
        return std::nullopt;
    log(QStringLiteral("install"), {{"version", ready->version}});
    const QString folder = QFileInfo(ready->file).absolutePath();
    // Looked at again because the folder may have changed since the download. The offer stays up
    // in this case, as nothing was learned about the installer.
    if (!isPrivateFolder(folder))
        return refuse(QStringLiteral("install refused"), ready->file, QStringLiteral("update folder not private"));
    QFile signature(signaturePath(ready->file));
    // A signature file that is absent or cannot be opened gives empty text, which
    // installerRefusal() turns down.
    const QByteArray signatureText = signature.open(QIODevice::ReadOnly) ? signature.readAll() : QByteArray();
    if (const std::optional<QString> refusal = installerRefusal(ready->file, signatureText, m_deps.publicKeyPem)) {
        // Gone with its signature, so the next check downloads a corrected publish again.
        QFile::remove(ready->file);
        QFile::remove(signaturePath(ready->file));
        // Without this, checkAgainst() would stop at its first test and never download again in
        // this run.
        setState(std::nullopt);
        return refuse(QStringLiteral("install refused"), ready->file, *refusal);
    }
    // Only a verified installer is made executable.
    QFile::setPermissions(ready->file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                           | QFile::WriteUser | QFile::ExeUser);
    // After a failed start the state is untouched, so staff can try again from the same offer.
    if (!m_deps.launcher.start(ready->file, {QStringLiteral("/UPDATE")}))
        return refuse(QStringLiteral("install failed"), ready->file, QStringLiteral("the installer could not be started"));
    // At once, without waiting: the installer replaces the running application.
    m_deps.launcher.exit(0);
    return std::nullopt;
}

// Logs the reason and hands it back, so that a caller can refuse in a single return.
std::optional<QString> AppUpdateService::refuse(const QString& event, const QString& file, const QString& reason)
{
    log(event, {{"file", file}, {"reason", reason}});
    return reason;
}

void AppUpdateService::log(const QString& event, const QJsonObject& data)
{
    try {
        m_logger.log(kTag, event, data);
    } catch (...) {
        // The log is a diagnostic: its failure must not change what the update does.
    }
}

std::unique_ptr<AppUpdateService> makeAppUpdateService(Ref& ref)
{
    return std::make_unique<AppUpdateService>(ref.read(appUpdateDepsProvider), ref.read(clockProvider),
                                              ref.read(debugLoggerProvider));
}

}  // namespace brelvo
