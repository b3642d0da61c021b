/*
 * Turns a tool call into the wording and widgets of the chat. The text functions choose by the
 * call's exact name and then look into its input, treating missing or wrongly typed values as
 * absent, since a model wrote them. ToolChangeView picks the widget: a proposed site-rules change
 * gets a card that watches the current rules through a provider and compares them with the
 * proposal, and another call gets a chip with the text from summariseToolChange(). Nothing here
 * runs a tool or saves anything.
 */
#include "features/food_safety/ui/forms/tool_review_card.h"

#include "base/di/future_provider.h"
#include "base/di/provider_family.h"
#include "common_widgets/pos_icon.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/progress_spinner.h"
#include "core/session/current_session.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/site_rules_service.h"
#include "features/food_safety/ui/forms/fs_ai_pieces.h"

#include <QBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QStringList>

#include <algorithm>

namespace brelvo {

namespace {

// Reads the current rules for one site id; AutoDispose lets the result go when nothing watches it
// any more. A site without rules gives an empty text, so the card treats "no rules" and "empty
// rules" the same way.
const FutureProviderFamily<QString, QString> oldRulesProvider{
    AutoDispose, [](Ref& ref, const QString& siteId) -> QCoro::Task<QString> {
        const std::optional<SiteRules> rules = co_await ref.read(siteRulesServiceProvider).getSiteRules(siteId);
        co_return rules ? rules->content : QString();
    }};

// A missing key, a null and a number all come back as an empty string, so callers need one
// emptiness check instead of a type check for each value.
QString textIn(const QJsonObject& input, const char* key)
{
    const QJsonValue value = input.value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

// Gives the user's word for keys whose name in the input would read badly. A key not listed is
// shown as it stands, so a new patch key still appears in the summary.
QString patchLabel(const QString& key)
{
    if (key == QLatin1String("isActive"))
        return QStringLiteral("active state");
    if (key == QLatin1String("sections"))
        return QStringLiteral("fields");
    if (key == QLatin1String("triggerPhrases"))
        return QStringLiteral("trigger phrases");
    if (key == QLatin1String("categoryId"))
        return QStringLiteral("category");
    return key;
}

using fsai::label;

// The one-line mark of a change: an icon and a summary on a tinted, rounded ground. The text is
// set once, as a finished call does not change.
class ChangeChip : public QWidget {
public:
    explicit ChangeChip(const QString& summary)
    {
        setObjectName(QStringLiteral("toolChangeChip"));
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(10, 6, 12, 6);
        row->setSpacing(6);
        row->addWidget(new IconView(posIcon(PosIcon::checkCircle, TextTone::accent), 16));
        m_text = label(summary, TextRole::labelMedium, TextTone::ink, QFont::Medium);
        m_text->setObjectName(QStringLiteral("toolChangeSummary"));
        // One line while it fits the chat; a long summary wraps rather than run past it.
        m_text->setMinimumWidth(std::min(m_text->fontMetrics().horizontalAdvance(summary) + 2, 280));
        row->addWidget(m_text, 1);
        // The width may not grow beyond what the content asks for, so the chip stays as wide as
        // its text and does not fill the row.
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = tokens.accent;
        fill.setAlphaF(0.14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 14, 14);
    }

private:
    QLabel* m_text;
};

// A bordered box for one side of the comparison. The flag given at construction fixes its colour
// and object name: success for the proposed text, danger for the current one.
class ContentBox : public QWidget {
public:
    ContentBox(const QString& text, bool proposed) : m_proposed(proposed)
    {
        setObjectName(proposed ? QStringLiteral("proposedRules") : QStringLiteral("currentRules"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(10, 8, 10, 8);
        m_shown = label({}, TextRole::bodySmall, TextTone::ink);
        m_shown->setObjectName(QStringLiteral("rulesText"));
        column->addWidget(m_shown);
        setText(text);
    }

    void setText(const QString& text)
    {
        // The cut is a preview and concerns the display alone; the comparison in show() uses the
        // full texts. A text of 300 characters is shown whole, one of 301 as its first 300 and an
        // ellipsis.
        m_shown->setText(text.size() > 300 ? text.left(300) + QStringLiteral("\u2026") : text);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PosTokens& tokens = PosTokensContext::of(this);
        // The colour is picked from the tokens at paint time; the border uses it in full and the
        // fill at a tenth of its opacity.
        const QColor hue = m_proposed ? tokens.success : tokens.danger;
        QColor fill = hue;
        fill.setAlphaF(0.10);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(hue, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    bool m_proposed;
    QLabel* m_shown;
};

// Shows the proposed rules next to the current ones, which arrive later through the provider. All
// parts of the body are built once and show() switches their visibility, so an update does not
// rebuild the card. The card has no buttons; the user answers in the chat.
class SiteRulesProposalCard : public fsai::SurfaceCard {
public:
    SiteRulesProposalCard(ProviderContainer& container, const ToolCall& call) : m_consumer(container)
    {
        setObjectName(QStringLiteral("siteRulesProposalCard"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(6);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        heading->addWidget(new IconView(posIcon(PosIcon::healthAndSafety, TextTone::accent), 18));
        heading->addWidget(label(QStringLiteral("Proposed site-rules change"), TextRole::titleMedium, TextTone::ink,
                                 QFont::Bold),
                           1);
        column->addLayout(heading);
        column->addWidget(label(QStringLiteral("Confirm in the chat to save it."), TextRole::bodySmall, TextTone::muted));
        m_body = new QVBoxLayout;
        m_body->setSpacing(6);
        column->addLayout(m_body);
        // The body has to exist before the watch is set, because show() uses its widgets without a
        // null check. The same holds for m_proposed, which show() compares with the current text.
        setupBody();

        QString siteId = textIn(call.input, "siteId");
        // The session's site stands in when the call names none or gives a value that is not a
        // string. A string in the call is used as given.
        if (!call.input.value("siteId").isString())
            siteId = container.read(currentSiteIdProvider).value_or(QString());
        m_proposed = textIn(call.input, "content");
        m_consumer.watch(oldRulesProvider(siteId), [this](const AsyncValue<QString>& current) { show(current); });
    }

private:
    void setupBody()
    {
        m_loading = new QWidget;
        m_loading->setFixedHeight(40);
        auto* centre = new QHBoxLayout(m_loading);
        centre->addWidget(new ProgressSpinner(16), 0, Qt::AlignCenter);
        m_body->addWidget(m_loading);
        m_noChanges = label(QStringLiteral("No changes."), TextRole::bodyMedium, TextTone::muted);
        m_body->addWidget(m_noChanges);
        m_currentHeading = label(QStringLiteral("Current"), TextRole::labelMedium, TextTone::danger, QFont::DemiBold);
        m_body->addWidget(m_currentHeading);
        m_current = new ContentBox({}, false);
        m_body->addWidget(m_current);
        m_proposedHeading = label(QStringLiteral("Proposed"), TextRole::labelMedium, TextTone::statusPass, QFont::DemiBold);
        m_body->addWidget(m_proposedHeading);
        m_proposedBox = new ContentBox({}, true);
        m_body->addWidget(m_proposedBox);
    }

    // Derives the visible parts from the provider's value. Of the loading row, the "No changes."
    // line and the comparison, exactly one is shown.
    void show(const AsyncValue<QString>& current)
    {
        // Loading counts only while there is no earlier value. During a refresh the last known
        // text stays on the card instead of giving way to the spinner.
        const bool loading = current.isLoading() && !current.latestValue();
        const QString old = current.latestValue() ? *current.latestValue() : QString();
        // Blank space at either end is ignored: "Sign-off: Chef\n" against "Sign-off: Chef" is no
        // change. Differences inside the text count.
        const bool same = !loading && old.trimmed() == m_proposed.trimmed();
        m_loading->setVisible(loading);
        m_noChanges->setVisible(same);
        // With no current text there is nothing to compare, so the proposed box stands alone,
        // without an empty "Current" box above it.
        const bool showsOld = !loading && !same && !old.isEmpty();
        m_currentHeading->setVisible(showsOld);
        m_current->setVisible(showsOld);
        m_current->setText(old);
        m_proposedHeading->setVisible(!loading && !same);
        m_proposedBox->setVisible(!loading && !same);
        m_proposedBox->setText(m_proposed);
    }

    ProviderConsumer m_consumer;
    QVBoxLayout* m_body;
    QWidget* m_loading = nullptr;
    QLabel* m_noChanges = nullptr;
    QLabel* m_currentHeading = nullptr;
    ContentBox* m_current = nullptr;
    QLabel* m_proposedHeading = nullptr;
    ContentBox* m_proposedBox = nullptr;
    QString m_proposed;
};

}  // namespace

// Exact, case-sensitive match. Reading tools such as "forms.list" are not in the list, while
// "siteRules.propose_update" is, although it only proposes. A name added here also needs its
// wording in summariseToolChange(), which otherwise shows the raw name.
bool isChangeTool(const QString& name)
{
    static const QStringList names{"forms.create",          "forms.update",          "forms.set_category",
                                   "forms.set_trigger_phrases", "siteRules.propose_update", "siteRules.commit_update"};
    return names.contains(name);
}

QString summariseToolChange(const ToolCall& call)
{
    const QString& name = call.name;
    if (name == QLatin1String("forms.create")) {
        // The form's name is optional in the wording: without a usable one the sentence does
        // without it rather than showing empty quotes.
        const QString formName = textIn(call.input, "name");
        return formName.isEmpty() ? QStringLiteral("Created a form")
                                  : QStringLiteral("Created form \"") + formName + QLatin1Char('"');
    }
    if (name == QLatin1String("forms.update")) {
        const QJsonValue patch = call.input.value("patch");
        // A patch that is missing, not an object or empty names no keys, and would otherwise leave
        // "Updated " with nothing after it.
        if (!patch.isObject() || patch.toObject().isEmpty())
            return QStringLiteral("Updated the form");
        QStringList labels;
        // The input keeps no key order of its own: the keys go in their sorted order.
        for (const QString& key : patch.toObject().keys())
            labels.push_back(patchLabel(key));
        // A patch with "sections" and "isActive" gives "Updated active state, fields": the keys
        // are sorted before they are translated, so the order follows the keys and not the labels.
        return QStringLiteral("Updated ") + labels.join(QStringLiteral(", "));
    }
    // An absent, null or empty categoryId means that the form leaves its category; textIn() brings
    // the three down to one case.
    if (name == QLatin1String("forms.set_category"))
        return textIn(call.input, "categoryId").isEmpty() ? QStringLiteral("Removed the form category")
                                                          : QStringLiteral("Filed the form under a category");
    if (name == QLatin1String("forms.set_trigger_phrases"))
        return QStringLiteral("Set trigger phrases");
    if (name == QLatin1String("siteRules.commit_update"))
        return QStringLiteral("Saved site rules");
    if (name == QLatin1String("siteRules.propose_update"))
        return QStringLiteral("Proposed a site-rules change");
    return name;
}

// Words for a call that is still running. A name without a branch of its own gets the general
// "Working…", so no tool name reaches the user here.
QString describeToolInProgress(const ToolCall& call)
{
    const QString& name = call.name;
    if (name == QLatin1String("forms.create"))
        return QStringLiteral("Making the form\u2026");
    if (name == QLatin1String("forms.update")) {
        const QJsonValue patchValue = call.input.value("patch");
        if (!patchValue.isObject() || patchValue.toObject().isEmpty())
            return QStringLiteral("Changing the form\u2026");
        const QJsonObject patch = patchValue.toObject();
        // Sections are looked at before the rest of the patch, so a patch with both "sections" and
        // "name" is described by its fields.
        if (patch.contains("sections")) {
            const QJsonValue sections = patch.value("sections");
            // One section with a title is named: a title of " Fridge check " gives Setting up
            // "Fridge check"…. Several sections, an entry that is not an object or a blank title
            // fall through to the general sentence.
            if (sections.isArray() && sections.toArray().size() == 1) {
                const QJsonValue title = sections.toArray().at(0).toObject().value("title");
                if (title.isString() && !title.toString().trimmed().isEmpty())
                    return QStringLiteral("Setting up \"") + title.toString().trimmed() + QStringLiteral("\"\u2026");
            }
            return QStringLiteral("Setting up the fields\u2026");
        }
        // Renaming is said only when the name is the whole patch; "name" together with "isActive"
        // is a general change.
        if (patch.size() == 1 && patch.contains("name"))
            return QStringLiteral("Renaming the form\u2026");
        return QStringLiteral("Changing the form\u2026");
    }
    if (name == QLatin1String("forms.set_category"))
        return QStringLiteral("Filing it under a category\u2026");
    if (name == QLatin1String("forms.set_trigger_phrases"))
        return QStringLiteral("Choosing the words that open it\u2026");
    if (name == QLatin1String("forms.list") || name == QLatin1String("forms.get_schema"))
        return QStringLiteral("Looking at your forms\u2026");
    if (name == QLatin1String("siteRules.get"))
        return QStringLiteral("Reading your site rules\u2026");
    if (name == QLatin1String("siteRules.propose_update"))
        return QStringLiteral("Drafting a change to your site rules\u2026");
    if (name == QLatin1String("siteRules.commit_update"))
        return QStringLiteral("Saving your site rules\u2026");
    return QStringLiteral("Working\u2026");
}

// The constructor reads m_call throughout, because the parameter has been moved from by the time
// the body runs.
ToolChangeView::ToolChangeView(ProviderContainer& container, ToolCall call, QWidget* parent)
    : QWidget(parent), m_call(std::move(call))
{
    setObjectName(QStringLiteral("toolChangeView"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    if (m_call.name == QLatin1String("siteRules.propose_update")) {
        row->addWidget(new SiteRulesProposalCard(container, m_call), 1);
        return;
    }
    // The stretch after the chip takes the spare width, which keeps the chip at the start of the
    // row. The proposal card above takes the whole row instead.
    row->addWidget(new ChangeChip(summariseToolChange(m_call)));
    row->addStretch(1);
}

}  // namespace brelvo
