#pragma once

// How the inventory settings page saves: no save button, each field saves itself when it is left
// (focus lost, Enter, a tap outside it, or the page going away). Each field's save is made afresh
// against the settings the page last showed and writes at most once, so a leave reported twice
// (Enter, then the focus going) writes once.

#include "base/async/task_scope.h"
#include "features/settings/model/site.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace brelvo {

class ProviderContainer;
class SiteService;

// The page's seven fields, in the order of its controllers.
enum class SetupField { taxLabel, costTolerance, countFlagPct, countFlagValue, lowCoverDays, countEveryDays, expiryWarnDays };

// The number with two decimals, trailing zeros and then a trailing point cut: "5", "7.5", "2.25".
QString trimSetupNumber(double value);
// The field's text as the page shows a setting: the label as it is, a number trimmed.
QString setupFieldText(SetupField field, const SiteSettings& settings);

struct SetupCommit {
    std::function<QCoro::Task<void>(SiteService&)> write;
    QString message;  // shown once the write is stored
};
// What leaving `field` with `text` writes against the settings shown; none when the text is empty
// (the label), not a number, out of range, or the setting already.
std::optional<SetupCommit> setupCommitFor(SetupField field, const QString& text, const SiteSettings& shown);

class InventorySetupSaves : public QObject {
    Q_OBJECT
public:
    // `fields` holds the seven boxes in `SetupField` order; `page` shows the messages.
    InventorySetupSaves(ProviderContainer& container, QWidget* page, QList<QLineEdit*> fields);
    ~InventorySetupSaves() override;

    // A fresh save for every field, against the settings now shown (on every build with a site).
    void registerFor(const SiteSettings& shown);
    // Runs the field's pending save, if it has one.
    void commit(QLineEdit* field);
    // The page goes: every pending save runs.
    void commitAll();
    // Shows `message` once `write` is stored, or "Couldn't save: " and the failure.
    void save(std::function<QCoro::Task<void>(SiteService&)> write, QString message);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> runSave(std::function<QCoro::Task<void>(SiteService&)> write, QString message);

    ProviderContainer& m_container;
    QPointer<QWidget> m_page;
    QList<QLineEdit*> m_fields;
    QHash<QLineEdit*, std::function<bool()>> m_pending;  // true: it wrote
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
