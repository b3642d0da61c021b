/*
 * Builds a small shop on a temporary store, opens the screens under test against it and takes it
 * all down again. A test first changes plain members such as site or searchedHosts, then calls
 * open(), which wires them into one ProviderContainer and waits for the site and print setup to
 * load; only then can it create dialogs on that container, with window as their parent. Time
 * stands still unless a test advances the fake clock, and printer searches go to searchedHosts,
 * where SearchNetwork can put listeners. The destructor works in a fixed order: widgets, pending
 * runs, subscriptions, container.
 */
#pragma once

// The shop, network and screens the printer setup screen tests open.

#include "fake_clock.h"
#include "fake_network_platform.h"
#include "loopback_web_page.h"
#include "print_setup_records.h"
#include "recording_audit.h"
#include "run_task.h"
#include "screen_check.h"
#include "tcp_listener.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/audit/audit_service.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/storage/document_database.h"
#include "core/sync/local_event_log.h"
#include "core/sync/sync_coordinator.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/labels/labels_module.h"
#include "features/print/print_module.h"
#include "features/print/services/printers/print_network_providers.h"
#include "features/print/services/setup/print_setup_providers.h"
#include "features/print/services/documents/receipt_logo.h"
#include "features/print/services/setup/register_test.h"
#include "features/print/ui/printers/find_printers_page.h"
#include "features/print/ui/setup/print_job_dialog.h"
#include "features/print/ui/printers/printer_dialogs.h"
#include "features/print/ui/setup/receipt_wording_preview.h"
#include "features/print/ui/registers/register_test_dialog.h"
#include "features/print/ui/setup/setup_card_keys.h"
#include "features/print/ui/setup/setup_status_marks.h"
#include "features/print/ui/registers/when_paid_dialog.h"
#include "features/settings/data/site_remote_repository.h"
#include "features/settings/services/pub_media_service.h"
#include "utils/dynamo_service.h"
#include "utils/network_tools_provider.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>


namespace {

using namespace brelvo;
using namespace std::chrono_literals;


// The test's site record, as the cloud holds it: it refuses every write, as the cloud does when
// the change cannot be made, unless the test lets writes through, which it keeps.
class RefusingSites : public SiteRemoteRepository {
public:
    // Both arguments stay references to the fixture's members: flipping refusingWrites after
    // open() changes the next write, and a write let through shows in the fixture's site.
    RefusingSites(Site& site, const bool& refusing) : SiteRemoteRepository(table), m_site(site), m_refusing(refusing) {}
    QCoro::Task<std::optional<Site>> fetchSite(QString, QString) const override
    {
        co_return std::optional<Site>(m_site);
    }
    QCoro::Task<Site> upsertSite(Site site) const override
    {
        // Thrown before the record is touched, so a refused write leaves it as it was. Tests
        // compare this message word for word with what a dialog shows.
        if (m_refusing)
            throw AppException(QStringLiteral("The shop's record is locked."));
        // Allowed in a const method because m_site is a reference: const covers the reference, not
        // the Site it names.
        m_site = site;
        co_return site;
    }

private:
    DynamoService table{nullptr, [] { return QString(); }};
    Site& m_site;
    const bool& m_refusing;
};

// Hands back one file, or nothing when the user cancels.
class OneFilePicker : public ImagePicker {
public:
    QCoro::Task<std::optional<QString>> pickImage(ImageSource) override { co_return std::optional<QString>(path); }
    std::optional<QString> path;
};

// The network search of a test holds until the test lets it end.
QCoro::Task<QList<FoundDevice>> heldSearch(std::shared_ptr<SharedResult<bool>> release)
{
    // The release is held by value, so the wait can outlast whoever started the search. It then
    // reports no devices.
    co_await *release;
    co_return QList<FoundDevice>();
}

// Stated in a named zone, so slips carry the same time whatever zone the test machine is in.
const QDateTime kMorning(QDate(2026, 12, 14), QTime(9, 5), QTimeZone("Pacific/Auckland"));

// The shop Harbour Café on this device's own store: registers Front and Bar, and the printers
// each test states. The network is only what the test puts on loopback addresses.
class PrinterScreens : public ::testing::Test {
protected:
    PrinterScreens() : clock(kMorning)
    {
        clock.setTimeZone(QTimeZone("Pacific/Auckland"));
        site.id = "s1";
        site.accountId = "a1";
        site.name = "Harbour Café";
        site.registers = {test::registerRecord("r1", "Front"), test::registerRecord("r2", "Bar")};
        platform.machine = {{"lo", {QHostAddress("127.0.0.1")}}, {"eth0", {QHostAddress("10.1.1.20")}}};
        // This holds beyond the fixture, so the destructor has to clear it for the tests that
        // follow.
        ReducedMotion::setOverride(true);
        window.resize(1280, 800);
        window.show();
    }
    ~PrinterScreens() override
    {
        window.hide();
        // The screens watch the container: they go before it.
        qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        // A search still held ends, as a real one ends with its run, and the runs it held go on
        // to their end on the test's clock.
        searchEnds->setValue(true);
        // Each round delivers events, then jumps the clock to the next timer, so long waits pass
        // at once. It stops when nothing is due, and 200 rounds bound a run that keeps setting
        // timers.
        for (int step = 0; step < 200; ++step) {
            QApplication::processEvents();
            const auto due = clock.nextDueIn();
            if (!due)
                break;
            clock.advance(*due);
        }
        kept.clear();
        container.reset();
        ReducedMotion::setOverride(std::nullopt);
    }

    // Stores the records before anything listens, so the first print setup loaded already holds
    // them. A failed ASSERT leaves only open() itself, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void open(QList<PrinterDevice> printers, QList<PrintJob> jobs)
    {
        // The clock and platform belong to the fixture, so their shared pointers get a deleter
        // that does nothing. The site is copied when its provider runs, so changes made to it
        // before open() are seen.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})),
            networkPlatformProvider.overrideWithValue(
                std::shared_ptr<NetworkPlatform>(&platform, [](NetworkPlatform*) {})),
            localEventLogProvider.overrideWithValue(log),
            siteRemoteRepositoryProvider.overrideWithValue(std::make_shared<RefusingSites>(site, refusingWrites)),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return std::optional<Site>(site); }),
            printerSearchProvider.overrideWithValue(
                PrinterSearch([this](QStringList, std::function<void(const FoundDevice&)> onFound,
                                     std::function<void(int, int)> onProgress) {
                    // Runs when a screen starts a search, so container is set by then and
                    // searchedHosts is read at that moment. SearchNetwork's hosts answer on these
                    // three ports.
                    ScanSettings settings;
                    settings.ports = {9100, 515, 80};
                    settings.onFound = std::move(onFound);
                    settings.onProgress = std::move(onProgress);
                    return container->read(networkToolsProvider).scanHosts(searchedHosts, settings);
                })),
            imagePickerProvider.overrideWithValue(std::static_pointer_cast<ImagePicker>(picker)),
            auditServiceProvider.overrideWithValue(std::static_pointer_cast<AuditService>(audit)),
            registerTestMachineProvider.overrideWithValue(machine())};
        for (Override& more : extra)
            overrides.push_back(std::move(more));
        // The elements were moved from, so the list is emptied before a later open() could walk it
        // again.
        extra.clear();
        // Both modules are handed the list, so they must run before the container takes it over.
        printModule.createStoreRepositories(*database, clock, overrides);
        labelsModule.addOverrides(overrides);
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        // These ids match the site record, and "s1" is also the key the printers and jobs are
        // stored under. With r1 current, this device is the register Front.
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        container->read(currentSiteAccountIdProvider.notifier()).set(QStringLiteral("a1"));
        container->read(currentUserIdProvider.notifier()).set(QStringLiteral("u1"));
        container->read(currentRegisterIdProvider.notifier()).set(QStringLiteral("r1"));
        printModule.registerEntityTypes(*container, container->read(syncCoordinatorProvider), kept);
        PrintSetupLocalRepository& stored = container->read(printSetupLocalRepositoryProvider);
        for (const PrinterDevice& printer : printers)
            stored.putPrinter("s1", printer);
        for (const PrintJob& job : jobs)
            stored.putJob("s1", job);
        kept.push_back(container->listen(currentSiteProvider, [](const auto&) {}));
        kept.push_back(container->listen(printSetupProvider, [](const auto&) {}));
        kept.push_back(container->listen(printSetupNowProvider, [](const auto&) {}));
        ASSERT_TRUE(test::waitUntil([&] {
            return container->read(currentSiteProvider).hasValue() && container->read(printSetupProvider).hasValue();
        }));
    }
    // What a test puts in place of the shop's own, for its next open().
    std::vector<Override> extra;

    // Gives fixed facts in place of the real computer's, so a register test reports the same
    // everywhere. Its scan shares searchEnds and stays pending until a test, or the destructor,
    // sets it.
    RegisterTestMachine machine()
    {
        RegisterTestMachine made;
        made.hostName = [] { return std::optional<QString>(QStringLiteral("front-till")); };
        made.scan = [release = searchEnds](NetworkTools&, QStringList) { return heldSearch(release); };
        made.random = std::make_shared<SeededRandomSource>(7);
        made.appVersion = "1.5.0+91";
        made.platform = "linux 6.1.0";
        return made;
    }
    // Reads the store and not the provider, so a test sees what was written even before the
    // screens catch up.
    PrintSetup local() { return container->read(printSetupLocalRepositoryProvider).fetch(QStringLiteral("s1")); }
    // Handling one event can post another, hence several rounds. It neither moves the clock nor
    // waits for the network: use clock.advance() or waitUntil for those.
    void settle()
    {
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
    }
    template <typename T>
    T* named(const QString& key)
    {
        return window.findChild<T*>(key);
    }
    // Answers the confirmation that is showing with its action button.
    void confirm()
    {
        // Skips hidden alerts, so one answered earlier is not taken for the one now asking.
        const auto showing = [&]() -> AlertDialog* {
            for (AlertDialog* alert : window.findChildren<AlertDialog*>())
                if (alert->isVisible())
                    return alert;
            return nullptr;
        };
        ASSERT_TRUE(test::waitUntil([&] { return showing() != nullptr; }));
        showing()->defaultButton()->click();
        settle();
    }
    QString snack()
    {
        SnackBar* bar = window.findChild<SnackBar*>();
        return bar && bar->isVisible() ? bar->text() : QString();
    }
    QStringList texts(QWidget* root)
    {
        // isVisibleTo(root) does not ask whether root itself is on screen. Only labels are read,
        // so a button's caption has to be checked on the button.
        QStringList found;
        for (const QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                found.append(label->text());
        return found;
    }
    // Takes four pictures per name, from printer_dialog_paper_1280 to printer_dialog_dusk_480. The
    // theme and width are set before shoot() runs, so the widget is built under them. shoot() must
    // return a new widget each time, as it is deleted after its picture.
    template <typename Shot>
    void screenshots(const QString& name, Shot shoot)
    {
        QDir().mkpath(BRELVO_ARTIFACTS_DIR);
        for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
            ThemeController theme;
            theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
            for (const int width : {1280, 480}) {
                window.resize(width, 800);
                QWidget* shown = shoot();
                settle();
                test::expectScreenshot(window, QStringLiteral("%1_%2_%3").arg(name, preset).arg(width));
                delete shown;
                settle();
            }
        }
        window.resize(1280, 800);
    }

    test::FakeClock clock;
    test::FakeNetworkPlatform platform;
    Site site;
    bool refusingWrites = true;
    // The order of these members matters: the database is a file in directory, and log is built on
    // the database and the clock, so each comes after what it uses and is destroyed before it.
    QTemporaryDir directory;
    std::unique_ptr<DocumentDatabase> database = DocumentDatabase::open(directory.filePath("brelvo-local.db"));
    std::shared_ptr<LocalEventLog> log = std::make_shared<LocalEventLog>(*database, clock);
    QStringList searchedHosts;
    std::shared_ptr<OneFilePicker> picker = std::make_shared<OneFilePicker>();
    std::shared_ptr<test::RecordingAudit> audit = std::make_shared<test::RecordingAudit>();
    std::shared_ptr<SharedResult<bool>> searchEnds = std::make_shared<SharedResult<bool>>();
    std::unique_ptr<ProviderContainer> container;
    KeptAlive kept;
    QWidget window;
};

// Four hosts from a loopback address of each test's own, so tests that run at once never share a
// port: base (9100, a page titled "Receipt Bar"), base + 1 (515 only), base + 2 (a page only) and
// base + 3 (9100, a page titled "<b>Bar</b>").
struct SearchNetwork {
    explicit SearchNetwork(int base) : base(base) {}
    QString host(int offset) const { return QStringLiteral("127.0.0.%1").arg(base + offset); }

    // False when any address or port cannot be had; some systems keep low ports such as 80 and 515
    // for privileged users. The plain servers need no handler, since the system completes
    // connections to a listening port by itself.
    bool listen()
    {
        receiptPage = std::make_unique<test::LoopbackWebPage>(QHostAddress(host(0)), 80,
                                                              "<html><title>Receipt Bar</title></html>");
        webOnly = std::make_unique<test::LoopbackWebPage>(QHostAddress(host(2)), 80, "<html><title>Router</title></html>");
        markupPage =
            std::make_unique<test::LoopbackWebPage>(QHostAddress(host(3)), 80, "<html><title><b>Bar</b></title></html>");
        return receipt.listen(QHostAddress(host(0)), 9100) && lpr.listen(QHostAddress(host(1)), 515) &&
               markup.listen(QHostAddress(host(3)), 9100) && receiptPage->listening() && webOnly->listening() &&
               markupPage->listening();
    }

    int base;
    QTcpServer receipt;
    QTcpServer lpr;
    QTcpServer markup;
    std::unique_ptr<test::LoopbackWebPage> receiptPage;
    std::unique_ptr<test::LoopbackWebPage> webOnly;
    std::unique_ptr<test::LoopbackWebPage> markupPage;
};

}  // namespace
