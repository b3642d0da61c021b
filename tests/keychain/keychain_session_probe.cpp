// One run of the application's session handling against the real credential store:
//   keychain_session_probe <service> <sign-in base address> seed <session file> | restore | clear
//   keychain_session_probe <service> <sign-in base address> cycle <identifier> <password> <folder> [cut]
// so a test can restart the process between saving and restoring, or run a whole sign-in,
// renewal and sign-out where the store cannot be reached; with "cut" it waits for a line on its
// input before signing out, so the test can cut the sign-in service first.

#include "core/session/auth_api_client.h"
#include "core/session/auth_providers.h"
#include "core/session/aws_credential_provider.h"
#include "core/session/current_session.h"
#include "core/storage/device_preferences.h"
#include "core/session/secure_session_storage_impl.h"
#include "core/session/session_persistence_service.h"
#include "exceptions/session_exceptions.h"
#include "features/auth/services/authentication_service.h"
#include "utils/logging_providers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace brelvo;

namespace {

template <typename T>
std::shared_ptr<T> lentTo(T& object)
{
    return std::shared_ptr<T>(&object, [](T*) {});
}

QString orNone(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral("none"));
}

// Start-up's restore, then what the sign-in screen, a renewal and the sign-out menu do.
QCoro::Task<int> cycle(SecureSessionStorageImpl& storage, AuthApiClient& api, AwsCredentialProvider& provider,
                       const QStringList& args)
{
    DevicePreferences preferences(QDir(args[6]).filePath(DevicePreferences::fileName));
    DebugLoggerService logger;
    SessionPersistenceService persistence(preferences, logger);
    ProviderContainer container({awsCredentialProviderProvider.overrideWithValue(lentTo(provider)),
                                 devicePreferencesProvider.overrideWithValue(lentTo(preferences)),
                                 sessionPersistenceServiceProvider.overrideWithValue(lentTo(persistence)),
                                 debugLoggerProvider.overrideWithValue(lentTo(logger))});

    co_await provider.restore();
    const auto login = co_await api.login(args[4], args[5], true);
    if (!login.isOk()) {
        std::printf("sign-in refused\n");
        co_return 3;
    }
    co_await provider.seed(login.value().session);
    const QString userId = login.value().session.user->value("id").toString();
    persistence.saveUserId(userId);
    container.read(currentUserIdProvider.notifier()).set(userId);
    const AwsCredentials first = co_await provider.retrieve();
    std::printf("signed in %s\n", qPrintable(orNone(container.read(currentUserIdProvider))));

    co_await provider.forceRefresh();
    const AwsCredentials renewed = co_await provider.retrieve();
    std::printf("renewed %d\n", renewed.accessKeyId != first.accessKeyId ? 1 : 0);

    if (args.size() > 7 && args[7] == QLatin1String("cut")) {
        // The test cuts the sign-in service now, then lets the sign-out go on.
        std::printf("ready to sign out\n");
        std::fflush(stdout);
        char line[8];
        if (!std::fgets(line, sizeof line, stdin))
            co_return 4;
    }
    try {
        co_await AuthenticationService(container).signOut();
    } catch (const SignOutIncompleteException& incomplete) {
        std::printf("sign-out: %s\n", qPrintable(incomplete.userMessage()));
    }
    const bool stored = (co_await storage.read()).has_value();
    std::printf("signed out: session %s, stored user %s, current user %s, store %s\n",
                provider.session() ? "held" : "none", qPrintable(orNone(persistence.getUserId())),
                qPrintable(orNone(container.read(currentUserIdProvider))),
                stored ? "holds a session" : "empty");
    for (const DebugLogEntry& entry : logger.logs())
        if (entry.tag == QLatin1String("AppError"))
            std::printf("logged %s\n", qPrintable(entry.message));
    co_return 0;
}

QCoro::Task<int> run(QStringList args)
{
    SecureSessionStorageImpl storage(args[1]);
    QObject::connect(&storage, &SecureSessionStorageImpl::credentialStoreUnavailable,
                     [](const QString& message) { std::printf("told: %s\n", qPrintable(message)); });
    AuthApiClient api(args[2]);
    AwsCredentialProvider provider(api, storage);
    const QString mode = args[3];
    int status = 0;
    if (mode == QLatin1String("seed")) {
        QFile file(args[4]);
        file.open(QIODevice::ReadOnly);
        co_await provider.seed(AuthApiSession::fromJson(QJsonDocument::fromJson(file.readAll()).object()));
    } else if (mode == QLatin1String("restore")) {
        co_await provider.restore();
        if (!provider.session()) {
            std::printf("no session\n");
            co_return 2;
        }
        std::printf("restored %s\n", qPrintable(provider.session()->sessionId));
        const AwsCredentials credentials = co_await provider.retrieve();
        std::printf("access key %s\n", qPrintable(credentials.accessKeyId));
    } else if (mode == QLatin1String("cycle") && args.size() >= 7) {
        status = co_await cycle(storage, api, provider, args);
    } else {
        co_await storage.remove();
    }
    std::printf("memory only %d\n", storage.keptForThisRunOnly() ? 1 : 0);
    co_return status;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 4)
        return 64;
    try {
        return QCoro::waitFor(run(app.arguments()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
