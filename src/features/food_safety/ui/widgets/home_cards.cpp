/*
 * Draws the cards, rows and chips that show temperatures, due forms and missed forms, and turns
 * taps on them into named routes. Data comes in through constructors and is reduced there to words
 * and a tone; the temperature card, for instance, lets resolveTempCard decide its tone, headline
 * and detail before building any child. Colours the paint events use are looked up in the theme at
 * paint time, so a change of tone needs just a repaint. Navigation leaves through a copy of FsNav
 * kept in the click handlers, so the widgets do not depend on the caller's object staying alive.
 */
#include "features/food_safety/ui/widgets/home_cards.h"

#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace brelvo {

namespace {

// Draws the glyph as text in the icon font, sized to the shorter side of the box, so a 22 by 22
// box asks for size 22. The painter keeps the icon font and the glyph's colour afterwards; a
// caller that goes on to draw words must set its own font and pen again.
void paintGlyphIn(QPainter& painter, char16_t glyph, const QRectF& box, const QColor& colour)
{
    painter.setFont(iconFont(int(std::min(box.width(), box.height()))));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}

// Rounds to one decimal and keeps a trailing zero: 4 gives "4.0°C" and 4.26 gives "4.3°C".
// QString::number ignores the locale, so the separator stays a point.
QString temperatureText(double celsius)
{
    return QString::number(celsius, 'f', 1) + QStringLiteral("°C");
}

// Just a count of one is singular: 0 gives "0 sensors", 1 gives "1 sensor".
QString sensorCount(int count)
{
    return QString::number(count) + QStringLiteral(" sensor") + (count == 1 ? QString() : QStringLiteral("s"));
}

// The button comes back without a parent; the layout it is added to hands it to the card.
QPushButton* textButton(const QString& text, const QString& key)
{
    auto* button = new QPushButton(text);
    button->setObjectName(key);
    button->setProperty("variant", "text");
    button->setMinimumHeight(48);
    return button;
}

}  // namespace

// Picks one strong colour for a tone, used for the card outline. Four tones map straight to theme
// tokens, while info has its ink solved from the theme. The return after the switch covers a value
// outside the listed tones.
QColor inkOn(StatusTone tone, const PosTokens& tokens)
{
    switch (tone) {
    case StatusTone::pass: return tokens.success;
    case StatusTone::actionRequired: return tokens.warn;
    case StatusTone::fail: return tokens.danger;
    case StatusTone::neutral: return tokens.inkMuted;
    case StatusTone::info: return StatusToneX::solveFor(StatusTone::info, tokens)->ink;
    }
    return tokens.inkMuted;
}

HomeCard::HomeCard(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fs-home-card"));
}

// An empty optional does not compare equal to neutral, so it passes through as empty, and both
// cases end with no outline. That lets AutoTempBody hand over its tone unfiltered: a card whose
// sensors are offline simply keeps the plain edge.
void HomeCard::setOutline(std::optional<StatusTone> tone)
{
    // Neutral keeps the card's ordinary edge.
    m_outline = tone == StatusTone::neutral ? std::nullopt : tone;
    update();
}

void HomeCard::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = m_outline ? 2 : 1;
    painter.setPen(QPen(m_outline ? inkOn(*m_outline, tokens) : tokens.rule, width));
    painter.setBrush(tokens.surface);
    // A pen straddles its path, so the rectangle moves in by half the pen's width to keep the
    // whole edge inside the widget: 1 for the 2 wide outline, 0.5 for the ordinary 1 wide rule.
    const double inset = width / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 12, 12);
}

CardBadge::CardBadge(char16_t glyph, StatusTone tone, QWidget* parent) : QWidget(parent), m_glyph(glyph), m_tone(tone)
{
    setObjectName(QStringLiteral("fs-card-badge"));
    setFixedSize(38, 38);
}

void CardBadge::setTone(StatusTone tone)
{
    m_tone = tone;
    update();
}

void CardBadge::paintEvent(QPaintEvent*)
{
    // A neutral badge borrows the info colours for its fill and glyph. m_tone itself stays
    // neutral; the swap happens in painting alone.
    const auto colours =
        StatusToneX::solveFor(m_tone == StatusTone::neutral ? StatusTone::info : m_tone, PosTokensContext::of(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours->fill);
    painter.drawEllipse(QRectF(rect()));
    // The 22 wide glyph box is centred in the 38 wide circle: (38 - 22) / 2 = 8 on each side.
    paintGlyphIn(painter, m_glyph, QRectF(8, 8, 22, 22), colours->ink);
}

// The counts are fixed at construction. With a total of 0 there is no ring at all: a child badge
// fills the middle and paintEvent returns early, so the two never overlap.
ProgressRing::ProgressRing(int done, int total, QWidget* parent) : QWidget(parent), m_done(done), m_total(total)
{
    setObjectName(QStringLiteral("fs-progress-ring"));
    setFixedSize(48, 48);
    setProperty("paintsOwnText", true);
    if (total == 0) {
        auto* line = new QVBoxLayout(this);
        line->setContentsMargins(0, 0, 0, 0);
        m_badge = new CardBadge(homeGlyphs::today, StatusTone::info);
        line->addWidget(m_badge, 0, Qt::AlignCenter);
    }
    // The ring is painted rather than built from labels, so its state is put into words here, for
    // example "3 of 5 done".
    setAccessibleName(total == 0 ? QStringLiteral("Nothing due today")
                                 : QStringLiteral("%1 of %2 done").arg(done).arg(total));
}

// Empty when nothing is due and when everything is done, because the badge or the tick takes the
// centre then. With 2 of 5 done it gives "2/5".
QString ProgressRing::centreText() const
{
    if (m_total == 0 || m_done >= m_total)
        return {};
    return QStringLiteral("%1/%2").arg(m_done).arg(m_total);
}

void ProgressRing::paintEvent(QPaintEvent*)
{
    if (m_total == 0)
        return;
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 5 wide pen reaches 2.5 to either side of its path, so the 44 box shrinks by that much
    // and the path has a diameter of 39. The stroke then stays between 2 and 46 in the 48 wide
    // widget.
    const QRectF ring = QRectF(2, 2, 44, 44).adjusted(2.5, 2.5, -2.5, -2.5);
    QPen track(StatusToneX::solveFor(StatusTone::info, tokens)->fill, 5, Qt::SolidLine, Qt::RoundCap);
    painter.setPen(track);
    painter.drawEllipse(ring);
    if (m_done > 0) {
        QPen arc(tokens.success, 5, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(arc);
        // Qt measures arcs in sixteenths of a degree, counter-clockwise from three o'clock.
        // Starting at 90 * 16 puts the beginning at twelve o'clock, and the minus sign makes the
        // arc run clockwise: a fraction of 0.25 spans -1440, a quarter turn.
        painter.drawArc(ring, 90 * 16, -int(std::round(360 * 16 * fraction())));
    }
    // Greater-or-equal, so a count above the total also shows the tick; centreText uses the same
    // test, and the two must stay in step.
    if (m_done >= m_total) {
        paintPosIcon(painter, PosIcon::check, QRectF(13, 13, 22, 22), tokens.success);
        return;
    }
    painter.setPen(tokens.ink);
    painter.setFont(textFont(TextRole::labelMedium, font(), QFont::DemiBold));
    painter.drawText(QRectF(rect()), Qt::AlignCenter, centreText());
}

MissedYesterdayLine::MissedYesterdayLine(const QList<MissedForm>& items, FsNav nav, QWidget* parent) : FsTapRow(parent)
{
    setObjectName(QStringLiteral("fs-missed-yesterday"));
    setWash(TextTone::danger, 6);
    // The sentence is kept as the button's own text, and both the accessible name and the visible
    // label are taken from it, so they cannot differ.
    setText(textFor(items));
    setAccessibleName(text());
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(4, 4, 4, 4);
    line->setSpacing(6);
    auto* history = new IconView(glyphIcon(homeGlyphs::history, TextTone::danger), 18);
    history->setProperty("decorative", true);
    line->addWidget(history, 0, Qt::AlignVCenter);
    QLabel* words =
        fsWrappedText(text(), TextRole::bodyMedium, TextTone::danger, QStringLiteral("fs-missed-yesterday-text"));
    // fsWrappedText has no weight parameter, so the role and tone are applied a second time to add
    // the semi-bold weight.
    setTextRole(words, TextRole::bodyMedium, TextTone::danger, QFont::DemiBold);
    line->addWidget(words, 1);
    auto* chevron = new IconView(posIcon(PosIcon::chevronRight, TextTone::danger), 18);
    chevron->setProperty("decorative", true);
    line->addWidget(chevron, 0, Qt::AlignVCenter);
    connect(this, &QAbstractButton::clicked, this,
            [nav = std::move(nav)] { nav.to(QStringLiteral("foodSafetyReports")); });
}

// Joins the names in list order, with "Form" standing in for an empty one: "Fridge log" and ""
// give "Missed yesterday: Fridge log, Form". An empty list gives the prefix alone.
QString MissedYesterdayLine::textFor(const QList<MissedForm>& items)
{
    QStringList names;
    for (const MissedForm& item : items)
        names.append(item.formName.isEmpty() ? QStringLiteral("Form") : item.formName);
    return QStringLiteral("Missed yesterday: ") + names.join(QStringLiteral(", "));
}

QPushButton* dictateEntryButton(const FsNav& nav)
{
    auto* button = new QPushButton(posIcon(PosIcon::mic, TextTone::accent), QStringLiteral("Dictate entry"));
    button->setObjectName(QStringLiteral("fs-dictate-entry"));
    button->setProperty("variant", "tonal");
    button->setMinimumHeight(52);
    button->setMaximumWidth(360);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // nav arrives by reference, so the handler captures a copy; the button can outlive the
    // caller's object.
    QObject::connect(button, &QPushButton::clicked, button, [nav] { nav.to(QStringLiteral("foodSafetyVoiceEntry")); });
    return button;
}

QWidget* dictateEntryRow(const FsNav& nav)
{
    // As wide as the column, up to 360, at its start.
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(dictateEntryButton(nav), 1);
    // The button has the stretch and takes the width first, up to its maximum; this spacer absorbs
    // the rest. In a 500 wide row the button gets 360 and the spacer 140, which keeps the button
    // at the start.
    line->addStretch(0);
    return row;
}

// Decides the temperature card's content, and the order of the tests is the priority. One sensor
// out of range is enough for the fail tone, whatever the others report; the offline state needs
// every sensor to be offline; what remains takes the pass tone. The detail is left empty when
// there is no reading to list, and the card then omits its panel.
TempCardState resolveTempCard(const QList<SensorWithReading>& sensors)
{
    const auto withReading = [](const SensorWithReading& sensor) { return sensor.reading.has_value(); };
    QList<SensorWithReading> outOfRange;
    for (const SensorWithReading& sensor : sensors)
        if (sensor.status == SensorStatus::outOfRange)
            outOfRange.append(sensor);
    // The headline counts every sensor out of range, while the detail lists at most three of them
    // and skips those without a reading. Five out of range, one of them without a reading, give "5
    // sensors out of range" over three lines.
    if (!outOfRange.isEmpty()) {
        QStringList lines;
        for (const SensorWithReading& sensor : outOfRange)
            if (withReading(sensor) && lines.size() < 3)
                lines.append(sensor.config.name + QStringLiteral(": ") + temperatureText(sensor.reading->temperature)
                             + QStringLiteral("  ← over"));
        const qsizetype n = outOfRange.size();
        return {StatusTone::fail,
                QString::number(n) + QStringLiteral(" sensor") + (n == 1 ? QString() : QStringLiteral("s"))
                    + QStringLiteral(" out of range"),
                lines.isEmpty() ? std::nullopt : std::optional(lines.join(QLatin1Char('\n')))};
    }
    // std::all_of is true for an empty list, so the isEmpty test is what keeps a list with no
    // sensors from being reported as offline.
    if (!sensors.isEmpty() && std::all_of(sensors.begin(), sensors.end(), [](const SensorWithReading& sensor) {
            return sensor.status == SensorStatus::offline;
        }))
        return {StatusTone::neutral, QStringLiteral("Sensors offline"),
                QStringLiteral("No readings in the last 30 minutes.")};
    // read counts all readings while lines stops at three, and the difference becomes the last
    // line: five readings give three lines and "+ 2 more". Exactly three give no such line.
    QStringList lines;
    int read = 0;
    for (const SensorWithReading& sensor : sensors) {
        if (!withReading(sensor))
            continue;
        ++read;
        if (lines.size() < 3)
            lines.append(sensor.config.name + QStringLiteral(": ") + temperatureText(sensor.reading->temperature));
    }
    if (read > 3)
        lines.append(QStringLiteral("+ ") + QString::number(read - 3) + QStringLiteral(" more"));
    return {StatusTone::pass, QStringLiteral("All sensors normal"),
            lines.isEmpty() ? std::nullopt : std::optional(lines.join(QLatin1Char('\n')))};
}

namespace {

// A badge and "Temperature" over a line, the head of both temperature cards.
QHBoxLayout* temperatureHead(StatusTone tone, const QString& line, TextTone lineTone, QWidget* end = nullptr)
{
    // The layout is built without a parent widget. The badge, labels and end widget get theirs
    // when the caller adds it to the card's column.
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(new CardBadge(homeGlyphs::thermostat, tone), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    QLabel* title = fsWrappedText(QStringLiteral("Temperature"), TextRole::titleMedium, TextTone::ink,
                                  QStringLiteral("fs-temp-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    words->addWidget(title);
    words->addWidget(fsWrappedText(line, TextRole::bodySmall, lineTone, QStringLiteral("fs-temp-state")));
    head->addLayout(words, 1);
    if (end)
        head->addWidget(end, 0, Qt::AlignTop);
    return head;
}

// The count of sensors in the tone's fill.
class ToneChip : public QLabel {
public:
    ToneChip(const QString& text, StatusTone tone) : QLabel(text), m_tone(tone)
    {
        setObjectName(QStringLiteral("fs-temp-count"));
        setTextRole(this, TextRole::labelMedium, textToneOf(tone));
        // The margins pad the words inside the pill and count towards the label's size, so the
        // fill is wider and taller than the text.
        setContentsMargins(10, 4, 10, 4);
        setAlignment(Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The inner block ends this painter before QLabel::paintEvent opens its own, since a
            // widget can have one active painter at a time. The order also puts the words on top
            // of the fill.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(StatusToneX::solveFor(m_tone, PosTokensContext::of(this))->fill);
            // A corner radius of half the height makes the ends full half circles at any height.
            painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        }
        QLabel::paintEvent(event);
    }

private:
    StatusTone m_tone;
};

}  // namespace

// The state is resolved once, in the initialiser list, and then drives the outline, badge,
// headline, chip and detail together, so they agree with each other. It is a snapshot of the data
// passed in.
AutoTempBody::AutoTempBody(const TempMonitoringData& data, FsNav nav, QWidget* parent)
    : HomeCard(parent), m_state(resolveTempCard(data.sensors))
{
    // Replaces the object name that the HomeCard constructor has just set.
    setObjectName(QStringLiteral("fs-temp-auto"));
    setOutline(m_state.tone);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(0);
    // Counts all sensors, whatever their state, unlike the headline, which may count just those
    // out of range.
    m_chip = new ToneChip(sensorCount(int(data.sensors.size())), m_state.tone);
    column->addLayout(temperatureHead(m_state.tone, m_state.headline, textToneOf(m_state.tone), m_chip));
    if (m_state.detail) {
        column->addSpacing(10);
        auto* detail = new FsSummaryPanel(
            fsWrappedText(*m_state.detail, TextRole::bodySmall, TextTone::ink, QStringLiteral("fs-temp-detail-text")));
        detail->setObjectName(QStringLiteral("fs-temp-detail"));
        column->addWidget(detail);
    }
    column->addSpacing(12);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    QPushButton* byHand = textButton(QStringLiteral("Check by hand"), QStringLiteral("fs-temp-check-by-hand"));
    auto* monitor = new QPushButton(glyphIcon(homeGlyphs::sensors, TextTone::onAccent), QStringLiteral("View Monitor"));
    monitor->setObjectName(QStringLiteral("fs-temp-view-monitor"));
    monitor->setMinimumHeight(48);
    actions->addWidget(byHand);
    actions->addStretch(1);
    actions->addWidget(monitor);
    column->addLayout(actions);
    // Both handlers need nav, so each captures its own copy instead of moving it.
    QObject::connect(byHand, &QPushButton::clicked, this, [nav] { nav.to(QStringLiteral("foodSafetyQuickChecks")); });
    QObject::connect(monitor, &QPushButton::clicked, this, [nav] { nav.to(QStringLiteral("foodSafetyTempMonitor")); });
}

QString AutoTempBody::chipText() const
{
    return m_chip->text();
}

// Takes no sensor data and sets no outline, so it keeps the ordinary card edge. Its buttons lead
// to the same two routes as those of AutoTempBody: the quick checks and the temperature monitor.
ManualTempBody::ManualTempBody(FsNav nav, QWidget* parent) : HomeCard(parent)
{
    setObjectName(QStringLiteral("fs-temp-manual"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 12);
    column->setSpacing(0);
    column->addLayout(
        temperatureHead(StatusTone::neutral, QStringLiteral("Checked by hand, in Forms"), TextTone::muted));
    column->addSpacing(10);
    column->addWidget(
        fsWrappedText(QStringLiteral("A sensor in each fridge can check every minute and email you if one goes "
                                     "out of range."),
                      TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-temp-pitch")));
    column->addSpacing(12);
    auto* actions = new QWidget;
    auto* flow = new FlowLayout(8, 8, actions);
    QPushButton* now = textButton(QStringLiteral("Check fridges now"), QStringLiteral("fs-temp-check-now"));
    auto* automate = new QPushButton(glyphIcon(homeGlyphs::sensors, TextTone::accent), QStringLiteral("Automate"));
    automate->setObjectName(QStringLiteral("fs-temp-automate"));
    automate->setProperty("variant", "outlined");
    automate->setMinimumHeight(48);
    flow->addWidget(now);
    flow->addWidget(automate);
    column->addWidget(actions);
    QObject::connect(now, &QPushButton::clicked, this, [nav] { nav.to(QStringLiteral("foodSafetyQuickChecks")); });
    QObject::connect(automate, &QPushButton::clicked, this, [nav] { nav.to(QStringLiteral("foodSafetyTempMonitor")); });
}

FormChip::FormChip(const QString& formId, const QString& label, char16_t glyph, FormStatus status,
                   std::optional<QString> tooltip, FsNav nav, QWidget* parent)
    : QAbstractButton(parent), m_status(status), m_glyph(glyph)
{
    setObjectName(QStringLiteral("fs-form-chip"));
    setProperty("paintsOwnText", true);
    setCursor(Qt::PointingHandCursor);
    setText(label);
    setAccessibleName(label);
    // The weight goes into the widget's own font because sizeHint measures with font() and
    // paintEvent draws with it; setting it in one place alone would make the measured width wrong.
    QFont strong = font();
    strong.setWeight(QFont::DemiBold);
    setFont(strong);
    if (tooltip)
        setToolTip(*tooltip);
    // formId is a reference parameter, so it is captured by value to be there when the tap comes.
    connect(this, &QAbstractButton::clicked, this, [nav = std::move(nav), formId] {
        nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), formId}});
    });
}

QSize FormChip::sizeHint() const
{
    // Painting takes 32 before the words and 12 after them, so 52 leaves 8 to spare: a label 100
    // wide makes a chip of 152 with 108 for its words.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 52, 48};
}

QSize FormChip::minimumSizeHint() const
{
    // A short label keeps its full width as the minimum, while a long one may shrink to 120. That
    // leaves 120 - 32 - 12 = 76 for the words, which are then cut with an ellipsis.
    return {std::min(sizeHint().width(), 120), 48};
}

void FormChip::paintEvent(QPaintEvent*)
{
    const auto style = FormStatusX::style(m_status, PosTokensContext::of(this));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The painted chip is 7 shorter at top and bottom than the widget: at a height of 48 it shows
    // 34, yet the whole 48 answers a tap.
    const QRectF chip = QRectF(rect()).adjusted(0, 7, 0, -7);
    painter.setPen(Qt::NoPen);
    QColor fill = style->fill;
    if (underMouse() || isDown())
        fill = fill.darker(106);
    painter.setBrush(fill);
    painter.drawRoundedRect(chip, 8, 8);
    // The glyph spans 10 to 26 from the left edge, which leaves a gap of 6 before the words at 32.
    paintGlyphIn(painter, m_glyph, QRectF(chip.left() + 10, chip.center().y() - 8, 16, 16), style->ink);
    // Needed again because paintGlyphIn leaves the icon font set on the painter.
    painter.setFont(font());
    // The neutral tone's text sits at the edge of legible on its grey; a form not started reads
    // in the ordinary ink.
    painter.setPen(m_status == FormStatus::notStarted ? PosTokensContext::of(this).ink : style->text);
    const QRectF words = chip.adjusted(32, 0, -12, 0);
    // Cuts just the painted words; text() and the accessible name keep the full label.
    painter.drawText(words, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(words.width())));
}

TodayRow::TodayRow(const QString& title, const QList<QWidget*>& chips, QWidget* parent)
    : QWidget(parent), m_chips(chips)
{
    setObjectName(QStringLiteral("fs-today-row"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 0);
    row->setSpacing(0);
    QLabel* label = fsWrappedText(title, TextRole::labelMedium, TextTone::muted, QStringLiteral("fs-today-row-title"));
    // A fixed width makes the chips of stacked rows start at the same distance from the left,
    // however long the titles are.
    label->setFixedWidth(92);
    label->setContentsMargins(4, 14, 0, 0);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    row->addWidget(label, 0, Qt::AlignTop);
    auto* holder = new QWidget;
    auto* flow = new FlowLayout(8, 4, holder);
    // Adding a chip to the flow makes holder its parent, so the chips are deleted with the row;
    // m_chips holds plain pointers to the same widgets.
    for (QWidget* chip : chips)
        flow->addWidget(chip);
    row->addWidget(holder, 1);
}

QString TodayRow::title() const
{
    // The title is read back from the label, found by its object name. The name must match the one
    // given in the constructor, as the result is used directly.
    return findChild<QLabel*>(QStringLiteral("fs-today-row-title"))->text();
}

// m_opens records whether the item has a form to open, and it governs both the wash under the
// pointer and the click handler, so a row without forms neither reacts nor navigates.
ComingUpRow::ComingUpRow(const ScheduleItem& item, FsNav nav, QWidget* parent)
    : FsTapRow(parent), m_opens(!item.formIds.isEmpty())
{
    setObjectName(QStringLiteral("fs-coming-up-row"));
    setAccessibleName(item.title);
    setWash(m_opens ? std::optional(TextTone::ink) : std::nullopt, 6);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(0);
    if (item.isFollowUp) {
        auto* flag = new IconView(glyphIcon(homeGlyphs::flag, TextTone::muted), 14);
        flag->setObjectName(QStringLiteral("fs-coming-up-flag"));
        flag->setProperty("decorative", true);
        row->addWidget(flag, 0, Qt::AlignVCenter);
        row->addSpacing(4);
    }
    auto* title = new QLabel(item.title);
    title->setObjectName(QStringLiteral("fs-coming-up-title"));
    setTextRole(title, TextRole::bodyMedium, TextTone::ink);
    title->setProperty("elides", true);
    // Mouse events pass through the title to the row beneath, which handles the tap.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    title->setMinimumWidth(40);
    // With the Ignored policy a long title does not widen the row by its size hint; it takes the
    // width left over, but never less than 40, and the detail beside it keeps its own.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    row->addSpacing(6);
    row->addWidget(fsText(item.detail, TextRole::labelMedium, TextTone::muted, QStringLiteral("fs-coming-up-detail")),
                   0, Qt::AlignVCenter);
    // The guard also protects formIds.first(), which must not be called on an empty list. An item
    // with several forms opens the first.
    if (m_opens)
        connect(this, &QAbstractButton::clicked, this, [nav = std::move(nav), formId = item.formIds.first()] {
            nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), formId}});
        });
}

}  // namespace brelvo
