// A repeatable field: a small table staff grow row by row, each row answering the field's
// sub-fields. The rows live in the answer as a list of maps; the typed sub-fields' texts live in
// the screen's text editors under their row keys, which follow a row when one before it goes.

#include "base/async/task_scope.h"
#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/day_picker_dialog.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/small_controls.h"
#include "common_widgets/time_of_day_picker.h"
#include "core/theme/text_role.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/services/form_answers.h"
#include "features/food_safety/ui/form_editor_parts.h"
#include "features/food_safety/ui/temperature_input_field.h"
#include "utils/error_logger.h"
#include "utils/log_categories.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// Tells the sub-fields whose text is also kept by the host under a row key from those that live
// only in the row's map. Adding, dropping and moving texts must all agree on this split.
bool typed(FieldType type)
{
    return type == FieldType::text || type == FieldType::number || type == FieldType::temperature;
}

// An empty or unreadable text gives an invalid time, which the caller has to check. setTimeZone
// keeps the clock reading and replaces the zone, so 14:30 stays 14:30 rather than being shifted.
QDateTime readDateTime(const QString& text, const QTimeZone& zone)
{
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
    if (time.isValid())
        time.setTimeZone(zone);
    return time;
}

// The host's stored list is the one source of rows. Each change reads it through rows(), alters
// the copy and stores it whole; adding, removing and picking a date then call refresh(), while
// typing does not, since the box already shows the text.
class RepeatableRowsEditor : public FieldEditor {
public:
    RepeatableRowsEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : FieldEditor(host, field, parent), m_tasks([](std::exception_ptr failure) {
              qCWarning(lcFoodSafety).noquote() << ErrorLogger::errorText(failure);
          })
    {
        auto* column = editorColumn(this, 8);
        column->addWidget(inputLabel(fieldLabel(field), this));
        if (field.helpText && !field.helpText->isEmpty()) {
            auto* help = noteLabel(*field.helpText);
            help->setObjectName(QStringLiteral("form-field-help"));
            column->addWidget(help);
        }
        auto* cards = new QVBoxLayout;
        cards->setSpacing(8);
        column->addLayout(cards);
        m_cards.emplace(cards);
        m_add = new QPushButton(posIcon(PosIcon::add, TextTone::accent), QStringLiteral("Add row"), this);
        m_add->setObjectName(QStringLiteral("form-row-add"));
        m_add->setProperty("variant", QStringLiteral("outlined"));
        connect(m_add, &QPushButton::clicked, this, [this] { addRow(); });
        column->addWidget(m_add, 0, Qt::AlignLeft);
        m_note = errorLine(QStringLiteral("form-field-error"), this);
        column->addWidget(m_note);
        refresh();
    }

    void refresh() override
    {
        const QList<QJsonObject> drawn = rows();
        QList<RowLook> looks;
        for (int index = 0; index < drawn.size(); ++index) {
            RowLook look{.index = index};
            // Date texts are written into a card when it is built, so a changed date has to make
            // the look differ. Typed values stay out, so typing leaves the look equal and the box
            // under the cursor in place.
            for (const FormElement& sub : subFields())
                if (sub.type == FieldType::date || sub.type == FieldType::datetime)
                    look.dates.insert(sub.id, drawn[index].value(sub.id));
            looks.append(look);
        }
        // Keyed by place, not by content: after row 0 of three goes, keys 0 and 1 remain and their
        // cards now stand for the former rows 1 and 2. The loop below corrects their texts.
        const QList<QFrame*> cards = m_cards->set(
            looks, [](const RowLook& look) { return QString::number(look.index); },
            [this, &drawn](const RowLook& look) { return rowCard(look.index, drawn[look.index]); });
        // A kept card's boxes take the texts of the row now in its place.
        for (int index = 0; index < cards.size(); ++index)
            for (const FormElement& sub : subFields()) {
                if (!typed(sub.type))
                    continue;
                const QString key = FormAnswers::rowKey(field().id, index, sub.id);
                host().ensureText(key, answerText(drawn[index].value(sub.id)));
                // Object names repeat from row to row, and each typed sub-field has a
                // "form-sub-box", so the search narrows to the card first and then to the
                // sub-field's holder.
                QWidget* holder = cards[index]->findChild<QWidget*>(QStringLiteral("form-sub-") + sub.id);
                auto* box = holder ? holder->findChild<QLineEdit*>(QStringLiteral("form-sub-box")) : nullptr;
                // Setting a text moves the cursor to the end, so a box that already matches is
                // left alone. setText does not emit textEdited, so nothing is stored from here.
                if (box && box->text() != host().text(key))
                    box->setText(host().text(key));
            }
    }
    void setMissing(bool missing) override
    {
        FieldEditor::setMissing(missing);
        showError(m_note, missing ? QStringLiteral("Add at least one row") : QString());
    }
    // The add button is the one control that is there even with no rows.
    void takeFocus() override { m_add->setFocus(); }

private:
    // What a row's card is built from: its place and its dates; the typed texts are set in place.
    struct RowLook {
        int index = 0;
        // By sub-field id. Inserting an undefined value adds no key, so a date not yet answered is
        // simply absent.
        QJsonObject dates;
        bool operator==(const RowLook&) const = default;
    };

    // The map entries of the stored list, each copied; anything else is skipped.
    QList<QJsonObject> rows() const
    {
        QList<QJsonObject> found;
        const QJsonValue stored = host().value(field().id);
        // Row numbers count the maps only: a stored [map, 3, map] reads as rows 0 and 1, and the
        // next store() writes back just those two.
        if (stored.isArray())
            for (const QJsonValue& row : stored.toArray())
                if (row.isObject())
                    found.append(row.toObject());
        return found;
    }
    // Replaces the whole list and leaves redrawing to the caller, as storeInRow() also runs on
    // each keystroke.
    void store(const QList<QJsonObject>& list)
    {
        QJsonArray array;
        for (const QJsonObject& row : list)
            array.append(row);
        host().setValue(field().id, array);
    }
    // Returns a fresh list on each call, so a reference to one of its elements lasts only as long
    // as the loop over it; handlers that run later must copy what they need.
    QList<FormElement> subFields() const { return field().rowElements.value_or(QList<FormElement>()); }

    // Date-time sub-fields start at this minute, dates at today's midnight; nothing else has a key.
    void addRow()
    {
        // Read once, so all the dates of the new row come from the same moment.
        const QDateTime now = host().container().read(clockProvider).now();
        QJsonObject row;
        for (const FormElement& sub : subFields()) {
            if (sub.type == FieldType::datetime)
                row.insert(sub.id, FormAnswers::dateAnswer(now));
            else if (sub.type == FieldType::date)
                row.insert(sub.id, FormAnswers::dateAnswer(now.date()));
        }
        QList<QJsonObject> list = rows();
        list.append(row);
        store(list);
        // The row is stored first, then its texts are made ready, then it is drawn. With two rows
        // before, the list now has three and the new row's index is 2.
        host().ensureRowTexts(field(), int(list.size()) - 1);
        refresh();
    }

    // At once, without a question; the later rows' editors move up with their rows.
    void removeRow(int index)
    {
        QList<QJsonObject> list = rows();
        // The index was fixed when the card was built, so it is checked against the list as it is
        // now.
        if (index >= list.size())
            return;
        const QString id = field().id;
        // The removed row's texts go first, which frees their keys for the row that moves up.
        for (const FormElement& sub : subFields())
            if (typed(sub.type))
                host().dropText(FormAnswers::rowKey(id, index, sub.id));
        // Ascending order matters: each move lands on a key just emptied. Removing row 1 of four
        // drops 1, then moves 2 to 1 and 3 to 2; going down from the end would put row 3's text
        // onto row 2's before that had moved.
        for (int later = index + 1; later < list.size(); ++later)
            for (const FormElement& sub : subFields())
                if (typed(sub.type))
                    host().moveText(FormAnswers::rowKey(id, later, sub.id), FormAnswers::rowKey(id, later - 1, sub.id));
        // Removed only after the moves, whose upper bound is the old row count.
        list.removeAt(index);
        store(list);
        refresh();
    }

    // Read afresh, so a change never writes over another made since the rows were drawn.
    void storeInRow(int index, const QString& subId, const QJsonValue& value)
    {
        QList<QJsonObject> list = rows();
        // A picker can stay open while rows go; a change for a place that no longer exists is
        // dropped.
        if (index >= list.size())
            return;
        list[index].insert(subId, value);
        store(list);
    }

    // The object name counts from 0 and the title from 1: index 0 is "form-row-0" and "Row 1".
    // Handlers may hold the index because a card keeps its place for as long as it lives.
    QFrame* rowCard(int index, const QJsonObject& row)
    {
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("form-row-%1").arg(index));
        card->setProperty("card", true);
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(12, 4, 4, 12);
        column->setSpacing(6);
        auto* head = new QHBoxLayout;
        auto* title = new QLabel(QStringLiteral("Row %1").arg(index + 1));
        title->setObjectName(QStringLiteral("form-row-title"));
        setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
        head->addWidget(title, 1);
        QToolButton* remove = iconButton(PosIcon::close, QStringLiteral("Remove"), QStringLiteral("form-row-remove"));
        connect(remove, &QToolButton::clicked, this, [this, index] { removeRow(index); });
        head->addWidget(remove);
        column->addLayout(head);
        auto* inside = new QVBoxLayout;
        // The card's right margin is 4 so the remove button sits near the edge; these 8 more bring
        // the editors to 12, level with the left side.
        inside->setContentsMargins(0, 0, 8, 0);
        inside->setSpacing(6);
        for (const FormElement& sub : subFields())
            inside->addWidget(subEditor(index, sub, row));
        column->addLayout(inside);
        return card;
    }

    // Types that typed() accepts must be built by typedSub(), as refresh() looks for the box it
    // names. An unsupported type gets a label only, and its value in the row is left untouched.
    QWidget* subEditor(int index, const FormElement& sub, const QJsonObject& row)
    {
        switch (sub.type) {
        case FieldType::text:
        case FieldType::number:
        case FieldType::temperature: return typedSub(index, sub, row);
        case FieldType::date:
        case FieldType::datetime: return dateSub(index, sub, row);
        default: {
            auto* label = new QLabel(sub.label + QStringLiteral(": unsupported type"));
            label->setObjectName(QStringLiteral("form-sub-") + sub.id);
            label->setWordWrap(true);
            return label;
        }
        }
    }

    // The box shows the host's text, not the row's value: a number still being typed may be stored
    // as null, and drawing from the row would wipe what was entered.
    QWidget* typedSub(int index, const FormElement& sub, const QJsonObject& row)
    {
        const QString key = FormAnswers::rowKey(field().id, index, sub.id);
        // Comes before the box is made, which reads the text under this key.
        host().ensureText(key, answerText(row.value(sub.id)));
        // Made without a parent; the card's layout adopts it.
        auto* holder = new QWidget;
        holder->setObjectName(QStringLiteral("form-sub-") + sub.id);
        auto* column = editorColumn(holder, 2);
        const QString label = sub.type == FieldType::temperature ? sub.label + QStringLiteral(" (°C)") : sub.label;
        column->addWidget(inputLabel(label, holder));
        auto* box = new QLineEdit(host().text(key), holder);
        box->setObjectName(QStringLiteral("form-sub-box"));
        if (sub.type != FieldType::text) {
            box->setValidator(TemperatureInputField::filter(box));
            box->setInputMethodHints(Qt::ImhFormattedNumbersOnly | Qt::ImhPreferNumbers);
        }
        column->addWidget(box);
        const bool number = sub.type != FieldType::text;
        // Copied because sub refers into a list that is gone by the time the user types.
        const QString subId = sub.id;
        connect(box, &QLineEdit::textEdited, this, [this, key, index, subId, number](const QString& text) {
            host().editText(key, text);
            // While typing a number that does not read yet is none; the saved answers read the
            // text by the number rule.
            QJsonValue value = number ? FormAnswers::numberAnswer(text) : QJsonValue(text);
            // numberAnswer gives a string back for text it cannot read, and that must not be
            // stored as the number.
            if (number && value.isString())
                value = QJsonValue::Null;
            storeInRow(index, subId, value);
        });
        return holder;
    }

    // The shown text is fixed when the box is built, so a new date appears only through a rebuilt
    // card.
    QWidget* dateSub(int index, const FormElement& sub, const QJsonObject& row)
    {
        const bool withTime = sub.type == FieldType::datetime;
        const QString text = row.value(sub.id).toString();
        // sub is captured by value, since the tap comes long after the loop that built the card.
        auto* box = new TapBox([this, index, sub] { m_tasks.start(pickInRow(index, sub)); }, nullptr,
                               [](const PosTokens& tokens) { return tokens.rule; });
        box->setObjectName(QStringLiteral("form-sub-") + sub.id);
        box->setMinimumHeight(48);
        auto* line = new QHBoxLayout(box);
        line->setContentsMargins(10, 4, 10, 4);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(inputLabel(sub.label, box));
        auto* shown = new QLabel(box);
        shown->setObjectName(QStringLiteral("form-sub-date-text"));
        if (text.isEmpty()) {
            shown->setText(withTime ? QStringLiteral("Tap to pick date & time") : QStringLiteral("Tap to pick date"));
            setTextRole(shown, TextRole::bodyMedium, TextTone::muted);
        } else {
            shown->setText(FormAnswers::shownDate(text, withTime));
            setTextRole(shown, TextRole::bodyMedium, TextTone::ink);
        }
        texts->addWidget(shown);
        line->addLayout(texts, 1);
        line->addWidget(new IconView(posIcon(PosIcon::calendarToday, TextTone::muted), 18));
        return box;
    }

    // A date-time that holds a value changes only its time; its day stays.
    QCoro::Task<void> pickInRow(int index, FormElement sub)
    {
        // Held in the coroutine's own frame, so it can still be asked after a wait during which
        // the editor was destroyed. Each wait is followed by this check before any member is used.
        const CancellationToken alive = m_tasks.token();
        const QList<QJsonObject> list = rows();
        if (index >= list.size())
            co_return;
        const QDateTime now = host().container().read(clockProvider).now();
        const QDateTime held = readDateTime(list[index].value(sub.id).toString(), now.timeZone());
        const QDateTime start = held.isValid() ? held : now;
        const bool withTime = sub.type == FieldType::datetime;
        QDate day = start.date();
        bool dayPicked = false;
        // A held value that does not read as a time counts as empty, so the day is asked for
        // again.
        if (!withTime || !held.isValid()) {
            // The picker's limits run from 1 January last year to 1 January next year: in 2025,
            // from 2024-01-01 to 2026-01-01.
            const int year = now.date().year();
            const std::optional<QDate> picked =
                co_await pickDay(this, start.date(), QDate(year - 1, 1, 1), QDate(year + 1, 1, 1),
                                 QStringLiteral("form-date-picker"));
            if (alive.isCancelled() || !picked)
                co_return;
            day = *picked;
            dayPicked = true;
        }
        // The day alone is the answer for a date, and also for a date-time whose day was picked
        // but whose time was dismissed.
        QString answer = FormAnswers::dateAnswer(day);
        if (withTime) {
            // Seconds are cut from the starting time, so 14:30:45 opens as 14:30.
            const std::optional<QTime> time =
                co_await pickTimeOfDay(this, QStringLiteral("Time"), QTime(start.time().hour(), start.time().minute()));
            if (alive.isCancelled())
                co_return;
            // A picked time joins the day in the clock's zone. With no time and no newly picked
            // day nothing has changed, so the held value is kept instead of being cut down to its
            // day.
            if (time)
                answer = FormAnswers::dateAnswer(QDateTime(day, QTime(time->hour(), time->minute()), now.timeZone()));
            else if (!dayPicked)
                co_return;
        }
        // Reads the rows again, as the list from before the waits may be out of date.
        storeInRow(index, sub.id, answer);
        refresh();
    }

    // Optional because it needs the cards' layout, which only exists once the constructor's body
    // runs.
    std::optional<KeyedLooks<QFrame, RowLook>> m_cards;  // by row number
    QPushButton* m_add = nullptr;
    QLabel* m_note = nullptr;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace

FieldEditor* buildRepeatableRowField(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    return new RepeatableRowsEditor(host, field, parent);
}

}  // namespace brelvo
