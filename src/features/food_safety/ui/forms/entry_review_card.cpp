/*
 * Fills the card in one pass: the constructor stacks header, answers, check chips, an optional
 * refusal line and the buttons in one column, then keeps just the three button pointers. Names and
 * answer order come from the entry's form; where none was found, raw ids stand in and the chips
 * are left out. One flat id-to-label map serves both the answers and the table rows inside them.
 * The entry is read during construction and not kept, so a changed entry needs a new card, and
 * clicks leave through the callbacks in the actions struct.
 */
#include "features/food_safety/ui/forms/entry_review_card.h"

#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "core/theme/pos_tokens.h"
#include "features/food_safety/model/answer_text.h"
#include "features/food_safety/services/status_rules.h"
#include "features/food_safety/ui/forms/fs_ai_pieces.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QPainter>
#include <QPushButton>

namespace brelvo {

namespace {

using fsai::label;

// A rounded pill of one colour: the icon and "label: word", on the colour at 12% with an
// outline at 40%.
class StatusChip : public QWidget {
public:
    // The colour comes as a function of the tokens, not as a fixed value, so each paint looks it
    // up again and a repaint picks up changed tokens.
    StatusChip(const QString& text, PosIcon icon, std::function<QColor(const PosTokens&)> colour)
        : m_text(text), m_icon(icon), m_colour(std::move(colour))
    {
        setObjectName(QStringLiteral("entryStatusChip"));
        // The text is painted by hand and no child label holds it, so assistive tools get it from
        // here.
        setAccessibleName(text);
        setFont(textFont(TextRole::labelMedium, font()));
    }
    QString text() const { return m_text; }
    QSize sizeHint() const override
    {
        // Must agree with the offsets in paintEvent: 10 before the icon, 16 for it, 6 between, so
        // text starts at 32. A text 80 wide gives 126, and the drawing box of 126 - 42 = 84 leaves
        // it 4 to spare. The height is at least 28: a font 16 high would give just 26.
        return {fontMetrics().horizontalAdvance(m_text) + 16 + 6 + 24, std::max(28, fontMetrics().height() + 10)};
    }
    // The text is drawn without eliding, so the chip asks not to be made narrower than its hint.
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QColor ink = m_colour(PosTokensContext::of(this));
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ink;
        fill.setAlphaF(0.12);
        QColor edge = ink;
        edge.setAlphaF(0.40);
        // A pen one pixel wide is centred on its path; the half-pixel inset keeps the whole
        // outline inside the widget. At a height of 28 the box is 27 high and the radius 13.5,
        // which makes the ends half circles.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        paintPosIcon(painter, m_icon, QRectF(10, (height() - 16) / 2.0, 16, 16), ink);
        painter.setPen(ink);
        painter.drawText(QRectF(32, 0, width() - 42, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
    }

private:
    QString m_text;
    PosIcon m_icon;
    std::function<QColor(const PosTokens&)> m_colour;
};

// The row is made without a parent; the caller must add it to a column, whose widget then owns it.
QWidget* fieldRow(const QString& name, const QString& value)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("entryFieldRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* shownName = label(name, TextRole::bodyMedium, TextTone::muted);
    // The fixed width lines the values up from row to row, since each row has a layout of its own.
    shownName->setFixedWidth(120);
    shownName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel* shownValue = label(value, TextRole::bodyMedium, TextTone::ink, QFont::Medium);
    // Answers are free text. Left to guess the format, QLabel could read something like "<b>" as
    // markup instead of showing it.
    shownValue->setTextFormat(Qt::PlainText);
    shownValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(shownName, 0, Qt::AlignTop);
    layout->addWidget(shownValue, 1, Qt::AlignTop);
    return row;
}

QPushButton* cardButton(const QString& text, PosIcon icon, TextTone iconTone, const char* variant,
                        std::function<void()> action)
{
    auto* button = new QPushButton(text);
    // A null variant leaves the property unset, as "Edit in form" does.
    if (variant)
        button->setProperty("variant", variant);
    button->setIcon(posIcon(icon, iconTone));
    button->setMinimumHeight(48);
    // The lambda owns its copy of the action and lives as long as the button. Calling an empty
    // std::function would throw, so a callback that was not given makes the click do nothing.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] {
        if (action)
            action();
    });
    return button;
}

}  // namespace

QHash<QString, QString> EntryReviewCard::labelsById(const std::optional<FoodSafetyForm>& form)
{
    QHash<QString, QString> labels;
    if (!form)
        return labels;
    for (const FormSection& section : form->sections)
        for (const FormElement& element : section.elements) {
            labels.insert(element.id, element.label);
            // Columns share the map with the fields, and insert replaces: if an id occurs twice,
            // the later label wins.
            for (const FormElement& column : element.rowElements.value_or(QList<FormElement>{}))
                labels.insert(column.id, column.label);
        }
    return labels;
}

QString EntryReviewCard::formatValue(const QJsonValue& value, const QHash<QString, QString>& labels)
{
    const QString none = QStringLiteral("\u2014");
    // Undefined is what a lookup of an absent key gives, null is a stored empty answer; both show
    // the dash.
    if (value.isUndefined() || value.isNull())
        return none;
    if (value.isBool())
        return value.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    if (value.isArray()) {
        const QJsonArray items = value.toArray();
        if (items.isEmpty())
            return none;
        QStringList parts;
        // The first item decides for the whole list: if it is no object, every item is joined with
        // commas; if it is one, the list is taken as table rows and items that are not objects are
        // skipped.
        if (!items.first().isObject()) {
            for (const QJsonValue& item : items)
                parts.append(answerText(item));
            return parts.join(QStringLiteral(", "));
        }
        for (const QJsonValue& item : items) {
            if (!item.isObject())
                continue;
            const QJsonObject row = item.toObject();
            QStringList cells;
            // QJsonObject iterates in key order, not in the form's column order: a row with "item"
            // and "area" shows area first. A key without a label shows as itself.
            for (auto it = row.begin(); it != row.end(); ++it)
                cells.append(labels.value(it.key(), it.key()) + QStringLiteral(": ") + answerText(it.value()));
            parts.append(QStringLiteral("\u2022 ") + cells.join(QStringLiteral(", ")));
        }
        return parts.join(QLatin1Char('\n'));
    }
    return answerText(value);
}

EntryReviewCard::EntryReviewCard(const ProposedEntry& entry, EntryReviewActions actions, QWidget* parent)
    : SurfaceCard({}, parent)
{
    setObjectName(QStringLiteral("entryReviewCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(8);

    setupHeader(column, entry);
    setupAnswers(column, entry);
    setupChecks(column, entry);
    // Missing labels take precedence over the reason: with "Temp" and "Area" the line reads "Not
    // saved. Still needed: Temp, Area". The reason is dereferenced just when there are no labels,
    // so a refused entry without them must carry one.
    if (entry.isRefused()) {
        const QString why = entry.missingLabels.isEmpty() ? QStringLiteral("Not saved: ") + *entry.refusal
                                                          : QStringLiteral("Not saved. Still needed: ")
                                                                + entry.missingLabels.join(QStringLiteral(", "));
        QLabel* refusal = label(why, TextRole::bodyMedium, TextTone::danger, QFont::Medium);
        refusal->setObjectName(QStringLiteral("entryRefusal"));
        refusal->setTextFormat(Qt::PlainText);
        column->addWidget(refusal);
    }
    setupButtons(column, entry, std::move(actions));
}

void EntryReviewCard::setupHeader(QVBoxLayout* column, const ProposedEntry& entry)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    auto* mark = new IconView(posIcon(PosIcon::checkBox, TextTone::accent), 22);
    mark->setProperty("decorative", true);
    header->addWidget(mark, 0, Qt::AlignTop);
    QLabel* title = label(entry.form ? entry.form->name : entry.formId, TextRole::titleMedium, TextTone::ink, QFont::Bold);
    title->setObjectName(QStringLiteral("entryTitle"));
    title->setTextFormat(Qt::PlainText);
    header->addWidget(title, 1);
    column->addLayout(header);
    // This only warns; the buttons do not depend on the form being found.
    if (!entry.form) {
        QLabel* missing = label(QStringLiteral("This form could not be found \u2014 check the entry before saving."),
                                TextRole::bodySmall, TextTone::danger);
        missing->setObjectName(QStringLiteral("entryFormNotFound"));
        column->addWidget(missing);
    }
}

void EntryReviewCard::setupAnswers(QVBoxLayout* column, const ProposedEntry& entry)
{
    const QHash<QString, QString> labels = labelsById(entry.form);
    if (entry.fieldValues.isEmpty())
        column->addWidget(label(QStringLiteral("No fields captured."), TextRole::bodyMedium, TextTone::muted));
    // The answers keep no order of their own: the form's fields give it, others follow.
    QStringList keys;
    // With fields a, b, c and answers for c, a and x, this gives a, c; the loop after it adds x.
    // The second test keeps an id that the form repeats from showing twice.
    if (entry.form)
        for (const FormElement& element : entry.form->allElements())
            if (entry.fieldValues.contains(element.id) && !keys.contains(element.id))
                keys.append(element.id);
    for (const QString& key : entry.fieldValues.keys())
        if (!keys.contains(key))
            keys.append(key);
    for (const QString& key : keys)
        column->addWidget(fieldRow(labels.value(key, key), formatValue(entry.fieldValues.value(key), labels)));
    // Shown even when there are no answers, with a dash if no name was given.
    column->addWidget(fieldRow(QStringLiteral("Verified by"),
                               entry.verifiedBy.isEmpty() ? QStringLiteral("\u2014") : entry.verifiedBy));
}

void EntryReviewCard::setupChecks(QVBoxLayout* column, const ProposedEntry& entry)
{
    // Leaves before the chip row is made, so the column gets no empty widget.
    if (!entry.form || entry.form->computedStatusDeclarations.isEmpty())
        return;
    const ComputedStatuses results = ComputedStatusRules::evaluate(*entry.form, entry.fieldValues);
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(8, 6, chips);
    flow->setContentsMargins(0, 2, 0, 2);
    for (const ComputedStatusDeclaration& declaration : entry.form->computedStatusDeclarations) {
        // The declarations set the order of the chips, and one that has no result counts as n/a
        // rather than being dropped.
        switch (results.value(declaration.id, ComputedStatusValue::na)) {
        case ComputedStatusValue::pass:
            flow->addWidget(new StatusChip(declaration.label + QStringLiteral(": OK"), PosIcon::checkCircle,
                                           [](const PosTokens& t) { return t.success; }));
            break;
        case ComputedStatusValue::fail:
            flow->addWidget(new StatusChip(declaration.label + QStringLiteral(": Check"), PosIcon::errorOutline,
                                           [](const PosTokens& t) { return t.danger; }));
            break;
        case ComputedStatusValue::na:
            flow->addWidget(new StatusChip(declaration.label + QStringLiteral(": n/a"), PosIcon::remove,
                                           [](const PosTokens& t) { return t.inkMuted; }));
            break;
        }
    }
    column->addWidget(chips);
}

// On a refused entry m_save stays null, so users of saveButton() must check it.
void EntryReviewCard::setupButtons(QVBoxLayout* column, const ProposedEntry& entry, EntryReviewActions actions)
{
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_discard = cardButton(QStringLiteral("Discard"), PosIcon::close, TextTone::danger, "text", actions.discard);
    m_discard->setObjectName(QStringLiteral("entryDiscard"));
    m_discard->setProperty("tone", QStringLiteral("danger"));
    buttons->addWidget(m_discard);
    // A refused entry has run its one save: only the form or discarding can settle it.
    if (!entry.isRefused()) {
        m_save = cardButton(QStringLiteral("Save as is"), PosIcon::check, TextTone::ink, "outlined", actions.save);
        m_save->setObjectName(QStringLiteral("entrySave"));
        buttons->addWidget(m_save);
    }
    m_edit = cardButton(QStringLiteral("Edit in form"), PosIcon::edit, TextTone::onAccent, nullptr, actions.edit);
    m_edit->setObjectName(QStringLiteral("entryEdit"));
    buttons->addWidget(m_edit);
    column->addLayout(buttons);
}

}  // namespace brelvo
