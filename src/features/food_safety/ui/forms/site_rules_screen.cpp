/*
 * Loads one site's rules into a text editor and writes edits back through SiteRulesService.
 * Control runs from load(), which fills m_rules and the editor, through textChanged(), which arms
 * a timer, to saveDue() and save(), which stores the text and then reads the rules back. m_rules
 * is the shared reference point: it decides whether the editor holds unsaved text and which base a
 * save is built on, so it has to be set before the editor's text is replaced. Both coroutines run
 * in m_tasks and check their cancellation token after a wait before they touch a member. State
 * changes reach the widgets through showState().
 */
#include "features/food_safety/ui/forms/site_rules_screen.h"

#include "common_widgets/app_bar_frame.h"
#include "common_widgets/connectivity_dot.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/connectivity/staff_sentence.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/site_rules_service.h"
#include "utils/log_categories.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QTimer>

namespace brelvo {

namespace {

const QString kInfo = QStringLiteral(
    "Site rules are standing instructions the AI form builder uses as context for every conversation \u2014 things like "
    "sign-off names, shorthand for places, default procedures, or allergen policies. Changes take effect on the next "
    "chat turn.");
const QString kHint = QStringLiteral("e.g. \"Sign-off name: Head Chef\"  \u00B7  \"Cool room = Refrigerator 1\"\n\n"
                                     "Write anything the AI should know about your site.");

// The tinted, bordered panel above the editor.
class InfoPanel : public QWidget {
public:
    // The label wraps, so the panel grows in height rather than forcing a minimum width on the
    // screen.
    InfoPanel()
    {
        setObjectName(QStringLiteral("siteRulesInfo"));
        auto* row = new QVBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        auto* text = new QLabel(kInfo);
        text->setWordWrap(true);
        setTextRole(text, TextRole::bodyMedium, TextTone::ink);
        row->addWidget(text);
    }

protected:
    // The colours are looked up at each paint rather than kept, so a repaint uses the tokens in
    // force at that moment.
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QColor fill = tokens.accent;
        fill.setAlphaF(0.08);
        QColor border = tokens.accent;
        border.setAlphaF(0.35);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(border, 1));
        painter.setBrush(fill);
        // A 1-pixel pen is centred on its path, so the rectangle is drawn half a pixel inside the
        // widget: at a width of 100 the path runs from 0.5 to 99.5 and the stroke covers 0 to 100
        // without being clipped.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    }
};

}  // namespace

// Builds the three pages up front and starts on the loading one. The handler given to m_tasks
// drops exceptions, so load() and save() have to turn a failure into screen state themselves.
SiteRulesScreen::SiteRulesScreen(ProviderContainer& container, ShellLinks links, Clock& clock, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(clock), m_tasks([](std::exception_ptr) {})
{
    setObjectName(QStringLiteral("siteRulesScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_bar = new AppBarFrame(links.leading ? links.leading(this) : nullptr, QStringLiteral("Site Rules"), this);
    m_bar->addTrailing(new ConnectivityDot(container));
    column->addWidget(m_bar);

    auto* body = new QWidget;
    // Pages are chosen by index in showState(), so the order in which they are added here matters:
    // 0 is loading, 1 the failure, 2 the editor.
    m_pages = new QStackedLayout(body);
    column->addWidget(body, 1);

    auto* loading = new QWidget;
    auto* centre = new QVBoxLayout(loading);
    centre->addWidget(new ProgressSpinner(36, clock), 0, Qt::AlignCenter);
    m_pages->addWidget(loading);

    auto* failurePage = new QWidget;
    auto* failureColumn = new QVBoxLayout(failurePage);
    failureColumn->setContentsMargins(24, 24, 24, 24);
    m_failure = new QLabel;
    m_failure->setObjectName(QStringLiteral("siteRulesFailure"));
    m_failure->setWordWrap(true);
    m_failure->setAlignment(Qt::AlignCenter);
    setTextRole(m_failure, TextRole::bodyLarge, TextTone::muted);
    failureColumn->addWidget(m_failure, 0, Qt::AlignCenter);
    m_pages->addWidget(failurePage);

    auto* editing = new QWidget;
    auto* form = new QVBoxLayout(editing);
    form->setContentsMargins(16, 16, 16, 16);
    form->setSpacing(12);
    form->addWidget(new InfoPanel);
    auto* heading = new QLabel(QStringLiteral("Content"));
    setTextRole(heading, TextRole::titleMedium, TextTone::ink);
    form->addWidget(heading);
    m_editor = new QPlainTextEdit;
    m_editor->setObjectName(QStringLiteral("siteRulesEditor"));
    m_editor->setPlaceholderText(kHint);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    form->addWidget(m_editor, 1);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(6);
    m_statusSpinner = new ProgressSpinner(12, clock);
    statusRow->addWidget(m_statusSpinner);
    m_status = new QLabel;
    m_status->setObjectName(QStringLiteral("siteRulesStatus"));
    m_status->setWordWrap(true);
    setTextRole(m_status, TextRole::bodySmall, TextTone::muted);
    statusRow->addWidget(m_status, 1);
    form->addLayout(statusRow);
    m_pages->addWidget(editing);

    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { textChanged(); });
    showState();
    // The first read waits for the event loop, so the constructor has returned before load()
    // touches the screen.
    QTimer::singleShot(0, this, [this] { m_tasks.start(load()); });
}

SiteRulesScreen::~SiteRulesScreen()
{
    // The timer's callback captures this, so it must not fire once the screen is being destroyed.
    m_debounce.cancel();
}

QCoro::Task<void> SiteRulesScreen::load()
{
    // The token is taken before the first wait; after a wait it is checked before any member is
    // used, because the screen may have gone meanwhile.
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    // A missing site and an empty id are treated alike: the failure page is shown and nothing is
    // requested.
    if (!siteId || siteId->isEmpty()) {
        m_loading = false;
        m_error = QStringLiteral("No site selected.");
        showState();
        co_return;
    }
    try {
        std::optional<SiteRules> rules = co_await m_container.read(siteRulesServiceProvider).getSiteRules(*siteId);
        if (alive.isCancelled())
            co_return;
        // m_rules is set before the editor is filled. setPlainText() emits textChanged, and
        // textChanged() compares the text with m_rules; in the opposite order the loaded text
        // would look like an edit and arm a save. A site without rules gives an empty editor and
        // leaves m_rules empty.
        m_rules = std::move(rules);
        m_loading = false;
        m_editor->setPlainText(m_rules ? m_rules->content : QString());
    } catch (...) {
        const QString failure =
            staffSentence(std::current_exception(), QStringLiteral("Could not load the site rules."), lcFoodSafety());
        if (alive.isCancelled())
            co_return;
        // Never an empty editor over rules that could not be read: its first save would replace them.
        m_loading = false;
        m_error = failure;
    }
    showState();
}

void SiteRulesScreen::textChanged()
{
    // Text equal to the stored content is no edit. This is what lets load() and save() put text
    // into the editor without starting another save.
    if (m_editor->toPlainText() == (m_rules ? m_rules->content : QString()))
        return;
    m_changedElsewhere = false;
    // A further edit replaces the pending timer. With edits at 0, 200 and 400 ms, the save falls
    // due at 900 ms.
    m_debounce = m_clock.singleShot(debounce, [this] { saveDue(); });
    showState();
}

void SiteRulesScreen::saveDue()
{
    // One save at a time: a save that falls due while one runs follows it.
    if (m_saving) {
        // The request is only noted here; save() looks at the flag when it ends and decides
        // whether another run is needed.
        m_dueWhileSaving = true;
        return;
    }
    m_tasks.start(save());
}

QCoro::Task<void> SiteRulesScreen::save()
{
    // Stores the editor's text, then reads the rules again whether or not the store worked. Three
    // outcomes are kept apart: stored, refused because the rules were changed elsewhere (refused),
    // and failed for another reason (m_notSaved).
    const CancellationToken alive = m_tasks.token();
    const std::optional<QString> siteId = m_container.read(currentSiteIdProvider);
    if (!siteId || siteId->isEmpty())
        co_return;
    // Set before the first wait, so a timer that fires during the request finds it and does not
    // start a second save.
    m_saving = true;
    m_dueWhileSaving = false;
    showState();
    // The text is fixed here because typing can go on during the request; comparing the editor
    // with it later shows whether that happened.
    const QString sent = m_editor->toPlainText();
    // The copy of m_rules taken here is what the new text is put on; a site that has none yet
    // starts from an unsaved record.
    const SiteRules base = m_rules ? *m_rules : SiteRules::unsaved(*siteId, m_clock.now());
    SiteRulesService& service = m_container.read(siteRulesServiceProvider);
    bool refused = false;
    try {
        const SiteRules stored = co_await service.saveSiteRules(base.copyWith(sent));
        if (alive.isCancelled())
            co_return;
        m_rules = stored;
        m_notSaved.reset();
    } catch (const SiteRulesChangedException&) {
        refused = true;
    } catch (...) {
        const QString failure = staffSentence(std::current_exception(),
                                              QStringLiteral("Check your connection and try again."), lcFoodSafety());
        if (alive.isCancelled())
            co_return;
        m_notSaved = failure;
    }
    if (alive.isCancelled())
        co_return;
    // The version and time shown are the stored ones; the text too, unless the editor has
    // changed since this save began, whose keystrokes the next save takes.
    try {
        std::optional<SiteRules> fresh = co_await service.getSiteRules(*siteId);
        if (alive.isCancelled())
            co_return;
        // After an ordinary failure the re-read is ignored, so m_rules keeps its earlier base and
        // the editor keeps the unsaved text.
        if (fresh && (refused || !m_notSaved)) {
            m_rules = std::move(fresh);
            m_notSaved.reset();
            // After a refusal the stored text replaces the editor's whatever was typed, and the
            // pending timer is cancelled with it. After a successful save this happens only if the
            // editor still holds what was sent.
            if (refused || m_editor->toPlainText() == sent) {
                m_debounce.cancel();
                m_editor->setPlainText(m_rules->content);
            }
        }
        m_changedElsewhere = refused && m_rules.has_value();
    } catch (...) {
        if (alive.isCancelled())
            co_return;
        // With no fresh text to show after a refusal, the editor keeps what was typed and the
        // status line gives the reason.
        if (refused)
            m_notSaved = SiteRulesChangedException().userMessage();
    }
    m_saving = false;
    // A further save is needed only if one fell due meanwhile, no timer is running that will bring
    // its own, and the text still differs from the stored one.
    const bool again = m_dueWhileSaving && !m_debounce.isActive() &&
                       m_editor->toPlainText() != (m_rules ? m_rules->content : QString());
    m_dueWhileSaving = false;
    showState();
    if (again)
        m_tasks.start(save());
}

// The order is a priority: a pending or running save hides an earlier outcome, and a reload hides
// an earlier failure. With none of these, version 3 stored at 14:05 in the clock's time zone reads
// "Saved · v3 · 14:05".
QString SiteRulesScreen::statusText() const
{
    if (m_saving || m_debounce.isActive())
        return QStringLiteral("Saving\u2026");
    if (m_changedElsewhere)
        return QStringLiteral("Changed elsewhere \u2014 reloaded");
    if (m_notSaved)
        return QStringLiteral("Not saved: ") + *m_notSaved;
    if (!m_rules)
        return QStringLiteral("Not saved yet");
    return QStringLiteral("Saved \u00B7 v%1 \u00B7 ").arg(m_rules->version) +
           m_rules->updatedAt.toTimeZone(m_clock.timeZone()).toString(QStringLiteral("HH:mm"));
}

void SiteRulesScreen::showState()
{
    if (m_loading) {
        m_pages->setCurrentIndex(0);
        return;
    }
    // A load failure takes precedence over the editor page, which keeps the editor out of reach
    // while m_error is set.
    if (m_error) {
        m_failure->setText(*m_error);
        m_pages->setCurrentIndex(1);
        return;
    }
    m_pages->setCurrentIndex(2);
    m_statusSpinner->setVisible(m_saving || m_debounce.isActive());
    m_status->setText(statusText());
}

}  // namespace brelvo
