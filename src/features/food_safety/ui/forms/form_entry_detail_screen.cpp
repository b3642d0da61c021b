/*
 * Shows one stored form entry as a page and turns its JSON field values into text. Changes in the
 * entry, the forms or the linked corrective actions all end in rebuild(), which reads a fresh
 * FormEntryDetailView and hands it to page(), where a new widget tree is built from the header
 * down to the amendments. The free functions that format values need no widgets, and they fall
 * back to plain text when a value does not have the JSON type its field suggests. m_record and
 * m_form hold what the last build read, and the menu and removal actions work from them. Label
 * pointers and linked lookups belong to the current page only, so page() resets them before it
 * builds. Deleting and removing media run as coroutines that must check for cancellation after
 * each wait before they touch the screen.
 */
#include "features/food_safety/ui/forms/form_entry_detail_screen.h"

#include "base/clock_provider.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/app_bar_frame.h"
#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/glyph_icon.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_icon.h"
#include "common_widgets/tap_area.h"
#include "core/app_tasks.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/food_safety_media_service.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/services/status_rules.h"
#include "features/food_safety/ui/attachment_view_hooks.h"
#include "features/food_safety/ui/attachment_views.h"
#include "routing/screen_names.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace brelvo {

namespace {

// Stands for an absent or blank value on the page; the amendment lines say "(blank)" instead.
const QString kDash = QStringLiteral("—");
// Indexed by month() - 1, so March, month 3, is entry 2. The names stay English whatever the
// locale.
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr char16_t kLinkGlyph = 0xe157;
constexpr char16_t kCopyAllGlyph = 0xe2bc;
constexpr char16_t kCloudDoneGlyph = 0xe2bf;
constexpr char16_t kDetailEditGlyph = 0xe745;
constexpr char16_t kPhotoGlyph = 0xe410;
constexpr char16_t kCloudSyncGlyph = 0xe627;

// The page's texts wrap.
QLabel* text(const QString& words, TextRole role, TextTone tone, const QString& key = {})
{
    QLabel* label = fsText(words, role, tone, key);
    label->setWordWrap(true);
    return label;
}

QLabel* sectionTitle(const QString& title)
{
    QLabel* label = text(title, TextRole::titleMedium, TextTone::accent, QStringLiteral("fs-detail-section"));
    // font() gives a const reference, so the font is copied, changed and set back; the same steps
    // recur below for bold, italic and underlined texts.
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A status tone's icon, painted in its ink.
class StatusGlyph : public QWidget {
public:
    StatusGlyph(FormStatus status, int size) : m_status(status) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The style is looked up at each paint from the tokens in force for this widget, so only
        // the status is stored and no colour can go stale here.
        const auto style = FormStatusX::style(m_status, PosTokensContext::of(this));
        paintStatusIcon(painter, style->icon, QRectF(rect()), style->ink);
    }

private:
    FormStatus m_status;
};

// Writes day and month without leading zeros: 5 March 2024 gives "5/3/2024", whereas
// detailDateTime() would write "05/03/2024".
QString dayMonthYear(const QDate& day)
{
    return QStringLiteral("%1/%2/%3").arg(day.day()).arg(day.month()).arg(day.year());
}

// Blank means undefined, null or a string of nothing but white space. A 0, a false and an empty
// array are not blank, so amendedValueText() has to treat the empty array on its own.
bool isBlankText(const QJsonValue& value)
{
    return value.isUndefined() || value.isNull() || (value.isString() && value.toString().trimmed().isEmpty());
}

}  // namespace

// Writes any JSON value as text by its JSON type, calling itself for the items of arrays and
// objects. It is the fallback of the other formatters, so it has to give something for every type;
// null and undefined both read "null", which is why callers that want a dash test for absence
// first.
QString defaultText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QStringLiteral("null");
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // The variant tells whether the number is held as an integer. Those are written through
        // toLongLong(), so 5 reads "5", and large ones do not pass through a double and lose
        // digits.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong || number.typeId() == QMetaType::Int)
            return QString::number(number.toLongLong());
        const double d = value.toDouble();
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3".
        QString written = QString::number(d, 'g', 15);
        // A double whose rounded text has neither point nor exponent gets ".0", so
        // 2.9999999999999996, rounded to "3", reads "3.0". Infinity and NaN are left out, as ".0"
        // after their names would make no sense.
        if (std::isfinite(d) && !written.contains(u'.') && !written.contains(u'e'))
            written += QStringLiteral(".0");
        return written;
    }
    case QJsonValue::String: return value.toString();
    case QJsonValue::Array: {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(defaultText(item));
        return QStringLiteral("[") + items.join(QStringLiteral(", ")) + QStringLiteral("]");
    }
    case QJsonValue::Object: {
        QStringList items;
        const QJsonObject object = value.toObject();
        // QJsonObject keeps its keys sorted, so the text does not depend on insertion order: b = 1
        // and a = [true] give "{a: [true], b: 1}".
        for (auto it = object.begin(); it != object.end(); ++it)
            items.append(it.key() + QStringLiteral(": ") + defaultText(it.value()));
        return QStringLiteral("{") + items.join(QStringLiteral(", ")) + QStringLiteral("}");
    }
    }
    return {};
}

// Formats a stored ISO text as "dd/MM/yyyy", with "HH:mm" after it if asked. A text with an offset
// is shown in UTC and not in the clock's zone, so "2024-03-05T23:30:00-02:00" reads "06/03/2024
// 01:30", a day later than written. A text without a zone mark keeps the time as written. Anything
// but a non-empty string gives the dash.
QString formatIsoValue(const QJsonValue& value, bool withTime)
{
    if (!value.isString() || value.toString().isEmpty())
        return kDash;
    const QString stored = value.toString();
    // The formats are tried in turn, with milliseconds first. A text that none of them accepts is
    // returned unchanged, so the reader still sees what was stored.
    QDateTime time = QDateTime::fromString(stored, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(stored, Qt::ISODate);
    if (!time.isValid()) {
        const QDate day = QDate::fromString(stored, Qt::ISODate);
        if (!day.isValid())
            return stored;
        // A bare date gets midnight in local time, which keeps it out of the UTC conversion below
        // and so keeps its day.
        time = QDateTime(day, QTime(0, 0));
    }
    // A text with a zone mark reads as the UTC time it names.
    if (time.timeSpec() != Qt::LocalTime)
        time = time.toUTC();
    const QString date = time.toString(QStringLiteral("dd/MM/yyyy"));
    return withTime ? date + QStringLiteral(" ") + time.toString(QStringLiteral("HH:mm")) : date;
}

// Gives the text of a field that valueView() does not draw with a widget of its own. Absent values
// leave early with the dash, so the cases below only see values that exist; a value of an
// unexpected JSON type is passed to defaultText() and not dropped.
QString fieldValueText(const FormElement& field, const FormEntry& entry)
{
    const QJsonValue value = entry.fieldValues.value(field.id);
    if (value.isUndefined() || value.isNull())
        return kDash;
    // Turns a text of only white space into the dash, while a text with content keeps its own
    // spacing.
    const auto plain = [](const QString& words) { return words.trimmed().isEmpty() ? kDash : words; };
    switch (field.type) {
    case FieldType::number: {
        const QString number = defaultText(value);
        // The unit follows whatever was stored, number or text: 12 with the unit "kg" reads "12
        // kg". A field with no unit, or an empty one, shows the bare value.
        return field.unit && !field.unit->isEmpty() ? number + QStringLiteral(" ") + *field.unit : number;
    }
    // The degree sign is added only to real JSON numbers: 4.5 reads "4.5 °C", while a stored text
    // such as "n/a" stays as it is.
    case FieldType::temperature: return value.isDouble() ? defaultText(value) + QStringLiteral(" °C") : defaultText(value);
    case FieldType::multiSelect: {
        // A single value stored where a list is expected is shown as it is; an empty list gives
        // the dash.
        if (!value.isArray())
            return defaultText(value);
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(defaultText(item));
        return items.isEmpty() ? kDash : items.join(QStringLiteral(", "));
    }
    case FieldType::yesNo:
    case FieldType::checkbox:
        if (value.isBool())
            return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
        return defaultText(value);
    case FieldType::datetime: return formatIsoValue(value, true);
    case FieldType::date: return formatIsoValue(value, false);
    case FieldType::staffRef:
        // The entry carries only the submitter's name, so only that id can be turned into a name;
        // a reference to anybody else shows the stored value.
        if (value.isString() && value.toString() == entry.submittedByUserId)
            return entry.submittedByName;
        return defaultText(value);
    case FieldType::text:
    case FieldType::dropdown:
    default: return plain(defaultText(value));
    }
}

// The counterpart of fieldValueText() for one cell of a repeatable row. Only temperature has its
// own treatment; other types go through defaultText(), and undefined, null and white space give
// the dash.
QString rowValueText(const FormElement& rowField, const QJsonValue& value)
{
    if (value.isUndefined() || value.isNull() || defaultText(value).trimmed().isEmpty())
        return kDash;
    if (rowField.type == FieldType::temperature && value.isDouble())
        return defaultText(value) + QStringLiteral(" °C");
    return defaultText(value);
}

// Describes one side of a change, old or new. The field is absent when the form has no element
// with the changed id, and the value is then judged by its JSON type alone. The order of the tests
// matters: images come first, as their stored objects would otherwise be written out or read
// "(updated)".
QString amendedValueText(const std::optional<FormElement>& field, const QJsonValue& value)
{
    if (field && field->type == FieldType::image) {
        const qsizetype photos = MediaRef::itemsIn(value).size();
        if (photos == 0)
            return QStringLiteral("(blank)");
        return photos == 1 ? QStringLiteral("1 photo") : QString::number(photos) + QStringLiteral(" photos");
    }
    if (isBlankText(value))
        return QStringLiteral("(blank)");
    // Lists are joined without the brackets of defaultText(), so ["A", "B"] reads "A, B". An empty
    // list counts as blank here, since isBlankText() lets it through.
    if (value.isArray()) {
        QStringList items;
        for (const QJsonValue& item : value.toArray())
            items.append(defaultText(item));
        return items.isEmpty() ? QStringLiteral("(blank)") : items.join(QStringLiteral(", "));
    }
    // An object has no short readable form, so the line only tells that it changed.
    if (value.isObject())
        return QStringLiteral("(updated)");
    if (value.isBool())
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    return defaultText(value);
}

// Writes the time in the zone it already carries, as in "05/03/2024 at 14:30"; any conversion is
// up to the caller.
QString detailDateTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" at ") + time.toString(QStringLiteral("HH:mm"));
}

// Gives "1 required field left empty" for 1 and "2 required fields left empty" for 2.
QString missingFieldsTitle(int count)
{
    return QStringLiteral("%1 required %2 left empty").arg(count).arg(count == 1 ? QStringLiteral("field") : QStringLiteral("fields"));
}

// Decides from the stored JSON alone, because it is used for values that have no shown field to
// give their type. Besides attachments, one item with a text thumbnail is enough, whatever the
// other items are.
bool looksLikeMedia(const QJsonValue& value)
{
    if (MediaRef::isAttachmentValue(value))
        return true;
    for (const QJsonObject& item : MediaRef::itemsIn(value))
        if (item.value(mediaKeys::thumbnail).isString())
            return true;
    return false;
}

// Returns a copy of the values without one media item, or nothing when the position is out of
// range, so a caller can tell "not there" from a change. The position counts in the list that
// MediaRef::itemsIn() gives, and the widgets' remove actions count the same way. The map passed in
// is not changed.
std::optional<QJsonObject> valuesWithoutMedia(const QJsonObject& values, const QString& key, int position)
{
    QList<QJsonObject> items = MediaRef::itemsIn(values.value(key));
    if (position < 0 || position >= items.size())
        return std::nullopt;
    items.removeAt(position);
    QJsonObject changed = values;
    if (items.isEmpty()) {
        // Removing the last item stores null and keeps the key. isBlankText() and fieldValueText()
        // read null as no value, whereas isBlankText() would not count an empty array as blank.
        changed.insert(key, QJsonValue::Null);
    } else {
        QJsonArray left;
        for (const QJsonObject& item : items)
            left.append(item);
        changed.insert(key, left);
    }
    return changed;
}

// Builds the parts that stay for the life of the screen: the bar, its menu, the scroll area and an
// empty slot. What changes with the record goes into the slot through m_page. The container is
// kept by reference and must outlive the screen.
FormEntryDetailScreen::FormEntryDetailScreen(ProviderContainer& container, QString entryId,
                                             std::optional<FormEntry> handed, std::function<QWidget*(QWidget*)> leading,
                                             FsNav nav, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_entryId(std::move(entryId)),
      m_handed(std::move(handed)),
      m_nav(std::move(nav)),
      m_menuButton(
          iconButton(PosIcon::moreVert, QStringLiteral("Menu"), QStringLiteral("fs-detail-menu"), TextTone::barInk)),
      m_menu(new QMenu(this)),
      m_consumer(container),
      m_linked(container),
      m_tasks(logFailureTo(lcFoodSafety(), "FormEntryDetailScreen"))
{
    setObjectName(screens::formEntryDetailScreen);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The leading widget is optional; an empty function must not be called, so it is tested first.
    m_bar = new AppBarFrame(leading ? leading(this) : nullptr, QStringLiteral("Record"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    m_menu->setProperty("rows", QStringLiteral("touch"));
    connect(m_menu->addAction(posIcon(PosIcon::edit, TextTone::ink), QStringLiteral("Edit record")), &QAction::triggered, this,
            [this] { edit(); });
    connect(m_menu->addAction(glyphIcon(kCopyAllGlyph, TextTone::ink), QStringLiteral("Copy to new record")),
            &QAction::triggered, this, [this] { copy(); });
    connect(m_menu->addAction(posIcon(PosIcon::trash, TextTone::danger), QStringLiteral("Delete")), &QAction::triggered, this,
            [this] { remove(); });
    m_menuButton->setProperty("menuArrow", false);
    // InstantPopup opens the menu as soon as the button is pressed, since the button has no action
    // of its own.
    m_menuButton->setPopupMode(QToolButton::InstantPopup);
    m_menuButton->setMenu(m_menu);
    m_bar->addTrailing(m_menuButton);
    page->addWidget(m_bar);
    QScrollArea* area = clearScrollArea(QStringLiteral("fs-detail-scroll"), Qt::Vertical);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The slot is a layout of its own so that m_page can fill it without touching the stretch
    // below, which keeps a short page at the top.
    auto* pageSlot = new QVBoxLayout;
    pageSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(pageSlot);
    column->addStretch(1);
    m_page = std::make_unique<KeyedLooks<QWidget, FormEntryDetailView>>(pageSlot);
    area->setWidget(new FsContentWidth(content, 600, QMargins(12, 12, 12, 24)));
    page->addWidget(area, 1);
    // The watches come last because rebuild() uses the bar, the menu button and m_page. The
    // callbacks ignore the value they are given: build() reads everything again, so the page comes
    // from one reading and not from pieces of several.
    m_consumer.watch(entryByIdProvider(m_entryId), [this](const auto&) { rebuild(); });
    m_consumer.watch(formsProvider, [this](const auto&) { rebuild(); });
    m_consumer.watch(correctiveActionsForProvider(m_entryId), [this](const auto&) { rebuild(); });
}

FormEntryDetailScreen::~FormEntryDetailScreen() = default;

// This and the three accessors below read the labels of the current page. page() clears the
// pointers first, so an empty result means that the page has no such label.
QString FormEntryDetailScreen::statusLabel() const
{
    return m_status ? m_status->text() : QString();
}

// The texts come in the order in which header() adds its lines, starting with who completed the
// record and ending with the sync state.
QStringList FormEntryDetailScreen::metaTexts() const
{
    QStringList texts;
    for (const QLabel* line : m_meta)
        texts.append(line->text());
    return texts;
}

QString FormEntryDetailScreen::missingTitle() const
{
    return m_missing ? m_missing->text() : QString();
}

QString FormEntryDetailScreen::correctiveTitle() const
{
    return m_corrective ? m_corrective->text() : QString();
}

void FormEntryDetailScreen::rebuild()
{
    // Reading a lookup for the first time may answer at once, inside a build: build once more after.
    if (m_building) {
        // Only a flag is set, so several requests during one build lead to a single further build.
        m_again = true;
        return;
    }
    m_building = true;
    do {
        // Cleared before the build and not after it; otherwise a request that arrives during the
        // build would be lost.
        m_again = false;
        build();
    } while (m_again);
    m_building = false;
}

void FormEntryDetailScreen::build()
{
    const FormEntryDetailView view = FormEntryDetailView::read(m_container, m_entryId, m_handed);
    // The record and the form are kept before the page is made, since showRecord() and the
    // amendment tiles read m_form, and the menu and media actions start from m_record.
    m_record = view.entry;
    m_form = view.form;
    m_bar->setTitle(view.entry ? view.entry->formName : QStringLiteral("Record"));
    // The menu acts on a record, so it is hidden while loading and when nothing was found; its
    // actions still test m_record themselves.
    m_menuButton->setVisible(view.shown == FormEntryDetailView::Shown::record);
    m_shown = view.shown == FormEntryDetailView::Shown::loading    ? QStringLiteral("loading")
              : view.shown == FormEntryDetailView::Shown::notFound ? QStringLiteral("notFound")
                                                                   : QStringLiteral("record");
    // The key is the same for every view, so the slot holds a single page whichever state it
    // shows.
    m_page->set(
        {view}, [](const FormEntryDetailView&) { return QStringLiteral("page"); },
        [this](const FormEntryDetailView& shown) { return page(shown); });
}

// Makes a new widget tree for one view: a spinner, a "not found" text or the record. The tree has
// no parent yet when it is returned, and the caller places it in the slot.
QWidget* FormEntryDetailScreen::page(const FormEntryDetailView& view)
{
    // header() and the banners set only the pointers of what they build. Without this reset, a
    // page without a banner would leave its pointer on a label of the page before.
    m_status = nullptr;
    m_meta.clear();
    m_missing = nullptr;
    m_corrective = nullptr;
    // The callbacks of linkedView() hold plain pointers to widgets of the previous page, so their
    // watches must end before new ones are added.
    m_linked.clear();
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    switch (view.shown) {
    case FormEntryDetailView::Shown::loading:
        column->addWidget(new ProgressSpinner(36, m_container.read(clockProvider)), 0, Qt::AlignCenter);
        break;
    case FormEntryDetailView::Shown::notFound: {
        QLabel* none = text(QStringLiteral("Record not found."), TextRole::bodyLarge, TextTone::muted,
                            QStringLiteral("fs-detail-not-found"));
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none);
        break;
    }
    case FormEntryDetailView::Shown::record: showRecord(view, column); break;
    }
    return page;
}

// Adds the blocks from top to bottom: header, banners, fields by section, media that no field
// shows, amendments. view.entry must hold a value, which page() relies on for the record state.
void FormEntryDetailScreen::showRecord(const FormEntryDetailView& view, QVBoxLayout* column)
{
    const FormEntry& entry = *view.entry;
    const QList<FormElement>& missing = view.missing;
    column->addWidget(header(entry, view.status));
    if (!missing.isEmpty())
        column->addWidget(missingBanner(entry, missing));
    if (view.failed)
        column->addWidget(correctiveBanner(view));

    // Collects the ids whose values are on the page; whatever media is left under other keys is
    // listed under "Attachments" further down.
    QSet<QString> shownIds;
    QSet<QString> missingIds;
    for (const FormElement& field : missing)
        missingIds.insert(field.id);
    if (m_form) {
        for (const FormSection& section : m_form->sections) {
            QList<FormElement> visible;
            // A field can depend on the values of others, so visibility is judged against the
            // values of this entry.
            for (const FormElement& field : section.elements)
                if (field.isVisibleGiven(entry.fieldValues))
                    visible.append(field);
            // A section without a visible field is skipped as a whole, so no title stands alone.
            if (visible.isEmpty())
                continue;
            if (!section.title.isEmpty())
                column->addWidget(sectionTitle(section.title));
            for (const FormElement& field : visible) {
                // Only visible fields count as shown. Media stored under a field that is now
                // hidden, or no longer in the form, therefore still turns up under "Attachments".
                shownIds.insert(field.id);
                column->addWidget(fieldView(field, entry, missingIds.contains(field.id)));
            }
        }
    } else {
        // Without the form every key is written out as raw text, so all of them count as shown and
        // no "Attachments" section follows.
        for (auto it = entry.fieldValues.begin(); it != entry.fieldValues.end(); ++it)
            shownIds.insert(it.key());
        if (entry.fieldValues.isEmpty()) {
            column->addWidget(text(QStringLiteral("This entry has no recorded values."), TextRole::bodyMedium,
                                   TextTone::muted, QStringLiteral("fs-detail-raw-none")));
        } else {
            column->addWidget(text(QStringLiteral("Form layout unavailable — showing raw values."), TextRole::bodySmall,
                                   TextTone::muted, QStringLiteral("fs-detail-raw-note")));
            for (auto it = entry.fieldValues.begin(); it != entry.fieldValues.end(); ++it)
                column->addWidget(text(it.key() + QStringLiteral(": ") + defaultText(it.value()), TextRole::bodyMedium,
                                       TextTone::ink, QStringLiteral("fs-detail-raw")));
        }
    }

    // Media that no shown field displays.
    QList<QPair<QString, QJsonValue>> loose;
    for (auto it = entry.fieldValues.begin(); it != entry.fieldValues.end(); ++it)
        if (!shownIds.contains(it.key()) && looksLikeMedia(it.value()))
            loose.append({it.key(), it.value()});
    if (!loose.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("Attachments")));
        for (const auto& [key, value] : loose) {
            const QList<QJsonObject> items = MediaRef::itemsIn(value);
            // The index is handed on as the position for removeMedia(), which counts in the same
            // itemsIn() list, so items must not be filtered or sorted here. Key and index are
            // copied into the callbacks, as the list is gone when a button is clicked.
            for (int i = 0; i < items.size(); ++i) {
                if (items[i].value(mediaKeys::kind).toString() == QLatin1String("attachment"))
                    column->addWidget(attachmentValueWidget(m_container, items[i], [this, key = key, i] {
                        removeMedia(key, i, QStringLiteral("attachment"));
                    }));
                else
                    column->addWidget(imageView(items[i], [this, key = key, i] { removeMedia(key, i); }));
            }
        }
    }
    if (!entry.amendments.isEmpty()) {
        column->addWidget(sectionTitle(QStringLiteral("Amendments")));
        for (const EntryAmendment& amendment : entry.amendments)
            column->addWidget(amendmentTile(amendment, m_form));
    }
}

// Builds the coloured block with the status and the lines about who, when and sync state. Frame,
// icon and text all take their colour from the same status.
QWidget* FormEntryDetailScreen::header(const FormEntry& entry, FormStatus status)
{
    auto* box = new FsToneFrame(toneFill(status));
    box->setObjectName(QStringLiteral("fs-detail-header"));
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(new StatusGlyph(status, 22));
    const TextTone tone = textToneOf(FormStatusX::tone(status));
    // An incomplete entry reads "Draft" in place of its status label, while its colour and icon
    // still follow the status.
    m_status = text(entry.isComplete ? FormStatusX::label(status) : QStringLiteral("Draft"), TextRole::titleMedium, tone,
                    QStringLiteral("fs-detail-status"));
    QFont bold = m_status->font();
    bold.setBold(true);
    m_status->setFont(bold);
    top->addWidget(m_status, 1);
    column->addLayout(top);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    // Adds one line with an icon and also notes it in m_meta, so the order of the calls is the
    // order of metaTexts(). It captures local variables by reference and must not be kept beyond
    // this method.
    const auto meta = [&](const QIcon& icon, const QString& words) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* view = new IconView(icon, 16);
        view->setProperty("decorative", true);
        row->addWidget(view, 0, Qt::AlignTop);
        QLabel* line = text(words, TextRole::bodySmall, tone, QStringLiteral("fs-detail-meta"));
        row->addWidget(line, 1);
        m_meta.append(line);
        column->addLayout(row);
    };
    // The verifier's name is preferred; the submitter's is used only when there is none.
    meta(posIcon(PosIcon::personOutline, tone),
         QStringLiteral("Completed by ") + (entry.verifiedBy.isEmpty() ? entry.submittedByName : entry.verifiedBy));
    // A late entry has two dates. One for 4 March filed on 5 March at 09:10 shows "For 04/03/2024"
    // and then "Filed late, on 05/03/2024 at 09:10"; an entry that is not late shows only when it
    // was submitted.
    const bool late = entry.isLate(zone);
    if (late)
        meta(posIcon(PosIcon::timeClock, tone),
             QStringLiteral("For ") + entry.coveredAt().toTimeZone(zone).toString(QStringLiteral("dd/MM/yyyy")));
    else
        meta(posIcon(PosIcon::timeClock, tone), detailDateTime(entry.submittedAt));
    if (late)
        meta(posIcon(PosIcon::history, tone), QStringLiteral("Filed late, on ") + detailDateTime(entry.submittedAt));
    if (entry.editedAt)
        meta(posIcon(PosIcon::edit, tone), QStringLiteral("Edited ") + detailDateTime(*entry.editedAt));
    // There is no default case, so a sync status added to the enum gets no line until it has a
    // case here.
    switch (entry.syncStatus) {
    case SyncStatus::pending: meta(posIcon(PosIcon::cloudUpload, tone), QStringLiteral("Pending sync")); break;
    case SyncStatus::synced: meta(glyphIcon(kCloudDoneGlyph, tone), QStringLiteral("Synced")); break;
    case SyncStatus::syncFailed: meta(posIcon(PosIcon::cloudOff, tone), QStringLiteral("Sync failed")); break;
    }
    return box;
}

// Names the required fields left empty and offers to fill them in. The caller leaves it out when
// the list is empty, so the count is at least 1.
QWidget* FormEntryDetailScreen::missingBanner(const FormEntry& entry, const QList<FormElement>& missing)
{
    auto* card = new FsToneFrame(toneFill(FormStatus::actionRequired));
    card->setObjectName(QStringLiteral("fs-detail-missing"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new StatusGlyph(FormStatus::actionRequired, 22), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    m_missing = text(missingFieldsTitle(int(missing.size())), TextRole::titleMedium, TextTone::statusActionRequired,
                     QStringLiteral("fs-detail-missing-title"));
    QFont bold = m_missing->font();
    bold.setBold(true);
    m_missing->setFont(bold);
    words->addWidget(m_missing);
    QStringList labels;
    for (const FormElement& field : missing)
        labels.append(field.label);
    words->addWidget(text(labels.join(QStringLiteral(", ")), TextRole::bodySmall, TextTone::statusActionRequired,
                          QStringLiteral("fs-detail-missing-fields")));
    row->addLayout(words, 1);
    auto* fill = new QPushButton(missing.size() == 1 ? QStringLiteral("Fill it in") : QStringLiteral("Fill them in"));
    fill->setObjectName(QStringLiteral("fs-detail-fill-in"));
    fill->setProperty("variant", QStringLiteral("tonal"));
    // The entry is captured by value, because the reference is valid only during this call. The
    // whole entry goes along with the navigation, as it does in edit().
    connect(fill, &QPushButton::clicked, this, [this, entry] {
        m_nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), entry.formId}}, {}, entry);
    });
    row->addWidget(fill, 0, Qt::AlignVCenter);
    return card;
}

// Has two looks, chosen by whether a corrective action is filed. Without one it is drawn as failed
// and may offer a button to file one; with at least one it is drawn as passed and links to each of
// them.
QWidget* FormEntryDetailScreen::correctiveBanner(const FormEntryDetailView& view)
{
    const FormEntry& entry = *view.entry;
    const QStringList& failed = view.failedChecks;
    const QList<FormEntry>& filed = view.correctiveActions;
    const FormStatus look = filed.isEmpty() ? FormStatus::fail : FormStatus::pass;
    auto* card = new FsToneFrame(toneFill(look));
    card->setObjectName(QStringLiteral("fs-detail-corrective"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 12, 12);
    row->setSpacing(10);
    row->addWidget(new StatusGlyph(look, 22), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    const TextTone tone = look == FormStatus::pass ? TextTone::statusPass : TextTone::statusFail;
    // The first that applies wins: an action is filed, the failed checks are known by name, or
    // neither. With "Fridge 1" and "Freezer" failed and nothing filed, the title is "Fridge 1,
    // Freezer did not pass".
    m_corrective = text(!filed.isEmpty()     ? QStringLiteral("Corrective action filed")
                        : !failed.isEmpty() ? failed.join(QStringLiteral(", ")) + QStringLiteral(" did not pass")
                                            : QStringLiteral("A check did not pass"),
                        TextRole::titleMedium, tone, QStringLiteral("fs-detail-corrective-title"));
    QFont bold = m_corrective->font();
    bold.setBold(true);
    m_corrective->setFont(bold);
    words->addWidget(m_corrective);
    const QTimeZone zone = m_container.read(clockProvider).timeZone();
    if (!filed.isEmpty()) {
        for (const FormEntry& action : filed) {
            // The covered moment is moved to the clock's zone before its date is taken, since near
            // midnight the day can differ. An action for 5 March reads "Spill report · 5 Mar",
            // with the submitter's name added if there is one.
            const QDate day = action.coveredAt().toTimeZone(zone).date();
            QString line = action.formName + QStringLiteral(" · ") + QString::number(day.day()) + QStringLiteral(" ")
                           + QString::fromLatin1(kMonthNames[day.month() - 1]);
            if (!action.submittedByName.isEmpty())
                line += QStringLiteral(" · ") + action.submittedByName;
            auto* link = new QPushButton(line);
            link->setObjectName(QStringLiteral("fs-detail-corrective-link"));
            link->setProperty("variant", QStringLiteral("text"));
            QFont underlined = link->font();
            underlined.setUnderline(true);
            link->setFont(underlined);
            // Only the id is copied into the callback; the loop's reference does not last until
            // the click.
            connect(link, &QPushButton::clicked, this, [this, id = action.id] {
                m_nav.to(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), id}});
            });
            words->addWidget(link, 0, Qt::AlignLeft);
        }
    } else {
        words->addWidget(text(QStringLiteral("A corrective action is expected for this."), TextRole::bodySmall, tone));
    }
    row->addLayout(words, 1);
    // The button needs both: nothing filed yet and a known form to file with. The id of this entry
    // travels as "linkEntry" beside the form's id.
    if (filed.isEmpty() && view.correctiveFormId) {
        auto* file = new QPushButton(QStringLiteral("File corrective action"));
        file->setObjectName(QStringLiteral("fs-detail-file-corrective"));
        file->setProperty("variant", QStringLiteral("tonal"));
        connect(file, &QPushButton::clicked, this, [this, formId = *view.correctiveFormId, id = entry.id] {
            m_nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), formId}},
                     {{QStringLiteral("linkEntry"), id}});
        });
        row->addWidget(file, 0, Qt::AlignVCenter);
    }
    return card;
}

// Puts the label above the value. Two kinds of field never reach valueView(): info fields, which
// are only a label, and missing ones, which get a pill in place of the value.
QWidget* FormEntryDetailScreen::fieldView(const FormElement& field, const FormEntry& entry, bool missing)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("fs-field-") + field.id);
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // An info field holds no answer, so its label in italics is all there is to show.
    if (field.type == FieldType::info) {
        QLabel* label = text(field.label, TextRole::bodyMedium, TextTone::muted, QStringLiteral("fs-field-label"));
        QFont italic = label->font();
        italic.setItalic(true);
        label->setFont(italic);
        column->addWidget(label);
        return view;
    }
    column->addWidget(text(field.label, TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-field-label")));
    if (missing) {
        auto* pill = new FsToneFrame(toneFill(FormStatus::actionRequired), nullptr, 8);
        auto* line = new QHBoxLayout(pill);
        line->setContentsMargins(8, 3, 8, 3);
        QLabel* words = text(QStringLiteral("Not filled in"), TextRole::labelSmall, TextTone::statusActionRequired,
                             QStringLiteral("fs-field-value"));
        QFont bold = words->font();
        bold.setBold(true);
        words->setFont(bold);
        line->addWidget(words);
        column->addWidget(pill, 0, Qt::AlignLeft);
        return view;
    }
    column->addWidget(valueView(field, entry));
    return view;
}

// Chooses a widget for media, rows and linked records; all other types go to fieldValueText(). An
// absent value usually becomes the dash, but an attachment's value is passed on as it is, and
// attachmentValueWidget() decides what to show.
QWidget* FormEntryDetailScreen::valueView(const FormElement& field, const FormEntry& entry)
{
    const QJsonValue value = entry.fieldValues.value(field.id);
    const auto plainValue = [](const QString& words) {
        return text(words, TextRole::bodyLarge, TextTone::ink, QStringLiteral("fs-field-value"));
    };
    const bool absent = value.isUndefined() || value.isNull();
    switch (field.type) {
    case FieldType::image: {
        const QList<QJsonObject> items = MediaRef::itemsIn(value);
        if (items.isEmpty())
            return plainValue(kDash);
        auto* group = new QWidget;
        auto* flow = new FlowLayout(8, 8, group);
        // Position i in itemsIn() identifies the photo for removal, and the field's id is copied
        // as the key, since the field does not outlive this call.
        for (int i = 0; i < items.size(); ++i)
            flow->addWidget(imageView(items[i], [this, key = field.id, i] { removeMedia(key, i); }));
        return group;
    }
    case FieldType::signature:
        if (absent)
            return plainValue(kDash);
        // The empty function tells imageView() to leave out the remove button, so a signature
        // cannot be removed here.
        return imageView(value, {});
    case FieldType::attachment:
        // An attachment field is treated as holding one item, so the position to remove is 0.
        return attachmentValueWidget(m_container, value,
                                     [this, key = field.id] { removeMedia(key, 0, QStringLiteral("attachment")); });
    case FieldType::repeatableRow: return rowsView(field, value);
    case FieldType::entryRef:
        if (value.isString() && !value.toString().isEmpty())
            return linkedView(value.toString());
        return plainValue(kDash);
    default: return plainValue(fieldValueText(field, entry));
    }
}

// Draws one stored picture from its map. Each entry of the map is taken only if it is a string and
// otherwise stays unset, so damaged data leads to a placeholder and not to a wrong path. An empty
// onRemove means no remove button.
QWidget* FormEntryDetailScreen::imageView(const QJsonValue& item, std::function<void()> onRemove)
{
    if (!item.isObject())
        return text(kDash, TextRole::bodyLarge, TextTone::ink, QStringLiteral("fs-field-value"));
    const QJsonObject map = item.toObject();
    const std::optional<QString> thumbnail =
        map.value(mediaKeys::thumbnail).isString() ? std::optional(map.value(mediaKeys::thumbnail).toString()) : std::nullopt;
    const std::optional<QString> key =
        map.value(mediaKeys::s3Key).isString() ? std::optional(map.value(mediaKeys::s3Key).toString()) : std::nullopt;
    const std::optional<QString> path =
        map.value(mediaKeys::localPath).isString() ? std::optional(map.value(mediaKeys::localPath).toString()) : std::nullopt;
    const QImage picture = thumbnailImage(thumbnail);
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("fs-image-value"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    // With no picture to draw, the view ends at the placeholder: the thumbnail, the remove button
    // and the upload line all belong to the branch below.
    if (picture.isNull()) {
        auto* placeholder = new IconView(glyphIcon(kPhotoGlyph, TextTone::muted), 48);
        placeholder->setObjectName(QStringLiteral("fs-image-placeholder"));
        column->addWidget(placeholder);
        return view;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    // Scales until the shorter side is 96 and then keeps the top left square. A 400 by 200 picture
    // becomes 192 by 96, of which the left half is shown; a 200 by 400 one keeps its top half.
    const QPixmap square = QPixmap::fromImage(picture.scaled(96, 96, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                                  .copy(0, 0, 96, 96));
    // The keys and the thumbnail are copied into the callback, as the map is gone by the time of a
    // tap. The task runs in m_tasks, the scope of this screen.
    auto* thumb = new TapArea([this, key, path, thumbnail] {
        m_tasks.start(showFullScreenImage(m_container, this, key, path, thumbnail));
    });
    thumb->setObjectName(QStringLiteral("fs-image-thumb"));
    thumb->setFixedSize(96, 96);
    auto* shown = new QLabel(thumb);
    shown->setPixmap(square);
    shown->setFixedSize(96, 96);
    // The label covers the whole tap area, so it has to let mouse events through or the tap would
    // never arrive.
    shown->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(thumb);
    if (onRemove) {
        QToolButton* remove = iconButton(PosIcon::trash, QStringLiteral("Remove photo"), QStringLiteral("fs-remove-photo"),
                                         TextTone::danger);
        connect(remove, &QToolButton::clicked, this, onRemove);
        row->addWidget(remove, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    column->addLayout(row);
    // Without a storage key the picture is known only locally, and the line below it says that it
    // is still uploading.
    if (!key) {
        auto* line = new QHBoxLayout;
        line->setSpacing(4);
        auto* sync = new IconView(glyphIcon(kCloudSyncGlyph, TextTone::muted), 14);
        sync->setProperty("decorative", true);
        line->addWidget(sync);
        line->addWidget(text(QStringLiteral("Uploading…"), TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-image-uploading")));
        line->addStretch(1);
        column->addLayout(line);
    }
    return view;
}

// Shows a reference to another entry. The plain text and the link are both created at once, and
// the lookup's answer decides which is visible, so a result that comes later needs no new page.
QWidget* FormEntryDetailScreen::linkedView(const QString& entryId)
{
    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("fs-linked-record"));
    auto* line = new QVBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel* unknown =
        text(QStringLiteral("Linked record"), TextRole::bodyLarge, TextTone::ink, QStringLiteral("fs-field-value"));
    line->addWidget(unknown);
    auto* link = new QPushButton;
    link->setObjectName(QStringLiteral("fs-linked-record-link"));
    link->setProperty("variant", QStringLiteral("text"));
    link->setIcon(glyphIcon(kLinkGlyph, TextTone::accent));
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    link->hide();
    line->addWidget(link, 0, Qt::AlignLeft);
    // The id is shared between the lookup, which writes it, and the click, which reads it. The
    // link stays hidden until an entry is found, so a click finds the id filled in.
    auto opens = std::make_shared<QString>();
    // With holder as the context, the connection ends together with this widget.
    connect(link, &QPushButton::clicked, holder, [this, opens] {
        m_nav.to(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), *opens}});
    });
    const auto fill = [this, unknown, link, opens](const AsyncValue<std::optional<FormEntry>>& value) {
        // Two things can be absent: the pointer, when there is no value yet, and the optional
        // inside it, when the entry does not exist. Either way the plain text stays, and only
        // afterwards is the double dereference allowed.
        const auto* found = value.latestValue();
        const bool known = found && *found;
        unknown->setVisible(!known);
        link->setVisible(known);
        if (!known)
            return;
        const FormEntry& linked = **found;
        const QDate day = linked.coveredAt().toTimeZone(m_container.read(clockProvider).timeZone()).date();
        link->setText(linked.formName + QStringLiteral(" · ") + dayMonthYear(day));
        *opens = linked.id;
    };
    // Kept in m_linked and not in m_consumer, because it belongs to the page and is dropped by the
    // next page() call.
    m_linked.watch(entryByIdProvider(entryId), fill);
    return holder;
}

// Draws one card for each row of a repeatable field. Array items that are not objects are dropped
// before numbering, so an object, a null and an object give "Row 1" and "Row 2". With nothing
// left, the dash is shown.
QWidget* FormEntryDetailScreen::rowsView(const FormElement& field, const QJsonValue& value)
{
    QList<QJsonObject> rows;
    if (value.isArray())
        for (const QJsonValue& row : value.toArray())
            if (row.isObject())
                rows.append(row.toObject());
    if (rows.isEmpty())
        return text(kDash, TextRole::bodyLarge, TextTone::ink, QStringLiteral("fs-field-value"));
    auto* holder = new QWidget;
    auto* column = new QVBoxLayout(holder);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (int i = 0; i < rows.size(); ++i) {
        auto* card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("fs-row-card"));
        auto* lines = new QVBoxLayout(card);
        lines->setContentsMargins(12, 8, 12, 8);
        lines->setSpacing(2);
        QLabel* heading = text(QStringLiteral("Row %1").arg(i + 1), TextRole::labelLarge, TextTone::ink, QStringLiteral("fs-row-heading"));
        lines->addWidget(heading);
        // The lines follow the form's columns and not the stored keys: a column without a value
        // reads as the dash, and a stored key without a column is not shown. A field without row
        // elements gives cards with only a heading.
        for (const FormElement& sub : field.rowElements.value_or(QList<FormElement>{}))
            lines->addWidget(text(sub.label + QStringLiteral(": ") + rowValueText(sub, rows[i].value(sub.id)),
                                  TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-row-line")));
        column->addWidget(card);
    }
    return holder;
}

// Shows one change of the record: when, by whom, each field's old and new value, and the reason.
// It uses the form as it is now, which may lack a field that was changed then.
QWidget* FormEntryDetailScreen::amendmentTile(const EntryAmendment& amendment, const std::optional<FoodSafetyForm>& form)
{
    auto* card = new QFrame;
    card->setProperty("card", true);
    card->setObjectName(QStringLiteral("fs-amendment"));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* icon = new IconView(glyphIcon(kDetailEditGlyph, TextTone::muted), 18);
    icon->setProperty("decorative", true);
    top->addWidget(icon);
    const QDateTime at = amendment.at.toTimeZone(m_container.read(clockProvider).timeZone());
    QString when = dayMonthYear(at.date()) + QStringLiteral(" ") + at.toString(QStringLiteral("HH:mm"));
    if (!amendment.byName.isEmpty())
        when += QStringLiteral(" · ") + amendment.byName;
    top->addWidget(text(when, TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-amendment-when")), 1);
    if (amendment.hadFailure())
        top->addWidget(text(QStringLiteral("was an exception"), TextRole::bodySmall, TextTone::muted,
                            QStringLiteral("fs-amendment-exception")));
    column->addLayout(top);
    const QList<FormElement> elements = form ? form->allElements() : QList<FormElement>{};
    for (const auto& [id, change] : amendment.changes) {
        std::optional<FormElement> field;
        for (const FormElement& element : elements)
            if (element.id == id)
                field = element;
        // A field that the form does not have is named by its raw id. A change from 9 to 4 in
        // "Fridge" reads "Fridge: 9 → 4".
        column->addWidget(text((field ? field->label : id) + QStringLiteral(": ") + amendedValueText(field, change.from)
                                   + QStringLiteral(" → ") + amendedValueText(field, change.to),
                               TextRole::bodyMedium, TextTone::ink, QStringLiteral("fs-amendment-change")));
    }
    QLabel* reason = text(QStringLiteral("Reason: ") + amendment.reason, TextRole::bodySmall, TextTone::muted,
                          QStringLiteral("fs-amendment-reason"));
    QFont italic = reason->font();
    italic.setItalic(true);
    reason->setFont(italic);
    column->addWidget(reason);
    return card;
}

// Opens the form with the whole record handed over, so it edits this entry; copy() below passes
// only the id as "copyFrom" and no entry.
void FormEntryDetailScreen::edit()
{
    if (m_record)
        m_nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), m_record->formId}}, {}, *m_record);
}

void FormEntryDetailScreen::copy()
{
    if (m_record)
        m_nav.to(QStringLiteral("foodSafetyFormEntry"), {{QStringLiteral("formId"), m_record->formId}},
                 {{QStringLiteral("copyFrom"), m_record->id}});
}

void FormEntryDetailScreen::remove()
{
    if (m_record)
        m_tasks.start(runDelete(*m_record));
}

// Asks, deletes and leaves the page. The entry is taken by value, because m_record can be replaced
// by a rebuild while the question is open, and what is deleted must be what the question named.
QCoro::Task<void> FormEntryDetailScreen::runDelete(FormEntry entry)
{
    // The token and the container reference are taken before the first wait. After a wait the
    // screen may be gone, so the token is tested before any member is used.
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const bool yes = co_await fsConfirm(
        this, QStringLiteral("Delete record?"),
        QStringLiteral("This permanently removes the \"%1\" record. This cannot be undone.").arg(entry.formName),
        QStringLiteral("Cancel"), QStringLiteral("Delete"), true);
    if (!yes || alive.isCancelled())
        co_return;
    // The failure is only noted here and handled after the token test, since showing the message
    // needs the screen.
    std::exception_ptr failure;
    try {
        co_await container.read(formServiceProvider).deleteEntry(entry);
    } catch (...) {
        failure = std::current_exception();
    }
    // Leaving the page does not take back a deletion; only the message or the step back is
    // skipped.
    if (alive.isCancelled())
        co_return;
    if (failure) {
        SnackBar::showOn(this, QStringLiteral("Could not delete — check your connection and try again."), SnackBar::Tone::danger)
            ->lastFor(std::chrono::seconds(4), container.read(clockProvider));
        co_return;
    }
    // Reached only after success. A failed deletion keeps the page open, so the user can try
    // again.
    m_nav.pop();
}

// The coroutine takes key and noun by value, since the button whose callback owns them can go when
// the page is rebuilt during the question.
void FormEntryDetailScreen::removeMedia(const QString& key, int position, const QString& noun)
{
    m_tasks.start(runRemoveMedia(key, position, noun));
}

QCoro::Task<void> FormEntryDetailScreen::runRemoveMedia(QString key, int position, QString noun)
{
    if (!m_record)
        co_return;
    // The items as they were when the button was clicked; after the question they show whether the
    // position still means the same item.
    const QList<QJsonObject> before = MediaRef::itemsIn(m_record->fieldValues.value(key));
    if (position < 0 || position >= before.size())
        co_return;
    const CancellationToken alive = m_tasks.token();
    ProviderContainer& container = m_container;
    const bool yes = co_await fsConfirm(
        this, QStringLiteral("Remove %1?").arg(noun),
        QStringLiteral("This deletes the %1 from this record, including the synced copy. This cannot be undone.").arg(noun),
        QStringLiteral("Cancel"), QStringLiteral("Remove"), true);
    // m_record is tested again because a rebuild during the question may have left the screen
    // without one.
    if (!yes || alive.isCancelled() || !m_record)
        co_return;
    // The record as it is now: it may have changed while the question was open.
    const FormEntry current = *m_record;
    const QList<QJsonObject> items = MediaRef::itemsIn(current.fieldValues.value(key));
    const std::optional<QJsonObject> values = valuesWithoutMedia(current.fieldValues, key, position);
    // Stops if the position is gone or now holds another item. Say B is to be removed at position
    // 1 of A, B, C; if A disappears meanwhile, position 1 holds C, which differs from B, and
    // nothing is removed.
    if (!values || items.value(position) != before.value(position))
        co_return;
    // The position is within range, as values would be empty otherwise.
    const QJsonObject removed = items[position];
    // The removal is stored whatever the page does meanwhile: it runs in the app's scope, which
    // lives as long as the container.
    TaskScope& app = container.read(appTasksProvider);
    // The task gets copies of the entry, the form and the removed item, and touches no member of
    // the screen. The entry is marked as pending, because its new values are not synced yet.
    app.start([&container, entry = current.copyWith({.fieldValues = *values, .syncStatus = SyncStatus::pending}),
               form = m_form, removed](CancellationToken appAlive) -> QCoro::Task<void> {
        const QString entryId = entry.id;
        // The record is saved before the photo is deleted. If saving throws, the photo is left
        // alone, so the stored record does not point to a deleted one.
        co_await container.read(formServiceProvider).saveEntry(entry, form);
        if (appAlive.isCancelled())
            co_return;
        co_await container.read(foodSafetyMediaServiceProvider).deletePhoto(entryId, removed);
        if (appAlive.isCancelled())
            co_return;
        // Makes the entry's lookup read again, so that a screen watching it can show the record
        // without the item. This comes last, after both changes are done.
        container.invalidate(entryByIdProvider(entryId));
    });
}

}  // namespace brelvo
