/*
 * Lets the user tick which forms, and the fridge alerts, go into a send, and hands the chosen keys
 * to a callback. The constructor selects everything tickable, builds head, rows and foot, then
 * calls refresh to fill in the texts. m_selected is the source for the counts, the button texts
 * and what is sent; the checkboxes mirror it and report changes through setChosen. Form ids and
 * kAlertsKey share one key space, in the selection and in the input's counts, so record totals
 * have to leave the alerts key out.
 */
#include "features/food_safety/ui/reports/records_export_sheet.h"

#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/pos_icon.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/widgets/fs_controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

namespace brelvo {

namespace {

// Only 1 is singular: 0 gives "0 records", 1 gives "1 record". The plural just adds an "s", so the
// noun must be one that allows it.
QString sheetCount(int count, const QString& noun)
{
    return QString::number(count) + QLatin1Char(' ') + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

QWidget* sheetRowWords(const QString& title, const QString& subtitle, TextTone titleTone)
{
    auto* words = new QWidget;
    // Mouse events pass through the words to the row beneath, so a click on the text counts as a
    // click on the row.
    words->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* column = new QVBoxLayout(words);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(fsWrappedText(title, TextRole::bodyLarge, titleTone, QStringLiteral("fs-export-row-title")));
    column->addWidget(fsWrappedText(subtitle, TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-export-row-subtitle")));
    return words;
}

}  // namespace

ExportSheet::ExportSheet(Input input, std::function<void(QSet<QString>)> onSend, QWidget* parent)
    : QWidget(parent),
      m_input(std::move(input)),
      m_onSend(std::move(onSend)),
      m_header(fsWrappedText(QString(), TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-export-header"))),
      m_allNone(new QPushButton),
      m_send(new QPushButton(posIcon(PosIcon::share, TextTone::onAccent), QString()))
{
    setObjectName(QStringLiteral("fs-export-sheet"));
    // Everything with something to send starts selected. This must come before setupRows, because
    // addTickRow reads m_selected for each box's first state.
    for (const QString& key : tickable())
        m_selected.insert(key);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(0);
    setupHead(column);
    setupRows(column);
    setupFoot(column);
    refresh();
}

// The title, what the period holds and "Select all" or "Select none".
void ExportSheet::setupHead(QVBoxLayout* column)
{
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel* title = fsText(QStringLiteral("Send records"), TextRole::titleMedium, TextTone::ink, QStringLiteral("fs-export-title"));
    setTextRole(title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    titles->addWidget(title);
    titles->addWidget(m_header);
    head->addLayout(titles, 1);
    m_allNone->setObjectName(QStringLiteral("fs-export-all-none"));
    m_allNone->setProperty("variant", "text");
    m_allNone->setMinimumSize(64, 48);
    connect(m_allNone, &QPushButton::clicked, this, [this] {
        // Comparing sizes is enough, because only tickable keys ever enter the selection. With 4
        // tickable keys and 3 chosen, a click selects all 4; the next click clears them.
        if (m_selected.size() == tickable().size())
            m_selected.clear();
        else
            for (const QString& key : tickable())
                m_selected.insert(key);
        // Each box that changes emits toggled and so calls setChosen, which writes the state
        // m_selected already has. The selection must therefore be complete before this loop
        // starts.
        for (auto tick = m_ticks.cbegin(); tick != m_ticks.cend(); ++tick)
            tick.value()->setChecked(m_selected.contains(tick.key()));
        refresh();
    });
    head->addWidget(m_allNone, 0, Qt::AlignTop);
    column->addLayout(head);
    column->addSpacing(8);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("fs-export-divider"));
    column->addWidget(divider);
}

// A tick for each form with records and the fridge alerts, then the rows with nothing to send.
void ExportSheet::setupRows(QVBoxLayout* column)
{
    auto* list = new QWidget;
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    for (const FoodSafetyForm& form : withRecords()) {
        const int count = m_input.counts.value(form.id);
        addTickRow(rows, form.id, form.name, sheetCount(count, QStringLiteral("record")));
    }
    // A row for the alerts appears only when the lookup is known or has failed; in any other state
    // there is none. The condition for a tick row has to match the one in tickable, or a key could
    // be selected with no box to clear it.
    const QString alertsTitle = QStringLiteral("Fridge alerts");
    if (m_input.alerts == AlertsLookup::known && alerts() > 0)
        addTickRow(rows, kAlertsKey, alertsTitle, sheetCount(alerts(), QStringLiteral("alert")) + QStringLiteral(" from your temperature sensors"));
    else if (m_input.alerts == AlertsLookup::known)
        addEmptyRow(rows, alertsTitle, QStringLiteral("No alerts in this period"));
    else if (m_input.alerts == AlertsLookup::failed)
        // The manager must know the archive goes without them.
        addEmptyRow(rows, alertsTitle, QStringLiteral("Could not be loaded"));
    for (const FoodSafetyForm& form : withoutRecords())
        addEmptyRow(rows, form.name, QStringLiteral("No records in this period"));
    QScrollArea* scroll = clearScrollArea(QStringLiteral("fs-export-list"), Qt::Vertical);
    scroll->setWidget(list);
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // A list 150 pixels high gets a minimum of 150, while one of 600 gets 240 and scrolls when
    // there is no more room.
    scroll->setMinimumHeight(std::min(list->sizeHint().height(), 240));
    column->addWidget(scroll, 1);
}

// A click travels from the row to the box and from there to setChosen: the row toggles its box,
// and the box's toggled signal updates the selection. The box itself takes neither mouse nor
// focus, so the row is the single target and one click cannot toggle twice.
void ExportSheet::addTickRow(QVBoxLayout* rows, const QString& key, const QString& rowTitle, const QString& subtitle)
{
    auto* row = new FsTapRow;
    row->setObjectName(QStringLiteral("fs-export-row"));
    row->setAccessibleName(rowTitle);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 8, 6);
    line->setSpacing(12);
    auto* box = new QCheckBox;
    box->setObjectName(QStringLiteral("fs-export-tick"));
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFocusPolicy(Qt::NoFocus);
    // Set before toggled is connected, so building the row does not call setChosen.
    box->setChecked(m_selected.contains(key));
    line->addWidget(box, 0, Qt::AlignVCenter);
    line->addWidget(sheetRowWords(rowTitle, subtitle, TextTone::ink), 1);
    connect(box, &QCheckBox::toggled, this, [this, key](bool on) { setChosen(key, on); });
    connect(row, &QAbstractButton::clicked, box, [box] { box->toggle(); });
    m_ticks.insert(key, box);
    m_rows.append(rowTitle + QStringLiteral(" · ") + subtitle);
    rows->addWidget(row);
}

void ExportSheet::addEmptyRow(QVBoxLayout* rows, const QString& rowTitle, const QString& subtitle)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("fs-export-row-off"));
    row->setMinimumHeight(48);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 8, 6);
    line->setSpacing(12);
    // Takes the place of the checkbox, as this row has none.
    line->addSpacing(24);
    line->addWidget(sheetRowWords(rowTitle, subtitle, TextTone::muted), 1);
    m_rows.append(rowTitle + QStringLiteral(" · ") + subtitle);
    // The text goes into both lists, since rowTexts covers every row and disabledRowTexts just
    // these.
    m_disabledRows.append(rowTitle + QStringLiteral(" · ") + subtitle);
    rows->addWidget(row);
}

void ExportSheet::setupFoot(QVBoxLayout* column)
{
    column->addSpacing(8);
    column->addWidget(fsWrappedText(QStringLiteral("Every record shows the day it documents and the day it was filed."),
                                    TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-export-note")));
    column->addSpacing(12);
    m_send->setObjectName(QStringLiteral("fs-export-send"));
    m_send->setMinimumHeight(48);
    connect(m_send, &QPushButton::clicked, this, [this] {
        // The callback may be empty, and nothing is sent for an empty selection. It takes its set
        // by value, so later ticks do not alter what was handed over.
        if (!m_selected.isEmpty() && m_onSend)
            m_onSend(m_selected);
    });
    column->addWidget(m_send);
}

// Together with withoutRecords this splits the forms with no overlap, both in input order. A form
// id absent from the counts reads as 0 and falls to the other side, and when the forms are not set
// both lists are empty.
QList<FoodSafetyForm> ExportSheet::withRecords() const
{
    QList<FoodSafetyForm> forms;
    for (const FoodSafetyForm& form : m_input.forms.value_or(QList<FoodSafetyForm>{}))
        if (m_input.counts.value(form.id) > 0)
            forms.append(form);
    return forms;
}

QList<FoodSafetyForm> ExportSheet::withoutRecords() const
{
    QList<FoodSafetyForm> forms;
    for (const FoodSafetyForm& form : m_input.forms.value_or(QList<FoodSafetyForm>{}))
        if (m_input.counts.value(form.id) <= 0)
            forms.append(form);
    return forms;
}

// Keys come in form order with the alerts last. The list is worked out anew from the input on each
// call, and the input does not change after construction.
QStringList ExportSheet::tickable() const
{
    QStringList keys;
    for (const FoodSafetyForm& form : withRecords())
        keys.append(form.id);
    if (m_input.alerts == AlertsLookup::known && alerts() > 0)
        keys.append(kAlertsKey);
    return keys;
}

// Counts of 12 and 3 records with 5 alerts give 15, as the alerts are not records.
int ExportSheet::totalRecords() const
{
    int total = 0;
    for (auto count = m_input.counts.cbegin(); count != m_input.counts.cend(); ++count)
        if (count.key() != kAlertsKey)
            total += count.value();
    return total;
}

// Like totalRecords but for the ticked keys alone, so the figure on the send button follows the
// ticks.
int ExportSheet::chosenRecords() const
{
    int total = 0;
    for (const QString& key : m_selected)
        if (key != kAlertsKey)
            total += m_input.counts.value(key);
    return total;
}

// Uses the total for the period and not the chosen count, so the header stays the same whatever is
// ticked.
QString ExportSheet::headerText() const
{
    return periodLabel(m_input.from, m_input.to) + QStringLiteral(" · ") + sheetCount(totalRecords(), QStringLiteral("record"))
           + QStringLiteral(" — for your council or verifier");
}

// Null for a key that has no tick row, so callers must check.
QCheckBox* ExportSheet::tick(const QString& key) const
{
    return m_ticks.value(key);
}

QStringList ExportSheet::rowTexts() const
{
    return m_rows;
}

QStringList ExportSheet::disabledRowTexts() const
{
    return m_disabledRows;
}

// Changes the selection only and leaves the box alone, since the call comes from the box's own
// signal. Inserting a key already there, or removing an absent one, has no effect.
void ExportSheet::setChosen(const QString& key, bool chosen)
{
    if (chosen)
        m_selected.insert(key);
    else
        m_selected.remove(key);
    refresh();
}

// Has to run after each change to m_selected, because the button texts and the enabled state are
// derived from it here and nowhere else.
void ExportSheet::refresh()
{
    m_header->setText(headerText());
    m_allNone->setText(m_selected.size() == tickable().size() ? QStringLiteral("None") : QStringLiteral("All"));
    const bool any = !m_selected.isEmpty();
    m_send->setEnabled(any);
    m_sendText = any ? QStringLiteral("Prepare & send · ") + sheetCount(chosenRecords(), QStringLiteral("record"))
                     : QStringLiteral("Nothing selected");
    // replace changes the string it is called on, so it works on a copy and m_sendText keeps its
    // single "&" for sendText.
    m_send->setText(QString(m_sendText).replace(QLatin1Char('&'), QStringLiteral("&&")));
}

}  // namespace brelvo
