/*
 * Turns one token set into what Qt Widgets can wear. buildPosTheme makes a palette and a style
 * sheet from the same colours without touching the application; applyToApplication then installs
 * both. The sheet is a template whose @names are replaced by values taken from the tokens,
 * followed by generated rules for washed panels and text roles. Widgets pick their rules through
 * dynamic properties such as variant, tone or card, so those property strings and the selectors
 * here must change together.
 */
#include "core/theme/pos_theme.h"

#include "core/theme/oklch.h"
#include "core/theme/text_role.h"

#include <QApplication>
#include <QHash>

namespace brelvo {

namespace {

// Takes the colour by value, so the token it came from keeps its own alpha.
QColor withAlpha(QColor colour, float alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// Writes a colour in a form that Qt style sheets parse. Opaque colours become #rrggbb; the rest
// become rgba with the alpha as an integer from 0 to 255, so the 12% warn wash comes out with an
// alpha of about 30.
QString css(const QColor& colour)
{
    // HexRgb drops the alpha, so it can serve only fully opaque colours.
    if (colour.alpha() == 255)
        return colour.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

// Gives the widgets that the sheet leaves to the proxy style, such as line edits and check boxes,
// the same token colours that the sheet uses.
QPalette paletteFor(const PosTokens& t)
{
    QPalette p;
    // At dim and dark, pages paint nothing, so the canvas vignette behind every route shows.
    const QColor page = t.level == BrightnessLevel::light ? t.canvas : QColor(Qt::transparent);
    // Setting a colour for a group changes that group alone, so each is filled in turn. Disabled
    // differs only in its three text roles, which take inkMuted.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, page);
        p.setColor(group, QPalette::WindowText, disabled ? t.inkMuted : t.ink);
        p.setColor(group, QPalette::Base, t.well);
        p.setColor(group, QPalette::AlternateBase, t.surface);
        p.setColor(group, QPalette::Text, disabled ? t.inkMuted : t.ink);
        p.setColor(group, QPalette::PlaceholderText, t.inkMuted);
        p.setColor(group, QPalette::Button, t.surface);
        p.setColor(group, QPalette::ButtonText, disabled ? t.inkMuted : t.ink);
        p.setColor(group, QPalette::BrightText, t.onAccent);
        // The highlight is the wash, which has the well's lightness, and not the full accent, so
        // selected text can keep the ordinary ink.
        p.setColor(group, QPalette::Highlight, t.accentWash);
        p.setColor(group, QPalette::HighlightedText, t.ink);
        p.setColor(group, QPalette::Link, t.accent);
        p.setColor(group, QPalette::LinkVisited, t.accent);
        // Tooltips are inverted, with ink behind and canvas as the text, which the QToolTip rule
        // in the sheet repeats.
        p.setColor(group, QPalette::ToolTipBase, t.ink);
        p.setColor(group, QPalette::ToolTipText, t.canvas);
        p.setColor(group, QPalette::Light, t.surface);
        p.setColor(group, QPalette::Midlight, t.well);
        // The sheet's planCard border reads this role through palette(mid), so changing it changes
        // that border too.
        p.setColor(group, QPalette::Mid, t.rule);
        p.setColor(group, QPalette::Dark, t.rule);
        p.setColor(group, QPalette::Shadow, t.rule);
    }
    return p;
}

namespace {

// The accent as text over `under`, moved only as far as it must to read at 4.5:1.
QColor themeReadableAccent(const QColor& accent, const QColor& under)
{
    // An accent that already passes is returned as it came, so a pill's text then matches its
    // border exactly. Otherwise readableOn gets the accent's own OKLCH value to work from.
    return contrastRatio(accent, under) >= 4.5 ? accent : readableOn(Oklch::fromColor(accent), under, 4.5);
}

}  // namespace

// A panel washed in a tone (`wash` set to the tone's name): its colour at 14%, rounded. Only
// the tones panels take.
QString washRules(const PosTokens& t)
{
    QString rules;
    // A tone missing from this list gets no rule, so a panel naming it would show no wash. The
    // selector takes its string from nameOf, and a panel must set that same string.
    for (TextTone tone : {TextTone::accent, TextTone::danger, TextTone::statusPass, TextTone::statusActionRequired}) {
        QColor wash = colourOf(tone, t);
        // The wash stays translucent, so what lies beneath the panel shows through, and css writes
        // it as rgba.
        wash.setAlphaF(0.14f);
        rules += QStringLiteral("QFrame[wash=\"%1\"] { background: %2; border-radius: 12px; }\n")
                     .arg(nameOf(tone), css(wash));
    }
    return rules;
}

// Fills the template below, where order and weight matter: an attribute and a pseudo-state count
// the same, and between equals the later rule wins. A disabled text button needs its own disabled
// rule, since the text variant comes after the plain :disabled rule and would keep the accent
// colour. Likewise the danger tone comes after the variants and would fill a text button with the
// danger colour, so the rules naming both variant and tone put the transparent background back.
QString styleSheetFor(const PosTokens& t)
{
    // Each key is a name the template uses after an @; a name with no entry here would stay in the
    // sheet unreplaced and spoil its rule. touchInner is 48 - 16 = 32 because min-height in a
    // sheet measures the content alone: with 8px of padding above and below, a filled button is
    // 48px high again. accentText is solved against the surface for text buttons, accentOnWash
    // against the wash for pills.
    QHash<QString, QString> v{
        {"canvas", css(t.canvas)}, {"surface", css(t.surface)}, {"well", css(t.well)}, {"ink", css(t.ink)},
        {"inkMuted", css(t.inkMuted)}, {"rule", css(t.rule)}, {"accent", css(t.accent)},
        {"onAccent", css(t.onAccent)}, {"accentWash", css(t.accentWash)}, {"bar", css(t.bar)},
        {"barInk", css(t.barInk)}, {"danger", css(t.danger)}, {"accentText", css(t.accentOnSurface())},
        {"warn", css(t.warn)}, {"warnWash", css(withAlpha(t.warn, 0.12))}, {"warnOnBar", css(t.warnOnBar())},
        {"accentOnWash", css(themeReadableAccent(t.accent, t.accentWash))},
        {"dialogBodySize", QString::number(styleOf(TextRole::dialogBody).pixelSize) + QStringLiteral("px")},
        {"touchRowHeight", QString::number(kTouchRowHeight) + QStringLiteral("px")},
        {"touchInner", QString::number(kTouchRowHeight - 16) + QStringLiteral("px")}};   // less the padding
    // Line edits, drop-downs, check boxes and radio buttons are left to the proxy style
    // (fractional outline widths, the tick's colour and a drop-down's arrow without a square
    // button are beyond a sheet): their rules here must set no box, border or background.
    QString sheet = QStringLiteral(R"(
QToolBar[appBar="true"] { background: @bar; color: @barInk; border: none; spacing: 0; padding: 0; }
QToolBar[appBar="true"] QLabel, QToolBar[appBar="true"] QToolButton { color: @barInk; background: transparent; }
QToolBar[appBar="true"] QToolButton[barBadge="true"] { color: @bar; }
QPushButton { background: @accent; color: @onAccent; border: none; border-radius: 8px; padding: 8px 24px; min-height: @touchInner; }
QPushButton:disabled { background: @well; color: @inkMuted; }
QPushButton[variant="outlined"] { background: transparent; color: @ink; border: 1px solid @rule; }
QPushButton[variant="text"] { background: transparent; color: @accentText; border: none; }
QPushButton[variant="tonal"] { background: @accentWash; color: @ink; border: none; }
QPushButton[variant="segment"] { background: transparent; color: @ink; border: 1px solid @rule; }
QPushButton[variant="segmentChosen"] { background: @accent; color: @onAccent; border: 1px solid @accent; }
QPushButton[variant="outlined"]:disabled, QPushButton[variant="text"]:disabled, QPushButton[variant="tonal"]:disabled { color: @inkMuted; }
QToolButton { color: @inkMuted; background: transparent; border: none; border-radius: 8px; padding: 4px; min-width: 40px; min-height: 40px; }
QToolButton[menuArrow="false"]::menu-indicator { image: none; width: 0; }
QLineEdit > QToolButton { min-width: 0px; min-height: 0px; padding: 0px; }
QFrame[card="true"] { background: @surface; border: 1px solid @rule; border-radius: 12px; }
QDialog, QMessageBox { background: @surface; }
QDialog[overlay="true"] { background: transparent; }
QFrame[dialogCard="true"] { background: @surface; border: none; border-radius: 28px; }
QFrame[dialogCard="true"][square="true"] { border-radius: 0; }
QFrame[planCard="true"] { border: 1px solid palette(mid); border-radius: 16px; }
QDialog QLabel, QMessageBox QLabel { color: @ink; font-size: @dialogBodySize; }
QMenu { background: @surface; color: @ink; border: 1px solid @rule; font-size: @dialogBodySize; padding: 4px 0; }
QMenu::item { height: @touchRowHeight; padding: 0 24px 0 16px; }
QMenu::item:selected { background: @accentWash; }
QMenu::separator { height: 1px; background: @rule; margin: 4px 0; }
QComboBox { color: @ink; }
QComboBox QAbstractItemView { background: @surface; color: @ink; selection-background-color: @accentWash; selection-color: @accent; }
QTabBar::tab { color: @inkMuted; background: transparent; padding: 8px 16px; min-height: 30px; border: none; border-bottom: 2px solid transparent; }
QTabBar::tab:selected { color: @accent; border-bottom: 2px solid @accent; }
QTabWidget::pane { border: none; border-top: 1px solid @rule; }
QListView, QTreeView, QTableView { background: transparent; color: @ink; border: none; }
QListView::item { min-height: @touchRowHeight; padding: 0 16px; }
QListView::item:selected, QTreeView::item:selected, QTableView::item:selected { background: @accentWash; color: @accent; }
QProgressBar { background: @well; border: none; border-radius: 2px; max-height: 4px; text-align: center; }
QProgressBar::chunk { background: @accent; border-radius: 2px; }
QToolTip { background: @ink; color: @canvas; border: none; border-radius: 6px; font-size: 13px; padding: 4px 8px; }
QPlainTextEdit[inverted="true"] { background: @ink; color: @surface; border: none; font-family: monospace; padding: 8px; }
QFrame[frameShape="4"], QFrame[frameShape="5"] { background: @rule; border: none; max-height: 1px; }
QMenu[rows="touch"]::item { height: @touchRowHeight; padding: 0 24px 0 8px; }
QMenu[rows="touch"]::icon { padding-left: 16px; }
QPushButton[variant="barText"] { background: transparent; color: @barInk; border: none; margin: 0 16px; padding: 8px 8px; }
QPushButton[variant="barSegment"] { background: transparent; color: @barInk; border: 1px solid @barInk; border-radius: 8px; padding: 8px 16px; }
QPushButton[variant="barSegmentChosen"] { background: @barInk; color: @bar; border: 1px solid @barInk; border-radius: 8px; padding: 8px 16px; }
QPushButton[tone="danger"] { background: @danger; color: @onAccent; }
QPushButton[variant="text"][tone="danger"] { background: transparent; color: @danger; }
QPushButton[variant="outlined"][tone="danger"] { background: transparent; color: @ink; border: 1px solid @danger; }
QPushButton[variant="text"][dense="true"] { padding: 8px 8px; }
QPushButton[textAlign="left"] { text-align: left; }
QPushButton[textAlign="flush"] { text-align: left; padding-left: 0; }
QPushButton[choiceCard="true"] { text-align: left; padding: 8px 16px; }
QPushButton[key="true"] { padding: 0; min-width: 62px; min-height: 62px; border-radius: 32px; }
QPushButton[variant="pill"] { background: @accentWash; color: @accentOnWash; border: 2px solid @accent; border-radius: 20px; padding: 8px 16px; margin: 4px 5px; }
QScrollArea[clear="true"], QScrollArea[clear="true"] > QWidget > QWidget { background: transparent; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 0; border: none; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; border: none; }
QScrollBar::handle:vertical { background: @rule; border-radius: 3px; min-height: 40px; margin: 2px 2px; }
QScrollBar::handle:horizontal { background: @rule; border-radius: 3px; min-width: 40px; margin: 2px 2px; }
QScrollBar::handle:hover, QScrollBar::handle:pressed { background: @inkMuted; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QLineEdit[underline="true"] { background: transparent; border: none; border-bottom: 2px solid transparent; padding: 4px 0; }
QLineEdit[underline="true"]:focus { border-bottom: 2px solid @accent; }
QLabel[chip="true"] { background: @well; color: @ink; border: 1px solid @rule; border-radius: 12px; padding: 2px 10px; }
QLabel[badge="well"] { background: @well; border-radius: 16px; }
QLineEdit[hiddenEntry="true"] { background: transparent; border: none; color: transparent; selection-background-color: transparent; selection-color: transparent; }
QDialog[camera="true"] { background: black; }
QDialog[camera="true"] QToolBar { background: black; border: none; padding: 4px 8px; }
QDialog[camera="true"] QToolBar QLabel { color: white; background: transparent; }
QDialog[camera="true"] QToolBar QToolButton { background: transparent; border: none; }
QPushButton[textAlign="left"][inset="row"] { padding-left: 12px; }
QPushButton[textAlign="left"][inset="wide"] { padding-left: 16px; }
QPushButton[variant="bare"] { background: transparent; border: none; }
QToolButton[imageViewerClose="true"] { border: none; border-radius: 24px; background: @inkMuted; }
QToolButton[step="up"], QToolButton[step="down"] { border: none; background: @accentWash; }
QToolButton[step="up"] { border-top-left-radius: 8px; border-top-right-radius: 8px; }
QToolButton[step="down"] { border-bottom-left-radius: 8px; border-bottom-right-radius: 8px; }
QToolButton[step="up"]:pressed, QToolButton[step="down"]:pressed { background: @rule; }
QFrame[card="true"][chosen="true"] { background: @accentWash; }
QFrame[outlined="true"] { border: 1px solid @rule; border-radius: 12px; }
QFrame[banner="accent"] { background: @accentWash; border: 1px solid @accent; border-radius: 8px; }
QFrame[tile="well"] { background: @well; border: 1px solid @rule; border-radius: 16px; }
QFrame[backdrop="black"] { background: black; }
QLabel[chip="outlined"] { border: 1px solid @rule; border-radius: 8px; padding: 2px 8px; }
QLabel[note="warn"] { background: @warnWash; color: @warn; border-radius: 4px; padding: 8px; }
QLabel[barNote="warn"], QToolBar[appBar="true"] QLabel[barNote="warn"] { color: @warnOnBar; margin-right: 4px; }
)");
    // Longest names first, so "@accentWash" is not taken for "@accent" + "Wash".
    QStringList names = v.keys();
    // Hash keys come in no set order. Names of equal length may land either way round, as neither
    // can be the start of the other.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // Each pass replaces every use of one name. The values are hex colours, rgba forms and pixel
    // sizes with no @ in them, so a later pass cannot alter what an earlier one put in.
    for (const QString& name : names)
        sheet.replace(u'@' + name, v.value(name));
    // The generated rules join after the replacement, so an @name inside them would not be filled
    // in. Coming last, they win over template rules of equal weight.
    return (sheet.trimmed() + u'\n' + washRules(t) + textRoleRules(t)).trimmed();
}

}  // namespace

// The tokens must not be null, as the level is read from them straight away. The pointer is stored
// too, and theme equality compares that pointer and not the colours behind it: two sets from the
// cache of buildPosTokens with equal arguments match, while a separate copy with the same colours
// does not.
PosTheme buildPosTheme(const PosTokensPtr& tokens)
{
    PosTheme theme;
    theme.tokens = tokens;
    theme.dark = isDark(tokens->level);
    theme.palette = paletteFor(*tokens);
    theme.styleSheet = styleSheetFor(*tokens);
    return theme;
}

void applyToApplication(const PosTheme& theme)
{
    // The palette goes first, so palette(mid) in the sheet already finds the new colour when the
    // widgets are polished.
    QApplication::setPalette(theme.palette);
    // Qt matches property selectors when it polishes a widget, so a widget whose variant or tone
    // changes after this has to be polished again to show it.
    qApp->setStyleSheet(theme.styleSheet);
    applyTypeRamp();   // after the sheet: a new application style drops the per-class fonts
}

// The tokens carry the exact level and are asked first. Without them only the dark flag is left,
// which cannot tell dim from dark, so the answer is then dark or light; a default PosTheme gives
// light.
BrightnessLevel levelOf(const PosTheme& theme)
{
    if (theme.tokens)
        return theme.tokens->level;
    return theme.dark ? BrightnessLevel::dark : BrightnessLevel::light;
}

}  // namespace brelvo
