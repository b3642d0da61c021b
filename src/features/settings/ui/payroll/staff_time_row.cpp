/*
 * Builds the labels for one clock record and reads their text back by finding them again by object
 * name. The record itself is not kept, so a row goes on showing what it was built from and a
 * changed record needs a new row.
 */
#include "features/settings/ui/payroll/staff_time_row.h"

#include "core/theme/text_role.h"
#include "utils/date_extensions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The name is the handle texts() finds the label by, so a label built under another name drops out
// of its result.
QLabel* staffTimeLabel(const QString& text, const QString& name, TextRole role = TextRole::bodyMedium,
                       TextTone tone = TextTone::ink)
{
    auto* label = new QLabel(text);
    label->setObjectName(name);
    setTextRole(label, role, tone);
    return label;
}

}  // namespace

StaffTimeRow::StaffTimeRow(const StaffTime& entry, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StaffTimeRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(0);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    QLabel* weekday = staffTimeLabel(formatDate(entry.timeIn, QStringLiteral("EEE")), QStringLiteral("weekday"));
    weekday->setMinimumWidth(40);
    line->addWidget(weekday);
    QLabel* date = staffTimeLabel(formatDate(entry.timeIn, QStringLiteral("dd MMM")), QStringLiteral("date"));
    date->setMinimumWidth(50);
    line->addWidget(date);
    // A record still open has no time out and shows as "09:00 - ", with nothing after the dash.
    const std::optional<QDateTime> out = entry.timeOutRnd();
    line->addWidget(staffTimeLabel(formatDate(entry.timeInRnd(), QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                                       (out ? formatDate(*out, QStringLiteral("HH:mm")) : QString()),
                                   QStringLiteral("times")));
    // The stretch takes the spare width, which keeps the worked time at the far end whatever the
    // length of the times.
    line->addStretch(1);
    line->addWidget(staffTimeLabel(entry.timeDifferenceString(), QStringLiteral("worked")));
    column->addLayout(line);
    // A missing note and an empty one are treated alike: no label is made, so texts() returns four
    // entries instead of five.
    if (entry.note && !entry.note->isEmpty()) {
        QLabel* note = staffTimeLabel(QStringLiteral("Note: ") + *entry.note, QStringLiteral("note"), TextRole::bodySmall,
                                      TextTone::muted);
        QFont italic = note->font();
        italic.setItalic(true);
        note->setFont(italic);
        note->setWordWrap(true);
        column->addWidget(note);
    }
}

QStringList StaffTimeRow::texts() const
{
    QStringList texts;
    // These names must match those given in the constructor, and their order is the order of the
    // result; a name without a label is skipped.
    for (const char* name : {"weekday", "date", "times", "worked", "note"})
        if (auto* label = findChild<QLabel*>(QString::fromLatin1(name)))
            texts << label->text();
    return texts;
}

}  // namespace brelvo
