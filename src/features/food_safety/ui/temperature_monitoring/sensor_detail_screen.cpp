/*
 * Builds one sensor's page and switches it between a spinner, a "not found" label and the scrolled
 * content, while the chart card inside the content keeps a state of its own. A sensor given at
 * construction and one found in the live data both arrive through follow(), which redraws the
 * title and summary and, for the first sensor after none, starts watching the chosen day. Picking
 * another day replaces that day's consumer, and its answers reach the chart through showDay(). A
 * saved edit becomes the new snapshot and ends the live watch.
 */
#include "features/food_safety/ui/temperature_monitoring/sensor_detail_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/day_selector_widget.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "core/connectivity/failure_after_lead.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/sensor_day_readings.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/ui/temperature_monitoring/readings_download.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_day_view.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_dialog.h"
#include "features/food_safety/ui/temperature_monitoring/temperature_chart.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr int kContentWidth = 1100;
constexpr char16_t kDownloadGlyph = 0xf090;
constexpr char16_t kCalendarGlyph = 0xe935;

QFrame* card(const QString& key)
{
    auto* frame = new QFrame;
    frame->setObjectName(key);
    frame->setProperty("card", true);
    return frame;
}

}  // namespace

// Members are initialised in the order the header declares them, so m_content and m_chartCard must
// stay declared ahead of the layouts installed on them.
SensorDetailScreen::SensorDetailScreen(ProviderContainer& container, QString sensorId,
                                       std::optional<SensorWithReading> sensor, std::function<QWidget*(QWidget*)> leading,
                                       FsNav nav, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_sensorId(std::move(sensorId)),
      m_sensor(std::move(sensor)),
      m_nav(std::move(nav)),
      m_download(new QToolButton),
      m_edit(iconButton(PosIcon::edit, QStringLiteral("Edit sensor"), QStringLiteral("sensor-detail-edit"),
                        TextTone::barInk)),
      m_loading(new ProgressSpinner(36, container.read(clockProvider))),
      m_notFound(new QLabel(QStringLiteral("Sensor not found"))),
      m_content(new QWidget),
      m_column(new QVBoxLayout(m_content)),
      m_chartCard(card(QStringLiteral("sensor-detail-chart"))),
      m_chartArea(new QVBoxLayout(m_chartCard)),
      m_consumer(container),
      m_tasks(logFailureTo(lcFoodSafety(), "SensorDetailScreen"))
{
    setObjectName(screens::sensorDetailScreen);
    // Set before watchSensor(), because a handed-over sensor starts the day's watch while the
    // constructor is still running.
    m_selectedDate = container.read(clockProvider).now().date().toString(QStringLiteral("yyyy-MM-dd"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupBar(column, std::move(leading));
    m_loading->setObjectName(QStringLiteral("sensor-detail-loading"));
    // The spinner, the "not found" label and the scroll area share the column with the same
    // stretch. follow() and showSensor() keep one of them visible at a time, and that one fills
    // the height under the bar.
    column->addWidget(m_loading, 1, Qt::AlignCenter);
    m_notFound->setObjectName(QStringLiteral("sensor-detail-not-found"));
    setTextRole(m_notFound, TextRole::bodyLarge, TextTone::muted);
    column->addWidget(m_notFound, 1, Qt::AlignCenter);
    setupContent(column);
    // Last, since it can show a sensor at once and so needs the bar, the scroll area and the chart
    // pages in place.
    watchSensor();
}

// An empty leading function is allowed and leaves the bar without a leading widget.
void SensorDetailScreen::setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QString(), this);
    m_bar->addTrailing(new ConnectivityDot(m_container));
    m_download->setObjectName(QStringLiteral("sensor-detail-download"));
    m_download->setIcon(glyphIcon(kDownloadGlyph, TextTone::barInk));
    m_download->setToolTip(QStringLiteral("Download readings"));
    m_download->setAutoRaise(true);
    m_download->setMinimumSize(48, 48);
    // The config is read at the click, so a download after an edit uses the edited one.
    connect(m_download, &QToolButton::clicked, this, [this] {
        if (m_shown)
            m_tasks.start(downloadSensorReadings(this, m_container, m_shown->config));
    });
    connect(m_edit, &QToolButton::clicked, this, [this] { m_tasks.start(editSensor()); });
    m_bar->addTrailing(m_download);
    m_bar->addTrailing(m_edit);
    column->addWidget(m_bar);
}

// The column starts as day card, chart card, stretch. showSensor() later puts the summary in
// front, and showDay() puts the raw readings behind the chart card.
void SensorDetailScreen::setupContent(QVBoxLayout* column)
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    auto* dayCard = card(QStringLiteral("sensor-detail-day"));
    auto* dayRow = new QHBoxLayout(dayCard);
    dayRow->setContentsMargins(12, 4, 12, 4);
    dayRow->setSpacing(8);
    auto* calendar = new ToneGlyph(kCalendarGlyph, 20, [](const PosTokens& tokens) { return tokens.inkMuted; });
    calendar->setProperty("decorative", true);
    dayRow->addWidget(calendar);
    m_days = new DaySelectorWidget(m_container, [this](const QDateTime& date) { onDateChanged(date); });
    dayRow->addWidget(m_days, 1);
    m_column->addWidget(dayCard);
    setupChartArea();
    m_column->addWidget(m_chartCard);
    // Takes up the spare height, so that the cards stay at the top when they are shorter than the
    // page.
    m_column->addStretch(1);
    m_area = clearScrollArea(QStringLiteral("sensor-detail-scroll"), Qt::Vertical);
    m_area->setWidget(new FsContentWidth(m_content, kContentWidth, QMargins(12, 12, 12, 12)));
    m_area->hide();
    column->addWidget(m_area, 1);
}

void SensorDetailScreen::watchSensor()
{
    // A handed-over sensor is shown without subscribing to the live data, so later monitoring
    // updates do not change this page.
    if (m_sensor) {
        follow(m_sensor, false);
    } else {
        // The search runs again on each update. Should an id occur twice, the later entry is
        // taken; when none matches, isLoading() decides between the spinner and "not found".
        m_consumer.watch(latestSensorReadingsProvider, [this](const AsyncValue<TempMonitoringData>& data) {
            std::optional<SensorWithReading> found;
            if (const TempMonitoringData* latest = data.latestValue())
                for (const SensorWithReading& each : latest->sensors)
                    if (each.config.sensorId == m_sensorId)
                        found = each;
            follow(found, data.isLoading());
        });
    }
}

SensorDetailScreen::~SensorDetailScreen() = default;

QString SensorDetailScreen::chartErrorText() const
{
    // The label keeps the text of an earlier error after the state has moved on, so the state is
    // checked first.
    return m_chartState == QLatin1String("error") ? m_chartError->text() : QString();
}

QString SensorDetailScreen::titleText() const
{
    return m_shown ? m_shown->config.name : QString();
}

QString SensorDetailScreen::subtitleText() const
{
    return m_shown ? m_shown->config.location.value_or(QString()) : QString();
}

// Takes in the sensor to show, or its absence. Losing the sensor empties m_shown, so if it comes
// back it counts as the first again and the day is watched anew.
void SensorDetailScreen::follow(const std::optional<SensorWithReading>& sensor, bool loading)
{
    if (!sensor) {
        m_shown.reset();
        m_body = loading ? QStringLiteral("loading") : QStringLiteral("not found");
        m_bar->setTitle(QString());
        m_download->hide();
        m_edit->hide();
        m_loading->setVisible(loading);
        m_notFound->setVisible(!loading);
        m_area->hide();
        return;
    }
    // Read before m_shown is overwritten. Further updates of a sensor already on show redraw its
    // title and summary but leave the day's watch running.
    const bool first = !m_shown;
    m_shown = sensor;
    showSensor();
    if (first)
        watchDay();
}

// Needs m_shown to be set. It can be called repeatedly: the title is set again and the summary
// card is rebuilt from the current sensor.
void SensorDetailScreen::showSensor()
{
    m_body = QStringLiteral("sensor");
    m_loading->hide();
    m_notFound->hide();
    m_area->show();
    m_download->show();
    m_edit->show();
    const SensorConfig& config = m_shown->config;
    if (config.location && !config.location->isEmpty()) {
        auto* title = new QWidget;
        auto* lines = new QVBoxLayout(title);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(0);
        auto* name = new QLabel(config.name);
        name->setObjectName(QStringLiteral("sensor-detail-title"));
        setTextRole(name, TextRole::appBarTitle, TextTone::barInk);
        auto* place = new QLabel(*config.location);
        place->setObjectName(QStringLiteral("sensor-detail-location"));
        setTextRole(place, TextRole::bodySmall, TextTone::barInk);
        lines->addWidget(name);
        lines->addWidget(place);
        m_bar->setTitleWidget(title);
    } else {
        // An earlier call may have set the two-line title, for instance before an edit emptied the
        // location, so it is taken out before the plain name goes in.
        m_bar->setTitleWidget(nullptr);
        m_bar->setTitle(config.name);
    }
    auto* summary = new SensorSummaryCard(*m_shown, m_container.read(clockProvider));
    if (m_summary) {
        m_column->replaceWidget(m_summary, summary);
        delete m_summary;
    } else {
        // The first summary goes to index 0, ahead of the day card placed there by setupContent().
        m_column->insertWidget(0, summary);
    }
    m_summary = summary;
}

void SensorDetailScreen::onDateChanged(const QDateTime& date)
{
    // The day is the one in the clock's time zone, not in the zone the date came with: 23:30 UTC
    // on 10 March becomes "2024-03-11" where the clock runs two hours ahead of UTC.
    const QString day = date.toTimeZone(m_container.read(clockProvider).timeZone()).toString(QStringLiteral("yyyy-MM-dd"));
    if (day == m_selectedDate)
        return;
    // Kept even while no sensor is shown; follow() then starts with this day once a sensor turns
    // up.
    m_selectedDate = day;
    if (m_shown)
        watchDay();
}

void SensorDetailScreen::watchDay()
{
    // The old day's source goes with its consumer, so that day is fetched again if shown again.
    m_dayConsumer.reset();
    // Built after the reset, because a plain assignment would create the new consumer while the
    // old one still existed.
    m_dayConsumer = std::make_unique<ProviderConsumer>(m_container);
    m_dayConsumer->watch(sensorDayReadingsProvider(SensorDay{m_sensorId, m_selectedDate}),
                         [this](const AsyncValue<QList<SensorReading>>& day) { showDay(day); });
}

void SensorDetailScreen::setupChartArea()
{
    m_chartArea->setContentsMargins(12, 12, 12, 12);
    m_chartError = new QLabel;
    m_chartError->setObjectName(QStringLiteral("sensor-detail-chart-error"));
    m_chartError->setWordWrap(true);
    m_chartError->setAlignment(Qt::AlignCenter);
    // A minimum and not a fixed height, since a wrapped message may need more room than the chart.
    m_chartError->setMinimumHeight(TemperatureChart::kHeight);
    setTextRole(m_chartError, TextRole::bodyMedium, TextTone::danger);
    m_chartLoading = new QWidget;
    m_chartLoading->setFixedHeight(TemperatureChart::kHeight);
    auto* centre = new QVBoxLayout(m_chartLoading);
    centre->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
    m_chartEmpty = new EmptyChartPlaceholder;
    m_chartEmpty->setFixedHeight(TemperatureChart::kHeight);
    for (QWidget* page : {static_cast<QWidget*>(m_chartError), m_chartLoading, m_chartEmpty}) {
        page->hide();
        m_chartArea->addWidget(page);
    }
}

// Runs for each state the day's source passes through. The chart and the raw readings are built
// anew for a day with readings, while the other states reuse the pages from setupChartArea().
void SensorDetailScreen::showDay(const AsyncValue<QList<SensorReading>>& day)
{
    // A day's chart and readings are drawn from that day's readings alone.
    for (QWidget* drawn : {static_cast<QWidget*>(m_chart), static_cast<QWidget*>(m_raw)})
        if (drawn)
            discardWidget(drawn);
    // Cleared at once, so that chart() and rawReadings() return null in the loading, error and
    // empty states.
    m_chart = nullptr;
    m_raw = nullptr;
    // An error wins over a value: with both present, the readings are ignored and the message is
    // shown.
    const QList<SensorReading>* readings = day.hasError() ? nullptr : day.valueOrNull();
    if (day.hasError())
        m_chartState = QStringLiteral("error");
    else if (!readings)
        m_chartState = QStringLiteral("loading");
    else if (readings->isEmpty())
        m_chartState = QStringLiteral("empty");
    else
        m_chartState = QStringLiteral("chart");
    m_chartError->setVisible(m_chartState == QLatin1String("error"));
    m_chartLoading->setVisible(m_chartState == QLatin1String("loading"));
    m_chartEmpty->setVisible(m_chartState == QLatin1String("empty"));
    if (day.hasError())
        m_chartError->setText(failureAfterLead(QStringLiteral("Could not load readings.\n"), day.error()));
    if (m_chartState != QLatin1String("chart"))
        return;
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    m_chart = new TemperatureChart(*readings, m_shown->config.thresholds, m_selectedDate, zone);
    m_chartArea->addWidget(m_chart);
    m_raw = new ReadingsAccordion(*readings, zone);
    // With the summary at 0, the day card at 1 and the chart card at 2, the readings go in at 3,
    // ahead of the stretch. Looking the index up keeps this right if cards are added above.
    m_column->insertWidget(m_column->indexOf(m_chartCard) + 1, m_raw);
}

// Opens the dialog on the shown sensor and has three outcomes: a deletion leaves the page, a save
// updates it, and a cancel changes nothing.
QCoro::Task<void> SensorDetailScreen::editSensor()
{
    if (!m_shown)
        co_return;
    // The screen can be destroyed while the dialog is open, so the token is taken beforehand and
    // checked before any member is touched again.
    const CancellationToken alive = m_tasks.token();
    // Shared with the callback, which holds its own reference and so does not depend on this
    // coroutine's frame.
    auto deleted = std::make_shared<bool>(false);
    // A copy, because live data may replace or empty m_shown during the wait.
    const SensorWithReading before = *m_shown;
    const std::optional<SensorConfig> saved =
        co_await showSensorDialog(this, m_container, before.config.sensorId, before.config.deviceId, before.config,
                                  [deleted]() -> QCoro::Task<void> {
                                      *deleted = true;
                                      co_return;
                                  });
    if (!alive)
        co_return;
    // Checked before the saved config, as a deletion also comes back without one and would
    // otherwise pass for a cancel.
    if (*deleted) {
        m_nav.pop();
        co_return;
    }
    if (!saved)
        co_return;
    // The dialog returns a config alone, so the reading and status from before it are carried
    // over.
    m_sensor = SensorWithReading{*saved, before.reading, before.status};
    // Ends the live watch, whose next update would otherwise replace the edited sensor. The day's
    // consumer is a separate one and keeps running.
    m_consumer.clear();
    m_shown = m_sensor;
    showSensor();
}

}  // namespace brelvo
