#pragma once

#include "base/async/task_scope.h"
#include "common_widgets/connectivity_watch.h"
#include "base/di/provider_consumer.h"
#include "core/connectivity/kept_sends.h"
#include "core/sync/sync_now.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace brelvo {

class Clock;
class PrimaryButton;

// The details behind the connectivity mark: the state, the credentials' health, what waits to be
// sent, and "Sync now".
class ConnectivityDetailDialog : public QDialog {
    Q_OBJECT
public:
    ConnectivityDetailDialog(ProviderContainer& container, SyncNowSteps syncNow, QWidget* parent = nullptr);

    bool syncing() const { return m_syncing; }
    QStringList lines() const;   // every text shown, top to bottom

private:
    void refresh();
    void refreshKept();
    void syncNow();
    void sendAgain(const QString& id);

    ProviderContainer& m_container;
    ProviderConsumer m_consumer;
    Clock& m_clock;
    SyncNowSteps m_syncNow;
    ConnectivityView m_view;
    std::optional<QString> m_oldest;
    bool m_syncing = false;
    QVBoxLayout* m_texts;
    QVBoxLayout* m_keptRows;
    QList<KeptSend> m_kept;
    QString m_resending;   // the kept send going again, if any
    PrimaryButton* m_syncButton;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
