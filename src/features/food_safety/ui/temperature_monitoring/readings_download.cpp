/*
 * Takes the user from a choice of days to a shared zip in one coroutine, downloadSensorReadings().
 * The fetch runs as a separate task in the app's scope and meets the coroutine at two points: a
 * shared result, which holds the readings or the error, and the progress dialog, which it updates
 * and closes. Widgets are held by QPointer, since the screen, its window or the dialog may go away
 * during a wait.
 */
#include "features/food_safety/ui/temperature_monitoring/readings_download.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "common_widgets/await_dialog.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/desktop_share_sheet.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/snack_bar.h"
#include "core/app_tasks.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/text_role.h"
#include "features/food_safety/data/food_safety_remote_repository.h"
#include "features/food_safety/services/sensor_export.h"
#include "utils/error_logger.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

#include <memory>

namespace brelvo {

namespace {

constexpr int kProgressDialogWidth = 360;
constexpr int kDaysBack = 90;   // readings are kept for 90 days

using FetchedReadings = SharedResult<QList<SensorReading>>;

// Runs in the app's scope, so that a cancelled download's fetch may end on its own; the dialog
// is closed by the end of the fetch only while nobody cancelled it.
QCoro::Task<void> fetchReadings(FoodSafetyRemoteRepository& repository, QString siteId, QString sensorId, QDateTime from,
                                QDateTime to, QPointer<ReadingsProgressDialog> progress,
                                std::shared_ptr<FetchedReadings> result)
{
    // Nothing leaves this task as an exception: a failure is stored in the result and raised again
    // where the result is awaited.
    try {
        QList<SensorReading> readings = co_await repository.fetchReadingsBetween(
            siteId, sensorId, from, to, [progress](int count) {
                // Checked at every report, because the dialog may have been deleted since the last
                // one while the fetch carries on.
                if (progress)
                    progress->setCount(count);
            });
        result->setValue(std::move(readings));
    } catch (...) {
        result->setError(std::current_exception());
    }
    // Runs after the result is filled in both branches, so whoever waits for the dialog finds the
    // result ready. A cancelled dialog has closed already and is not closed a second time.
    if (progress && !progress->cancelled())
        progress->accept();
}

}  // namespace

ReadingsProgressDialog::ReadingsProgressDialog(const QString& sensorName, QWidget* parent)
    : QDialog(parent), m_countLabel(new QLabel), m_cancel(nullptr)
{
    setObjectName(QStringLiteral("readings-progress"));
    const SetupDialogFrame frame =
        buildSetupDialogFrame(this, QStringLiteral("Getting ") + sensorName + QStringLiteral(" readings"),
                              kProgressDialogWidth);
    auto* bar = new QProgressBar;
    // An empty range from 0 to 0 puts the bar in Qt's busy state, as the total is not known
    // beforehand.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(4);
    frame.content->addWidget(bar);
    m_countLabel->setObjectName(QStringLiteral("readings-progress-count"));
    setTextRole(m_countLabel, TextRole::bodyMedium, TextTone::muted);
    frame.content->addWidget(m_countLabel);
    m_cancel = setupDialogButton(QStringLiteral("Cancel"), QStringLiteral("readings-progress-cancel"), SetupButtonLook::text);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // The flag is set before done(), because the waiting coroutine reads it as soon as the
        // dialog has closed. reject() does nothing here, so done() is called directly.
        m_cancelled = true;
        done(QDialog::Rejected);
    });
    frame.actions->addWidget(m_cancel);
    // Gives the label its first text, "Starting…", and so comes after the label is set up.
    setCount(0);
}

void ReadingsProgressDialog::setCount(int count)
{
    m_count = count;
    m_countLabel->setText(countText());
    emit countChanged(count);
}

QString ReadingsProgressDialog::countText() const
{
    return m_count == 0 ? QStringLiteral("Starting…")
                        : countOf(m_count, QStringLiteral("reading")) + QStringLiteral(" so far");
}

QCoro::Task<void> downloadSensorReadings(QWidget* context, ProviderContainer& container, SensorConfig config)
{
    // The day picker may stay open for long, and the screen behind it can be closed meanwhile; the
    // pointer is tested after that wait.
    QPointer<QWidget> screen = context;
    const Clock& clock = container.read(clockProvider);
    const QTimeZone zone = clock.timeZone();
    const QDate today = clock.now().date();
    // Both ends count: with today the 16th, the first choice runs from the 10th to the 16th, which
    // is seven days.
    const std::optional<DayRange> picked =
        co_await pickDayRange(context, {today.addDays(-6), today}, today.addDays(-kDaysBack), today,
                              QStringLiteral("readings-range"),
                              DayRangeWording{.help = QStringLiteral("Readings to download"),
                                              .confirm = QStringLiteral("Download")});
    if (!picked || !screen)
        co_return;
    const std::optional<QString> siteId = container.read(currentSiteIdProvider);
    if (!siteId)
        co_return;
    QString siteName;
    if (const std::optional<Site>* site = container.read(currentSiteProvider).valueOrNull(); site && *site)
        siteName = (*site)->name;
    // Messages go to the screen's window, which may outlive the screen.
    QPointer<QWidget> messages = screen->window();

    // The bounds are midnights in the clock's zone. Picking 3 to 5 March gives 3 March 00:00 to 6
    // March 00:00, so the whole last day is covered. The day is added to the date, not as 24
    // hours, so a day with a clock change keeps its true length.
    const QDateTime from(picked->first, QTime(0, 0), zone);
    const QDateTime to(picked->second.addDays(1), QTime(0, 0), zone);
    QPointer<ReadingsProgressDialog> progress = new ReadingsProgressDialog(config.name, screen->window());
    // Shared between this coroutine and the fetch, so it stays valid for whichever ends last, as
    // when a cancel returns early below.
    auto result = std::make_shared<FetchedReadings>();
    container.read(appTasksProvider)
        .start(fetchReadings(container.read(foodSafetyRemoteRepositoryProvider), *siteId, config.sensorId, from, to,
                             progress, result));
    // A fetch that ended at once has already closed the dialog; waiting then would be for an end
    // that has passed.
    if (progress && !result->isDone())
        co_await awaitDialog(progress);
    // Read before deleteLater(), while the pointer still leads to the dialog.
    const bool cancelled = progress && progress->cancelled();
    if (progress)
        progress->deleteLater();
    if (cancelled)
        co_return;

    const auto say = [&messages](const QString& text, SnackBar::Tone tone) {
        if (messages)
            SnackBar::showOn(messages, text, tone);
    };
    const QString failureLead = QStringLiteral("Could not download the readings: ");
    QByteArray zip;
    ExportRange range;
    try {
        // Raises the stored error, if there is one, into the handler below, which also covers a
        // failure while packing the zip.
        const QList<SensorReading> readings = co_await *result;
        if (readings.isEmpty()) {
            say(config.name + QStringLiteral(" has no readings for those dates."), SnackBar::Tone::plain);
            co_return;
        }
        // The range ends on the last chosen day itself, unlike the fetch's bound: for 3 to 5 March
        // it holds 3 and 5 March, not 6 March. It goes into both the zip and the file's name.
        range = ExportRange{from, QDateTime(picked->second, QTime(0, 0), zone)};
        zip = SensorExport::readingsZip(config.name, config.thresholds, readings, range, siteName, clock.now(), zone);
    } catch (...) {
        say(failureAfterLead(failureLead, std::current_exception()), SnackBar::Tone::danger);
        co_return;
    }
    // Awaited here, so the callback's reference to `say`, a local of this coroutine, holds until
    // sharing has ended.
    co_await shareSaying(container.read(shareSheetProvider), zip, SensorExport::readingsZipName(config.name, range),
                         QStringLiteral("application/zip"), {}, failureLead, [&say](const QString& text, bool failed) {
                             say(text, failed ? SnackBar::Tone::danger : SnackBar::Tone::success);
                         });
}

}  // namespace brelvo
