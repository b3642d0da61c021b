/*
 * Lets the user choose how this device looks and which brand colour the site carries. The look
 * (presets, light or dark mode, product button style) is written straight to
 * appearanceSettingsProvider; the brand colour goes through pubServiceProvider and returns with
 * the site's profile. Both the settings and the profile are watched, and redraw() sets the checks,
 * swatches and buttons from what they hold. A colour read from the logo stays in m_candidate until
 * the user accepts it. Reading and saving are coroutines that check a token before touching the
 * screen again after a wait.
 */
#include "features/settings/ui/appearance_screen.h"

#include "base/di/provider_container.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/responsive_center.h"
#include "core/theme/logo_palette.h"
#include "core/theme/swatch.h"
#include "core/theme/text_role.h"
#include "features/products/services/product_media_service.h"
#include "features/settings/services/appearance_settings.h"
#include "features/settings/services/brand_colour_view.h"
#include "features/settings/services/pub_profile_provider.h"
#include "features/settings/services/pub_service.h"
#include "features/settings/ui/settings_page_parts.h"
#include "utils/error_handlers.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The card proper; the widget is 6 larger each way, leaving 3 pixels on every side for the
// selection ring.
constexpr int kCardWidth = 190;
constexpr int kCardHeight = 132;

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    return line;
}

QLabel* sectionHeading(const QString& text)
{
    return settingsText(text, TextRole::titleMedium, TextTone::ink);
}

// "Pay" on a chip of the colour, with a label under it.
class AccentSwatch : public QWidget {
public:
    AccentSwatch(std::optional<QColor> colour, QString label) : m_colour(colour), m_label(std::move(label))
    {
        setFixedSize(96, 52);
        setAccessibleName(m_label);
    }
    QString label() const { return m_label; }
    void set(std::optional<QColor> colour, const QString& label)
    {
        m_colour = colour;
        m_label = label;
        setAccessibleName(m_label);
        update();
    }

protected:
    // Theme colours are looked up at each painting, so the chip follows a change of theme. Without
    // a colour of its own it shows the theme's accent.
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& theme = PosTokensContext::of(this);
        QColor fill = theme.accent;
        QColor ink = theme.onAccent;
        // A brand colour can be light or dark, so the word takes whichever of the theme's canvas
        // and ink stands out more against it.
        if (m_colour) {
            fill = *m_colour;
            // The background wins a tie.
            ink = contrastRatio(theme.canvas, fill) >= contrastRatio(theme.ink, fill) ? theme.canvas : theme.ink;
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Centred in the width: (96 - 64) / 2 = 16 on each side. The label gets what is left under
        // the chip, from 34 to 52.
        const QRectF chip((width() - 64) / 2.0, 0, 64, 32);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(chip, 8, 8);
        painter.setFont(textFont(TextRole::labelMedium, font(), QFont::DemiBold));
        painter.setPen(ink);
        painter.drawText(chip, Qt::AlignCenter, QStringLiteral("Pay"));
        painter.setFont(textFont(TextRole::labelSmall, font(), QFont::Normal));
        painter.setPen(theme.inkMuted);
        painter.drawText(QRectF(0, 34, width(), height() - 34), Qt::AlignHCenter | Qt::AlignTop, m_label);
    }

private:
    std::optional<QColor> m_colour;
    QString m_label;
};


}  // namespace

// The card is checkable but not exclusive: AppearanceScreen::redraw() decides which cards are
// checked, from the settings.
PresetCard::PresetCard(PosPreset preset, QWidget* parent) : QAbstractButton(parent), m_preset(std::move(preset))
{
    setObjectName(QStringLiteral("preset-") + m_preset.id);
    setCheckable(true);
    setAutoExclusive(false);
    setAccessibleName(m_preset.name);
    setText(m_preset.name);
    setFixedSize(kCardWidth + 6, kCardHeight + 6);
    setCursor(Qt::PointingHandCursor);
}

QSize PresetCard::sizeHint() const
{
    return {kCardWidth + 6, kCardHeight + 6};
}

// Draws a small sample of the preset in the preset's own colours, whatever theme the app wears.
// Only the ring round a checked card takes the app's accent, so it looks the same on each card.
void PresetCard::paintEvent(QPaintEvent*)
{
    const PosTokensPtr own = m_preset.tokens();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath clip;
    clip.addRoundedRect(card, 10, 10);
    painter.fillPath(clip, own->surface);
    painter.save();
    // The clip gives the bar the card's rounded top corners. restore() must follow, since the
    // selection ring lies outside the card and would be cut away.
    painter.setClipPath(clip);
    const QRectF strip(card.left(), card.top(), card.width(), 22);
    painter.fillRect(strip, own->bar);
    QFont font = textFont(TextRole::labelMedium, this->font(), QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(own->barInk);
    painter.drawText(strip.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, m_preset.name);
    painter.restore();

    const double inner = card.width() - 16;
    const double gap = 6;
    // Three samples and two gaps fill the inner width: 190 - 16 = 174, less 12 for the gaps, gives
    // 54 each.
    const double mini = (inner - 2 * gap) / 3;
    double x = card.left() + 8;
    const double y = strip.bottom() + 8;
    for (const char* key : {"terracotta", "sky", "green"}) {
        const PaintedSwatch& paint = paintSwatch(own->level, swatchFor(QLatin1String(key)), SwatchTone::soft);
        painter.setPen(QPen(paint.edge, 1));
        painter.setBrush(paint.fill);
        painter.drawRoundedRect(QRectF(x, y, mini, 26).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        x += mini + gap;
    }
    const QRectF pay(card.left() + 8, y + 26 + 6, inner, 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(own->accent);
    painter.drawRoundedRect(pay, 6, 6);
    font = textFont(TextRole::labelSmall, font, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(own->onAccent);
    painter.drawText(pay, Qt::AlignCenter, QStringLiteral("Pay"));
    font.setWeight(QFont::Normal);
    painter.setFont(font);
    painter.setPen(own->inkMuted);
    const QRectF words(card.left() + 8, pay.bottom() + 4, inner, card.bottom() - pay.bottom() - 8);
    const QFontMetricsF metrics(font);
    // At most two lines, the second cut with an ellipsis.
    const QStringList parts = m_preset.description.split(QLatin1Char(' '));
    // Words are taken while they fit, and the rest is joined for the second line. The first word
    // is taken even when it is too wide, or the first line would stay empty. If six of ten words
    // fit, used ends at 6 and words 7 to 10 go below; if all fit, the second line is empty.
    QString line;
    int used = 0;
    for (; used < parts.size(); ++used) {
        const QString longer = line.isEmpty() ? parts[used] : line + QLatin1Char(' ') + parts[used];
        if (metrics.horizontalAdvance(longer) > inner && !line.isEmpty())
            break;
        line = longer;
    }
    const QString first = line;
    const QString second = metrics.elidedText(parts.mid(used).join(QLatin1Char(' ')), Qt::ElideRight, inner);
    painter.drawText(QRectF(words.left(), words.top(), inner, metrics.height()), Qt::AlignLeft | Qt::AlignTop, first);
    painter.drawText(QRectF(words.left(), words.top() + metrics.height(), inner, metrics.height()),
                     Qt::AlignLeft | Qt::AlignTop, second);

    if (isChecked()) {
        painter.setPen(QPen(PosTokensContext::of(this).accent, 3));
        painter.setBrush(Qt::NoBrush);
        // A 3 pixel pen drawn 1.5 in from the widget's edge covers exactly the margin round the
        // card.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 11, 11);
    } else {
        painter.setPen(QPen(own->rule, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(clip);
    }
}

// The setup calls fill the page from top to bottom and must all come before redraw(), which uses
// the cards, groups and brand widgets without checking that they exist.
AppearanceScreen::AppearanceScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_consumer(container),
      m_tasks([](std::exception_ptr error) { reportInterfaceError(error, "AppearanceScreen"); })
{
    setObjectName(QStringLiteral("AppearanceScreen"));
    QVBoxLayout* list = buildSettingsListPage(this, leading ? leading(this) : nullptr, QStringLiteral("Appearance"),
                                              QStringLiteral("appearance"));
    list->setSpacing(8);
    list->addWidget(settingsText(QStringLiteral("This device only. Category colours are shared across the site, so a till "
                                                "in a dark corner shows the same colours as the counter, painted for the dark."),
                                 TextRole::bodyMedium, TextTone::muted));
    setupPresets(list);
    setupBrand(list);
    setupModes(list);
    setupButtonStyles(list);
    list->addStretch(1);

    m_consumer.watch(appearanceSettingsProvider, [this](const Appearance&) { m_redrawSoon.ask(); });
    m_consumer.watch(pubProfileFutureProvider,
                     [this](const AsyncValue<std::optional<PubProfile>>&) { m_redrawSoon.ask(); });
    redraw();
}

void AppearanceScreen::setupPresets(QVBoxLayout* list)
{
    for (const bool dark : {false, true}) {
        list->addWidget(sectionHeading(dark ? QStringLiteral("When the screen is dark") : QStringLiteral("When the screen is light")));
        auto* row = new QWidget;
        row->setObjectName(dark ? QStringLiteral("preset-row-dark") : QStringLiteral("preset-row-light"));
        auto* wrap = new FlowLayout(8, 8, row);
        for (const PosPreset& preset : presetsFor(dark)) {
            auto* card = new PresetCard(preset);
            const QString id = preset.id;
            connect(card, &QAbstractButton::clicked, this, [this, id, dark] {
                AppearanceSettings& settings = m_container.read(appearanceSettingsProvider.notifier());
                // An exception must not leave a slot, as Qt does not carry it through the event
                // loop.
                try {
                    if (dark)
                        settings.setDarkPreset(id);
                    else
                        settings.setLightPreset(id);
                } catch (...) {
                    // The choice holds for this run; it was not stored.
                    reportInterfaceError(std::current_exception(), "AppearanceScreen");
                }
                // Needed even when the chosen card is clicked again: the click has just unchecked
                // it, and an unchanged setting may bring no notice that would put the check back.
                redraw();
            });
            wrap->addWidget(card);
            m_cards.append(card);
        }
        list->addWidget(row);
    }
}

void AppearanceScreen::setupBrand(QVBoxLayout* list)
{
    list->addWidget(divider());
    list->addWidget(sectionHeading(QStringLiteral("Your brand colour")));
    list->addWidget(settingsText(QStringLiteral("Shared across the site. Every till shows it on Pay, in whichever look that till "
                                                "is wearing."),
                                 TextRole::bodyMedium, TextTone::muted));
    auto* swatchRow = new QWidget;
    swatchRow->setObjectName(QStringLiteral("brand-swatches"));
    // redrawBrand() finds the three widgets by their positions 0, 1 and 2 in this layout and casts
    // the first and last, so nothing may be put before or between them.
    m_swatches = new QHBoxLayout(swatchRow);
    m_swatches->setContentsMargins(0, 0, 0, 0);
    // The site's colour, then the arrow and the logo's colour while one is offered.
    m_swatches->addWidget(new AccentSwatch(std::nullopt, QString()));
    m_swatches->addWidget(new IconView(posIcon(PosIcon::arrowForward, TextTone::muted), 24));
    m_swatches->addWidget(new AccentSwatch(std::nullopt, QString()));
    m_swatches->addStretch(1);
    list->addWidget(swatchRow);
    auto* buttons = new QHBoxLayout;
    m_logo = new QPushButton(posIcon(PosIcon::autoAwesome, TextTone::accent), QStringLiteral("Use my logo"));
    m_logo->setObjectName(QStringLiteral("brand-logo"));
    m_use = new QPushButton(QStringLiteral("Use this colour"));
    m_use->setObjectName(QStringLiteral("brand-use"));
    m_own = new QPushButton(QStringLiteral("Back to the look's own"));
    m_own->setObjectName(QStringLiteral("brand-own"));
    for (QPushButton* button : {m_logo, m_use, m_own}) {
        button->setProperty("variant", "outlined");
        button->setMinimumHeight(48);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    list->addLayout(buttons);
    m_noLogo = settingsText(QStringLiteral("Upload a logo on the Online store screen and it can be read from there."),
                            TextRole::bodySmall, TextTone::muted);
    m_noLogo->setObjectName(QStringLiteral("brand-no-logo"));
    list->addWidget(m_noLogo);
    m_message = settingsText({}, TextRole::bodySmall, TextTone::statusActionRequired);
    m_message->setObjectName(QStringLiteral("brand-message"));
    list->addWidget(m_message);
    // A reading starts only with a profile that is loaded, present and carries a logo key, tested
    // in that order because each step looks inside the one before. m_reading stops a second
    // reading while one runs.
    connect(m_logo, &QPushButton::clicked, this, [this] {
        const AsyncValue<std::optional<PubProfile>> profile = m_container.read(pubProfileFutureProvider);
        const std::optional<PubProfile>* held = profile.valueOrNull();
        if (held && *held && (*held)->logoKey && !m_reading)
            m_tasks.start(readLogo(*(*held)->logoKey));
    });
    connect(m_use, &QPushButton::clicked, this, [this] {
        if (m_candidate)
            m_tasks.start(saveAccent(ColorHex::toArgbHex(m_candidate->toColor()).toUpper()));
    });
    connect(m_own, &QPushButton::clicked, this, [this] { m_tasks.start(saveAccent(std::nullopt)); });
}

// The enum value serves as the button id, so a click casts the id back to a ThemeMode and
// modeChoice() finds the radio from the mode.
void AppearanceScreen::setupModes(QVBoxLayout* list)
{
    list->addWidget(divider());
    list->addWidget(sectionHeading(QStringLiteral("Which one")));
    m_modes = new QButtonGroup(this);
    settingsRadioChoice(list, m_modes, static_cast<int>(ThemeMode::system), QStringLiteral("Follow the device"),
                        QStringLiteral("Flips at sunset with everything else"), QStringLiteral("mode-system"));
    settingsRadioChoice(list, m_modes, static_cast<int>(ThemeMode::light), QStringLiteral("Always light"),
                        QStringLiteral("For a counter that never goes dim"), QStringLiteral("mode-light"));
    settingsRadioChoice(list, m_modes, static_cast<int>(ThemeMode::dark), QStringLiteral("Always dark"),
                        QStringLiteral("For a bar that never goes bright"), QStringLiteral("mode-dark"));
    // idClicked comes from the user's clicks alone, not from setChecked(), so redraw() can set the
    // radios without writing the setting back.
    connect(m_modes, &QButtonGroup::idClicked, this, [this](int id) {
        try {
            m_container.read(appearanceSettingsProvider.notifier()).setMode(static_cast<ThemeMode>(id));
        } catch (...) {
            reportInterfaceError(std::current_exception(), "AppearanceScreen");
        }
    });
}

// The radios come from productButtonStyles(), so a style added there appears here with no other
// change. redraw() uses the radio of the current style without a null test, so each style that can
// be chosen must be in that list.
void AppearanceScreen::setupButtonStyles(QVBoxLayout* list)
{
    list->addWidget(divider());
    list->addWidget(sectionHeading(QStringLiteral("Product buttons")));
    m_styles = new QButtonGroup(this);
    for (const ProductButtonStyleInfo& style : productButtonStyles())
        settingsRadioChoice(list, m_styles, static_cast<int>(style.kind), style.label, style.description,
                            QStringLiteral("style-") + style.wireName);
    connect(m_styles, &QButtonGroup::idClicked, this, [this](int id) {
        try {
            m_container.read(appearanceSettingsProvider.notifier()).setButtonStyle(static_cast<ProductButtonStyleKind>(id));
        } catch (...) {
            reportInterfaceError(std::current_exception(), "AppearanceScreen");
        }
    });
}

AppearanceScreen::~AppearanceScreen() = default;

PresetCard* AppearanceScreen::presetCard(const QString& id) const
{
    for (PresetCard* card : m_cards)
        if (card->preset().id == id)
            return card;
    return nullptr;
}

QRadioButton* AppearanceScreen::modeChoice(ThemeMode mode) const
{
    return static_cast<QRadioButton*>(m_modes->button(static_cast<int>(mode)));
}

QRadioButton* AppearanceScreen::styleChoice(ProductButtonStyleKind style) const
{
    return static_cast<QRadioButton*>(m_styles->button(static_cast<int>(style)));
}

// Answers the button only while it is offered, and null otherwise. isVisibleTo() leaves out
// whether the screen itself is shown. Any name but "logo" and "use" means the third button.
QPushButton* AppearanceScreen::brandButton(const QString& name) const
{
    QPushButton* button = name == QLatin1String("logo") ? m_logo : name == QLatin1String("use") ? m_use : m_own;
    return button->isVisibleTo(this) ? button : nullptr;
}

QString AppearanceScreen::brandMessage() const
{
    return m_messageText.value_or(QString());
}

// The index counts only what is shown and named: the stretch has no widget, and hidden widgets and
// those with an empty accessible name are passed over. An index past the end gives an empty
// string.
QString AppearanceScreen::swatchLabel(int index) const
{
    QList<QWidget*> shown;
    for (int i = 0; i < m_swatches->count(); ++i)
        if (QWidget* widget = m_swatches->itemAt(i)->widget();
            widget && !widget->isHidden() && !widget->accessibleName().isEmpty())
            shown.append(widget);
    return index < shown.size() ? shown[index]->accessibleName() : QString();
}

void AppearanceScreen::redraw()
{
    const Appearance& look = m_container.read(appearanceSettingsProvider);
    const QString light = look.light().id;
    const QString dark = look.dark().id;
    for (PresetCard* card : std::as_const(m_cards)) {
        // A card is compared with the choice for its own brightness, a light card with the light
        // preset's id and a dark one with the dark's. Both rows therefore show their choice,
        // whichever mode is in force.
        card->setChecked(card->preset().id == (card->preset().level == BrightnessLevel::light ? light : dark));
        // setChecked() repaints only on a change, but the accent of the ring may be new while the
        // same card stays checked.
        card->update();
    }
    modeChoice(look.mode)->setChecked(true);
    styleChoice(look.buttonStyle)->setChecked(true);
    redrawBrand();
}

// BrandColourView works out what to offer from the profile and the candidate; this carries it to
// the widgets. readLogo() and saveAccent() call it directly, because no provider announces a
// change to m_candidate, m_reading or m_messageText.
void AppearanceScreen::redrawBrand()
{
    const BrandColourView view = BrandColourView::of(
        m_container.read(pubProfileFutureProvider),
        m_candidate ? std::optional<QColor>(m_candidate->toColor()) : std::nullopt);
    static_cast<AccentSwatch*>(m_swatches->itemAt(0)->widget())->set(view.brand, view.brandLabel);
    m_swatches->itemAt(1)->widget()->setVisible(view.fromLogo.has_value());
    auto* fromLogo = static_cast<AccentSwatch*>(m_swatches->itemAt(2)->widget());
    fromLogo->setVisible(view.fromLogo.has_value());
    if (view.fromLogo)
        fromLogo->set(*view.fromLogo, QStringLiteral("From your logo"));
    m_logo->setVisible(view.hasLogo);
    m_logo->setEnabled(!m_reading);
    m_logo->setIcon(m_reading ? QIcon() : posIcon(PosIcon::autoAwesome, TextTone::accent));
    m_logo->setText(m_reading ? QStringLiteral("Reading…") : QStringLiteral("Use my logo"));
    m_use->setVisible(view.offersUse);
    m_own->setVisible(view.offersOwn);
    m_noLogo->setVisible(!view.hasLogo);
    m_message->setText(m_messageText.value_or(QString()));
    m_message->setVisible(m_messageText.has_value());
}

// Fetches the logo, takes a colour from it and keeps that as the candidate; nothing is saved here.
// The key is taken by value, since the click handler's copy of the profile is gone while this
// waits.
QCoro::Task<void> AppearanceScreen::readLogo(QString key)
{
    const CancellationToken shown = m_tasks.token();
    // Set before the first wait, so the button is already off and the old message gone while the
    // bytes are fetched.
    m_reading = true;
    m_messageText.reset();
    redrawBrand();
    std::optional<Oklch> found;
    bool failed = false;
    // One catch serves both steps, as the user gets the same message whether fetching or reading
    // failed. The flag carries the outcome past the token check, since members may be touched only
    // if the screen is still there.
    try {
        QCoro::Task<QByteArray> fetching = m_container.read(productMediaServiceProvider).fetchBytes(key);
        const QByteArray bytes = co_await std::move(fetching);
        QCoro::Task<std::optional<Oklch>> reading = accentFromLogo(bytes);
        found = co_await std::move(reading);
    } catch (...) {
        failed = true;
    }
    if (!shown)
        co_return;
    m_reading = false;
    if (failed) {
        m_messageText = QStringLiteral("Couldn't read that logo.");
    } else {
        // A failure leaves an earlier candidate standing, but a reading that finds no colour
        // replaces it with none, so an old colour is not offered beside the message.
        m_candidate = found;
        if (!found)
            m_messageText = QStringLiteral("That logo has no colour to take -- it reads as black and white.");
    }
    redrawBrand();
}

QCoro::Task<void> AppearanceScreen::saveAccent(std::optional<QString> hex)
{
    const CancellationToken shown = m_tasks.token();
    // A local reference, since m_container cannot be read through a screen that may be gone after
    // the wait.
    ProviderContainer& container = m_container;
    try {
        QCoro::Task<void> storing = container.read(pubServiceProvider).setAccent(hex);
        co_await std::move(storing);
    } catch (...) {
        co_return;   // not reported: the candidate stays, to be used again
    }
    // Comes before the token check because the accent is now stored, and other readers of the
    // profile need a fresh one even if this screen has closed.
    container.invalidate(pubProfileFutureProvider);
    if (!shown)
        co_return;
    // Dropped only after a successful save. This redraw works without the candidate, and the
    // reloaded profile brings another through the watch set in the constructor.
    m_candidate.reset();
    redrawBrand();
}

}  // namespace brelvo
