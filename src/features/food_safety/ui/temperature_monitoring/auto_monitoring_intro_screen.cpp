/*
 * Builds a scrolling page that presents temperature sensors: a bar, a gradient hero, a grid of
 * benefit tiles, three numbered steps and a panel with two buttons. The helpers at the top make
 * the parts, and their panels and badges look up the theme's colours each time they paint. The
 * grid moves its tiles between one and two columns as its width changes. One button builds a mail
 * link from the configured address and opens it in a coroutine held by the screen's task scope;
 * the other navigates to the monitoring setup.
 */
#include "features/food_safety/ui/temperature_monitoring/auto_monitoring_intro_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/small_controls.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/temperature_monitoring/dashboard_panels.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"
#include "utils/url_opener.h"
#include "utils/url_opener_provider.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QUrlQuery>

namespace brelvo {

namespace {

// Code points drawn with the icon font by GlyphBadge. Each fits one UTF-16 unit, which the badge
// relies on when it makes a single QChar of it.
constexpr char16_t kSensorGlyph = 0xe51e;
constexpr char16_t kSavingsGlyph = 0xe2eb;
constexpr char16_t kReceiptGlyph = 0xef6e;
constexpr char16_t kFactCheckGlyph = 0xf0c5;
constexpr char16_t kVerifiedGlyph = 0xef76;
constexpr char16_t kClockGlyph = 0xe8b5;
constexpr char16_t kNightGlyph = 0xf03d;

enum class Accent { primary, secondary };

// The choice is kept as an enum and turned into a colour only when tokens are at hand, so a tile
// holds no fixed colour. Secondary is the muted ink, not a second accent.
QColor accentOf(Accent accent, const PosTokens& tokens)
{
    return accent == Accent::primary ? tokens.accentOnSurface() : tokens.inkMuted;
}

// A rounded panel painted in a colour of the theme (or the hero's gradient).
class Panel : public QFrame {
public:
    using Paint = std::function<QBrush(const PosTokens&, const QRectF&)>;
    // `paint` runs on every repaint, long after the constructor's caller has returned, so it must
    // capture by value whatever it needs.
    Panel(Paint paint, int radius) : m_paint(std::move(paint)), m_radius(radius) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF box(rect());
        // The tokens are looked up at each paint, so a repaint after a theme change picks up the
        // new colours. The current box is passed along so that a gradient can span the panel at
        // its present size.
        painter.setBrush(m_paint(PosTokensContext::of(this), box));
        painter.drawRoundedRect(box, m_radius, m_radius);
    }

private:
    Paint m_paint;
    int m_radius;
};

// A glyph in a rounded box of its colour at a low opacity.
class GlyphBadge : public QWidget {
public:
    // `inset` is the space between glyph and edge on each side, and `washOpacity` is the
    // background's alpha from 0 to 1. A glyph of 22 with an inset of 8 gives a square of 22 + 2 *
    // 8 = 38.
    GlyphBadge(char16_t glyph, int glyphSize, int inset, int radius, double washOpacity,
               std::function<QColor(const PosTokens&)> colour)
        : m_glyph(glyph), m_glyphSize(glyphSize), m_radius(radius), m_wash(washOpacity), m_colour(std::move(colour))
    {
        setFixedSize(glyphSize + 2 * inset, glyphSize + 2 * inset);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor colour = m_colour(PosTokensContext::of(this));
        // The wash is a copy, so lowering its alpha leaves `colour` at full strength for the glyph
        // drawn over it.
        QColor wash = colour;
        wash.setAlphaF(m_wash);
        painter.setPen(Qt::NoPen);
        painter.setBrush(wash);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.setPen(colour);
        painter.setFont(iconFont(m_glyphSize));
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(m_glyph)));
    }

private:
    char16_t m_glyph;
    int m_glyphSize;
    int m_radius;
    double m_wash;
    std::function<QColor(const PosTokens&)> m_colour;
};

QWidget* benefitTile(char16_t glyph, Accent accent, const QString& title, const QString& text)
{
    auto* tile = new Panel([](const PosTokens& tokens, const QRectF&) { return QBrush(tokens.well); }, 16);
    tile->setObjectName(QStringLiteral("intro-benefit"));
    auto* column = new QVBoxLayout(tile);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    // `accent` is captured by value because the badge calls this lambda at paint time, when
    // `benefitTile` has already returned.
    head->addWidget(new GlyphBadge(glyph, 22, 8, 10, 0.14,
                                   [accent](const PosTokens& tokens) { return accentOf(accent, tokens); }),
                    0, Qt::AlignVCenter);
    head->addWidget(monitoringText(title, TextRole::titleMedium, TextTone::ink, QStringLiteral("intro-benefit-title"), QFont::Bold),
                    1);
    column->addLayout(head);
    column->addWidget(monitoringText(text, TextRole::bodyLarge, TextTone::ink, QStringLiteral("intro-benefit-text")));
    // In two columns the tiles of a row share the height of the taller one; the stretch takes the
    // surplus at the bottom and keeps heading and text at the top.
    column->addStretch(1);
    return tile;
}

QWidget* step(int number, const QString& title, const QString& text)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("intro-step"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    auto* circle = new QLabel(QString::number(number));
    circle->setObjectName(QStringLiteral("intro-step-number"));
    circle->setAlignment(Qt::AlignCenter);
    circle->setFixedSize(32, 32);
    setTextRole(circle, TextRole::titleMedium, TextTone::onAccent, QFont::Bold);
    // A radius of 16 on a panel of 32 by 32 makes a full circle. Size and radius must change
    // together, and the number's label has the same size so that its centred text sits in the
    // middle.
    auto* disc = new Panel([](const PosTokens& tokens, const QRectF&) { return QBrush(tokens.accent); }, 16);
    disc->setFixedSize(32, 32);
    auto* discLayout = new QVBoxLayout(disc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    discLayout->addWidget(circle);
    row->addWidget(disc, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(3);
    column->addWidget(monitoringText(title, TextRole::titleMedium, TextTone::ink, QStringLiteral("intro-step-title"), QFont::Bold));
    column->addWidget(monitoringText(text, TextRole::bodyLarge, TextTone::ink, QStringLiteral("intro-step-text")));
    row->addLayout(column, 1);
    return line;
}

// The gradient panel with the sensor, the headline and what the sensors do.
QWidget* makeHero()
{
    auto* hero = new Panel(
        [](const PosTokens& tokens, const QRectF& box) {
            QLinearGradient gradient(box.topLeft(), box.bottomRight());
            gradient.setColorAt(0, tokens.accentWash);
            QColor over = tokens.accent;
            over.setAlphaF(0.55);
            // The lower right end is the wash with a little accent mixed in. The accent's weight
            // is 0.55 * 0.35 = 0.1925 and the wash keeps 0.8075, so the weights add up to 1 and no
            // channel leaves its range. With a red of 0.9 in the wash and 0.2 in the accent the
            // result is 0.72675 + 0.0385, about 0.765. The blend is opaque, since `fromRgbF` is
            // given no alpha.
            const double a = over.alphaF();
            const QColor base = tokens.accentWash;
            const QColor blend = QColor::fromRgbF(base.redF() * (1 - a * 0.35) + over.redF() * a * 0.35,
                                                  base.greenF() * (1 - a * 0.35) + over.greenF() * a * 0.35,
                                                  base.blueF() * (1 - a * 0.35) + over.blueF() * a * 0.35);
            gradient.setColorAt(1, blend);
            return QBrush(gradient);
        },
        20);
    hero->setObjectName(QStringLiteral("intro-hero"));
    auto* heroColumn = new QVBoxLayout(hero);
    heroColumn->setContentsMargins(24, 24, 24, 24);
    heroColumn->setSpacing(18);
    auto* heroHead = new QHBoxLayout;
    heroHead->setSpacing(12);
    heroHead->addWidget(new GlyphBadge(kSensorGlyph, 30, 10, 14, 0.10, [](const PosTokens& tokens) { return tokens.ink; }),
                        0, Qt::AlignVCenter);
    heroHead->addWidget(monitoringText(QStringLiteral("Every fridge, every minute,\nwithout anyone checking."),
                              TextRole::headlineSmall, TextTone::ink, QStringLiteral("intro-headline"), QFont::Bold),
                        1);
    heroColumn->addLayout(heroHead);
    heroColumn->addWidget(monitoringText(QStringLiteral("A small sensor sits in each fridge, freezer or walk-in and reads the "
                                               "temperature every minute. If something drifts out of range your phone "
                                               "tells you — at 2am, on a Sunday, on the day everyone is too busy to do "
                                               "the walk-around."),
                                TextRole::bodyLarge, TextTone::ink, QStringLiteral("intro-hero-text")));
    return hero;
}

// The three steps of "How it works".
QVBoxLayout* makeSteps()
{
    // The layout has no parent yet; the caller's `addLayout` takes ownership of it and gives the
    // step widgets their parent.
    auto* steps = new QVBoxLayout;
    steps->setSpacing(16);
    steps->addWidget(step(1, QStringLiteral("We send you the kit"),
                          QStringLiteral("One small hub for the site, one sensor per unit. Nothing to wire in.")));
    steps->addWidget(step(2, QStringLiteral("Set each unit’s limits"),
                          QStringLiteral("The safe range for that fridge. We use it to decide what counts as out of "
                                         "range.")));
    steps->addWidget(step(3, QStringLiteral("It runs itself"),
                          QStringLiteral("Readings every minute, alerts when something drifts, and a record that builds "
                                         "without anyone touching it.")));
    return steps;
}

}  // namespace

BenefitsGrid::BenefitsGrid(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    setObjectName(QStringLiteral("intro-benefits"));
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setHorizontalSpacing(spacing);
    m_grid->setVerticalSpacing(spacing);
    // The texts are UTF-8 literals with curly apostrophes and long dashes, hence `fromUtf8` below;
    // a Latin-1 conversion would garble them. Their order here is the order of the tiles on the
    // page.
    const struct {
        char16_t glyph;
        Accent accent;
        const char* title;
        const char* text;
    } benefits[] = {
        {kSavingsGlyph, Accent::primary, "A freezer that fails on Friday",
         "Found on Monday, that is the whole weekend of stock in the bin. An alert at the time it happens is the "
         "difference between moving the stock and throwing it out."},
        {kReceiptGlyph, Accent::secondary, "Evidence when you claim",
         "Spoiled-stock claims turn on what you can show. A continuous log says exactly when a unit went out of "
         "range, how far, and for how long — rather than a gap between two handwritten checks."},
        {kFactCheckGlyph, Accent::secondary, "Records that fill themselves",
         "The log stays complete on the days nobody had time for the clipboard. Readings land in your food-safety "
         "records the same as a manual check, and show up in Reports."},
        {kVerifiedGlyph, Accent::primary, "Easier verification",
         "A verifier sees continuous readings against each unit’s own limits, so an excursion and what you did "
         "about it are both self-evident. Less time on site is less time billed."},
        {kClockGlyph, Accent::secondary, "Hours back on the floor",
         "A walk-around of eight units, three times a day, is real staff time — and it is the first thing to slip "
         "when a service goes sideways."},
        {kNightGlyph, Accent::secondary, "The hours nobody is there",
         "Overnight, over a long weekend, over the Christmas close-down. Those are the hours a failure costs the "
         "most and the hours no manual check covers."},
    };
    for (const auto& benefit : benefits) {
        const QString title = QString::fromUtf8(benefit.title);
        // Tiles and titles are appended together, so the same index means the same benefit in both
        // lists.
        m_tiles.append(benefitTile(benefit.glyph, benefit.accent, title, QString::fromUtf8(benefit.text)));
        m_titles.append(title);
    }
    // `m_columns` starts at 0, so this call is not taken for a repeat. It puts the tiles into the
    // grid, which makes them children of this widget; until then they have no parent.
    layOut(1);
}

QStringList BenefitsGrid::titles() const
{
    return m_titles;
}

void BenefitsGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The limit itself counts as wide: 619 gives one column and 620 gives two.
    layOut(event->size().width() >= twoColumnsFrom ? 2 : 1);
}

// Places tile i at row i / columns and column i % columns. Tile 3 sits at row 1, column 1 with two
// columns, and at row 3, column 0 with one. `columns` must be 1 or 2, as the stretch loop below
// covers just those.
void BenefitsGrid::layOut(int columns)
{
    // Most resizes do not cross the limit; returning here avoids laying out the whole grid again
    // for each of them.
    if (columns == m_columns)
        return;
    m_columns = columns;
    // Every tile leaves its old cell before any is placed, so the grid never holds two entries for
    // one tile. `removeWidget` neither deletes nor unparents it, and on the first call, with no
    // tile placed, it does nothing.
    for (QWidget* tile : m_tiles)
        m_grid->removeWidget(tile);
    for (int i = 0; i < m_tiles.size(); ++i)
        m_grid->addWidget(m_tiles[i], i / columns, i % columns);
    // Both columns are set each time. If the second kept its stretch of 1 after a change to one
    // column, it would stay empty and still claim half the width.
    for (int column = 0; column < 2; ++column)
        m_grid->setColumnStretch(column, column < columns ? 1 : 0);
    // Equal columns, whatever their texts.
    for (QWidget* tile : m_tiles)
        tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

AutoMonitoringIntroScreen::AutoMonitoringIntroScreen(ProviderContainer& container,
                                                     std::function<QWidget*(QWidget*)> leading, FsNav nav,
                                                     std::function<void()> close, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_benefits(new BenefitsGrid),
      m_close(iconButton(PosIcon::close, QStringLiteral("Close"), QStringLiteral("intro-close"), TextTone::barInk)),
      m_contact(new QPushButton(posIcon(PosIcon::email, TextTone::onAccent), QStringLiteral("Talk to us about adding it"))),
      m_setUp(new QPushButton(QStringLiteral("Already have a hub? Set it up"))),
      m_tasks(logFailureTo(lcFoodSafety(), "AutoMonitoringIntroScreen"))
{
    // The grid and the buttons were made without a parent in the initializer list. They get one as
    // the bar and the layouts below take them in, so each of them must be placed somewhere.
    setObjectName(screens::autoMonitoringIntroScreen);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setupBar(column, leading, std::move(close));
    auto* body = new QWidget;
    auto* lines = new QVBoxLayout(body);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);

    lines->addWidget(makeHero());
    lines->addSpacing(28);
    lines->addWidget(monitoringText(QStringLiteral("What it saves you"), TextRole::titleLarge, TextTone::ink,
                           QStringLiteral("intro-section-title"), QFont::Bold));
    lines->addSpacing(12);
    lines->addWidget(m_benefits);
    lines->addSpacing(32);
    lines->addWidget(monitoringText(QStringLiteral("How it works"), TextRole::titleLarge, TextTone::ink,
                           QStringLiteral("intro-section-title"), QFont::Bold));
    lines->addSpacing(12);
    lines->addLayout(makeSteps());
    lines->addSpacing(32);
    setupAsk(lines, std::move(nav));
    // When the page is shorter than the window, the stretch takes the spare height instead of
    // spreading it between the sections.
    lines->addStretch(1);

    auto* area = clearScrollArea(QStringLiteral("intro-scroll"), Qt::Vertical);
    area->setWidget(new FsContentWidth(body, 820, QMargins(16, 16, 16, 40)));
    column->addWidget(area, 1);
}

// `leading` is called at once with the screen as its argument, while `close` is kept for later
// presses. Either may be empty: without `leading` the bar is given a null widget, and without
// `close` a press does nothing.
void AutoMonitoringIntroScreen::setupBar(QVBoxLayout* column, const std::function<QWidget*(QWidget*)>& leading,
                                         std::function<void()> close)
{
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Automated monitoring"), this);
    m_bar->addTrailing(new ConnectivityDot(m_container));
    m_bar->addTrailing(m_close);
    connect(m_close, &QToolButton::clicked, this, [close = std::move(close)] {
        if (close)
            close();
    });
    column->addWidget(m_bar);
}

// The price question, "Talk to us about adding it" and the way to set up a hub already there.
void AutoMonitoringIntroScreen::setupAsk(QVBoxLayout* lines, FsNav nav)
{
    auto* cta = new Panel([](const PosTokens& tokens, const QRectF&) { return QBrush(tokens.accentWash); }, 20);
    cta->setObjectName(QStringLiteral("intro-cta"));
    auto* ctaColumn = new QVBoxLayout(cta);
    ctaColumn->setContentsMargins(20, 20, 20, 20);
    ctaColumn->setSpacing(0);
    QLabel* ask = monitoringText(QStringLiteral("Want to know what it would cost for your site?"), TextRole::titleMedium,
                        TextTone::ink, QStringLiteral("intro-cta-title"), QFont::Bold);
    ask->setAlignment(Qt::AlignHCenter);
    ctaColumn->addWidget(ask);
    ctaColumn->addSpacing(6);
    QLabel* tell = monitoringText(QStringLiteral("Tell us how many fridges, freezers and walk-ins you run and we will come back "
                                        "with a number."),
                         TextRole::bodyLarge, TextTone::ink, QStringLiteral("intro-cta-text"));
    tell->setAlignment(Qt::AlignHCenter);
    ctaColumn->addWidget(tell);
    ctaColumn->addSpacing(16);
    m_contact->setObjectName(QStringLiteral("intro-contact"));
    m_contact->setMinimumHeight(56);
    setTextRole(m_contact, TextRole::titleMedium, TextTone::onAccent, QFont::DemiBold);
    ctaColumn->addWidget(m_contact);
    // A click handler cannot await, so the coroutine is handed to `m_tasks`, which was constructed
    // with the logger for failures.
    connect(m_contact, &QPushButton::clicked, this, [this] { m_tasks.start(launchContact()); });
    ctaColumn->addSpacing(8);
    m_setUp->setObjectName(QStringLiteral("intro-set-up"));
    m_setUp->setProperty("variant", QStringLiteral("text"));
    m_setUp->setMinimumHeight(48);
    ctaColumn->addWidget(m_setUp, 0, Qt::AlignHCenter);
    // The lambda owns its own `nav`, as the parameter ends with this method. It is not mutable, so
    // `nav` is const inside and `to` has to be callable on a const object.
    connect(m_setUp, &QPushButton::clicked, this,
            [nav = std::move(nav)] { nav.to(QStringLiteral("foodSafetyTempMonitor")); });
    lines->addWidget(cta);
}

// The address is trimmed before use, and one made only of spaces counts as missing. The empty QUrl
// returned then is what `launchContact` tests for.
QUrl AutoMonitoringIntroScreen::contactLink(const QString& salesAddress)
{
    if (salesAddress.trimmed().isEmpty())
        return {};
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    // A mailto link has no host; the address is its path.
    link.setPath(salesAddress.trimmed());
    QUrlQuery query;
    // The subject is encoded beforehand, which turns its spaces into %20 and gives
    // "subject=Automated%20temperature%20monitoring". StrictMode corrects nothing, so the query
    // must already be in its encoded form when it is set.
    query.addQueryItem(QStringLiteral("subject"),
                       QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Automated temperature monitoring"))));
    link.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return link;
}

QCoro::Task<void> AutoMonitoringIntroScreen::launchContact()
{
    // The address is read at each call rather than when the screen is built. `link` lives in the
    // coroutine's frame, so it stays valid for `openExternal` across the wait.
    const QUrl link = contactLink(AppConfig(boundCredentialProvider(m_container)).monitoringSalesEmail());
    if (link.isEmpty())
        co_return;
    // Where no mail handler takes it, nothing happens and nothing is said.
    try {
        // An exception from opening the link ends here and does not reach the failure logger of
        // `m_tasks`. Reading the address happens before the try, so a failure there does go on to
        // it.
        co_await m_container.read(urlOpenerProvider).openExternal(link);
    } catch (...) {
    }
}

}  // namespace brelvo
