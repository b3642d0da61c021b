/*
 * Holds the type scale and applies it in two ways: fonts set directly on widgets, and sheet rules
 * that select on dynamic properties. setTextRole and setTextTone store names as properties, then
 * applyTextProperties polishes the widget again and sets its font. textRoleRules writes selectors
 * for the same names, so the names tie the two halves together. Colours come from the theme's
 * tokens through colourOf, and applyTypeRamp sets application-wide fonts for widgets that have no
 * role.
 */
#include "core/theme/text_role.h"

#include <QApplication>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace brelvo {

namespace {

// textRoleRules spells the first two names out inside its selectors, so a rename has to be made
// there too. The weight is not selected on; applyTextProperties alone reads it.
constexpr const char* kTextRoleProperty = "textRole";
constexpr const char* kTextToneProperty = "textTone";
constexpr const char* kTextWeightProperty = "textWeight";

// The name serves as both the property's value and the selector's, so it must be unique:
// applyTextProperties finds the row again by name.
struct TextRoleEntry {
    TextRole role;
    const char* name;
    TextRoleStyle style;
};

// The type scale. Sizes are logical pixels.
constexpr TextRoleEntry kTextRoles[] = {
    {TextRole::headlineMedium, "headlineMedium", {28, QFont::Normal}},
    {TextRole::headlineSmall, "headlineSmall", {24, QFont::Normal}},
    {TextRole::titleLarge, "titleLarge", {22, QFont::Normal}},
    {TextRole::titleMedium, "titleMedium", {16, QFont::Medium}},
    {TextRole::bodyLarge, "bodyLarge", {16, QFont::Normal}},
    {TextRole::bodyMedium, "bodyMedium", {14, QFont::Normal}},
    {TextRole::bodySmall, "bodySmall", {12, QFont::Normal}},
    {TextRole::labelLarge, "labelLarge", {14, QFont::Medium}},
    {TextRole::labelMedium, "labelMedium", {12, QFont::Medium}},
    {TextRole::labelSmall, "labelSmall", {11, QFont::Medium}},
    {TextRole::appBarTitle, "appBarTitle", {22, QFont::Normal}},
    {TextRole::dialogTitle, "dialogTitle", {20, QFont::DemiBold}},
    {TextRole::dialogBody, "dialogBody", {15, QFont::Normal}},
    {TextRole::dialogNote, "dialogNote", {13, QFont::Normal}},
    {TextRole::statusTitle, "statusTitle", {14, QFont::Bold}},
    {TextRole::statusMessage, "statusMessage", {13, QFont::Medium}},
    {TextRole::statusLabel, "statusLabel", {11, QFont::DemiBold}},
    {TextRole::indicatorLabel, "indicatorLabel", {16, QFont::Bold}},
    {TextRole::indicatorBadge, "indicatorBadge", {13, QFont::Bold}},
    {TextRole::menuBadge, "menuBadge", {10, QFont::Bold}},
};

// Each TextRole needs a row in the table, because running past its end is undefined behaviour.
const TextRoleEntry& textRoleEntry(TextRole role)
{
    for (const TextRoleEntry& entry : kTextRoles) {
        if (entry.role == role)
            return entry;
    }
    Q_UNREACHABLE();
}

// The tones that get a sheet rule. `inherit` is left out because it has no colour; any other tone
// missing here could be set on a widget but would not colour it.
constexpr TextTone kTextTones[] = {
    TextTone::ink,        TextTone::muted,      TextTone::accent,     TextTone::danger,
    TextTone::barInk,     TextTone::onAccent,   TextTone::statusPass, TextTone::statusActionRequired,
    TextTone::statusFail, TextTone::statusNeutral, TextTone::statusInfo,
};

QString textToneCss(const QColor& colour)
{
    return colour.name(QColor::HexRgb);   // tokens are opaque
}

}  // namespace

TextRoleStyle styleOf(TextRole role)
{
    return textRoleEntry(role).style;
}

QString nameOf(TextRole role)
{
    return QString::fromLatin1(textRoleEntry(role).name);
}

QString nameOf(TextTone tone)
{
    switch (tone) {
    // No name stands for no tone; the setters clear the property in this case instead of storing
    // an empty text.
    case TextTone::inherit: return {};
    case TextTone::ink: return QStringLiteral("ink");
    case TextTone::muted: return QStringLiteral("muted");
    case TextTone::accent: return QStringLiteral("accent");
    case TextTone::danger: return QStringLiteral("danger");
    case TextTone::barInk: return QStringLiteral("barInk");
    case TextTone::onAccent: return QStringLiteral("onAccent");
    case TextTone::statusPass: return QStringLiteral("statusPass");
    case TextTone::statusActionRequired: return QStringLiteral("statusActionRequired");
    case TextTone::statusFail: return QStringLiteral("statusFail");
    case TextTone::statusNeutral: return QStringLiteral("statusNeutral");
    case TextTone::statusInfo: return QStringLiteral("statusInfo");
    }
    return {};
}

TextTone textToneOf(StatusTone tone)
{
    switch (tone) {
    case StatusTone::pass: return TextTone::statusPass;
    case StatusTone::actionRequired: return TextTone::statusActionRequired;
    case StatusTone::fail: return TextTone::statusFail;
    case StatusTone::neutral: return TextTone::statusNeutral;
    case StatusTone::info: return TextTone::statusInfo;
    }
    return TextTone::inherit;
}

QColor colourOf(TextTone tone, const PosTokens& tokens)
{
    switch (tone) {
    case TextTone::inherit: return {};
    case TextTone::ink: return tokens.ink;
    case TextTone::muted: return tokens.inkMuted;
    case TextTone::accent: return tokens.accent;
    case TextTone::danger: return tokens.danger;
    case TextTone::barInk: return tokens.barInk;
    case TextTone::onAccent: return tokens.onAccent;
    // The status tones use `text`, not `ink`, since only `text` is solved to the 4.5 : 1 that
    // small type needs.
    case TextTone::statusPass: return StatusToneX::solveFor(StatusTone::pass, tokens)->text;
    case TextTone::statusActionRequired: return StatusToneX::solveFor(StatusTone::actionRequired, tokens)->text;
    case TextTone::statusFail: return StatusToneX::solveFor(StatusTone::fail, tokens)->text;
    case TextTone::statusNeutral: return StatusToneX::solveFor(StatusTone::neutral, tokens)->text;
    case TextTone::statusInfo: return StatusToneX::solveFor(StatusTone::info, tokens)->text;
    }
    return {};
}

// The pixel size replaces whatever size `base` had, in points or pixels, while the family and
// other traits carry over. titleLarge with a weight of Medium gives 22 px Medium instead of 22 px
// Normal.
QFont textFont(TextRole role, const QFont& base, std::optional<QFont::Weight> weight)
{
    const TextRoleStyle style = styleOf(role);
    QFont font = base;
    font.setPixelSize(style.pixelSize);
    font.setWeight(weight.value_or(style.weight));
    return font;
}

namespace {

// A sheet reads dynamic properties only when it polishes the widget, and polishing again puts
// back the font the widget had before; so the role's font is set last, each time.
void applyTextProperties(QWidget* widget)
{
    // A widget not yet polished needs nothing here: Qt polishes it before it is first shown, and
    // the sheet reads the properties then.
    if (widget->testAttribute(Qt::WA_WState_Polished)) {
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
    }
    // The role is read back from the widget, not passed in, so setTextTone can restore the role's
    // font without knowing the role.
    const QString roleName = widget->property(kTextRoleProperty).toString();
    // A widget without a role has an empty name, which matches no row, so its font is left alone.
    for (const TextRoleEntry& entry : kTextRoles) {
        if (roleName == QLatin1String(entry.name)) {
            const QVariant weight = widget->property(kTextWeightProperty);
            // The current font may already carry an earlier role; that does no harm, as size and
            // weight are both overwritten. An absent weight property means the role's own weight.
            widget->setFont(textFont(entry.role, widget->font(),
                                     weight.isValid() ? std::optional(QFont::Weight(weight.toInt())) : std::nullopt));
            return;
        }
    }
}

}  // namespace

void setTextRole(QWidget* widget, TextRole role, TextTone tone, std::optional<QFont::Weight> weight)
{
    // All three properties are written before they are applied, because polishing matches the
    // sheet against them.
    widget->setProperty(kTextRoleProperty, nameOf(role));
    // An invalid QVariant removes a dynamic property, so a tone set earlier stops matching its
    // rule.
    widget->setProperty(kTextToneProperty, tone == TextTone::inherit ? QVariant() : QVariant(nameOf(tone)));
    // Each call replaces the weight as well: a title set with Medium and then set again without a
    // weight returns to the role's own.
    widget->setProperty(kTextWeightProperty, weight ? QVariant(int(*weight)) : QVariant());
    applyTextProperties(widget);
}

// Leaves the role and weight properties as they are; the font is still set again, because
// polishing may have undone it.
void setTextTone(QWidget* widget, TextTone tone)
{
    widget->setProperty(kTextToneProperty, tone == TextTone::inherit ? QVariant() : QVariant(nameOf(tone)));
    applyTextProperties(widget);
}

void applyTypeRamp()
{
    QFont base(QString::fromLatin1(kTextFamily));
    base.setStyleHint(QFont::SansSerif);
    const auto roleFont = [&base](TextRole role) { return textFont(role, base); };
    // The default goes first, since setting it discards the fonts registered per class. Comparing
    // beforehand avoids sending font changes to every widget when nothing differs.
    if (QApplication::font() != roleFont(TextRole::bodyMedium))
        QApplication::setFont(roleFont(TextRole::bodyMedium));
    // A class font also reaches subclasses. QCheckBox and QRadioButton derive from
    // QAbstractButton, so without rows of their own they would take its 14 px Medium instead of 14
    // px Normal.
    const std::pair<TextRole, const char*> classes[] = {
        {TextRole::labelLarge, "QAbstractButton"}, {TextRole::labelLarge, "QTabBar"},
        {TextRole::bodyLarge, "QListView"},        {TextRole::bodyLarge, "QLineEdit"},
        {TextRole::bodyLarge, "QComboBox"},        {TextRole::bodyMedium, "QCheckBox"},
        {TextRole::bodyMedium, "QRadioButton"},
    };
    for (const auto& [role, className] : classes) {
        if (QApplication::font(className) != roleFont(role))
            QApplication::setFont(roleFont(role), className);
    }
}

QString textRoleRules(const PosTokens& tokens)
{
    // Fonts do not change with the theme, so the font set on the widget holds everywhere except
    // where a sheet rule sets a size of its own: the labels of dialogs. Colours go by tone, on
    // the classes that carry text. Each rule here is matched against every widget of its class
    // on every theme change, so there are no more of them than that.
    QString rules;
    for (const TextRoleEntry& entry : kTextRoles) {
        // Only the size is restated; the weight still comes from the font on the widget.
        // titleLarge gives: QDialog QLabel[textRole="titleLarge"] { font-size: 22px; }
        rules += QStringLiteral("QDialog QLabel[textRole=\"%1\"] { font-size: %2px; }\n")
                     .arg(QLatin1String(entry.name))
                     .arg(entry.style.pixelSize);
    }
    for (TextTone tone : kTextTones) {
        const QString name = nameOf(tone);
        // Both values go into one arg() call, which fills the repeated %1 and the %2 in a single
        // pass.
        rules += QStringLiteral("QLabel[textTone=\"%1\"], QAbstractButton[textTone=\"%1\"] { color: %2; }\n")
                     .arg(name, textToneCss(colourOf(tone, tokens)));
    }
    return rules;
}

}  // namespace brelvo
