/*
 * Draws the cards of a temperature dashboard: one for a set-up sensor, one for a sensor that was
 * heard but not added, and one for a hub. Each card fills its labels once from the record it is
 * given, with ages measured against the clock passed in, and hands that record back through a
 * callback when the user acts. `HubLook` turns a hub's record into text without any widget, and
 * the hub card uses it for its title, recipients and figures. The hub card's body opens and closes
 * with the checked state of its header, which is the one place that state is kept.
 */
#include "features/food_safety/ui/temperature_monitoring/dashboard_cards.h"

#include "common_widgets/collapsible_section.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/snack_bar.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/temperature_monitoring/dashboard_panels.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_dialog.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_status.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "utils/time_ago.h"

#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

constexpr char16_t kCardSensorGlyph = 0xe51e;
constexpr char16_t kHubGlyph = 0xe335;   // device hub
constexpr char16_t kRouterGlyph = 0xe328;
constexpr char16_t kUpdateGlyph = 0xe62a;
constexpr char16_t kTimerGlyph = 0xe425;
constexpr char16_t kStorageGlyph = 0xe1db;
constexpr char16_t kThermostatGlyph = 0xf076;
constexpr qint64 kHubOnlineSeconds = 600;

// Stands in for a figure that is absent or cannot be read, so a hub's list of details keeps its
// full length.
const QString kMissing = QStringLiteral("—");

// The status is captured and the style looked up when the colour is asked for, so the colour
// follows the tokens passed at that moment. `style` is dereferenced directly, which requires it to
// have a result for every status given here.
TokenColour toneInk(SensorStatus status)
{
    return [status](const PosTokens& tokens) { return SensorStatusX::style(status, tokens)->ink; };
}

TokenColour toneFill(SensorStatus status)
{
    return [status](const PosTokens& tokens) { return SensorStatusX::style(status, tokens)->fill; };
}

// Accepts a JSON number or a string that parses completely as one, so 41.5 and "41.5" read alike.
// A missing key, a null, a boolean or a text such as "n/a" gives nothing, which callers can tell
// apart from a real 0.
std::optional<double> numberIn(const std::optional<QJsonObject>& info, const char* key)
{
    if (!info)
        return std::nullopt;
    const QJsonValue value = info->value(QLatin1String(key));
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double read = value.toString().toDouble(&ok);
        if (ok)
            return read;
    }
    return std::nullopt;
}

QString textIn(const std::optional<QJsonObject>& info, const char* key)
{
    if (!info)
        return kMissing;
    const QJsonValue value = info->value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return kMissing;
}

// One technical detail: its icon, "Label: " muted and the value in bold, on a pill in the
// well colour with the rule around it.
class MetricPill : public QFrame {
public:
    MetricPill(char16_t glyph, const QString& label, const QString& value)
    {
        setObjectName(QStringLiteral("hub-metric"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(5);
        auto* icon = new ToneGlyph(glyph, 13, [](const PosTokens& tokens) { return tokens.inkMuted; });
        icon->setProperty("decorative", true);
        row->addWidget(icon);
        auto* name = new QLabel(label + QStringLiteral(": "));
        setTextRole(name, TextRole::labelMedium, TextTone::muted);
        row->addWidget(name);
        m_value = new QLabel(value);
        m_value->setObjectName(QStringLiteral("hub-metric-value"));
        setTextRole(m_value, TextRole::labelMedium, TextTone::ink, QFont::DemiBold);
        row->addWidget(m_value);
        // The label and value are joined once more as one string, because the pill shows them in
        // two labels while `setupDetails` needs a single accessible name.
        m_text = label + QStringLiteral(": ") + value;
    }
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const PosTokens& tokens = PosTokensContext::of(this);
        painter.setPen(QPen(tokens.rule, 1));
        painter.setBrush(tokens.well);
        // A pen 1 wide is centred on its path. Moving the path in by half a pixel puts the line on
        // whole pixels and keeps its outer half from being cut off at the widget's edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QLabel* m_value;
    QString m_text;
};

}  // namespace

// ---- sensor card ----

SensorCard::SensorCard(const SensorWithReading& sensor, const Clock& clock,
                       std::function<void(const SensorWithReading&)> onOpen, QWidget* parent)
    : ToneCard(toneFill(sensor.status),
               SensorStatusX::outlined(sensor.status) ? std::optional(toneInk(sensor.status)) : std::nullopt,
               kSensorOutlineWidth, 12, parent),
      m_sensor(sensor),
      m_onOpen(std::move(onOpen)),
      m_icon(new ToneGlyph(SensorStatusX::glyph(sensor.status), 26, toneInk(sensor.status)))
{
    setObjectName(QStringLiteral("sensor-card"));
    setAccessibleName(sensor.config.name);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    m_icon->setProperty("decorative", true);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    // The three parts are added from top to bottom, so the order of these calls is the order on
    // the card.
    setupHeading(column);
    column->addSpacing(6);
    setupReading(column);
    column->addSpacing(4);
    setupFooter(column, clock);
    row->addLayout(column, 1);
    setOnTap([this] { tap(); });
}

void SensorCard::setupHeading(QVBoxLayout* column)
{
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_name = monitoringText(m_sensor.config.name, TextRole::titleMedium, TextTone::ink,
                            QStringLiteral("sensor-card-name"), QFont::Bold);
    first->addWidget(m_name, 1);
    // The reading is tested before its battery is touched, since a sensor may have no reading at
    // all. Without a battery value no badge is made and the name takes the whole line.
    if (m_sensor.reading && m_sensor.reading->battery) {
        m_battery = new BatteryBadge(*m_sensor.reading->battery);
        first->addWidget(m_battery, 0, Qt::AlignTop);
    }
    column->addLayout(first);
    if (m_sensor.config.location && !m_sensor.config.location->isEmpty()) {
        column->addSpacing(2);
        column->addWidget(monitoringText(*m_sensor.config.location, TextRole::bodySmall, TextTone::muted,
                                         QStringLiteral("sensor-card-location")));
    }
}

void SensorCard::setupReading(QVBoxLayout* column)
{
    const SensorStatus status = m_sensor.status;
    // The neutral tone's text sits at the edge of readable on its fill once antialiased; ink
    // reads on every fill.
    const TextTone tone = status == SensorStatus::offline ? TextTone::ink : textToneOf(SensorStatusX::tone(status));
    auto* reading = new QHBoxLayout;
    reading->setSpacing(8);
    // The reading is passed on even when there is none, so the temperature label always exists and
    // `temperatureText` needs no test, unlike `ageText`.
    m_temperature = new QLabel(sensorTemperatureText(m_sensor.reading));
    m_temperature->setObjectName(QStringLiteral("sensor-card-temperature"));
    setTextRole(m_temperature, TextRole::headlineMedium, tone, QFont::Bold);
    reading->addWidget(m_temperature, 0, Qt::AlignBottom);
    m_status = new QLabel(SensorStatusX::label(status));
    m_status->setObjectName(QStringLiteral("sensor-card-status"));
    // Both labels are aligned at the bottom. The margin of 4 lifts the smaller status text towards
    // the baseline of the large temperature.
    m_status->setContentsMargins(0, 0, 0, 4);
    setTextRole(m_status, TextRole::bodySmall, tone, QFont::DemiBold);
    reading->addWidget(m_status, 0, Qt::AlignBottom);
    reading->addStretch(1);
    column->addLayout(reading);
}

void SensorCard::setupFooter(QVBoxLayout* column, const Clock& clock)
{
    auto* last = new QHBoxLayout;
    last->setSpacing(8);
    m_range = new QLabel(sensorRangeText(m_sensor.config.thresholds));
    m_range->setObjectName(QStringLiteral("sensor-card-range"));
    setTextRole(m_range, TextRole::bodySmall, TextTone::ink);
    last->addWidget(m_range);
    last->addStretch(1);
    // Without a reading there is no age to show, and no label is made. The age is worked out once,
    // against the clock at the time the card is built.
    if (m_sensor.reading) {
        m_age = new QLabel(readingAgeText(*m_sensor.reading, clock));
        m_age->setObjectName(QStringLiteral("sensor-card-age"));
        setTextRole(m_age, TextRole::bodySmall, TextTone::ink);
        last->addWidget(m_age);
    }
    column->addLayout(last);
}

// Reached through the handler set at the end of the constructor. An empty `m_onOpen` makes the tap
// do nothing; calling it unchecked would throw.
void SensorCard::tap()
{
    if (m_onOpen)
        m_onOpen(m_sensor);
}

QString SensorCard::nameText() const
{
    return m_name->text();
}

QString SensorCard::temperatureText() const
{
    return m_temperature->text();
}

QString SensorCard::statusText() const
{
    return m_status->text();
}

QString SensorCard::rangeText() const
{
    return m_range->text();
}

QString SensorCard::ageText() const
{
    // The label exists only for a sensor with a reading; an empty string stands for its absence.
    return m_age ? m_age->text() : QString();
}

// ---- heard sensor card ----

DiscoveredSensorCard::DiscoveredSensorCard(const SensorDiscovery& discovery, const Clock& clock,
                                           std::function<void(const SensorDiscovery&)> onAdd, QWidget* parent)
    : ToneCard([](const PosTokens& tokens) { return tokens.accentWash; },
               [](const PosTokens& tokens) { return tokens.accent; }, 1, 12, parent),
      m_discovery(discovery),
      m_id(new QLabel(shortSensorId(discovery.sensorId))),
      m_line(new QLabel),
      m_add(new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add")))
{
    setObjectName(QStringLiteral("discovered-sensor-card"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(14);
    auto* icon = new ToneGlyph(kCardSensorGlyph, 32, [](const PosTokens& tokens) { return tokens.accentOnSurface(); });
    icon->setProperty("decorative", true);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    auto* first = new QHBoxLayout;
    first->setSpacing(8);
    m_id->setObjectName(QStringLiteral("discovered-sensor-id"));
    // The label shows a shortened id, so the tooltip is where the full one can be read.
    m_id->setToolTip(discovery.sensorId);
    setTextRole(m_id, TextRole::titleMedium, TextTone::accent);
    setMonospace(m_id);
    first->addWidget(m_id);
    if (discovery.latestBattery) {
        m_battery = new BatteryBadge(*discovery.latestBattery);
        first->addWidget(m_battery);
    }
    first->addStretch(1);
    column->addLayout(first);
    column->addSpacing(4);
    m_line->setObjectName(QStringLiteral("discovered-sensor-line"));
    m_line->setWordWrap(true);
    // The temperature is rounded to one decimal, so 3.96 reads "4.0 °C". The time is moved to the
    // clock's zone before its age is put into words.
    m_line->setText(QString::number(discovery.latestTemp, 'f', 1) + QStringLiteral(" °C  ·  last seen ")
                    + timeAgo(discovery.lastSeen.toTimeZone(clock.timeZone()), clock));
    setTextRole(m_line, TextRole::bodySmall, TextTone::accent);
    column->addWidget(m_line);
    column->addSpacing(8);
    m_add->setObjectName(QStringLiteral("discovered-sensor-add"));
    m_add->setProperty("variant", QStringLiteral("outlined"));
    m_add->setMinimumHeight(40);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    // The handler passes on `m_discovery`, not the constructor's `discovery`: that reference may
    // no longer be valid when the button is pressed.
    connect(m_add, &QPushButton::clicked, this, [this, onAdd = std::move(onAdd)] {
        if (onAdd)
            onAdd(m_discovery);
    });
}

QString DiscoveredSensorCard::idText() const
{
    return m_id->text();
}

QString DiscoveredSensorCard::lineText() const
{
    return m_line->text();
}

// ---- hub card ----

bool HubLook::online(const DeviceRecord& device, const QDateTime& now)
{
    // The limit is exclusive: a hub heard 599 seconds ago is online, one heard 600 seconds ago is
    // not. A hub never heard from is offline, and a time slightly ahead of `now` gives a negative
    // difference, which counts as online.
    return device.lastSeen && device.lastSeen->secsTo(now) < kHubOnlineSeconds;
}

// The id's last four characters tell hubs apart only when there are several: "ab12cd34" becomes
// "Hub cd34". With one hub, or an id of four characters or fewer, the general title is used.
QString HubLook::title(const DeviceRecord& device, bool severalHubs)
{
    if (severalHubs && device.deviceId.size() > 4)
        return QStringLiteral("Hub ") + device.deviceId.right(4);
    return QStringLiteral("Temperature hub");
}

QString HubLook::recipients(const DeviceRecord& device)
{
    const QString stored = device.alertRecipientEmails.value_or(QString()).trimmed();
    // An absent value and one made only of spaces both end up empty here, so both read as nobody.
    if (stored.isEmpty())
        return QStringLiteral("Nobody yet");
    return stored.split(QLatin1Char(',')).join(QStringLiteral(", "));
}

// Shows the two largest units that matter and drops the rest without rounding. 93784 seconds are 1
// day and 7384 seconds, written "1d 2h"; 7384 alone gives "2h 3m", and 45 gives "0m". The value
// may be a number or a numeric string.
QString HubLook::uptime(const QJsonValue& value)
{
    std::optional<double> number;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isString()) {
        bool ok = false;
        const double read = value.toString().toDouble(&ok);
        if (ok)
            number = read;
    }
    // A string such as "nan" or "inf" can parse as a double. Converting such a value, or NaN, to
    // an integer is undefined, so it is turned into the dash before the cast.
    if (!number || !std::isfinite(*number))
        return kMissing;
    const qint64 seconds = static_cast<qint64>(std::trunc(*number));
    // The % operator keeps the sign of its left side; this gives a remainder from 0 up to `by`
    // instead. For -60 by 3600 it is (-60 + 3600) % 3600 = 3540. For a positive value it equals
    // the plain remainder.
    const auto positive = [](qint64 value, qint64 by) { return ((value % by) + by) % by; };
    const qint64 days = seconds / 86400;
    const qint64 hours = positive(seconds, 86400) / 3600;
    const qint64 minutes = positive(seconds, 3600) / 60;
    if (days > 0)
        return QStringLiteral("%1d %2h").arg(days).arg(hours);
    if (hours > 0)
        return QStringLiteral("%1h %2m").arg(hours).arg(minutes);
    return QStringLiteral("%1m").arg(minutes);
}

// Returns the same five entries in the same order whatever `info` holds, with a dash for what is
// missing. `setupDetails` pairs them with icons by position, so an entry added or moved here needs
// the same change there. A disk figure of 41.6 is written "42%", a CPU figure of 48.32 "48.3°C".
QList<std::pair<QString, QString>> HubLook::metrics(const std::optional<QJsonObject>& info)
{
    const std::optional<double> disk = numberIn(info, "disk_usage_percent");
    const std::optional<double> cpu = numberIn(info, "cpu_temp_celsius");
    return {
        {QStringLiteral("IP"), textIn(info, "ip_address")},
        {QStringLiteral("Version"), textIn(info, "software_version")},
        {QStringLiteral("Uptime"), uptime(info ? info->value(QStringLiteral("uptime_seconds")) : QJsonValue())},
        {QStringLiteral("Disk"), disk ? QString::number(*disk, 'f', 0) + QLatin1Char('%') : kMissing},
        {QStringLiteral("CPU temp"), cpu ? QString::number(*cpu, 'f', 1) + QStringLiteral("°C") : kMissing},
    };
}

DeviceCard::DeviceCard(const DeviceRecord& device, bool severalHubs, Clock& clock,
                       std::function<void(const DeviceRecord&)> onChange, QWidget* parent)
    : QWidget(parent),
      m_device(device),
      m_clock(clock),
      m_header(new FsTapRow),
      m_body(new QWidget),
      m_title(new ElidedLabel),
      m_status(nullptr),
      m_subtitle(new QLabel),
      m_recipients(new QLabel),
      m_change(new QPushButton(QStringLiteral("Change"))),
      m_copy(new QToolButton),
      m_details(nullptr)
{
    setObjectName(QStringLiteral("hub-card"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 6);
    auto* card = new QFrame;
    card->setProperty("card", true);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // `m_status` is null until this call and `m_details` until `setupDetails`, so neither may be
    // used earlier. The header's handler refers to `m_body`, which the initializer list has
    // already made.
    setupHeader(column, severalHubs);
    m_body->setObjectName(QStringLiteral("hub-card-body"));
    auto* body = new QVBoxLayout(m_body);
    body->setContentsMargins(16, 0, 16, 12);
    body->setSpacing(0);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("rule", true);
    body->addWidget(rule);
    body->addSpacing(10);
    setupAlerts(body, std::move(onChange));
    setupCode(body);
    setupDetails(body);
    column->addWidget(m_body);
    // The header starts unchecked and `toggled` fires only on a change, so the body has to be
    // hidden by hand to match it.
    m_body->setVisible(false);
}

// The hub's name, whether it is online and when it was last heard from; a tap opens the body.
void DeviceCard::setupHeader(QVBoxLayout* column, bool severalHubs)
{
    const DeviceRecord& device = m_device;
    // Whether the hub is online is decided once, when the card is built. The colour function
    // captures the answer, so icon and pill agree however often they repaint.
    const bool online = HubLook::online(device, m_clock.now());
    const TokenColour statusColour = [online](const PosTokens& tokens) {
        return online ? tokens.success : tokens.inkMuted;
    };
    m_header->setObjectName(QStringLiteral("hub-card-header"));
    // Being checkable makes each tap flip the header's state and emit `toggled`. `isOpen` and
    // `setOpen` use that same state.
    m_header->setCheckable(true);
    auto* head = new QHBoxLayout(m_header);
    head->setContentsMargins(16, 10, 12, 10);
    head->setSpacing(16);
    auto* icon = new ToneGlyph(kHubGlyph, 22, statusColour);
    icon->setProperty("decorative", true);
    head->addWidget(icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* titleLine = new QHBoxLayout;
    titleLine->setSpacing(8);
    m_title->setObjectName(QStringLiteral("hub-card-title"));
    m_title->setText(HubLook::title(device, severalHubs));
    m_title->setProperty("elides", true);
    m_title->setMinimumWidth(40);
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    titleLine->addWidget(m_title, 0);
    m_status = new TintPill(online ? QStringLiteral("Online") : QStringLiteral("Offline"), statusColour);
    m_status->setObjectName(QStringLiteral("hub-card-status"));
    titleLine->addWidget(m_status, 0, Qt::AlignVCenter);
    titleLine->addStretch(1);
    words->addLayout(titleLine);
    m_subtitle->setObjectName(QStringLiteral("hub-card-subtitle"));
    m_subtitle->setWordWrap(true);
    setTextRole(m_subtitle, TextRole::bodySmall, TextTone::muted);
    if (device.lastSeen)
        m_subtitle->setText(QStringLiteral("Last heard from ")
                            + timeAgo(device.lastSeen->toTimeZone(m_clock.timeZone()), m_clock));
    // A hub never heard from has no text here; hiding the label keeps an empty line from taking up
    // space.
    m_subtitle->setVisible(device.lastSeen.has_value());
    words->addWidget(m_subtitle);
    head->addLayout(words, 1);
    auto* chevron = new IconView(posIcon(PosIcon::expandMore, TextTone::muted), 24);
    chevron->setProperty("decorative", true);
    head->addWidget(chevron, 0, Qt::AlignVCenter);
    column->addWidget(m_header);
    // Runs for a tap and for `setOpen` alike, so body and chevron cannot get out of step. The
    // chevron is captured because the card keeps no member for it.
    connect(m_header, &QAbstractButton::toggled, this, [this, chevron](bool open) {
        m_body->setVisible(open);
        chevron->setIcon(posIcon(open ? PosIcon::expandLess : PosIcon::expandMore, TextTone::muted));
    });
}

// Who gets the hub's alerts, and "Change".
void DeviceCard::setupAlerts(QVBoxLayout* body, std::function<void(const DeviceRecord&)> onChange)
{
    auto* alerts = new QHBoxLayout;
    alerts->setSpacing(8);
    auto* who = new QVBoxLayout;
    who->setSpacing(2);
    who->addWidget(monitoringText(QStringLiteral("Who gets alerts"), TextRole::bodySmall, TextTone::muted,
                           QStringLiteral("hub-card-alerts-label"), QFont::DemiBold));
    m_recipients->setObjectName(QStringLiteral("hub-card-recipients"));
    m_recipients->setText(HubLook::recipients(m_device));
    m_recipients->setWordWrap(true);
    setTextRole(m_recipients, TextRole::bodyMedium, TextTone::ink);
    who->addWidget(m_recipients);
    alerts->addLayout(who, 1);
    m_change->setObjectName(QStringLiteral("hub-card-change"));
    m_change->setProperty("variant", QStringLiteral("text"));
    m_change->setMinimumHeight(48);
    alerts->addWidget(m_change, 0, Qt::AlignVCenter);
    body->addLayout(alerts);
    // The callback is moved into the connection and lives as long as it does. It is given the
    // card's own record, and an empty callback leaves the button without effect.
    connect(m_change, &QPushButton::clicked, this, [this, onChange = std::move(onChange)] {
        if (onChange)
            onChange(m_device);
    });
}

// The hub's code, to copy.
void DeviceCard::setupCode(QVBoxLayout* body)
{
    body->addSpacing(10);
    body->addWidget(monitoringText(QStringLiteral("Hub code"), TextRole::bodySmall, TextTone::muted,
                            QStringLiteral("hub-card-code-label"), QFont::DemiBold));
    auto* codeLine = new QHBoxLayout;
    codeLine->setSpacing(4);
    auto* code = new QLabel(m_device.deviceId);
    code->setObjectName(QStringLiteral("hub-card-code"));
    // The code can be selected with the mouse as well as copied with the button beside it.
    code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    code->setWordWrap(true);
    setTextRole(code, TextRole::bodyMedium, TextTone::ink);
    setMonospace(code);
    codeLine->addWidget(code, 1);
    m_copy->setObjectName(QStringLiteral("hub-card-copy"));
    m_copy->setIcon(posIcon(PosIcon::copy, TextTone::muted));
    m_copy->setToolTip(QStringLiteral("Copy device ID"));
    m_copy->setAutoRaise(true);
    m_copy->setMinimumSize(40, 40);
    codeLine->addWidget(m_copy, 0, Qt::AlignVCenter);
    body->addLayout(codeLine);
    connect(m_copy, &QToolButton::clicked, this, [this] { copyCode(); });
}

// The hub's figures under "Technical details".
void DeviceCard::setupDetails(QVBoxLayout* body)
{
    auto* metrics = new QWidget;
    auto* flow = new FlowLayout(8, 8, metrics);
    flow->setContentsMargins(0, 0, 0, 0);
    const QList<std::pair<QString, QString>> shown = HubLook::metrics(m_device.deviceInfo);
    // Icons for the entries of `HubLook::metrics`, matched by index. The loop runs over `shown`,
    // so this array must have at least as many elements or it would be read past its end.
    const char16_t glyphs[] = {kRouterGlyph, kUpdateGlyph, kTimerGlyph, kStorageGlyph, kThermostatGlyph};
    for (int i = 0; i < shown.size(); ++i) {
        auto* pill = new MetricPill(glyphs[i], shown[i].first, shown[i].second);
        flow->addWidget(pill);
        // Gives a screen reader the label and value as one phrase, such as "Disk: 42%".
        pill->setAccessibleName(pill->text());
    }
    m_details = new CollapsibleSection(QStringLiteral("Technical details"), metrics);
    m_details->setObjectName(QStringLiteral("hub-card-details"));
    setTextRole(m_details->header(), TextRole::bodySmall, TextTone::muted);
    body->addWidget(m_details);
}

QString DeviceCard::titleText() const
{
    return m_title->text();
}

QString DeviceCard::statusText() const
{
    return m_status->text();
}

QString DeviceCard::subtitleText() const
{
    // `isVisibleTo` asks whether the label would show if the card did, so the answer is right even
    // before the card is on screen; `isVisible` would be false until then.
    return m_subtitle->isVisibleTo(this) ? m_subtitle->text() : QString();
}

QString DeviceCard::recipientsText() const
{
    return m_recipients->text();
}

bool DeviceCard::isOpen() const
{
    return m_header->isChecked();
}

void DeviceCard::setOpen(bool open)
{
    // Setting the state it already has emits nothing, so a repeated call changes nothing.
    m_header->setChecked(open);
}

QStringList DeviceCard::metricTexts() const
{
    QStringList texts;
    // The texts are worked out again from the record rather than read from the pills, so the ": "
    // here must stay the same as in MetricPill. Holding the list in a const variable keeps the
    // loop from detaching it.
    for (const QList<std::pair<QString, QString>> shown = HubLook::metrics(m_device.deviceInfo);
         const auto& [label, value] : shown)
        texts.append(label + QStringLiteral(": ") + value);
    return texts;
}

void DeviceCard::copyCode()
{
    // The full id goes to the clipboard, not the four characters the title may show. The notice is
    // timed with the card's own clock, so a clock given to the card governs it as well.
    QApplication::clipboard()->setText(m_device.deviceId);
    SnackBar::showOn(this, QStringLiteral("Device ID copied"))->lastFor(std::chrono::seconds(2), m_clock);
}

}  // namespace brelvo
