/*
 * Builds the widgets that scheduling screens share: a tappable row showing a label and a value, an
 * email list input with its error line, and a card listing the week's scheduled items by day. The
 * week flows downwards: setWeek turns each day into a look, a keyed list makes a WeekDayRow from
 * it, and the row makes a WeekItem for each entry. weekItemDone is the one rule for what counts as
 * done, used both for the looks and for the rows. The widgets are fed by their callers; taps go
 * back through a callback, and email errors through a return value.
 */
#include "features/food_safety/ui/scheduling/scheduling_parts.h"

#include "common_widgets/field_icons.h"
#include "common_widgets/setup_dialog_frame.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/day_key.h"
#include "features/food_safety/model/email_list.h"
#include "features/food_safety/model/form_status.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "utils/date_extensions.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QPainter>

#include <algorithm>

namespace brelvo {

namespace {

constexpr char16_t kPencilGlyph = 0xe3c9;
constexpr char16_t kDoneGlyph = 0xe86c;
constexpr char16_t kFollowUpGlyph = 0xe16e;
constexpr char16_t kOpenGlyph = 0xe836;
constexpr char16_t kWeekGlyph = 0xefe8;

}  // namespace

// The callback may be empty; the row then still takes focus and clicks but does nothing with them.
// The parts are named from the key: "when" gives "when", "when-label" and "when-value".
PickerRow::PickerRow(PosIcon icon, const QString& label, const QString& value, std::function<void()> onTap,
                     const QString& key, QWidget* parent)
    : QWidget(parent), m_label(new QLabel(label)), m_value(new QLabel(value)), m_onTap(std::move(onTap))
{
    setObjectName(key);
    // A plain QWidget takes no focus by default. Without this the keyboard handler below would get
    // no keys and the focus outline would not appear.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(12);
    auto* front = new IconView(posIcon(icon, TextTone::muted), 20);
    front->setProperty("decorative", true);
    row->addWidget(front);
    auto* words = new QVBoxLayout;
    words->setSpacing(0);
    m_label->setObjectName(key + QStringLiteral("-label"));
    setTextRole(m_label, TextRole::labelMedium, TextTone::muted);
    m_value->setObjectName(key + QStringLiteral("-value"));
    setTextRole(m_value, TextRole::bodyLarge, TextTone::ink);
    words->addWidget(m_label);
    words->addWidget(m_value);
    // The labels were added to a layout that had no widget yet; joining it to the row's layout is
    // what makes them children of this widget, which then owns them.
    row->addLayout(words, 1);
    row->addWidget(new ToneGlyph(kPencilGlyph, 16, [](const PosTokens& tokens) { return tokens.inkMuted; }));
}

void PickerRow::setLabel(const QString& label)
{
    m_label->setText(label);
    // The accessible name was copied from the label at construction, so it has to be changed
    // together with the text.
    setAccessibleName(label);
}

void PickerRow::setValue(const QString& value)
{
    m_value->setText(value);
}

QString PickerRow::label() const
{
    return m_label->text();
}

QString PickerRow::value() const
{
    return m_value->text();
}

QSize PickerRow::sizeHint() const
{
    // expandedTo takes the larger value in each dimension: a layout hint of 210 x 40 becomes 210 x
    // 56, so a short row keeps its height and a long value still gets its width.
    return QWidget::sizeHint().expandedTo(QSize(160, 56));
}

QSize PickerRow::minimumSizeHint() const
{
    return QWidget::minimumSizeHint().expandedTo(QSize(120, 56));
}

void PickerRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const PosTokens& tokens = PosTokensContext::of(this);
    // QWidget repaints on focus changes when it has a focus policy, so reading hasFocus() here is
    // enough to keep the outline current.
    painter.setPen(QPen(hasFocus() ? tokens.accent : tokens.rule, hasFocus() ? 1.6 : 1));
    painter.setBrush(Qt::NoBrush);
    // The inset of 1 leaves room for the pen, which is centred on the path: at width 1.6 it
    // reaches 0.8 outwards and would be clipped at the widget's edge otherwise.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
}

void PickerRow::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press keeps it from passing to the parent and makes this row receive the
    // matching release.
    event->accept();
}

void PickerRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Fires on release inside the row, so a press can be called off by dragging away before
    // letting go.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
        m_onTap();
}

void PickerRow::keyPressEvent(QKeyEvent* event)
{
    // A handled key stops here, so Return doesn't also reach a surrounding dialog and press its
    // default button. With no callback, these keys go on to the base class like any other.
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_onTap) {
        m_onTap();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The box comes back without a parent: the caller must put it in a layout or delete it. The field
// and the message are children of the box and go with it.
EmailListField emailListField(const QString& label, const QString& key, const QString& text, const QString& note,
                              bool icon)
{
    EmailListField list;
    list.box = new QWidget;
    auto* column = new QVBoxLayout(list.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(setupFieldLabel(label));
    list.field = new QLineEdit(text);
    list.field->setObjectName(key);
    list.field->setPlaceholderText(QStringLiteral("e.g. manager@example.com, chef@example.com"));
    // These are hints for input methods, not a filter, so the text still has to go through
    // checkEmailList.
    list.field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    if (icon)
        addFieldIcon(list.field, posIcon(PosIcon::email, TextTone::muted), QLineEdit::LeadingPosition);
    column->addWidget(list.field);
    list.message = new QLabel;
    list.message->setObjectName(key + QStringLiteral("-error"));
    list.message->setWordWrap(true);
    setTextRole(list.message, TextRole::bodySmall, TextTone::danger);
    // Hidden explicitly, so showing the box doesn't reveal it; checkEmailList decides from then
    // on.
    list.message->hide();
    column->addWidget(list.message);
    auto* hint = new QLabel(note);
    hint->setWordWrap(true);
    setTextRole(hint, TextRole::bodySmall, TextTone::muted);
    column->addWidget(hint);
    return list;
}

// Updates the message and the field's error look, and returns true when no bad address was found.
// Just the first bad one is named: for foo the line reads "foo" is not a valid email address. A
// later good check clears both again.
bool checkEmailList(const EmailListField& list)
{
    const std::optional<QString> bad = firstInvalidEmail(list.field->text());
    list.message->setText(bad ? QStringLiteral("\"") + *bad + QStringLiteral("\" is not a valid email address") : QString());
    list.message->setVisible(bad.has_value());
    list.field->setProperty("error", bad.has_value());
    // A changed dynamic property doesn't restyle a widget by itself; unpolish and polish make the
    // style sheet rules apply again.
    list.field->style()->unpolish(list.field);
    list.field->style()->polish(list.field);
    return !bad;
}

// An item is done when all its forms are among the filed ids: with forms A and B, filed {A} leaves
// it open and {A, B, C} completes it.
bool weekItemDone(const ScheduleItem& item, const QDateTime& dayStart, const QSet<QString>& filedFormIds,
                  const QDateTime& now)
{
    // A day that has not begun can't be done, whatever is filed. The empty check is needed because
    // all_of is true for an empty range, which would mark an item without forms as done.
    if (now < dayStart || item.formIds.isEmpty())
        return false;
    return std::all_of(item.formIds.begin(), item.formIds.end(),
                       [&](const QString& id) { return filedFormIds.contains(id); });
}

WeekItem::WeekItem(const ScheduleItem& item, bool done, bool isPast, QWidget* parent)
    : QWidget(parent), m_done(done), m_title(new QLabel(item.title))
{
    setObjectName(QStringLiteral("week-item"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // Done wins over follow-up, so a finished follow-up shows the done glyph. The title colour
    // follows the same order: done first, then past or not.
    const char16_t glyph = done ? kDoneGlyph : (item.isFollowUp ? kFollowUpGlyph : kOpenGlyph);
    TokenColour colour =
        done ? TokenColour([](const PosTokens& tokens) { return FormStatusX::style(FormStatus::pass, tokens)->text; })
             : TokenColour([](const PosTokens& tokens) { return tokens.inkMuted; });
    auto* icon = new ToneGlyph(glyph, 13, std::move(colour));
    icon->setObjectName(done ? QStringLiteral("week-item-done") : QStringLiteral("week-item-open"));
    icon->setProperty("decorative", true);
    row->addWidget(icon);
    m_title->setObjectName(QStringLiteral("week-item-title"));
    setTextRole(m_title, TextRole::bodySmall, done ? TextTone::statusPass : (isPast ? TextTone::muted : TextTone::ink));
    row->addWidget(m_title);
}

QString WeekItem::titleText() const
{
    return m_title->text();
}

WeekDayRow::WeekDayRow(const ScheduleDay& day, bool isToday, bool isPast, const QSet<QString>& filedFormIds,
                       const QDateTime& now, QWidget* parent)
    : QWidget(parent), m_day(new QLabel(formatDate(day.day, QStringLiteral("EEE d"))))
{
    setObjectName(QStringLiteral("week-day-") + dayKey(day.day));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    row->setSpacing(0);
    m_day->setObjectName(QStringLiteral("week-day-label"));
    // A fixed width makes the items start at the same x in all rows, whatever the length of the
    // day text.
    m_day->setFixedWidth(64);
    if (isToday)
        setTextRole(m_day, TextRole::bodyMedium, TextTone::accent, QFont::Bold);
    else
        setTextRole(m_day, TextRole::bodyMedium, isPast ? TextTone::muted : TextTone::ink, QFont::Medium);
    row->addWidget(m_day, 0, Qt::AlignTop);
    if (day.items.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("—"));
        none->setObjectName(QStringLiteral("week-day-none"));
        setTextRole(none, TextRole::bodySmall, TextTone::muted);
        row->addWidget(none, 1, Qt::AlignTop);
        // An empty day ends with the dash, and m_items stays empty.
        return;
    }
    auto* items = new QWidget;
    auto* flow = new FlowLayout(10, 2, items);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ScheduleItem& item : day.items) {
        auto* shown = new WeekItem(item, weekItemDone(item, day.day, filedFormIds, now), isPast);
        flow->addWidget(shown);
        m_items.append(shown);
    }
    row->addWidget(items, 1, Qt::AlignTop);
}

QString WeekDayRow::dayText() const
{
    return m_day->text();
}

// m_days is made without a parent because outer is this widget's own layout; it gets its place
// when added to the card's column below.
WeekView::WeekView(QWidget* parent) : QWidget(parent), m_days(new QVBoxLayout)
{
    setObjectName(QStringLiteral("schedule-week"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* icon = new ToneGlyph(kWeekGlyph, 20, [](const PosTokens& tokens) { return tokens.accentOnSurface(); });
    icon->setProperty("decorative", true);
    head->addWidget(icon);
    auto* title = new QLabel(QStringLiteral("This week"));
    title->setObjectName(QStringLiteral("schedule-week-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    head->addWidget(title, 1);
    column->addLayout(head);
    m_days->setContentsMargins(0, 0, 0, 0);
    m_days->setSpacing(0);
    m_rows = std::make_unique<KeyedLooks<WeekDayRow, DayLook>>(m_days);
    column->addLayout(m_days);
    outer->addWidget(card);
    // Hidden until setWeek finds at least one item.
    setVisible(false);
}

WeekView::~WeekView() = default;

// Replaces the whole week. With no item on any day the card hides and the list of looks stays
// empty; otherwise days without items get a row too.
void WeekView::setWeek(const QList<ScheduleDay>& week, const FiledByDay& filed, const QDateTime& now)
{
    const bool anyItem =
        std::any_of(week.begin(), week.end(), [](const ScheduleDay& day) { return !day.items.isEmpty(); });
    setVisible(anyItem);
    const QDateTime today = startOfDay(now);
    QList<DayLook> looks;
    if (anyItem) {
        for (const ScheduleDay& day : week) {
            DayLook look{.key = dayKey(day.day),
                         .day = day,
                         .isToday = day.day.date() == today.date(),
                         .isPast = day.day.date() < today.date()};
            // A day with no entry gives an empty set, so none of its items count as done.
            look.filed = filed.value(look.key);
            for (const ScheduleItem& item : day.items)
                look.done.append(weekItemDone(item, day.day, look.filed, now));
            looks.append(std::move(look));
        }
    }
    m_rows->set(looks, &DayLook::key, [&](const DayLook& look) {
        return new WeekDayRow(look.day, look.isToday, look.isPast, look.filed, now);
    });
}

}  // namespace brelvo
