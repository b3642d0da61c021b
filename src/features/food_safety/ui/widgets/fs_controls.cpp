/*
 * Builds the small widgets and wording that the food safety screens share: text labels, dialog
 * cards, category badges, record tiles, filter chips and tap rows. The free functions turn records
 * into words, statuses and colours, and the widgets call them in their constructors, so a tile's
 * text is fixed when it is built. Colours work the other way: painting code here asks
 * PosTokensContext for the current tokens on each paint and stores a key, tone or fill function
 * instead of a colour. Navigation leaves through a copied FsNav, called from click handlers.
 */
#include "features/food_safety/ui/widgets/fs_controls.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/elided_label.h"
#include "common_widgets/field_icons.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/responsive_center.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/window_overlay.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/status_rules.h"

#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>

namespace brelvo {

namespace {

// Order matters twice: categoryIconKeys lists the names in this order, and the first entry is what
// categoryIconFor falls back to. Each code is a single UTF-16 unit, since paintGlyph draws it as
// one QChar.
constexpr std::pair<const char*, char16_t> kCategoryGlyphs[] = {
    {"category", 0xe574},   {"checklist", 0xe6b1}, {"task", 0xe2e6},     {"thermostat", 0xf076},
    {"fridge", 0xeb3b},     {"fire", 0xef55},      {"kitchen", 0xeb47},  {"restaurant", 0xe56c},
    {"cleaning", 0xf0ff},   {"pest", 0xf0fa},      {"delivery", 0xe558}, {"people", 0xe7fb},
    {"science", 0xea4b},    {"warning", 0xe002},   {"event", 0xe878},    {"document", 0xe873},
    {"review", 0xe8f4},
};

// Sizes the font by the shorter side of the box, cut to a whole number, so the glyph fits a box
// that is not square. It changes the painter's font and pen and does not put them back.
void paintGlyph(QPainter& painter, char16_t glyph, const QRectF& box, const QColor& colour)
{
    painter.setFont(iconFont(int(std::min(box.width(), box.height()))));
    painter.setPen(colour);
    painter.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}

}  // namespace

// The label is made without a parent, so the caller must put it in a layout or give it one, or
// nobody deletes it. An empty key leaves the object name unset.
QLabel* fsText(const QString& words, TextRole role, TextTone tone, const QString& key)
{
    auto* label = new QLabel(words);
    setTextRole(label, role, tone);
    if (!key.isEmpty())
        label->setObjectName(key);
    return label;
}

QLabel* fsWrappedText(const QString& words, TextRole role, TextTone tone, const QString& key)
{
    QLabel* label = fsText(words, role, tone, key);
    label->setWordWrap(true);
    return label;
}

// Sets up the dialog and returns the card with its column, which so far holds just the title. The
// caller adds the body next and calls fsDialogActions last, because rows appear in the order they
// are added.
FsTitledCard fsTitledCard(QDialog* dialog, const QString& title, const QString& titleKey)
{
    dialog->setModal(true);
    dialog->setWindowTitle(title);
    QFrame* card = inWindowCard(dialog);
    // The 48 is the two side margins of 24 set below, so the content itself is at most 420 wide.
    // Change the margins and this sum together.
    card->setMaximumWidth(420 + 48);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 16);
    column->setSpacing(12);
    column->addWidget(fsWrappedText(title, TextRole::dialogTitle, TextTone::ink, titleKey));
    return {card, column};
}

// Puts both buttons at the right end of a new bottom row, the quiet one first. The layout's owner
// becomes their parent once the row is in a column that belongs to a widget.
void fsDialogActions(QVBoxLayout* column, QPushButton* quiet, QPushButton* main)
{
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    actions->addStretch(1);
    quiet->setProperty("variant", "text");
    for (QPushButton* button : {quiet, main}) {
        // Push buttons inside a QDialog are auto-default unless told otherwise, and Enter pressed
        // in a field would then click one of them.
        button->setAutoDefault(false);
        button->setMinimumHeight(48);
        actions->addWidget(button);
    }
    column->addLayout(actions);
}

// Suspends until the dialog is answered and gives true just for an explicit confirm. `extra` may
// add its own widgets between the text and the buttons; it runs while the dialog is being set up,
// before there is an answer.
QCoro::Task<bool> fsConfirm(QWidget* context, const QString& title, const std::optional<QString>& text,
                            const QString& cancel, const QString& confirm, bool danger,
                            std::function<void(AlertDialog&, QVBoxLayout&)> extra)
{
    const std::optional<bool> answer =
        co_await showAlertDialog(context, title, text, cancel, confirm, [danger, extra](AlertDialog& dialog) {
            if (danger)
                dialog.defaultButton()->setProperty("tone", QStringLiteral("danger"));
            if (extra)
                if (auto* column = qobject_cast<QVBoxLayout*>(dialog.card()->layout())) {
                    // The buttons' row stays last.
                    QLayoutItem* actions = column->takeAt(column->count() - 1);
                    // The buttons' row is out of the column at this point, so whatever `extra`
                    // appends lands above it. Without the take and put back, added fields would
                    // sit below the buttons.
                    extra(dialog, *column);
                    column->addItem(actions);
                }
        });
    // An empty answer and an answer of false both compare unequal to true, so a dialog that ends
    // without a choice counts as a refusal.
    co_return answer == true;
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The order is that of the glyph table.
const QStringList& categoryIconKeys()
{
    static const QStringList keys = [] {
        QStringList all;
        for (const auto& [name, glyph] : kCategoryGlyphs)
            all.append(QLatin1String(name));
        return all;
    }();
    return keys;
}

// Searches the table from the top with an exact, case-sensitive match. No key and an unknown key
// both end at the first entry, so moving another entry to the top changes the icon of
// uncategorised items.
char16_t categoryIconFor(const std::optional<QString>& key)
{
    if (key)
        for (const auto& [name, glyph] : kCategoryGlyphs)
            if (*key == QLatin1String(name))
                return glyph;
    return kCategoryGlyphs[0].second;
}

// Eight stored names share four theme colours: blue, purple and indigo all give the accent, green
// and teal the success colour, orange and brown the warning colour. Two categories with different
// keys can therefore look the same.
QMap<QString, QColor> categoryColors(const PosTokens& tokens)
{
    return {{QStringLiteral("blue"), tokens.accent},     {QStringLiteral("green"), tokens.success},
            {QStringLiteral("teal"), tokens.success},    {QStringLiteral("purple"), tokens.accent},
            {QStringLiteral("orange"), tokens.warn},     {QStringLiteral("brown"), tokens.warn},
            {QStringLiteral("indigo"), tokens.accent},   {QStringLiteral("grey"), tokens.inkMuted}};
}

QColor defaultCategoryColor(const PosTokens& tokens)
{
    return tokens.inkMuted;
}

// Builds the map anew on each call, so the result follows the tokens passed in. A missing or
// unknown key gives the same muted ink as "grey".
QColor categoryColorFor(const PosTokens& tokens, const std::optional<QString>& key)
{
    if (key)
        if (const QMap<QString, QColor> colours = categoryColors(tokens); colours.contains(*key))
            return colours.value(*key);
    return defaultCategoryColor(tokens);
}

// Keeps the colour's key and not the colour, which lets paintEvent look it up again after the
// theme has changed. The size is fixed, so a layout cannot stretch the circle into an oval.
CategoryAvatar::CategoryAvatar(char16_t glyph, std::optional<QString> colourKey, int size, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_colourKey(std::move(colourKey))
{
    setFixedSize(size, size);
}

void CategoryAvatar::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const QColor colour = categoryColorFor(tokens, m_colourKey);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor wash = colour;
    wash.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawEllipse(rect());
    // The glyph gets the middle 56% of the circle. At size 42 the inset is 9.24 a side, leaving
    // 23.52, and paintGlyph cuts that to a font size of 23.
    const qreal inset = width() * 0.22;
    paintGlyph(painter, m_glyph, QRectF(rect()).adjusted(inset, inset, -inset, -inset), colour);
}

// Division drops the remainder, so each step is reached only when the full unit has passed: 119
// seconds is 1 minute and reads "just now", 150 seconds reads "2 min ago", 119 minutes reads "an
// hour ago" and 120 minutes "2 hours ago". There is no unit above hours, so two days reads "48
// hours ago". A time later than `now` gives a negative count and also reads "just now".
QString agoWords(const QDateTime& at, const QDateTime& now)
{
    const qint64 micros = at.msecsTo(now) * 1000;
    const qint64 minutes = micros / 60000000;
    if (minutes < 2)
        return QStringLiteral("just now");
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral(" min ago");
    const qint64 hours = micros / 3600000000LL;
    return hours == 1 ? QStringLiteral("an hour ago") : QString::number(hours) + QStringLiteral(" hours ago");
}

// The name is trimmed first, so one made of spaces counts as missing and the sentence is worded
// without a person.
QString inProgressNote(const DraftInProgress& inProgress, const QDateTime& now)
{
    const QString name = inProgress.by.trimmed();
    if (!name.isEmpty())
        return name + QStringLiteral(" is filling this in  ·  ") + agoWords(inProgress.at, now);
    return QStringLiteral("Being filled in ") + agoWords(inProgress.at, now);
}

// Sets up a field the caller already owns and returns its clear button, which takes the object
// name of the field plus "-clear".
QAction* makeSearchField(QLineEdit* field, const QString& key, const QString& hint)
{
    field->setObjectName(key);
    field->setPlaceholderText(hint);
    field->setMinimumHeight(48);
    addFieldIcon(field, posIcon(PosIcon::search, TextTone::muted), QLineEdit::LeadingPosition);
    QAction* clear = addFieldButton(field, QLineEdit::TrailingPosition);
    clear->setObjectName(key + QStringLiteral("-clear"));
    clear->setIcon(posIcon(PosIcon::clear, TextTone::muted));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setVisible(false);
    // textChanged also fires when code sets the text, so the button follows the field however it
    // was filled. Clearing through the button empties the field, which comes back here and hides
    // the button.
    QObject::connect(field, &QLineEdit::textChanged, clear, [clear](const QString& text) { clear->setVisible(!text.isEmpty()); });
    QObject::connect(clear, &QAction::triggered, field, [field] { field->clear(); });
    return clear;
}

// The Ignored width lets a layout make the label narrower than its text, and the height-for-width
// flag makes the layout ask how tall the wrapped text is at the width it gives.
ClampedLabel::ClampedLabel(const QString& text, int lines, QWidget* parent) : QLabel(text, parent), m_lines(lines)
{
    setProperty("elides", true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Does the line breaking for both heightForWidth and paintEvent, so the room reserved and the
// lines drawn agree for the same width and font. It returns at most m_lines lines, and none for a
// width of zero or less.
QStringList ClampedLabel::linesFor(int width) const
{
    QStringList lines;
    if (width <= 0)
        return lines;
    const QFontMetrics metrics(font());
    const QString m_text = text();
    QTextLayout layout(m_text, font());
    layout.beginLayout();
    while (lines.size() < m_lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = m_text.mid(line.textStart(), line.textLength());
        // When the last permitted line does not reach the end of the text, it is replaced by all
        // the remaining text, elided to the width. With m_lines at 2 and text that needs three
        // lines, line one wraps as usual and line two holds the rest, ending in an ellipsis.
        if (lines.size() == m_lines - 1 && line.textStart() + line.textLength() < m_text.size())
            part = metrics.elidedText(m_text.mid(line.textStart()), Qt::ElideRight, width);
        lines.append(part.trimmed());
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::heightForWidth(int width) const
{
    // Counts at least one line, so the label keeps a line's height while its width is still zero.
    return int(std::max<qsizetype>(1, linesFor(width).size())) * QFontMetrics(font()).lineSpacing();
}

// Asks for the width of the whole text on one line. The height is worked out for the current width
// but never for less than 200, since a label not yet laid out may be very narrow and would ask for
// far too much height.
QSize ClampedLabel::sizeHint() const
{
    return {QFontMetrics(font()).horizontalAdvance(text()), heightForWidth(std::max(width(), 200))};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).lineSpacing()};
}

// Draws the text itself in place of QLabel, which has no limit on lines. Each line gets a strip
// one line spacing high, the same unit heightForWidth multiplies by.
void ClampedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(foregroundRole()));
    const int spacing = QFontMetrics(font()).lineSpacing();
    int y = 0;
    for (const QString& line : linesFor(width())) {
        painter.drawText(QRect(0, y, width(), spacing), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += spacing;
    }
}

// Adding the child to this panel's layout makes the panel its parent, so the panel deletes it.
// m_child is just a way to reach it.
FsSummaryPanel::FsSummaryPanel(QWidget* child, QWidget* parent) : QFrame(parent), m_child(child)
{
    setObjectName(QStringLiteral("fs-summary-panel"));
    auto* line = new QVBoxLayout(this);
    line->setContentsMargins(10, 8, 10, 8);
    line->addWidget(child);
}

void FsSummaryPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(PosTokensContext::of(this).well);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

// Takes a function from tokens to a brush, not a finished colour, so the frame takes on a new
// theme at its next paint.
FsToneFrame::FsToneFrame(Fill fill, QWidget* parent, int radius) : QFrame(parent), m_fill(std::move(fill)), m_radius(radius) {}

// An empty function is allowed and makes the frame paint nothing. The update call is needed
// because no size or child changes here to cause a repaint.
void FsToneFrame::setFill(Fill fill)
{
    m_fill = std::move(fill);
    update();
}

void FsToneFrame::paintEvent(QPaintEvent*)
{
    if (!m_fill)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill(PosTokensContext::of(this)));
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// Captures the status by value, so the returned function can be kept in a widget and run on later
// paints.
FsToneFrame::Fill toneFill(FormStatus status)
{
    return [status](const PosTokens& tokens) { return FormStatusX::style(status, tokens)->fill; };
}

// This constructor and the next one turn their kind of icon into a QIcon in the info tone and hand
// over to the third, which does all the building.
FsEmptyGuide::FsEmptyGuide(PosIcon icon, const QString& title, const QString& body, const QStringList& tips,
                           QPushButton* action, QWidget* parent)
    : FsEmptyGuide(posIcon(icon, TextTone::statusInfo), title, body, tips, action, parent)
{
}

FsEmptyGuide::FsEmptyGuide(char16_t glyph, const QString& title, const QString& body, const QStringList& tips,
                           QPushButton* action, QWidget* parent)
    : FsEmptyGuide(glyphIcon(glyph, TextTone::statusInfo), title, body, tips, action, parent)
{
}

FsEmptyGuide::FsEmptyGuide(const QIcon& icon, const QString& title, const QString& body, const QStringList& tips,
                           QPushButton* action, QWidget* parent)
    : QFrame(parent), m_title(fsText(title, TextRole::titleMedium, TextTone::ink, QStringLiteral("fs-guide-title")))
{
    setObjectName(QStringLiteral("fs-empty-guide"));
    setProperty("card", true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 24, 20, 20);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(14);
    // A radius of 22 on a badge of 44 by 44 makes the square frame a full circle, so the two
    // numbers must change together.
    auto* badge = new FsToneFrame([](const PosTokens& tokens) { return StatusToneX::solveFor(StatusTone::info, tokens)->fill; },
                                  nullptr, 22);
    badge->setFixedSize(44, 44);
    auto* badgeLine = new QHBoxLayout(badge);
    badgeLine->setContentsMargins(0, 0, 0, 0);
    badgeLine->addWidget(new IconView(icon, 24), 0, Qt::AlignCenter);
    head->addWidget(badge, 0, Qt::AlignTop);
    m_title->setWordWrap(true);
    // Sets the role again to add the DemiBold weight, which fsText has no argument for.
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    head->addWidget(m_title, 1);
    column->addLayout(head);
    column->addSpacing(14);
    QLabel* text = fsText(body, TextRole::bodyMedium, TextTone::muted, QStringLiteral("fs-guide-body"));
    text->setWordWrap(true);
    column->addWidget(text);
    if (!tips.isEmpty()) {
        column->addSpacing(14);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(8);
        for (const QString& tip : tips) {
            auto* row = new QHBoxLayout;
            row->setSpacing(10);
            auto* arrow = new IconView(posIcon(PosIcon::arrowForward, TextTone::statusInfo), 16);
            arrow->setProperty("decorative", true);
            arrow->setContentsMargins(0, 2, 0, 0);
            // Aligned to the top so that the arrow stays beside the first line when a tip wraps
            // over several.
            row->addWidget(arrow, 0, Qt::AlignTop);
            QLabel* line = fsText(tip, TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-guide-tip"));
            line->setWordWrap(true);
            row->addWidget(line, 1);
            lines->addLayout(row);
            // The tip labels share one object name, so this list, in the order shown, is what
            // tells them apart for tipTexts.
            m_tips.append(line);
        }
        column->addLayout(lines);
    }
    // The action is optional: with null there is no bottom row or spacing. Otherwise the button is
    // pushed to the right and the guide becomes its parent.
    if (action) {
        column->addSpacing(12);
        auto* end = new QHBoxLayout;
        end->addStretch(1);
        end->addWidget(action);
        column->addLayout(end);
    }
}

QStringList FsEmptyGuide::tipTexts() const
{
    QStringList texts;
    for (const QLabel* tip : m_tips)
        texts.append(tip->text());
    return texts;
}

// The order of the checks matters. A draft needs action whatever its answers say, so its values
// are not evaluated; a complete record whose form is not at hand counts as a pass; otherwise the
// form's sections are rolled up over the entry's values.
FormStatus recordStatus(const FormEntry& entry, const std::optional<FoodSafetyForm>& form)
{
    if (!entry.isComplete)
        return FormStatus::actionRequired;
    if (!form)
        return FormStatus::pass;
    return SectionStatusEvaluator::rollUpForm(form->sections, entry.fieldValues);
}

// Differs from recordStatus for drafts: both kinds are actionRequired there, while here
// draftInProgress at `now` separates "In progress" from a plain "Draft".
QString recordStatusLabel(const FormEntry& entry, const std::optional<FoodSafetyForm>& form, const QDateTime& now)
{
    if (!entry.isComplete)
        return draftInProgress(entry, now) ? QStringLiteral("In progress") : QStringLiteral("Draft");
    return FormStatusX::label(recordStatus(entry, form));
}

// The switch has no default, so a compiler can warn when a new state is left out. A value outside
// the listed states gives an empty text.
QString uploadStateLabel(SyncStatus status)
{
    switch (status) {
    case SyncStatus::pending: return QStringLiteral("Waiting to upload");
    case SyncStatus::synced: return QStringLiteral("Synced");
    case SyncStatus::syncFailed: return QStringLiteral("Upload failed");
    }
    return {};
}

// Gives a day such as "5 Mar" with fixed English months, whatever the system's language. The date
// is read in the time zone the value carries, so the caller converts first, and it must be valid
// because its month indexes the table.
QString filedOnText(const QDateTime& submittedAt)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate day = submittedAt.date();
    return QString::number(day.day()) + QLatin1Char(' ') + QLatin1String(months[day.month() - 1]);
}

// A draft being filled in shows just its progress note. Otherwise the parts are joined in order,
// as in "Ana · 14:05 · filed 5 Mar": the verifier if there is one, else the submitter, then the
// time, then the filing day for a late entry. An empty name is left out, so no stray separator
// appears.
QString recordSubtitle(const FormEntry& entry, const QString& timeText, const QDateTime& now)
{
    if (const std::optional<DraftInProgress> draft = draftInProgress(entry, now))
        return inProgressNote(*draft, now);
    const QString who = entry.verifiedBy.isEmpty() ? entry.submittedByName : entry.verifiedBy;
    QStringList parts;
    if (!who.isEmpty())
        parts.append(who);
    parts.append(timeText);
    // Lateness and the filing day both use the zone of `now`. An entry submitted on 4 March at
    // 23:30 UTC reads "filed 5 Mar" when that zone is two hours ahead.
    if (entry.isLate(now.timeZone()))
        parts.append(QStringLiteral("filed ") + filedOnText(entry.submittedAt.toTimeZone(now.timeZone())));
    return parts.join(QStringLiteral(" · "));
}

namespace {

// The category's badge, with a small mark over its lower right corner: a tick once the record
// is filed, a pencil on a draft.
class RecordAvatar : public CategoryAvatar {
public:
    RecordAvatar(char16_t glyph, std::optional<QString> colourKey, bool complete)
        : CategoryAvatar(glyph, std::move(colourKey), 42), m_complete(complete)
    {
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base class draws first, with a painter that is gone by the time it returns. Qt
        // allows one active painter on a widget, so this call must stay above the painter below.
        CategoryAvatar::paintEvent(event);
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // On the 42 wide badge the mark covers 25 to 42 both ways. The disc in the surface colour
        // cuts it out of the badge, and the 1.5 inset leaves a thin ring around a 14 wide icon.
        const QRectF mark(width() - 17, height() - 17, 17, 17);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tokens.surface);
        painter.drawEllipse(mark);
        const QColor colour = m_complete ? StatusToneX::solveFor(StatusTone::pass, tokens)->ink : tokens.inkMuted;
        paintPosIcon(painter, m_complete ? PosIcon::checkCircle : PosIcon::edit, mark.adjusted(1.5, 1.5, -1.5, -1.5),
                     colour);
    }

private:
    bool m_complete;
};

// The icon font's cloud with a line through it, with a tick, with an up arrow.
char16_t uploadGlyph(SyncStatus status)
{
    switch (status) {
    case SyncStatus::syncFailed: return 0xe2c1;
    case SyncStatus::synced: return 0xe2bf;
    case SyncStatus::pending: return 0xe2c3;
    }
    // A value outside the listed states is drawn as one still waiting.
    return 0xe2c3;
}

}  // namespace

// Works out status, tone and subtitle from the same `now`, so the pill and the words under the
// name cannot disagree about whether a draft is in progress.
ReportTile::ReportTile(const FormEntry& entry, const std::optional<FoodSafetyForm>& form, char16_t icon,
                       std::optional<QString> colourKey, const QString& timeText, const QDateTime& now, FsNav nav,
                       QWidget* parent)
    : FsCardButton(parent), m_entry(entry), m_timeText(timeText)
{
    setObjectName(QStringLiteral("fs-report-tile"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(entry.formName);
    const bool inProgress = !entry.isComplete && draftInProgress(entry, now).has_value();
    m_statusText = recordStatusLabel(entry, form, now);
    // A complete record takes the tone of its rolled-up status. A draft someone is filling in is
    // neutral, and one left lying takes the actionRequired tone even though its label says
    // "Draft".
    m_tone = entry.isComplete ? FormStatusX::tone(recordStatus(entry, form))
                              : (inProgress ? StatusTone::neutral : StatusTone::actionRequired);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new RecordAvatar(icon, std::move(colourKey), entry.isComplete), 0, Qt::AlignVCenter);
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* name = new ElidedLabel(entry.formName.isEmpty() ? QStringLiteral("Form") : entry.formName);
    setTextRole(name, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    name->setObjectName(QStringLiteral("fs-report-tile-name"));
    name->setProperty("elides", true);
    name->setMinimumWidth(40);
    // An Ignored width with a minimum of 40 makes the name give way and elide when the tile is
    // narrow, so the pill and the upload mark keep their room.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(name);
    auto* subtitle = new ElidedLabel(recordSubtitle(entry, timeText, now));
    setTextRole(subtitle, TextRole::bodySmall, TextTone::muted);
    subtitle->setObjectName(QStringLiteral("fs-report-tile-subtitle"));
    subtitle->setProperty("elides", true);
    subtitle->setMinimumWidth(40);
    subtitle->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitle = subtitle;
    column->addWidget(subtitle);
    row->addLayout(column, 1);
    const bool draftMark = !entry.isComplete;
    auto* pill = draftMark ? new StatusPill(m_tone, m_statusText, PosIcon::edit) : new StatusPill(m_tone, m_statusText);
    pill->setObjectName(QStringLiteral("fs-report-tile-status"));
    row->addWidget(pill, 0, Qt::AlignVCenter);
    const QString upload = uploadStateLabel(entry.syncStatus);
    auto* mark = new IconView(
        glyphIcon(uploadGlyph(entry.syncStatus), entry.syncStatus == SyncStatus::syncFailed ? TextTone::danger : TextTone::muted),
        16);
    mark->setObjectName(QStringLiteral("fs-report-tile-upload"));
    // The mark is an icon without words, so its meaning goes into the tooltip and the accessible
    // name. uploadText reads the tooltip back, so this must stay set.
    mark->setToolTip(upload);
    mark->setAccessibleName(upload);
    m_upload = mark;
    row->addWidget(mark, 0, Qt::AlignVCenter);
    // The handler holds its own copy of the entry, so the caller's may go away. A complete record
    // opens by its entry id and brings the entry along; a draft opens the form by its form id
    // instead.
    connect(this, &QAbstractButton::clicked, this, [nav = std::move(nav), entry] {
        if (entry.isComplete)
            nav.to(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), entry.id}}, {}, entry);
        else
            nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), entry.formId}});
    });
}

QString ReportTile::statusText() const
{
    return m_statusText;
}

QString ReportTile::uploadText() const
{
    return m_upload->toolTip();
}

QString ReportTile::subtitleText() const
{
    return m_subtitle->text();
}

// The layout is used without a check, so a subclass must install one in its constructor, before
// anything asks for a size. The card is at least 64 high.
QSize FsCardButton::sizeHint() const
{
    return layout()->sizeHint().expandedTo(QSize(0, 64));
}

// The least width is a flat 200 and not the layout's own, so wide content does not stop the card
// from shrinking.
QSize FsCardButton::minimumSizeHint() const
{
    return QSize(200, std::max(64, layout()->minimumSize().height()));
}

void FsCardButton::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tokens.rule, 1));
    // The hover look relies on subclasses setting WA_Hover, which makes Qt repaint the card when
    // the pointer enters or leaves.
    painter.setBrush(underMouse() || isDown() ? tokens.well : tokens.surface);
    // Half a pixel in on each side puts the one pixel outline on pixel centres, where it is sharp
    // and is not cut off at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

// One chip stands for a form's records of the day. A press opens the menu at once: a row for each
// record that opens it, then a separator, then a row that starts another entry of the same form.
FiledTodayChip::FiledTodayChip(const FiledTodaySummary& item, FsNav nav, QWidget* parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("fs-filed-today-chip"));
    setProperty("paintsOwnText", true);
    setProperty("menuArrow", false);
    setToolTip(QStringLiteral("Filed today"));
    setCursor(Qt::PointingHandCursor);
    const QString name = item.formName.isEmpty() ? QStringLiteral("Form") : item.formName;
    // The count is shown from two upwards, so a form filed three times reads "Fridge check  ×3"
    // and one filed once reads just its name.
    setText(item.count >= 2 ? name + QStringLiteral("  ×") + QString::number(item.count) : name);
    setMinimumHeight(48);
    setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(this);
    menu->setProperty("rows", QStringLiteral("touch"));
    for (const FiledRecord& record : item.records) {
        QString line = record.at.toString(QStringLiteral("HH:mm"));
        if (!record.by.isEmpty())
            line += QStringLiteral("\n") + record.by;
        QAction* open = menu->addAction(posIcon(PosIcon::description, TextTone::muted), line);
        open->setData(record.entryId);
        // Copies the id, because the loop's record is a reference into `item`, which need not
        // outlive the constructor.
        connect(open, &QAction::triggered, this, [nav, id = record.entryId] {
            nav.to(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), id}});
        });
    }
    menu->addSeparator();
    QAction* another = menu->addAction(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("File another ") + name);
    // Marks this row's data as something other than an entry id, which is what the rows above
    // carry.
    another->setData(QStringLiteral("__new__"));
    connect(another, &QAction::triggered, this, [nav, formId = item.formId] {
        nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), formId}});
    });
    setMenu(menu);
}

// The 56 covers what paintEvent keeps clear of text, 36 on the left and 14 on the right, with 6 to
// spare. Widen those insets and this must grow too, or the name is cut.
QSize FiledTodayChip::sizeHint() const
{
    // From the font it is drawn in now, which a larger type may have grown since.
    return {QFontMetrics(font()).horizontalAdvance(text()) + 56, 48};
}

// The same as the preferred size, so a layout will not squeeze the chip below its text, which is
// drawn without eliding.
QSize FiledTodayChip::minimumSizeHint() const
{
    return sizeHint();
}

// Lists the rows in menu order with "-" for the separator. A record's row may hold a line break
// between its time and the person's name.
QStringList FiledTodayChip::menuTexts() const
{
    QStringList texts;
    for (const QAction* action : menu()->actions())
        texts.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

void FiledTodayChip::paintEvent(QPaintEvent*)
{
    const PosTokens& tokens = PosTokensContext::of(this);
    const auto style = FormStatusX::style(FormStatus::pass, tokens);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pill is drawn 6 in from top and bottom, so it looks 36 high while the whole 48 takes the
    // tap. Half its height as the radius makes the ends round.
    const QRectF chip = QRectF(rect()).adjusted(0, 6, 0, -6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style->fill);
    painter.drawRoundedRect(chip, chip.height() / 2, chip.height() / 2);
    // The tick runs from 12 to 28 from the left, and the text starts at 36, which leaves a gap of
    // 8.
    paintPosIcon(painter, PosIcon::check, QRectF(chip.left() + 12, chip.center().y() - 8, 16, 16), style->ink);
    painter.setFont(font());
    painter.setPen(style->text);
    painter.drawText(chip.adjusted(36, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

FsTapRow::FsTapRow(QWidget* parent) : QAbstractButton(parent)
{
    // A layout asks the row's own layout for its height: the floor is set here.
    setMinimumHeight(48);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// A row with no layout yet is 48 square, and a layout can enlarge that but not reduce it.
QSize FsTapRow::sizeHint() const
{
    return layout() ? layout()->sizeHint().expandedTo(QSize(48, 48)) : QSize(48, 48);
}

QSize FsTapRow::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize().expandedTo(QSize(48, 48)) : QSize(48, 48);
}

// Lets the row's content decide: a layout holding wrapped text is asked for its height at a width,
// and other rows are placed by their size hints.
bool FsTapRow::hasHeightForWidth() const
{
    return layout() && layout()->hasHeightForWidth();
}

// Grows with text that wraps at this width and never falls below the 48 floor, also when the row
// has no layout.
int FsTapRow::heightForWidth(int width) const
{
    return std::max(48, layout() ? layout()->totalHeightForWidth(width) : 48);
}

// The tone also says whether the row looks tappable: with none, the pointer is a plain arrow and
// paintEvent draws nothing. The cursor is all that changes, so clicks still come through.
void FsTapRow::setWash(std::optional<TextTone> tone, int radius)
{
    m_wash = tone;
    m_radius = radius;
    setCursor(tone ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FsTapRow::paintEvent(QPaintEvent*)
{
    // At rest the row is fully transparent. The wash needs both a tone and a pointer over the row
    // or a press on it.
    if (!m_wash || (!underMouse() && !isDown()))
        return;
    QColor wash = colourOf(*m_wash, PosTokensContext::of(this));
    wash.setAlphaF(0.06);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(wash);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// The whole row and its Open button lead to the same place. A click on the button is taken by the
// button and does not reach the row behind it, so one tap navigates once.
CheckByHandRow::CheckByHandRow(FsNav nav, QWidget* parent) : FsCardButton(parent), m_open(new QPushButton(QStringLiteral("Open")))
{
    setObjectName(QStringLiteral("fs-check-by-hand"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(QStringLiteral("Check by hand"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    auto* icon = new IconView(posIcon(PosIcon::thermostat, TextTone::muted), 24);
    icon->setProperty("decorative", true);
    row->addWidget(icon, 0, Qt::AlignVCenter);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    QLabel* title = fsText(QStringLiteral("Check by hand"), TextRole::titleMedium, TextTone::ink,
                           QStringLiteral("fs-check-by-hand-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    title->setWordWrap(true);
    words->addWidget(title);
    QLabel* line = fsText(QStringLiteral("Fridge temperatures, one fridge at a time"), TextRole::bodySmall, TextTone::muted,
                          QStringLiteral("fs-check-by-hand-line"));
    line->setWordWrap(true);
    words->addWidget(line);
    row->addLayout(words, 1);
    m_open->setObjectName(QStringLiteral("fs-check-by-hand-open"));
    m_open->setProperty("variant", QStringLiteral("text"));
    m_open->setMinimumHeight(48);
    row->addWidget(m_open, 0, Qt::AlignVCenter);
    const auto openChecks = [nav = std::move(nav)] { nav.to(QStringLiteral("foodSafetyQuickChecks")); };
    connect(this, &QAbstractButton::clicked, this, openChecks);
    connect(m_open, &QPushButton::clicked, this, openChecks);
}

// ---- the category filter chips ----

CategoryChips::CategoryChips(QLayout* layout, std::function<void(const std::optional<QString>&)> pick)
    : m_widgets(layout), m_pick(std::move(pick))
{
}

// Makes the row of chips match the list. m_widgets supplies a widget per key, and the loop below
// then sets label, icon and check mark on each, so a chip's looks do not depend on when it was
// made.
void CategoryChips::set(const QList<CategoryChip>& chips, const std::optional<QString>& chosen)
{
    QStringList keys;
    for (const CategoryChip& chip : chips)
        keys.append(chip.key);
    m_widgets.set(keys, [this](const QString& key) {
        auto* chip = new PosChip(QString());
        chip->setObjectName(key);
        chip->setCheckable(true);
        chip->setShowsTick(false);
        // The handler captures the key and looks the value up at the time of the click, so it
        // picks the value from the latest call. A key no longer listed does nothing. It also
        // captures `this`, so this object must live as long as its chips can be clicked.
        QObject::connect(chip, &PosChip::clicked, chip, [this, key] {
            if (m_values.contains(key))
                m_pick(m_values.value(key));
        });
        return chip;
    });
    m_values.clear();
    for (const CategoryChip& each : chips) {
        // When a key appears twice, the first chip wins and later ones are skipped, so they cannot
        // overwrite its label or value.
        if (m_values.contains(each.key))
            continue;
        m_values.insert(each.key, each.value);
        PosChip* chip = m_widgets.widget(each.key);
        chip->setText(each.label);
        chip->setIcon(each.icon);
        chip->setChecked(chosen == each.value);
    }
}

// Moves the check mark without touching labels or the set of chips. A checkable chip toggles
// itself when tapped, so setting each one from `chosen` also restores a chip that was tapped while
// already chosen.
void CategoryChips::choose(const std::optional<QString>& chosen)
{
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (PosChip* chip = m_widgets.widget(it.key()))
            chip->setChecked(it.value() == chosen);
}

QStringList CategoryChips::texts() const
{
    QStringList texts;
    for (const PosChip* chip : chips())
        texts.append(chip->text());
    return texts;
}

}  // namespace brelvo
