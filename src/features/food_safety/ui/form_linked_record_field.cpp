// A linked-record field: ties the record being filled to an earlier record whose checks failed,
// so a corrective action points at the failure it answers.

#include "base/clock_provider.h"
#include "base/di/provider_consumer.h"
#include "base/di/provider_container.h"
#include "core/theme/text_role.h"
#include "features/food_safety/services/entry_summaries.h"
#include "features/food_safety/services/form_service.h"
#include "features/food_safety/ui/form_editor_parts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace brelvo {

namespace {

// "5 Mar".
QString entryRefDate(const QDateTime& day)
{
    // Indexed by month() - 1, as QDate counts months from 1: for 5 March month() is 3, months[2]
    // is "Mar", and the result is "5 Mar".
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = day.date();
    // An invalid date has month() 0, which would read months[-1], so it gives an empty text
    // instead.
    if (!date.isValid())
        return {};
    return QString::number(date.day()) + QLatin1Char(' ') + QLatin1String(months[date.month() - 1]);
}

// Joins the form's name, the day, the failed checks and who filled it in. The last two are left
// out when empty, so no stray separator shows: "Fridge log · 5 Mar · Core temperature".
QString failedLabel(const LinkableFailedEntry& item)
{
    QStringList parts{item.formName, entryRefDate(item.at)};
    if (!item.failed.isEmpty())
        parts.append(item.failed.join(QStringLiteral(", ")));
    if (item.by && !item.by->isEmpty())
        parts.append(*item.by);
    return parts.join(QStringLiteral(" · "));
}

// Runs on two watches: m_consumer follows the recent failures for the editor's whole life, and
// m_lookup follows the one stored record when that list lacks it. Both end in refresh(), which
// rebuilds the box from the host's stored value.
class EntryRefEditor : public InputEditor {
public:
    EntryRefEditor(FieldEditorHost& host, const FormElement& field, QWidget* parent)
        : InputEditor(host, field, parent), m_consumer(host.container())
    {
        m_box = new QComboBox(this);
        m_box->setObjectName(QStringLiteral("form-field-box"));
        m_box->setPlaceholderText(field.hint.value_or(QString()));
        // Long labels must not widen the form: the box asks for about 12 characters and the popup
        // cuts the rest at the right.
        m_box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_box->setMinimumContentsLength(12);
        m_box->view()->setTextElideMode(Qt::ElideRight);
        QVBoxLayout* column = layInput(m_box, fieldLabel(field));
        m_none = new QLabel(QStringLiteral("No failed checks in the last 30 days"), this);
        m_none->setObjectName(QStringLiteral("form-entry-ref-none"));
        setTextRole(m_none, TextRole::bodySmall, TextTone::muted);
        column->addWidget(m_none);
        m_clear = new QPushButton(QStringLiteral("Clear link"), this);
        m_clear->setObjectName(QStringLiteral("form-entry-ref-clear"));
        m_clear->setProperty("variant", QStringLiteral("text"));
        column->addWidget(m_clear, 0, Qt::AlignLeft);
        connect(m_clear, &QPushButton::clicked, this, [this] {
            this->host().setValue(this->field().id, QJsonValue::Null);
            refresh();
        });
        // activated comes only from the user's choice, so the clearing and selecting done by
        // refresh() is never written back as an answer.
        connect(m_box, &QComboBox::activated, this, [this](int index) {
            this->host().setValue(this->field().id, m_box->itemData(index).toString());
            refresh();
        });
        m_consumer.watch(recentFailedEntriesProvider, [this](const AsyncValue<QList<LinkableFailedEntry>>& recent) {
            // Still loading or failed counts as none.
            const QList<LinkableFailedEntry>* list = recent.valueOrNull();
            m_recent = list ? *list : QList<LinkableFailedEntry>{};
            refresh();
        });
    }

    void refresh() override
    {
        const QJsonValue stored = host().value(field().id);
        const QString id = stored.isString() ? stored.toString() : QString();
        bool listed = false;
        for (const LinkableFailedEntry& item : std::as_const(m_recent))
            listed = listed || item.entryId == id;
        // When the id is listed the lookup is dropped but m_found stays, which is why each use of
        // m_found also compares its id.
        if (!id.isEmpty() && !listed)
            lookUp(id);
        else
            m_lookup.reset();

        const QTimeZone zone = host().container().read(clockProvider).timeZone();
        m_box->clear();
        if (m_found && m_found->id == id && !listed)
            m_box->addItem(m_found->formName + QStringLiteral(" · ")
                               + entryRefDate(m_found->coveredAt().toTimeZone(zone)),
                           m_found->id);
        for (const LinkableFailedEntry& item : std::as_const(m_recent))
            m_box->addItem(failedLabel(item), item.entryId);
        // Emptying and refilling the box lost the selection. An id in neither source gives -1 from
        // findData, so nothing is selected while the stored link stays as it is.
        m_box->setCurrentIndex(id.isEmpty() ? -1 : m_box->findData(id));
        m_none->setVisible(m_recent.isEmpty() && !(m_found && m_found->id == id));
        m_clear->setVisible(!id.isEmpty());
    }

private:
    // A record older than the recent list (or no longer failing) is still offered first.
    void lookUp(const QString& id)
    {
        // refresh() calls this on each run and the watch below calls refresh(); without this
        // return every redraw would start a new watch.
        if (m_lookupId == id && m_lookup)
            return;
        m_lookupId = id;
        m_found.reset();
        m_lookup = std::make_unique<ProviderConsumer>(host().container());
        m_lookup->watch(entryByIdProvider(id), [this, id](const AsyncValue<std::optional<FormEntry>>& entry) {
            const std::optional<FormEntry>* value = entry.valueOrNull();
            // Loading, failed and not found all become none here.
            const std::optional<FormEntry> found = value ? *value : std::nullopt;
            // An unchanged result ends the round trip between this callback and refresh().
            if (found == m_found)
                return;
            m_found = found;
            if (m_box)
                refresh();
        });
    }

    QComboBox* m_box = nullptr;
    QLabel* m_none = nullptr;
    QPushButton* m_clear = nullptr;
    QList<LinkableFailedEntry> m_recent;
    QString m_lookupId;
    std::optional<FormEntry> m_found;
    // Declared after the data the callbacks write to, so both consumers are destroyed before that
    // data.
    std::unique_ptr<ProviderConsumer> m_lookup;
    ProviderConsumer m_consumer;
};

}  // namespace

FieldEditor* buildEntryRefField(FieldEditorHost& host, const FormElement& field, QWidget* parent)
{
    return new EntryRefEditor(host, field, parent);
}

}  // namespace brelvo
