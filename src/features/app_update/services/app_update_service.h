#pragma once

// Keeps the installation current: every four hours it asks the update server whether an
// installer newer than this build is published, downloads it in the background and offers it;
// only an installer whose signature verifies is started, and the application then ends so the
// installer can replace it. Every step goes to the debug log under "app-update".

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"
#include "features/app_update/model/app_update_ready.h"

#include <QByteArray>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace brelvo {

class DebugLoggerService;
class HttpClient;

// Starts an installer and ends the application.
struct AppUpdateLauncher {
    // A process of its own, never through a shell; false when it could not be started.
    std::function<bool(const QString& program, const QStringList& arguments)> start;
    std::function<void(int exitCode)> exit;
};

struct AppUpdateDeps {
    // A new client for each check.
    std::function<std::unique_ptr<HttpClient>()> makeClient;
    // The folder installers are kept in, made owner-only when first asked for. Throws when it is
    // not the user's own or is open to others: another account could swap the installer.
    std::function<QString()> updateFolder;
    AppUpdateLauncher launcher;
    QString buildText;         // "Revision: 6154ba60, on: 2026-11-11:1032"
    QUrl installerUrl;         // empty: never checks
    QByteArray publicKeyPem;   // the publisher's Ed25519 key; empty: installs nothing
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    std::chrono::milliseconds headTimeout{std::chrono::seconds(20)};
    // A download that receives nothing for this long has failed.
    std::chrono::milliseconds downloadStall{std::chrono::seconds(60)};

    // A stamped build with an installer address checks; any other never sends a request.
    bool enabled() const;

    // The build's own settings, the system's temporary folder and the process launcher.
    static AppUpdateDeps built();
    // "brelvo-update" in `parent`, created owner-only; throws when it is not private.
    static QString privateFolder(const QString& parent);
};

inline const Provider<AppUpdateDeps> appUpdateDepsProvider{[](Ref&) { return AppUpdateDeps::built(); }};

class AppUpdateService : public Notifier<std::optional<AppUpdateReady>> {
public:
    static constexpr std::chrono::seconds kFirstCheck{60};
    static constexpr std::chrono::seconds kCheckEvery{4 * 60 * 60};

    AppUpdateService(AppUpdateDeps deps, Clock& clock, DebugLoggerService& logger);
    ~AppUpdateService() override;

    // One check against this build's own stamp; nothing without one.
    QCoro::Task<void> check();
    QCoro::Task<void> checkAgainst(QString ownStamp);
    // Hides the offer until the next check.
    void later();
    // Verifies the ready installer and hands it to the launcher. The reason it was not started,
    // or none once it was; the offer stays when it was not.
    std::optional<QString> install();

    bool checking() const { return m_checking; }

protected:
    std::optional<AppUpdateReady> build(Ref&) override;

private:
    void tick();
    QCoro::Task<void> fetchNewer(HttpClient& client, QString ownStamp, CancellationToken alive);
    QCoro::Task<void> download(HttpClient& client, QString stamp, QString target, CancellationToken alive);
    std::optional<QString> refuse(const QString& event, const QString& file, const QString& reason);
    void log(const QString& event, const QJsonObject& data);

    AppUpdateDeps m_deps;
    Clock& m_clock;
    DebugLoggerService& m_logger;
    TimerHandle m_timer;
    bool m_checking = false;
    TaskScope m_tasks;   // last: goes first
};

std::unique_ptr<AppUpdateService> makeAppUpdateService(Ref& ref);
// The service and its offer: none, or the ready installer. Start-up keeps it for the whole run.
inline const NotifierProvider<AppUpdateService> appUpdateProvider{&makeAppUpdateService};

}  // namespace brelvo
