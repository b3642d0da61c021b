/*
 * Shows the connection's state, credential times and waiting sends as text lines, lists the kept
 * sends with their buttons, and runs a sync on request. Two provider watches fill m_view and
 * m_oldest and lead to refresh, which updates or rebuilds the lines and then calls refreshKept.
 * The long actions, syncNow and sendAgain, share one pattern: set a member as busy mark, redraw,
 * await the work in m_tasks, then, if the dialog is still there, clear the mark, redraw and show
 * any failure.
 */
#include "common_widgets/connectivity_detail_dialog.h"

#include "common_widgets/alert_dialog.h"
#include "common_widgets/primary_button.h"
#include "common_widgets/window_overlay.h"
#include "utils/log_categories.h"
#include "core/session/auth_providers.h"
#include "base/clock_provider.h"
#include "core/connectivity/connectivity_details.h"
#include "core/connectivity/connectivity_notifier.h"
#include "core/sync/pending_diagnostic.h"
#include "core/theme/text_role.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace brelvo {

namespace {

// The credential provider is bound by start-up; where it cannot be read there is no line.
std::optional<CredentialFacts> credentialFacts(ProviderContainer& container)
{
    try {
        const AwsCredentialProvider& provider = container.read(awsCredentialProviderProvider);
        CredentialFacts facts{.lastRefresh = provider.lastRefreshTime(),
                              .lastFailedRefresh = provider.lastFailedRefreshTime()};
        // Without a session or a valid expiry time expiresAt stays unset, and the refresh times
        // are still reported.
        if (provider.session() && provider.session()->credentials.expiresAt.isValid())
            facts.expiresAt = provider.session()->credentials.expiresAt;
        return facts;
    } catch (...) {
        return std::nullopt;
    }
}

QLabel* textLine(const QString& text, const QString& key, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The container and the clock are held by reference and must outlive the dialog. It is parented to
// the top-level window of the given widget, or to nothing when that is null.
ConnectivityDetailDialog::ConnectivityDetailDialog(ProviderContainer& container, SyncNowSteps syncNow, QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr),
      m_container(container),
      m_consumer(container),
      m_clock(container.read(clockProvider)),
      m_syncNow(std::move(syncNow)),
      m_texts(new QVBoxLayout),
      m_keptRows(new QVBoxLayout),
      m_tasks(logFailureTo(lcSync(), "ConnectivityDetailDialog"))
{
    setObjectName(QStringLiteral("connectivity-details"));
    setWindowTitle(QStringLiteral("Connection"));
    setModal(true);
    auto* layout = new QVBoxLayout(inWindowCard(this));
    layout->setContentsMargins(24, 24, 24, 16);
    layout->addLayout(m_texts);
    m_keptRows->setContentsMargins(0, 8, 0, 0);
    m_keptRows->setSpacing(8);
    layout->addLayout(m_keptRows);
    auto* buttons = new QDialogButtonBox;
    // Its spinner shows the run, and a press while it runs is ignored.
    m_syncButton = new PrimaryButton(QStringLiteral("Sync now"), [this] { this->syncNow(); }, false, this, m_clock);
    m_syncButton->setObjectName(QStringLiteral("connectivity-sync-now"));
    buttons->addButton(m_syncButton, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("connectivity-close"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The watches come after the widgets because refresh uses m_syncButton and both layouts, which
    // must exist by the first callback.
    watchConnectivity(m_consumer, m_view, [this] { refresh(); });
    // Nothing while the diagnostic loads or fails: the counts above already say what waits.
    m_consumer.watch(oldestPendingDiagnosticProvider, [this](const AsyncValue<std::optional<QString>>& oldest) {
        const std::optional<QString>* value = oldest.valueOrNull();
        // The value is itself an optional, so a missing value and an empty one both end as no
        // oldest line.
        m_oldest = value ? *value : std::nullopt;
        refresh();
    });
}

// Builds the wanted lines in display order, each with a key, and compares the keys with the labels
// on screen. It then either changes texts in place or replaces all labels. Pending lines share one
// key, so going from two of them to three shows up as a different count.
void ConnectivityDetailDialog::refresh()
{
    struct Line {
        QString text;
        QString key;
    };
    QList<Line> shown;
    // One reading of the clock serves all lines, so their times agree with one another.
    const QDateTime now = m_clock.now();
    shown.push_back({ConnectivityDetails::title(m_view.state), QStringLiteral("connectivity-title")});
    shown.push_back({ConnectivityDetails::lastReachable(m_view.state, now), QStringLiteral("connectivity-last-reachable")});
    if (const auto facts = credentialFacts(m_container))
        shown.push_back({ConnectivityDetails::credentialLine(*facts, now), QStringLiteral("connectivity-credential")});
    const QStringList pending = ConnectivityDetails::pendingLines(m_view.pending, m_view.state.online);
    for (int i = 0; i < pending.size(); ++i)
        shown.push_back({pending[i], QStringLiteral("connectivity-pending")});
    // m_oldest comes from its own provider and may lag behind the counts; at a total of 0 the line
    // is dropped even if a text is still held.
    if (m_view.pending.total() > 0 && m_oldest)
        shown.push_back({QStringLiteral("Oldest: ") + *m_oldest, QStringLiteral("connectivity-oldest")});
    if (!m_view.state.online)
        shown.push_back({ConnectivityDetails::offlineNote, QStringLiteral("connectivity-offline-note")});

    // Every change of the queue lands here, so while the same lines stay only their texts
    // change: no widget is made or laid out anew.
    bool sameLines = m_texts->count() == shown.size();
    for (int i = 0; sameLines && i < shown.size(); ++i) {
        const QWidget* label = m_texts->itemAt(i)->widget();
        sameLines = label && label->objectName() == shown[i].key;
    }
    // Keys match in order, so a label and its line share an index. Time passing changes only
    // texts, while going offline adds the note's key and takes the other branch.
    if (sameLines) {
        for (int i = 0; i < shown.size(); ++i) {
            // The cast holds because m_texts is filled only in the branch below, with labels from
            // textLine.
            auto* label = static_cast<QLabel*>(m_texts->itemAt(i)->widget());
            if (label->text() != shown[i].text)
                label->setText(shown[i].text);
        }
    } else {
        while (QLayoutItem* item = m_texts->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (const Line& line : shown) {
            QLabel* label = textLine(line.text, line.key, this);
            if (line.key == QLatin1String("connectivity-title"))
                setTextRole(label, TextRole::dialogTitle, TextTone::ink);
            m_texts->addWidget(label);
        }
    }
    // The spinner is drawn from m_syncing at each refresh, so callers change the flag first and
    // then refresh.
    m_syncButton->setLoading(m_syncing);
    refreshKept();
}

// Rebuilt only when what is kept changes, as the lines above are.
void ConnectivityDetailDialog::refreshKept()
{
    QList<KeptSend> kept = m_container.read(keptSendsProvider).list();
    // With an unchanged list the rows stay and only the Send again buttons follow m_resending.
    if (kept == m_kept) {
        for (QPushButton* button : findChildren<QPushButton*>(QStringLiteral("connectivity-kept-send-again")))
            button->setEnabled(m_resending.isEmpty());
        return;
    }
    m_kept = std::move(kept);
    while (QLayoutItem* item = m_keptRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const KeptSend& send : m_kept) {
        auto* row = new QWidget(this);
        row->setObjectName(QStringLiteral("connectivity-kept"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        QLabel* text = textLine(send.text, QStringLiteral("connectivity-kept-text"), row);
        rowLayout->addWidget(text, 1);
        auto* again = new QPushButton(QStringLiteral("Send again"), row);
        again->setObjectName(QStringLiteral("connectivity-kept-send-again"));
        again->setEnabled(m_resending.isEmpty());
        connect(again, &QPushButton::clicked, this, [this, id = send.id] { sendAgain(id); });
        auto* dismiss = new QPushButton(QStringLiteral("Dismiss"), row);
        dismiss->setObjectName(QStringLiteral("connectivity-kept-dismiss"));
        dismiss->setProperty("variant", QStringLiteral("text"));
        connect(dismiss, &QPushButton::clicked, this, [this, id = send.id] {
            m_container.read(keptSendsProvider).dismiss(id);
            refreshKept();
        });
        rowLayout->addWidget(again);
        rowLayout->addWidget(dismiss);
        m_keptRows->addWidget(row);
    }
}

// Runs one resend at a time: m_resending holds the id and is also the busy mark, so further calls
// return at once until it is cleared.
void ConnectivityDetailDialog::sendAgain(const QString& id)
{
    if (!m_resending.isEmpty())
        return;
    m_resending = id;
    refreshKept();
    m_tasks.start([this, id](CancellationToken open) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            QCoro::Task<void> sending = m_container.read(keptSendsProvider).sendAgain(id);
            co_await sending;
        } catch (...) {
            // co_await is not allowed inside a catch handler, so the exception is kept here and
            // shown further down.
            failure = std::current_exception();
        }
        // The dialog may have gone during the await; once the token no longer holds, no member may
        // be touched.
        if (!open)
            co_return;
        // Cleared before refreshKept, which enables the buttons from it, and before the alert, so
        // they do not wait for the message to be closed.
        m_resending.clear();
        refreshKept();
        if (failure) {
            QCoro::Task<void> report = showExceptionAlertDialog(this, QStringLiteral("Could not send"), failure);
            co_await report;
        }
    });
}

// Reads the texts back from the widgets, so it gives what the layouts hold now: the status lines
// first, then one text for each kept row. Button captions are not included.
QStringList ConnectivityDetailDialog::lines() const
{
    QStringList out;
    for (int i = 0; i < m_texts->count(); ++i) {
        if (const auto* label = qobject_cast<QLabel*>(m_texts->itemAt(i)->widget()))
            out << label->text();
    }
    for (int i = 0; i < m_keptRows->count(); ++i) {
        if (const auto* label = m_keptRows->itemAt(i)->widget()->findChild<QLabel*>())
            out << label->text();
    }
    return out;
}

void ConnectivityDetailDialog::syncNow()
{
    if (m_syncing)
        return;
    // Set and drawn before the task starts, so the spinner shows from the beginning and a second
    // call returns above.
    m_syncing = true;
    refresh();
    m_tasks.start([this](CancellationToken open) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            QCoro::Task<void> run = runSyncNow(m_syncNow);
            co_await run;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!open)
            co_return;
        // Success and failure both pass here, so a failed run also frees the button, and does so
        // before its alert is shown.
        m_syncing = false;
        refresh();
        if (failure) {
            QCoro::Task<void> report = showExceptionAlertDialog(this, QStringLiteral("Error"), failure);
            co_await report;
        }
    });
}

}  // namespace brelvo
