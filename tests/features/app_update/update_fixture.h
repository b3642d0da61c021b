#pragma once

// An update server over https (Qt HTTP Server with the test certificate) serving one installer
// object with its metadata headers, an Ed25519 publisher made by openssl, and the update
// service over them on a fake clock.

#include "fake_clock.h"
#include "http_fake.h"
#include "run_task.h"
#include "test_tls.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "features/app_update/services/app_update_service.h"
#include "utils/debug_logger_service.h"
#include "utils/http_client.h"
#include "utils/logging_providers.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace brelvo::test {

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

// A publisher's Ed25519 key pair, made by openssl, and its signatures of update manifests.
class Publisher {
public:
    Publisher()
    {
        run({"genpkey", "-algorithm", "ed25519", "-out", path("key.pem")});
        run({"pkey", "-in", path("key.pem"), "-pubout", "-out", path("public.pem")});
    }
    QByteArray publicKeyPem() const { return readFile(path("public.pem")); }

    // The Base64 signature of the manifest for `installer` as stamp `stamp`.
    QByteArray sign(const QByteArray& installer, const QString& stamp) const
    {
        const QByteArray manifest = "brelvo-update\n" + stamp.toUtf8() + "\n"
                                    + QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex() + "\n";
        QFile file(path("manifest.txt"));
        file.open(QIODevice::WriteOnly);
        file.write(manifest);
        file.close();
        run({"pkeyutl", "-sign", "-rawin", "-inkey", path("key.pem"), "-in", path("manifest.txt"), "-out",
             path("signature.bin")});
        return readFile(path("signature.bin")).toBase64();
    }

private:
    QString path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    static void run(const QStringList& arguments)
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), arguments);
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl " + arguments.first().toStdString() + " failed: "
                                     + openssl.readAllStandardError().toStdString());
    }
    QTemporaryDir m_dir;
};

// One installer object with the metadata headers of the object store, on HEAD and GET.
class FakeUpdateServer : public HttpFake {
public:
    static inline const QString kPath = QStringLiteral("/releases/brelvo-setup");

    QByteArray installer;
    QString built;                    // "x-amz-meta-built" of both answers
    std::optional<QString> getBuilt;  // the GET's, when the object was replaced in between
    QByteArray version = "1.6.0+92";
    QByteArray revision = "7a1b2c3d";
    std::optional<QByteArray> signature;
    int headStatus = 200;
    bool announceLength = true;
    int sendShort = 0;                 // bytes of the body never sent, the connection then closed
    std::optional<int> stallAfter;     // bytes sent before the answer stops, the connection open

    FakeUpdateServer() : HttpFake(TestTlsIdentity::shared().certificate, TestTlsIdentity::shared().key)
    {
        handleLater(QHttpServerRequest::Method::Head, kPath,
                    [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                        answer(std::move(responder), false);
                    });
        handleLater(QHttpServerRequest::Method::Get, kPath,
                    [this](const QHttpServerRequest&, QHttpServerResponder&& responder) {
                        answer(std::move(responder), true);
                    });
    }

    QUrl installerUrl() const
    {
        QUrl url = baseUrl();
        url.setPath(kPath);
        return url;
    }
    int count(QHttpServerRequest::Method method) const
    {
        int found = 0;
        for (const RecordedRequest& request : requests())
            found += request.method == method ? 1 : 0;
        return found;
    }

private:
    // Written on the socket itself, so a body can stop short of what the head announced.
    void answer(QHttpServerResponder&& responder, bool withBody)
    {
        const int status = withBody ? 200 : headStatus;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
        head += "Content-Type: application/octet-stream\r\n";
        if (announceLength)
            head += "Content-Length: " + QByteArray::number(installer.size()) + "\r\n";
        head += "x-amz-meta-built: " + (withBody && getBuilt ? *getBuilt : built).toUtf8() + "\r\n";
        head += "x-amz-meta-version: " + version + "\r\nx-amz-meta-rev: " + revision + "\r\n";
        if (signature)
            head += "x-amz-meta-signature: " + *signature + "\r\n";
        head += "Connection: close\r\n\r\n";
        QTcpSocket* socket = responder.socket();
        socket->write(head);
        if (withBody) {
            const qsizetype sent = stallAfter ? *stallAfter : installer.size() - sendShort;
            socket->write(installer.left(sent));
        }
        if (!withBody || !stallAfter)
            socket->disconnectFromHost();
        m_held.push_back(std::make_unique<QHttpServerResponder>(std::move(responder)));
    }

    std::vector<std::unique_ptr<QHttpServerResponder>> m_held;
};

// A scripted launcher: what it was asked to start and how the application was to end.
struct LaunchRecord {
    QString program;
    QStringList arguments;
    std::optional<int> exitCode;
};

// The service of a build stamped 2026-11-11:1032 over the fake server, with the publisher's key
// built in.
struct UpdateFixture {
    static inline const QString kOwnStamp = QStringLiteral("2026-11-11:1032");

    FakeClock clock;
    DebugLoggerService logger{clock};
    QTemporaryDir temp;
    Publisher publisher;
    FakeUpdateServer server;
    std::shared_ptr<LaunchRecord> launched = std::make_shared<LaunchRecord>();
    AppUpdateDeps deps;
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription kept;

    UpdateFixture()
    {
        deps.makeClient = [] { return std::make_unique<HttpClient>(); };
        deps.updateFolder = [this] { return AppUpdateDeps::privateFolder(temp.path()); };
        deps.launcher = {.start =
                             [record = launched](const QString& program, const QStringList& arguments) {
                                 record->program = program;
                                 record->arguments = arguments;
                                 return true;
                             },
                         .exit = [record = launched](int code) { record->exitCode = code; }};
        deps.buildText = QStringLiteral("Revision: 6154ba60, on: ") + kOwnStamp;
        deps.installerUrl = server.installerUrl();
        deps.publicKeyPem = publisher.publicKeyPem();
        deps.tls = TestTlsIdentity::shared().clientConfiguration();
    }

    // The server publishes `installer` as `stamp`, signed by the publisher.
    void publish(QByteArray installer, QString stamp = QStringLiteral("2026-11-12:0900"))
    {
        server.installer = std::move(installer);
        server.built = stamp;
        server.signature = publisher.sign(server.installer, stamp);
    }

    AppUpdateService& service()
    {
        if (!container) {
            container = std::make_unique<ProviderContainer>(std::vector<Override>{
                appUpdateDepsProvider.overrideWithValue(std::make_shared<AppUpdateDeps>(deps)),
                clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
                debugLoggerProvider.overrideWithValue(std::shared_ptr<DebugLoggerService>(&logger, [](auto*) {})),
            });
            kept = container->listen(appUpdateProvider, [](const std::optional<AppUpdateReady>&) {});
        }
        return container->read(appUpdateProvider.notifier());
    }
    // As the next run of the application: the service made anew.
    void restart()
    {
        kept = {};
        container.reset();
    }
    const std::optional<AppUpdateReady>& ready() { return (service(), container->read(appUpdateProvider)); }
    void checkNow() { runTask(service().checkAgainst(kOwnStamp)); }

    QString folder() const { return QDir(temp.path()).filePath(QStringLiteral("brelvo-update")); }
    QString target(const QString& stamp = QStringLiteral("2026-11-12:0900")) const
    {
        return QDir(folder()).filePath(QStringLiteral("Brelvo-setup-") + QString(stamp).replace(':', '-'));
    }
    // The newest "app-update" entries, oldest first, as "event {data}".
    QStringList events() const
    {
        QStringList found;
        for (const DebugLogEntry& entry : logger.logs())
            if (entry.tag == QStringLiteral("app-update"))
                found.prepend(entry.message + " " + QString::fromUtf8(QJsonDocument(entry.data.value_or(QJsonObject{})).toJson(QJsonDocument::Compact)));
        return found;
    }
};

}  // namespace brelvo::test
