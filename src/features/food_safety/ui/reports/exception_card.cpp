/*
 * Builds the card for one failed record: a header, a pill per failed check and a box saying what
 * was done about it. Two static functions, outcome and whoLine, turn the exception into words, and
 * the constructor lays these out once, so a changed exception needs a new card. An amendment
 * switches the header mark and the pills from the fail tone to the pass tone. The text getters
 * read back from the child widgets by object name, which ties those names to the setup methods. A
 * click anywhere on the card opens the record's detail page.
 */
#include "features/food_safety/ui/reports/exception_card.h"

#include "common_widgets/elided_label.h"
#include "common_widgets/flow_layout.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/status_icon.h"
#include "common_widgets/status_pill.h"
#include "core/theme/text_role.h"
#include "features/food_safety/ui/reports/adherence_grid.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>

namespace brelvo {

namespace {

constexpr char16_t kOutcomeEditNoteGlyph = 0xe745;
constexpr char16_t kOutcomeWrenchGlyph = 0xef48;   // a wrench in a circle
constexpr char16_t kOutcomeLinkGlyph = 0xe157;
constexpr char16_t kExceptionChevronGlyph = 0xe5cc;

// Times of a record are shown in the shop's zone, the zone of the report's days.
QDateTime shopTime(const ReportException& exception, const QDateTime& time)
{
    // A record made at 23:30 UTC on 3 March reads 09:30 on 4 March for a shop ten hours ahead.
    // Without a valid day there is no zone to take, so the time stays as it came.
    return exception.day.isValid() ? time.toTimeZone(exception.day.timeZone()) : time;
}

// Each form is named once, in the order of its first record: records of forms A, B and A give "A,
// B".
QString namesOf(const QList<RelatedRecord>& related)
{
    QStringList names;
    for (const RelatedRecord& record : related)
        if (!names.contains(record.formName))
            names.append(record.formName);
    return names.join(QStringLiteral(", "));
}

}  // namespace

ToneMark::ToneMark(StatusTone tone, std::optional<char16_t> glyph, int size, bool textColour, QWidget* parent)
    : QWidget(parent), m_tone(tone), m_glyph(glyph), m_textColour(textColour)
{
    // The square is fixed, and paintEvent takes the glyph's font size from its height, so size
    // sets both.
    setFixedSize(size, size);
    setProperty("decorative", true);
}

void ToneMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::shared_ptr<const StatusToneTokens> colours = resolveStatusTone(m_tone, this);
    const QColor colour = m_textColour ? colours->text : colours->ink;
    // Without a glyph the tone's own icon is painted; this is how the header mark and the "nothing
    // done" outcome get theirs.
    if (!m_glyph) {
        paintStatusIcon(painter, colours->icon, QRectF(rect()), colour);
        return;
    }
    painter.setFont(iconFont(height()));
    painter.setPen(colour);
    painter.drawText(rect(), Qt::AlignCenter, QString(QChar(*m_glyph)));
}

// The first match wins, so the order is the rule: an amendment hides a corrective action, and a
// corrective action hides related records. An exception with both a resolution reason and a
// corrective action shows only the reason.
ExceptionOutcome ExceptionCard::outcome(const ReportException& exception)
{
    using Icon = ExceptionOutcome::Icon;
    if (exception.resolutionReason)
        return {Icon::editNote, StatusTone::pass, QStringLiteral("Amended — the check now passes"),
                *exception.resolutionReason, false};
    if (exception.correctiveAction)
        return {Icon::wrench, StatusTone::pass, exception.correctiveAction->label, exception.correctiveAction->value,
                false};
    if (!exception.relatedRecords.isEmpty()) {
        // Only the first related record decides between "Answered by" and the weaker same-day
        // hint, and only its day is shown, while the names cover the whole list.
        const RelatedRecord& first = exception.relatedRecords.first();
        const QString names = namesOf(exception.relatedRecords);
        if (first.linked)
            return {Icon::wrench, StatusTone::pass, QStringLiteral("Answered by ") + names, dayLabel(shopTime(exception, first.recordedAt)),
                    false};
        return {Icon::link, StatusTone::actionRequired, QStringLiteral("No action recorded on this entry"),
                names + QStringLiteral(" filed the same day — check whether it covers this."), false};
    }
    // The one case marked strong, which gives the box the fail fill and its text the fail colour.
    return {Icon::fail, StatusTone::fail, QStringLiteral("No corrective action recorded"),
            QStringLiteral("Nothing on this entry, and no corrective action log filed the same day."), true};
}

QString ExceptionCard::whoLine(const ReportException& exception)
{
    // The verifier's name takes precedence, and the submitter stands in when it is empty.
    const QString who = exception.verifiedBy.isEmpty() ? exception.submittedByName : exception.verifiedBy;
    const QString covered = who + QStringLiteral(" · ") + dayLabel(exception.day);
    // A late record shows the day it was filed and no clock time, as in "Tue 4 Mar · filed Thu 6
    // Mar"; otherwise the time follows the day, as in "Tue 4 Mar 09:30".
    if (exception.filedLateAt)
        return covered + QStringLiteral(" · filed ") + dayLabel(shopTime(exception, *exception.filedLateAt));
    return covered + QLatin1Char(' ') + shopTime(exception, exception.recordedAt).toString(QStringLiteral("HH:mm"));
}

// The parameter is moved into m_exception first, so everything after that, the setup methods
// included, must read the member and not the parameter.
ExceptionCard::ExceptionCard(ReportException exception, std::optional<FormEntry> entry, FsNav nav, QWidget* parent)
    : FsCardButton(parent), m_exception(std::move(exception))
{
    setObjectName(QStringLiteral("fs-exception-card"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_exception.formName);
    const StatusTone headTone = amended() ? StatusTone::pass : StatusTone::fail;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(0);
    setupHeader(column, headTone);
    setupPills(column, headTone);
    setupOutcome(column);

    // The id and the entry are captured by value, so the handler does not lean on the
    // constructor's arguments. With an entry at hand it is passed along; otherwise the page gets
    // only the id.
    connect(this, &QAbstractButton::clicked, this, [nav = std::move(nav), id = m_exception.entryId, entry] {
        if (entry)
            nav.to(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), id}}, {}, *entry);
        else
            nav.to(QStringLiteral("foodSafetyFormEntryDetail"), {{QStringLiteral("entryId"), id}});
    });
}

// The form, who filed it and when, and the way into the record.
void ExceptionCard::setupHeader(QVBoxLayout* column, StatusTone headTone)
{
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new ToneMark(headTone, std::nullopt, 18), 0, Qt::AlignTop);
    auto* words = new QVBoxLayout;
    words->setSpacing(2);
    auto* name = new ElidedLabel(m_exception.formName);
    name->setObjectName(QStringLiteral("fs-exception-form"));
    name->setProperty("elides", true);
    name->setMinimumWidth(40);
    // Ignored drops the text's own width from the layout, so a long form name is elided instead of
    // widening the card.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(name, TextRole::bodyLarge, TextTone::ink, QFont::DemiBold);
    words->addWidget(name);
    auto* who = new ElidedLabel(whoLine(m_exception));
    who->setObjectName(QStringLiteral("fs-exception-who"));
    who->setProperty("elides", true);
    who->setMinimumWidth(40);
    who->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setTextRole(who, TextRole::bodySmall, TextTone::muted);
    words->addWidget(who);
    header->addLayout(words, 1);
    auto* chevron = new ToneGlyph(kExceptionChevronGlyph, 20, [](const PosTokens& tokens) { return tokens.inkMuted; });
    chevron->setProperty("decorative", true);
    header->addWidget(chevron, 0, Qt::AlignVCenter);
    column->addLayout(header);
}

// A pill for each check that failed.
void ExceptionCard::setupPills(QVBoxLayout* column, StatusTone headTone)
{
    // Leaving before the spacing is added keeps a card without failed checks free of an empty gap.
    if (m_exception.failedDeclarations.isEmpty())
        return;
    column->addSpacing(8);
    auto* pills = new QWidget;
    pills->setObjectName(QStringLiteral("fs-exception-pills"));
    auto* flow = new FlowLayout(6, 6, pills);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const FailedDeclaration& failed : m_exception.failedDeclarations) {
        auto* pill = new StatusPill(headTone, failed.label + (amended() ? QStringLiteral(" — amended") : QString()));
        pill->setObjectName(QStringLiteral("fs-exception-pill"));
        flow->addWidget(pill);
    }
    column->addWidget(pills);
}

// What was done about the failure, in the fail tone's fill when nothing was.
void ExceptionCard::setupOutcome(QVBoxLayout* column)
{
    column->addSpacing(10);
    const ExceptionOutcome note = outcome(m_exception);
    auto* box = new FsToneFrame(
        [strong = note.strong](const PosTokens& tokens) {
            return strong ? StatusToneX::solveFor(StatusTone::fail, tokens)->fill : tokens.well;
        },
        nullptr, 8);
    box->setObjectName(QStringLiteral("fs-exception-outcome"));
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(10, 10, 10, 10);
    line->setSpacing(8);
    std::optional<char16_t> glyph;
    switch (note.icon) {
    case ExceptionOutcome::Icon::editNote: glyph = kOutcomeEditNoteGlyph; break;
    case ExceptionOutcome::Icon::wrench: glyph = kOutcomeWrenchGlyph; break;
    case ExceptionOutcome::Icon::link: glyph = kOutcomeLinkGlyph; break;
    // No glyph is set here, so ToneMark falls back to the icon of the fail tone.
    case ExceptionOutcome::Icon::fail: break;
    }
    line->addWidget(new ToneMark(note.tone, glyph, 16), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    const TextTone textTone = note.strong ? TextTone::statusFail : TextTone::ink;
    QLabel* title = fsWrappedText(note.title, TextRole::bodySmall, textTone, QStringLiteral("fs-exception-outcome-title"));
    // The role is set a second time only to make the title semi-bold; the detail below keeps the
    // plain weight.
    setTextRole(title, TextRole::bodySmall, textTone, QFont::DemiBold);
    texts->addWidget(title);
    texts->addWidget(fsWrappedText(note.detail, TextRole::bodySmall, textTone, QStringLiteral("fs-exception-outcome-detail")));
    line->addLayout(texts, 1);
    column->addWidget(box);
}

// Finds the pills by the object name given in setupPills; the list is empty when no check failed.
QStringList ExceptionCard::pillTexts() const
{
    QStringList texts;
    for (const StatusPill* pill : findChildren<StatusPill*>(QStringLiteral("fs-exception-pill")))
        texts.append(pill->label());
    return texts;
}

// The label found is used without a null check. That holds because the constructor runs
// setupOutcome for every card, so the object name must stay the same in both places; outcomeDetail
// relies on the same.
QString ExceptionCard::outcomeTitle() const
{
    return findChild<QLabel*>(QStringLiteral("fs-exception-outcome-title"))->text();
}

QString ExceptionCard::outcomeDetail() const
{
    return findChild<QLabel*>(QStringLiteral("fs-exception-outcome-detail"))->text();
}

}  // namespace brelvo
