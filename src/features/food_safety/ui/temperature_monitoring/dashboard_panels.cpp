/*
 * Builds the panels that stand in for sensor records: the pitch for sensors, a numbered setup
 * step, the wait while a hub connects, the wait for its first sensors, and the load error.
 * Constructors lay out the widgets once, with most wording going through monitoringText(), and
 * taps leave through the navigator or callback handed in. The text getters read back from the
 * labels, so what they return is what was last set for display. Widgets are created without a
 * parent and get one when their layout is attached to the panel, which then owns them.
 */
#include "features/food_safety/ui/temperature_monitoring/dashboard_panels.h"

#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace brelvo {

namespace {

// These code points lie in Unicode's private use area (U+E000 to U+F8FF), so the picture each one
// gives depends on the font that draws it.
constexpr char16_t kPanelSensorGlyph = 0xe51e;
constexpr char16_t kCheckCircleGlyph = 0xe86c;
constexpr char16_t kErrorGlyph = 0xe000;

// The number of a step in a filled circle of radius 14.
class StepNumber : public QWidget {
public:
    // The fixed size keeps the circle round: paintEvent() fills the whole rectangle, so a layout
    // that stretched the widget would turn it into an oval.
    explicit StepNumber(int number) : m_number(number) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Tokens are looked up at each paint instead of being stored, so a repaint after a theme
        // change picks up the new colours.
        const PosTokens& tokens = PosTokensContext::of(this);
        // The ellipse touches the widget's edges, where an outline would lose its outer half to
        // clipping, so it is filled without a pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.accentWash);
        painter.drawEllipse(QRectF(rect()));
        // Text is drawn with the pen, so the number would not show if the pen were still Qt::NoPen
        // from the circle.
        painter.setPen(tokens.ink);
        painter.setFont(textFont(TextRole::labelLarge, font(), QFont::Bold));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
    }

private:
    int m_number;
};

}  // namespace

// Without a weight the label stays as fsWrappedText() made it. With one, the same role and tone
// are applied again together with the weight: the pitch's title passes QFont::Bold, while the
// error title passes none.
QLabel* monitoringText(const QString& text, TextRole role, TextTone tone, const QString& key,
                       std::optional<QFont::Weight> weight)
{
    QLabel* label = fsWrappedText(text, role, tone, key);
    if (weight)
        setTextRole(label, role, tone, weight);
    return label;
}

SensorsPitch::SensorsPitch(FsNav nav, QWidget* parent)
    : QFrame(parent), m_more(new QPushButton(QStringLiteral("Find out more")))
{
    setObjectName(QStringLiteral("fs-sensors-pitch"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    // Automatic spacing is off, so the gaps are just the addSpacing() calls: 10 under the heading
    // and 16 above the button.
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    auto* icon = new ToneGlyph(kPanelSensorGlyph, 28, [](const PosTokens& tokens) { return tokens.ink; });
    icon->setProperty("decorative", true);
    head->addWidget(icon, 0, Qt::AlignVCenter);
    head->addWidget(monitoringText(QStringLiteral("Let sensors check your fridges"), TextRole::titleLarge, TextTone::ink,
                          QStringLiteral("fs-sensors-pitch-title"), QFont::Bold),
                    1);
    // The icon and title have no parent until here; adding the row to the panel's own layout gives
    // them one.
    column->addLayout(head);
    column->addSpacing(10);
    column->addWidget(monitoringText(QStringLiteral("A small hub and a sensor in each fridge check the temperature every minute, "
                                           "and email you if one goes out of range, day or night. Each evening the "
                                           "day's readings are filed as a record, ready for your verifier."),
                            TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-sensors-pitch-text")));
    column->addSpacing(16);
    m_more->setObjectName(QStringLiteral("fs-sensors-pitch-more"));
    m_more->setMinimumHeight(48);
    column->addWidget(m_more, 0, Qt::AlignLeft);
    // The navigator is moved into the handler, so the parameter must not be used after this point.
    // Passing this as context ends the connection with the panel.
    connect(m_more, &QPushButton::clicked, this,
            [nav = std::move(nav)] { nav.to(QStringLiteral("foodSafetyAutoMonitoringIntro")); });
}

// Replaces QFrame's own painting without calling it, so no frame is drawn, only the rounded
// background under the child widgets.
void SensorsPitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PosTokensContext::of(this).accentWash);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// Takes over the body: adding it to the layout makes it a child of this step, deleted with it, so
// the caller must not delete it or show it elsewhere.
SetupStep::SetupStep(int number, const QString& title, QWidget* body, QWidget* parent)
    : QWidget(parent), m_title(monitoringText(title, TextRole::titleMedium, TextTone::ink, QStringLiteral("fs-setup-step-title"),
                                     QFont::DemiBold))
{
    setObjectName(QStringLiteral("fs-setup-step"));
    auto* row = new QHBoxLayout(this);
    // The 20 at the bottom separates this step from whatever is stacked below it.
    row->setContentsMargins(0, 0, 0, 20);
    row->setSpacing(14);
    row->addWidget(new StepNumber(number), 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    // Number and text both start at the top of the row; the 3 lowers the title a little towards
    // the middle of the 28 high circle.
    column->setContentsMargins(0, 3, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_title);
    column->addWidget(body);
    row->addLayout(column, 1);
}

QString SetupStep::titleText() const
{
    return m_title->text();
}

ConnectingBody::ConnectingBody(const QString& code, std::function<void()> onWrongCode, Clock& clock, QWidget* parent)
    : QWidget(parent), m_code(new QLabel(code)), m_wrong(new QPushButton(QStringLiteral("Wrong code?")))
{
    setObjectName(QStringLiteral("fs-connecting-body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* wait = new QHBoxLayout;
    wait->setSpacing(10);
    wait->addWidget(new ProgressSpinner(18, clock), 0, Qt::AlignTop);
    wait->addWidget(monitoringText(QStringLiteral("This usually takes a minute or two. You can leave this page and come back."),
                          TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-connecting-wait")),
                    1);
    column->addLayout(wait);
    auto* codeLine = new QHBoxLayout;
    codeLine->setSpacing(4);
    auto* label = new QLabel(QStringLiteral("Code: "));
    setTextRole(label, TextRole::bodySmall, TextTone::muted);
    codeLine->addWidget(label);
    m_code->setObjectName(QStringLiteral("fs-connecting-code"));
    setTextRole(m_code, TextRole::bodySmall, TextTone::muted);
    setMonospace(m_code);
    m_code->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The stretch gives the code the spare width, which pushes the button to the right end of the
    // line.
    codeLine->addWidget(m_code, 1);
    m_wrong->setObjectName(QStringLiteral("fs-connecting-wrong-code"));
    m_wrong->setProperty("variant", QStringLiteral("text"));
    m_wrong->setMinimumHeight(48);
    codeLine->addWidget(m_wrong);
    column->addLayout(codeLine);
    connect(m_wrong, &QPushButton::clicked, this, [onWrongCode = std::move(onWrongCode)] {
        // An empty callback is allowed and makes the tap do nothing; calling an empty
        // std::function would throw std::bad_function_call.
        if (onWrongCode)
            onWrongCode();
    });
}

QString ConnectingBody::codeText() const
{
    return m_code->text();
}

// The callback goes straight on to the body, which handles the tap; the card itself adds the frame
// and title.
ConnectingCard::ConnectingCard(const QString& code, std::function<void()> onWrongCode, Clock& clock, QWidget* parent)
    : QFrame(parent), m_body(new ConnectingBody(code, std::move(onWrongCode), clock))
{
    setObjectName(QStringLiteral("fs-connecting-card"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    // Right and bottom margins are smaller because the button, at least 48 high, sits in that
    // corner and brings blank space of its own.
    column->setContentsMargins(16, 14, 8, 6);
    column->setSpacing(8);
    column->addWidget(monitoringText(QStringLiteral("Connecting your new hub"), TextRole::titleMedium, TextTone::ink,
                            QStringLiteral("fs-connecting-title"), QFont::DemiBold));
    column->addWidget(m_body);
}

WaitingForSensors::WaitingForSensors(const QString& supportEmail, Clock& clock, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fs-waiting-for-sensors"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto* icon = new ToneGlyph(kCheckCircleGlyph, 48, [](const PosTokens& tokens) { return tokens.success; });
    icon->setProperty("decorative", true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QLabel* title = monitoringText(QStringLiteral("Hub connected"), TextRole::titleLarge, TextTone::ink,
                          QStringLiteral("fs-waiting-title"), QFont::Bold);
    // The label keeps the column's full width and centres the text inside itself. Centring it
    // through addWidget() instead would hold it to its size hint rather than the full width.
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(8);
    QLabel* text = monitoringText(QStringLiteral("Your sensors come already paired with the hub. They show up here a few "
                                        "minutes after it connects, and you then say which fridge each one is in."),
                         TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-waiting-text"));
    text->setAlignment(Qt::AlignHCenter);
    column->addWidget(text);
    column->addSpacing(16);
    auto* listening = new QHBoxLayout;
    listening->setSpacing(8);
    // Equal stretches on both sides keep the spinner and its text together in the middle.
    listening->addStretch(1);
    listening->addWidget(new ProgressSpinner(14, clock), 0, Qt::AlignVCenter);
    listening->addWidget(monitoringText(QStringLiteral("Listening for sensors"), TextRole::bodySmall, TextTone::muted,
                               QStringLiteral("fs-waiting-listening")));
    listening->addStretch(1);
    column->addLayout(listening);
    // With no support address the line and the gap above it are both left out, so the panel ends
    // at the "Listening for sensors" row.
    if (!supportEmail.isEmpty()) {
        column->addSpacing(12);
        m_support = monitoringText(QStringLiteral("Nothing after 15 minutes? Email ") + supportEmail + QLatin1Char('.'),
                          TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-waiting-support"));
        m_support->setAlignment(Qt::AlignHCenter);
        m_support->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(m_support);
    }
}

// Relies on m_support being null when the constructor was given no address, and then returns an
// empty string.
QString WaitingForSensors::supportText() const
{
    return m_support ? m_support->text() : QString();
}

// The message starts empty, so the panel shows just its icon and title until setMessage() is
// called.
ErrorState::ErrorState(QWidget* parent) : QWidget(parent), m_message(new QLabel)
{
    setObjectName(QStringLiteral("fs-monitoring-error"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 32, 32, 32);
    column->setSpacing(0);
    auto* icon = new ToneGlyph(kErrorGlyph, 64, [](const PosTokens& tokens) { return tokens.danger; });
    icon->setProperty("decorative", true);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);
    QLabel* title = monitoringText(QStringLiteral("Could not load your sensors"), TextRole::titleMedium, TextTone::ink,
                          QStringLiteral("fs-monitoring-error-title"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    column->addSpacing(8);
    m_message->setObjectName(QStringLiteral("fs-monitoring-error-text"));
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignHCenter);
    // Selectable so that a person can copy the error's exact words.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    setTextRole(m_message, TextRole::bodyMedium, TextTone::muted);
    setMonospace(m_message);
    column->addWidget(m_message);
    // Takes up the spare height below, which keeps the icon and texts together at the top of a
    // tall page.
    column->addStretch(1);
}

// Replaces the earlier message instead of adding to it, so one panel can be reused for repeated
// failures; an empty string clears the text.
void ErrorState::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString ErrorState::message() const
{
    return m_message->text();
}

}  // namespace brelvo
