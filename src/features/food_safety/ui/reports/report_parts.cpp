/*
 * Turns a report's figures into the texts and widgets of the reports page. The free functions at
 * the top need no widgets: they settle dates, wordings and headline figures, which the classes and
 * make functions below them draw. A choice that must outlast a widget, such as the range, a folded
 * band or the opened exceptions list, goes back to the page through the callbacks given to the
 * constructors.
 */
#include "features/food_safety/ui/reports/report_parts.h"

#include "common_widgets/clear_scroll_area.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/keyed_widgets.h"
#include "common_widgets/pos_chip.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_icon.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/review_period_digest.h"
#include "features/food_safety/ui/reports/exception_card.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"
#include "utils/string_extensions.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVariantAnimation>

namespace brelvo {

namespace {

constexpr char16_t kBandExpandGlyph = 0xe5cf;
constexpr char16_t kDormantInfoGlyph = 0xe88e;
constexpr char16_t kEmptyInsightsGlyph = 0xf092;

// The band's expand arrow, turned half a turn while open.
class BandArrow : public QWidget {
public:
    BandArrow()
    {
        setFixedSize(24, 24);
        setProperty("decorative", true);
        m_turn.setDuration(150);
        QObject::connect(&m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_angle = value.toDouble();
            update();
        });
        m_angle = 180;
    }
    // Turns from the angle now on screen, so a click in mid-turn doesn't make the arrow jump. If a
    // closing arrow has reached 120 degrees when it is opened again, it runs from 120 back to 180,
    // still over 150 ms.
    void setOpen(bool open)
    {
        m_turn.stop();
        m_turn.setStartValue(m_angle);
        m_turn.setEndValue(open ? 180.0 : 0.0);
        m_turn.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Rotation goes about the painter's origin, so the origin moves to the widget's centre and
        // back again; without the shifts the arrow would swing round the top left corner.
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle);
        painter.translate(-width() / 2.0, -height() / 2.0);
        painter.setFont(iconFont(24));
        painter.setPen(PosTokensContext::of(this).inkMuted);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(kBandExpandGlyph)));
    }

private:
    QVariantAnimation m_turn;
    double m_angle = 180;
};

}  // namespace

// Counts calendar days with both ends included. The 0 for custom means no fixed length, and
// reportDays() never uses it in its sum.
int reportRangeDays(ReportRange range)
{
    switch (range) {
    case ReportRange::month: return 30;
    case ReportRange::quarter: return 90;
    case ReportRange::halfYear: return 180;
    case ReportRange::custom: return 0;
    }
    return 0;
}

QString reportRangeLabel(ReportRange range)
{
    switch (range) {
    case ReportRange::month: return QStringLiteral("30 days");
    case ReportRange::quarter: return QStringLiteral("90 days");
    case ReportRange::halfYear: return QStringLiteral("180 days");
    case ReportRange::custom: return QStringLiteral("Custom");
    }
    return {};
}

ReportDays reportDays(ReportRange range, const std::optional<std::pair<QDate, QDate>>& custom, const QDate& today)
{
    // Custom dates count only while the range is custom; any other range ignores them, so the page
    // can keep the last pick.
    if (range == ReportRange::custom && custom)
        return {custom->first, custom->second};
    // The custom choice without dates cannot arise (the picker comes first); it reads as 90 days.
    const int days = range == ReportRange::custom ? reportRangeDays(ReportRange::quarter) : reportRangeDays(range);
    // One day less than the length, because today counts too: 30 days ending 31 March go back 29
    // days and start on 2 March.
    return {today.addDays(-(days - 1)), today};
}

QString reportPeriodText(const QDate& from, const QDate& to, int days)
{
    return humanDate(from) + QStringLiteral(" – ") + humanDate(to) + QStringLiteral(" · ") + QString::number(days)
           + QStringLiteral(" days");
}

// One form gives "1 active form had no records in this period: A." The sentence needs at least one
// name, and makeSections() checks that before it asks for the note.
QString dormantFormsText(const QList<DormantForm>& forms)
{
    QStringList names;
    for (const DormantForm& form : forms)
        names.append(form.name);
    return QString::number(forms.size()) + QStringLiteral(" active form") + (forms.size() == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(" had no records in this period: ") + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

// Gives four boxes in a fixed order. Only the exceptions box can raise the alert, and only when
// some have no action: 4 exceptions with 2 unresolved read "2 with no action" in alert, 4 with
// none unresolved read "all accounted for" in the normal look, and 0 carry no note.
QList<ReportStat> reportHeadlineStats(const FoodSafetyReport& report)
{
    const ReportTotals& totals = report.totals;
    std::optional<QString> exceptionsNote;
    if (totals.exceptions > 0)
        exceptionsNote = totals.unresolvedExceptions > 0
                             ? QString::number(totals.unresolvedExceptions) + QStringLiteral(" with no action")
                             : QStringLiteral("all accounted for");
    return {
        {QString::number(totals.records), QStringLiteral("Records filed"),
         totals.drafts > 0 ? std::optional(QString::number(totals.drafts) + QStringLiteral(" incomplete"))
                           : std::nullopt,
         false},
        {QString::number(totals.daysWithRecords), QStringLiteral("Days with records"),
         QStringLiteral("over ") + countOf(report.period.dayCount, QStringLiteral("day")), false},
        {QString::number(totals.formsWithRecords), QStringLiteral("Forms in use"), std::nullopt, false},
        {QString::number(totals.exceptions), QStringLiteral("Exceptions"), exceptionsNote,
         totals.exceptions > 0 && totals.unresolvedExceptions > 0},
    };
}

// Makes the chips, then the summary, and calls setPeriod() last because it writes to both. After
// that the chosen range changes only through setPeriod(), not through a click.
PeriodSelector::PeriodSelector(ReportRange chosen, const QDate& from, const QDate& to, int days,
                               std::function<void(ReportRange)> onRange, std::function<void()> onCustom, QWidget* parent)
    : QWidget(parent), m_chosen(chosen), m_summary(nullptr)
{
    setObjectName(QStringLiteral("fs-report-period"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* chips = new QWidget;
    auto* row = new QHBoxLayout(chips);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The chips follow kReportRanges, which has the same order as the enum's values, so int(range)
    // is a chip's index in m_chips. A new range must go to the same place in both.
    for (const ReportRange range : kReportRanges) {
        auto* chip = new PosChip(reportRangeLabel(range));
        chip->setObjectName(QStringLiteral("fs-report-range"));
        // The chip shows the choice in force; a custom pick may still be cancelled.
        connect(chip, &QAbstractButton::clicked, this, [this, chip, range, onRange, onCustom] {
            // A click flips a checkable button by itself, so this sets the mark back to m_chosen.
            // The new chip lights up when the page answers with setPeriod().
            chip->setChecked(range == m_chosen);
            if (range == ReportRange::custom)
                onCustom();
            else if (onRange)
                onRange(range);
        });
        row->addWidget(chip);
        m_chips.append(chip);
    }
    row->addStretch(1);
    QScrollArea* scroll = clearScrollArea(QStringLiteral("fs-report-ranges"), Qt::Horizontal);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(chips);
    scroll->setFixedHeight(chips->sizeHint().height());
    column->addWidget(scroll);
    m_summary = fsText(QString(), TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-report-period-text"));
    column->addWidget(m_summary);
    setPeriod(chosen, from, to, days);
}

// Runs again after a load to show the period in force. setChecked() doesn't emit clicked, so
// updating the chips here calls neither callback.
void PeriodSelector::setPeriod(ReportRange chosen, const QDate& from, const QDate& to, int days)
{
    m_chosen = chosen;
    for (const ReportRange range : kReportRanges)
        m_chips.value(int(range))->setChecked(range == chosen);
    m_summary->setText(reportPeriodText(from, to, days));
}

PosChip* PeriodSelector::chip(ReportRange range) const
{
    return m_chips.value(int(range));
}

QString PeriodSelector::summaryText() const
{
    return m_summary->text();
}

ReportHeadlines::ReportHeadlines(const FoodSafetyReport& report, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fs-report-headlines"));
    auto* flow = new FlowLayout(8, 8, this);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const ReportStat& stat : reportHeadlineStats(report)) {
        auto* box = new FsToneFrame(
            [alert = stat.alert](const PosTokens& tokens) {
                return alert ? StatusToneX::solveFor(StatusTone::fail, tokens)->fill : tokens.well;
            },
            nullptr, 12);
        box->setObjectName(QStringLiteral("fs-report-stat"));
        // boxTexts() reads this back. A missing note still leaves its separator, so a box may read
        // "3 | Forms in use | ".
        box->setProperty("statText", QStringList{stat.value, stat.caption, stat.note.value_or(QString())}.join(" | "));
        box->setFixedWidth(164);
        auto* lines = new QVBoxLayout(box);
        lines->setContentsMargins(12, 12, 12, 12);
        lines->setSpacing(0);
        const TextTone alertTone = stat.alert ? TextTone::statusFail : TextTone::ink;
        lines->addWidget(fsText(stat.value, TextRole::headlineSmall, alertTone));
        // Fetches the label just added, to give it a heavier weight. It relies on the value being
        // item 0 of the layout: anything put above it would make this cast pick up the wrong
        // widget.
        QLabel* value = static_cast<QLabel*>(lines->itemAt(0)->widget());
        setTextRole(value, TextRole::headlineSmall, alertTone, QFont::DemiBold);
        lines->addWidget(fsWrappedText(stat.caption, TextRole::bodyMedium, stat.alert ? TextTone::statusFail : TextTone::ink));
        if (stat.note) {
            lines->addSpacing(2);
            auto* note = new QHBoxLayout;
            note->setSpacing(4);
            if (stat.alert)
                note->addWidget(new ToneMark(StatusTone::fail, std::nullopt, 12, true), 0, Qt::AlignVCenter);
            note->addWidget(fsWrappedText(*stat.note, TextRole::bodySmall, stat.alert ? TextTone::statusFail : TextTone::muted),
                            1);
            lines->addLayout(note);
        }
        flow->addWidget(box);
    }
}

QStringList ReportHeadlines::boxTexts() const
{
    QStringList texts;
    for (const QWidget* box : findChildren<QWidget*>(QStringLiteral("fs-report-stat")))
        texts.append(box->property("statText").toString());
    return texts;
}

// The header is either a checkable row that folds the content or plain text. Without folding,
// m_toggle and m_arrow stay null and `open` has no effect.
ReportBand::ReportBand(const QString& title, const std::optional<QString>& subtitle, QWidget* content, bool foldable,
                       bool open, std::function<void(bool)> onToggled, QWidget* parent)
    : QWidget(parent), m_title(fsText(title, TextRole::titleMedium, TextTone::ink, QStringLiteral("fs-band-title"))),
      m_content(content)
{
    setObjectName(QStringLiteral("fs-report-band"));
    setTextRole(m_title, TextRole::titleMedium, TextTone::ink, QFont::DemiBold);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* words = new QVBoxLayout;
    words->setContentsMargins(0, 0, 0, 0);
    words->setSpacing(2);
    words->addWidget(m_title);
    if (subtitle) {
        m_subtitle = fsWrappedText(*subtitle, TextRole::bodySmall, TextTone::muted, QStringLiteral("fs-band-subtitle"));
        words->addWidget(m_subtitle);
    }
    if (foldable) {
        auto* toggle = new FsTapRow;
        toggle->setObjectName(QStringLiteral("fs-band-toggle"));
        toggle->setCheckable(true);
        // Checked before the signal is connected, so this first state doesn't reach onToggled.
        toggle->setChecked(true);
        toggle->setAccessibleName(title);
        auto* line = new QHBoxLayout(toggle);
        line->setContentsMargins(0, 4, 4, 4);
        line->setSpacing(8);
        line->addLayout(words, 1);
        auto* arrow = new BandArrow;
        m_arrow = arrow;
        line->addWidget(arrow, 0, Qt::AlignVCenter);
        // The row's checked state drives the fold: clicks and setChecked() both arrive here,
        // change the content and then tell the page.
        connect(toggle, &QAbstractButton::toggled, this, [this, onToggled = std::move(onToggled)](bool opened) {
            setOpen(opened);
            if (onToggled)
                onToggled(opened);
        });
        m_toggle = toggle;
        column->addWidget(toggle);
    } else {
        column->addLayout(words);
    }
    column->addSpacing(10);
    column->addWidget(m_content);
    // A folded band is built open and then unchecked. That goes through the handler above, so
    // onToggled gets false during construction already and must be ready for it.
    if (m_toggle && !open) {
        m_toggle->setChecked(false);
        m_content->hide();
        m_open = false;
    }
}

QString ReportBand::title() const
{
    return m_title->text();
}

QString ReportBand::subtitle() const
{
    return m_subtitle ? m_subtitle->text() : QString();
}

// Doesn't touch the toggle, so it belongs behind the toggled signal; called on its own it would
// leave the row's checked state behind.
void ReportBand::setOpen(bool open)
{
    m_open = open;
    m_content->setVisible(open);
    // m_arrow is a plain QWidget because BandArrow exists only in this source file. The
    // constructor stores nothing else there, which makes the cast valid.
    if (auto* arrow = static_cast<BandArrow*>(m_arrow))
        arrow->setOpen(open);
}

// Builds a card for each exception at once and hides those past kFirst. With 8 exceptions and
// showAll false, five cards show and the button reads "Show 3 more"; with exactly 5 there is no
// button.
ExceptionsList::ExceptionsList(const QList<ReportException>& exceptions, const QHash<QString, FormEntry>& entriesById,
                               FsNav nav, bool showAll, std::function<void()> onShowAll, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fs-exceptions-list"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    for (const ReportException& exception : exceptions) {
        const auto found = entriesById.constFind(exception.entryId);
        // An exception whose entry isn't in the table still gets a card, without the entry.
        auto* card = new ExceptionCard(exception, found == entriesById.constEnd() ? std::nullopt : std::optional(*found), nav);
        // This card isn't in m_cards yet, so the size is its index, counted from 0.
        card->setVisible(showAll || m_cards.size() < kFirst);
        column->addWidget(card);
        m_cards.append(card);
    }
    if (!showAll && exceptions.size() > kFirst) {
        m_more = new QPushButton(posIcon(PosIcon::expandMore, TextTone::accent),
                                 QStringLiteral("Show ") + QString::number(exceptions.size() - kFirst) + QStringLiteral(" more"));
        m_more->setObjectName(QStringLiteral("fs-exceptions-more"));
        m_more->setProperty("variant", "text");
        m_more->setMinimumHeight(48);
        connect(m_more, &QPushButton::clicked, this, [this, onShowAll = std::move(onShowAll)] {
            // The cards exist already, so opening only shows them. The page hears of it through
            // onShowAll and can pass showAll to its next list; m_more is cleared so that
            // moreButton() returns null from here on.
            for (ExceptionCard* card : m_cards)
                card->show();
            if (onShowAll)
                onShowAll();
            discardWidget(m_more);
            m_more = nullptr;
        });
        column->addWidget(m_more, 0, Qt::AlignLeft);
    }
}

QList<ExceptionCard*> ExceptionsList::cards() const
{
    QList<ExceptionCard*> shown;
    // isVisibleTo() ignores whether the list's own parents are shown, so the answer holds in a
    // folded band or before the window opens; isVisible() would be false for all cards there.
    for (ExceptionCard* card : m_cards)
        if (card->isVisibleTo(this))
            shown.append(card);
    return shown;
}

QWidget* makeReportReassurance(const QString& text)
{
    auto* box = new FsToneFrame([](const PosTokens& tokens) { return StatusToneX::solveFor(StatusTone::pass, tokens)->fill; },
                                nullptr, 8);
    box->setObjectName(QStringLiteral("fs-report-reassure"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 12, 12, 12);
    line->setSpacing(8);
    line->addWidget(new ToneMark(StatusTone::pass, std::nullopt, 16), 0, Qt::AlignTop);
    line->addWidget(fsWrappedText(text, TextRole::bodySmall, TextTone::statusPass, QStringLiteral("fs-report-reassure-text")),
                    1);
    return box;
}

QWidget* makeDormantFormsNote(const QList<DormantForm>& forms)
{
    auto* note = new QWidget;
    note->setObjectName(QStringLiteral("fs-report-dormant"));
    auto* line = new QHBoxLayout(note);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto* icon = new ToneGlyph(kDormantInfoGlyph, 14, [](const PosTokens& tokens) { return tokens.inkMuted; });
    icon->setProperty("decorative", true);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(fsWrappedText(dormantFormsText(forms), TextRole::bodySmall, TextTone::muted,
                                  QStringLiteral("fs-report-dormant-text")),
                    1);
    return note;
}

// 1 gives "No records on this day", 7 gives "No records in these 7 days".
QString emptyReportTitle(int days)
{
    return days == 1 ? QStringLiteral("No records on this day")
                     : QStringLiteral("No records in these ") + QString::number(days) + QStringLiteral(" days");
}

// The page makes the guide once with 0 days and later rewrites the title through titleLabel(); the
// other texts don't depend on the period.
FsEmptyGuide* makeEmptyReportGuide(int days, std::function<void()> fillForm)
{
    auto* button = new QPushButton(posIcon(PosIcon::edit, TextTone::onAccent), QStringLiteral("Fill a form"));
    button->setObjectName(QStringLiteral("fs-report-fill-form"));
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(48);
    QObject::connect(button, &QPushButton::clicked, button, [fillForm = std::move(fillForm)] {
        if (fillForm)
            fillForm();
    });
    // The last step says "above", which holds because the page puts the period selector over this
    // guide.
    return new FsEmptyGuide(
        kEmptyInsightsGlyph, emptyReportTitle(days),
        QStringLiteral(
            "Reports puts your records for a week, a month or any dates side by side: which checks were done "
            "each day, which were missed, and anything that failed and what was done about it. It is what "
            "you show your verifier."),
        {QStringLiteral("It fills in by itself as your team fills in forms."),
         QStringLiteral("Send records gives you every record for the dates as spreadsheets, ready to pass to your "
                        "verifier."),
         QStringLiteral("Already filing? Pick a longer period above.")},
        button);
}

}  // namespace brelvo
