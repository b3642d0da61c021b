// One run of the application's session handling against the real credential store:
//   keychain_session_probe <service> <sign-in base address> seed <session file> | restore | clear
// so a test can restart the process between saving and restoring.

#include "core/auth_api_client.h"
#include "core/aws_credential_provider.h"
#include "core/secure_session_storage_impl.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>

#include <QCoro/QCoroTask>

#include <cstdio>

using namespace brelvo;

namespace {

QCoro::Task<int> run(QStringList args)
{
    SecureSessionStorageImpl storage(args[1]);
    AuthApiClient api(args[2]);
    AwsCredentialProvider provider(api, storage);
    const QString mode = args[3];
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
    } else {
        co_await storage.remove();
    }
    std::printf("memory only %d\n", storage.keptForThisRunOnly() ? 1 : 0);
    co_return 0;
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
