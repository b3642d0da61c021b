// The local stack's own peers for `scripts/run`: the sign-in service (the tests' fake, serving
// one seeded owner), the reporting service over the shop's sales (on the PostgreSQL the peers
// run) and a receipt printer on a loopback port that appends what it is sent to a file. It seeds
// DynamoDB Local and moto (started by scripts/lib/peers.sh) with the shop, writes the addresses
// the app needs to the ready file and serves until it is stopped.

#include "peers.h"
#include "run_task.h"
#include "shop_reporting.h"
#include "shop_seeds.h"

#include "fake_sign_in_service.h"

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <cstdio>
#include <exception>

using namespace brelvo;

namespace {

void fail(const QString& text)
{
    std::fprintf(stderr, "devstack: %s\n", qPrintable(text));
    std::exit(1);
}

// Accepts print jobs and appends their bytes to `path`.
class LoopbackPrinter : public QObject {
public:
    explicit LoopbackPrinter(QString path) : m_path(std::move(path))
    {
        if (!m_server.listen(QHostAddress::LocalHost, 0))
            fail(QStringLiteral("the loopback printer could not listen: ") + m_server.errorString());
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                    QFile log(m_path);
                    if (log.open(QIODevice::Append))
                        log.write(socket->readAll());
                });
            }
        });
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QString m_path;
    QTcpServer m_server;
};

void keepSessionsIn(test::FakeSignInService& signIn, const QString& path)
{
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly))
        signIn.keepSessions(QJsonDocument::fromJson(kept.readAll()).object());
    signIn.onSessionsChanged([&signIn, path] {
        QSaveFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);  // refresh tokens
            file.write(QJsonDocument(signIn.sessions()).toJson(QJsonDocument::Compact));
            file.commit();
        }
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // The seeding code is the app's own and may reach for the GUI; nothing is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addOption({"ready", "Where the addresses are written once the stack is up.", "file"});
    options.addOption({"printer-log", "Where the loopback printer appends what it prints.", "file"});
    options.addOption({"sessions", "Where the sign-in sessions are kept from one run to the next.", "file"});
    options.process(application);
    if (!options.isSet("ready") || !options.isSet("printer-log"))
        fail(QStringLiteral("--ready and --printer-log are needed"));

    const QJsonObject defaults = test::FakeSignInService::fullSettings();
    devstack::ShopCloud cloud{defaults.value("dataTable").toString(),
                              defaults.value("auditTable").toString(),
                              defaults.value("productMediaBucket").toString(),
                              defaults.value("siteBackupsBucket").toString(),
                              test::dynamoEndpoint(),
                              test::motoEndpoint()};
    const devstack::ShopLogin login;
    LoopbackPrinter printer(options.value("printer-log"));
    test::FakeSignInService signIn;
    std::unique_ptr<devstack::ShopReporting> reporting;
    try {
        reporting = std::make_unique<devstack::ShopReporting>(cloud, login.accountId, signIn);
        devstack::makeCloud(cloud);
        const devstack::SeededShop shop =
            test::runTask(devstack::seedShop(cloud, login, printer.address()), std::chrono::seconds(60));
        devstack::seedSignIn(signIn, cloud, login, shop, reporting->address());
    } catch (const std::exception& error) {
        fail(QStringLiteral("seeding failed: ") + QString::fromUtf8(error.what()));
    }

    // A till keeps its session between runs, as a real sign-in service keeps its sessions: the
    // next run knows the one this run hands out, so a till signed in before goes on working.
    if (options.isSet("sessions"))
        keepSessionsIn(signIn, options.value("sessions"));

    QSaveFile ready(options.value("ready"));
    if (!ready.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + ready.fileName());
    ready.write("BRELVO_AUTH_ENDPOINT=" + signIn.baseAddress().toUtf8() + "\n");
    ready.write("BRELVO_DEVSTACK_PRINTER=" + printer.address().toUtf8() + "\n");
    if (!ready.commit())
        fail(QStringLiteral("cannot write ") + ready.fileName());
    std::printf("devstack: sign-in service at %s, reports at %s, receipt printer at %s\n",
                qPrintable(signIn.baseAddress()), qPrintable(reporting->address()), qPrintable(printer.address()));
    std::fflush(stdout);
    return application.exec();
}
