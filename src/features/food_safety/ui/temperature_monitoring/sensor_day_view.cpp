/*
 * Shows one sensor's day in three parts: a card with the latest state, a placeholder for a day
 * without readings, and a folding list of the raw readings. The list's data goes from
 * rawReadingCells(), which makes the three texts of a reading, through RawReadingsModel to
 * RawReadingDelegate, which paints them as columns. Headings and painted rows share the same
 * column weights and side insets, so a change to one side must be made on the other.
 */
#include "features/food_safety/ui/temperature_monitoring/sensor_day_view.h"

#include "common_widgets/collapsible_section.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/row_list_view.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/temperature_monitoring/sensor_status.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace brelvo {

namespace {

constexpr char16_t kBarChartGlyph = 0xe26b;
constexpr char16_t kListGlyph = 0xe896;
// Shares of the width for time, temperature and battery. They add up to 7, the divisor in
// columnRects(), and also serve as the stretch factors of the headings.
constexpr int kColumnWeights[] = {3, 2, 2};

TokenColour statusFill(SensorStatus status)
{
    // Returns a function of the tokens, not a colour, so the fill is looked up in whichever tokens
    // are passed when it is called.
    return [status](const PosTokens& tokens) { return SensorStatusX::style(status, tokens)->fill; };
}

// The x and width of each of the three columns inside `inner`.
QList<QRect> columnRects(const QRect& inner)
{
    QList<QRect> rects;
    int x = inner.left();
    for (const int weight : kColumnWeights) {
        // Multiplies before dividing to lose little to rounding. A width of 350 splits into 150,
        // 100 and 100; 360 gives 154, 102 and 102, and the 2 pixels left over stay empty at the
        // right.
        const int width = inner.width() * weight / 7;
        rects.append(QRect(x, inner.top(), width, inner.height()));
        x += width;
    }
    return rects;
}

// Keeps the family and other traits of the base font and replaces only its size and weight; a
// given weight wins over the role's own.
QFont roleFont(const QFont& base, TextRole role, std::optional<QFont::Weight> weight = std::nullopt)
{
    QFont font = base;
    const TextRoleStyle style = styleOf(role);
    font.setPixelSize(style.pixelSize);
    font.setWeight(weight.value_or(style.weight));
    return font;
}

// One painted line per reading, in the three columns, with an indented rule under it.
class RawReadingDelegate : public QStyledItemDelegate {
public:
    explicit RawReadingDelegate(QWidget* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        const QFontMetrics metrics(roleFont(m_view->font(), TextRole::bodyMedium));
        // The text height, 8 pixels above and 8 below, and 1 for the rule. paint() takes off the
        // same amounts (8 at the top, 9 at the bottom), so change them together. The index plays
        // no part, so all rows are equally high.
        return QSize(200, metrics.height() + 16 + 1);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Looked up on each paint, so nothing of an earlier theme is kept in the delegate.
        const PosTokens& tokens = PosTokensContext::of(m_view);
        const QStringList cells = index.data(Qt::DisplayRole).toStringList();
        const QRect inner = option.rect.adjusted(16, 8, -16, -9);
        const QList<QRect> columns = columnRects(inner);
        painter->save();
        // Also bounded by the number of cells, so an index with no data paints no text instead of
        // reading past the list.
        for (int column = 0; column < 3 && column < cells.size(); ++column) {
            painter->setFont(roleFont(m_view->font(), TextRole::bodyMedium,
                                      column == 1 ? std::optional(QFont::DemiBold) : std::nullopt));
            // The dash must be the very one rawReadingCells() writes for a reading without a
            // battery value; only then is the battery column muted.
            painter->setPen(column == 2 && cells[column] == QStringLiteral("—") ? tokens.inkMuted : tokens.ink);
            painter->drawText(columns[column], Qt::AlignLeft | Qt::AlignVCenter,
                              painter->fontMetrics().elidedText(cells[column], Qt::ElideRight, columns[column].width()));
        }
        // The last row gets no rule. The others have one on the bottom pixel kept free for it,
        // starting 16 pixels in, under the text, and running to the right edge.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->setPen(QPen(tokens.rule, 1));
            painter->drawLine(option.rect.left() + 16, option.rect.bottom(), option.rect.right(), option.rect.bottom());
        }
        // Gives the painter back with the font and pen it came with, as the view uses it for
        // further rows.
        painter->restore();
    }

private:
    QWidget* m_view;
};

}  // namespace

QString lastReadingText(const SensorReading& reading, const Clock& clock)
{
    return QStringLiteral("Last reading ") + readingAgeText(reading, clock);
}

// ---- summary ----

SensorSummaryCard::SensorSummaryCard(const SensorWithReading& sensor, const Clock& clock, QWidget* parent)
    : ToneCard(statusFill(sensor.status),
               SensorStatusX::outlined(sensor.status)
                   ? std::optional<TokenColour>([status = sensor.status](const PosTokens& tokens) {
                         // Used only for a status that is drawn outlined, whose border takes the
                         // status's ink colour; the others pass none.
                         return SensorStatusX::style(status, tokens)->ink;
                     })
                   : std::nullopt,
               kSensorOutlineWidth, 12, parent),
      m_sensor(sensor),
      m_chip(new SensorStatusChip(sensor.status)),
      m_temperature(new QLabel(sensorTemperatureText(sensor.reading))),
      m_range(new QLabel(sensorRangeText(sensor.config.thresholds)))
{
    setObjectName(QStringLiteral("sensor-summary"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_chip, 0, Qt::AlignLeft | Qt::AlignVCenter);
    top->addStretch(1);
    // Needs both a reading and a battery value in it; otherwise the chip stands alone in the top
    // row.
    if (sensor.reading && sensor.reading->battery) {
        m_battery = new BatteryBadge(*sensor.reading->battery);
        top->addWidget(m_battery, 0, Qt::AlignVCenter);
    }
    column->addLayout(top);
    column->addSpacing(10);
    m_temperature->setObjectName(QStringLiteral("sensor-summary-temperature"));
    setTextRole(m_temperature, TextRole::headlineMedium, textToneOf(SensorStatusX::tone(sensor.status)));
    // The font is copied after the role has been set, so bold is added to the role's font; the
    // other way round the role could replace it.
    QFont bold = m_temperature->font();
    bold.setBold(true);
    m_temperature->setFont(bold);
    column->addWidget(m_temperature);
    column->addSpacing(6);
    m_range->setObjectName(QStringLiteral("sensor-summary-range"));
    setTextRole(m_range, TextRole::bodyMedium, TextTone::ink);
    column->addWidget(m_range);
    if (sensor.reading) {
        column->addSpacing(4);
        // Qualified because the class has a method of the same name without parameters, which
        // would hide the free function here.
        m_last = new QLabel(brelvo::lastReadingText(*sensor.reading, clock));
        m_last->setObjectName(QStringLiteral("sensor-summary-last"));
        setTextRole(m_last, TextRole::bodySmall, TextTone::muted);
        column->addWidget(m_last);
    }
}

QString SensorSummaryCard::temperatureText() const
{
    return m_temperature->text();
}

QString SensorSummaryCard::rangeText() const
{
    return m_range->text();
}

QString SensorSummaryCard::lastReadingText() const
{
    // The line exists only for a sensor with a reading; without one the text is empty.
    return m_last ? m_last->text() : QString();
}

// ---- no readings ----

EmptyChartPlaceholder::EmptyChartPlaceholder(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sensor-chart-empty"));
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);
    // This stretch and the one at the end share the spare height, which keeps icon and text in the
    // middle.
    column->addStretch(1);
    auto* icon = new ToneGlyph(kBarChartGlyph, 48, [](const PosTokens& tokens) { return tokens.inkMuted; });
    icon->setProperty("decorative", true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = new QLabel(QStringLiteral("No readings for this day."));
    text->setObjectName(QStringLiteral("sensor-chart-empty-text"));
    setTextRole(text, TextRole::bodyMedium, TextTone::muted);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(1);
}

// ---- raw readings ----

QStringList rawReadingCells(const SensorReading& reading, const QTimeZone& zone)
{
    // The time is turned into the given zone first: a reading at 12:05:09 UTC reads 14:05:09 in a
    // zone two hours ahead. The order of the cells must match the headings and the column numbers
    // used in the delegate.
    return {reading.timestamp.toTimeZone(zone).toString(QStringLiteral("HH:mm:ss")),
            sensorTemperatureText(reading.temperature),
            reading.battery ? batteryText(*reading.battery) : QStringLiteral("—")};
}

// A record's key is its timestamp in milliseconds, which does not depend on the zone; the zone
// only affects the texts made in data().
RawReadingsModel::RawReadingsModel(QTimeZone zone, QObject* parent)
    : KeyedListModel([](const SensorReading& reading) { return reading.timestamp.toMSecsSinceEpoch(); }, parent),
      m_zone(std::move(zone))
{
}

QVariant RawReadingsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // Hands out a list of three strings instead of one text, which RawReadingDelegate takes apart;
    // a standard delegate would not lay them out as columns.
    if (role == Qt::DisplayRole)
        return rawReadingCells(record(index.row()), m_zone);
    // The same cells as one line, since assistive tools cannot use the list form.
    if (role == Qt::AccessibleTextRole)
        return rawReadingCells(record(index.row()), m_zone).join(QStringLiteral(", "));
    return {};
}

ReadingsAccordion::ReadingsAccordion(const QList<SensorReading>& readings, const QTimeZone& zone, QWidget* parent)
    : QFrame(parent), m_section(nullptr), m_model(new RawReadingsModel(zone, this)), m_rows(new RowListView)
{
    setObjectName(QStringLiteral("sensor-raw-readings"));
    setProperty("card", true);
    // The list is turned round, not sorted, so the newest reading comes first only if the given
    // readings run from oldest to newest.
    QList<SensorReading> newestFirst(readings.rbegin(), readings.rend());
    m_model->setRecords(newestFirst);

    auto* content = new QWidget;
    auto* lines = new QVBoxLayout(content);
    lines->setContentsMargins(0, 0, 0, 4);
    lines->setSpacing(0);
    auto* heading = new QWidget;
    auto* headingRow = new QHBoxLayout(heading);
    // The 16 pixels at each side match the inset of the painted rows, so a title starts where its
    // column does.
    headingRow->setContentsMargins(16, 6, 16, 6);
    headingRow->setSpacing(0);
    const QStringList titles{QStringLiteral("Time"), QStringLiteral("Temp"), QStringLiteral("Battery")};
    for (int i = 0; i < 3; ++i) {
        auto* title = new QLabel(titles[i]);
        setTextRole(title, TextRole::labelMedium, TextTone::muted);
        headingRow->addWidget(title, kColumnWeights[i]);
    }
    lines->addWidget(heading);
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setProperty("divider", true);
    lines->addWidget(rule);
    m_rows->setObjectName(QStringLiteral("sensor-raw-readings-rows"));
    m_rows->setModel(m_model);
    // The view does not take ownership of a delegate set this way; passing the view as its parent
    // is what gets it deleted.
    m_rows->setItemDelegate(new RawReadingDelegate(m_rows));
    // Lets the view measure one row for all, which holds because sizeHint() ignores the index.
    m_rows->setUniformItemSizes(true);
    m_rows->setSelectionMode(QAbstractItemView::NoSelection);
    m_rows->setFocusPolicy(Qt::NoFocus);
    m_rows->setFitsRows(true);
    lines->addWidget(m_rows);

    // Built last, since it takes the finished content. The count in the title is fixed at this
    // moment and is not updated if the model changes later.
    m_section = new CollapsibleSection(QStringLiteral("Raw readings (%1)").arg(readings.size()), content);
    m_section->header()->setIcon(glyphIcon(kListGlyph, TextTone::ink));
    m_section->header()->setIconSize(QSize(20, 20));
    QFont strong = m_section->header()->font();
    strong.setWeight(QFont::DemiBold);
    m_section->header()->setFont(strong);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(m_section);
}

QString ReadingsAccordion::headerText() const
{
    return m_section->header()->text();
}

// Reads through the model's data(), not from the original readings, so it gives the rows in the
// order and wording in which they are painted.
QList<QStringList> ReadingsAccordion::lines() const
{
    QList<QStringList> shown;
    for (int row = 0; row < m_model->rowCount(); ++row)
        shown.append(m_model->data(m_model->index(row), Qt::DisplayRole).toStringList());
    return shown;
}

}  // namespace brelvo
