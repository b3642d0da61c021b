#pragma once

// "Temperature Monitoring": what the site's hubs and sensors report. A site without a hub is
// walked through connecting its first one; otherwise the hubs (and a card for each hub nobody
// gets alerts from), every configured sensor with its latest temperature and the sensors heard
// but not set up yet. The data is fetched again every 60 seconds, every 5 while a hub just
// registered has not shown up.

#include "base/async/task_scope.h"
#include "base/clock.h"
#include "base/di/provider_consumer.h"
#include "common_widgets/keyed_widgets.h"
#include "features/food_safety/model/sensor_records.h"
#include "features/food_safety/services/temp_monitoring_service.h"
#include "features/food_safety/services/temp_monitoring_view.h"
#include "features/food_safety/ui/widgets/fs_controls.h"
#include "features/food_safety/ui/widgets/tone_glyph.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace brelvo {

class AppBarFrame;
class ConnectingBody;
class ConnectingCard;
class DeviceCard;
class DiscoveredSensorCard;
class ErrorState;
class SensorCard;
class SetupStep;
class WaitingForSensors;

// The first-hub panel: the pitch, "Check by hand" and the two steps; the second takes the code,
// or shows the wait once a code is pending.
class HubSetup : public QWidget {
public:
    HubSetup(ProviderContainer& container, FsNav nav, std::function<void(const QString&)> onAdded,
             std::function<void()> onCancel, QWidget* parent = nullptr);
    void setPending(const std::optional<QString>& code);

    QLineEdit* codeField() const { return m_code; }
    QPushButton* connectButton() const { return m_connect; }
    QString codeMessage() const;
    QString errorText() const;
    QStringList stepTitles() const;
    // The wait of a pending code, none before.
    ConnectingBody* connectingBody() const { return m_connecting; }

private:
    QCoro::Task<void> connectHub();
    void refresh();

    ProviderContainer& m_container;
    std::function<void(const QString&)> m_onAdded;
    std::function<void()> m_onCancel;
    std::optional<QString> m_pending;
    bool m_saving = false;
    std::optional<QString> m_error;
    QVBoxLayout* m_steps;
    SetupStep* m_second = nullptr;
    QWidget* m_form;
    QLineEdit* m_code;
    QLabel* m_codeError;
    QLabel* m_errorLabel;
    QPushButton* m_connect;
    ConnectingBody* m_connecting = nullptr;
    TaskScope m_tasks;  // last: goes first
};

// "Nobody gets alerts yet": the addresses that get a hub's alerts, typed in one box (the signed-in
// user's own address put in once) and saved on the hub.
class AlertRecipientsCard : public ToneCard {
public:
    AlertRecipientsCard(ProviderContainer& container, const DeviceRecord& device, QWidget* parent = nullptr);
    const QString& deviceId() const { return m_deviceId; }
    QLineEdit* emailField() const { return m_email; }
    QPushButton* saveButton() const { return m_save; }
    QString errorText() const;
    bool isSaving() const { return m_saving; }

private:
    QCoro::Task<void> save();
    void refresh();

    ProviderContainer& m_container;
    QString m_deviceId;
    bool m_prefilled = false;
    bool m_saving = false;
    std::optional<QString> m_error;
    QLineEdit* m_email;
    QLabel* m_errorLabel;
    QPushButton* m_save;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

class TempMonitoringDashboardScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds watchingInterval{60};
    static constexpr std::chrono::seconds connectingInterval{5};

    // Opens the sensor dialog for a heard sensor, over `context`.
    using AddSensor = std::function<QCoro::Task<void>(QWidget* context, SensorDiscovery discovery)>;

    // Without `addSensor`, "Add" does nothing.
    TempMonitoringDashboardScreen(ProviderContainer& container, std::function<QWidget*(QWidget*)> leading, FsNav nav,
                                  AddSensor addSensor = {}, QWidget* parent = nullptr);
    ~TempMonitoringDashboardScreen() override;

    // "loading", "error", "setup" or "list".
    QString shownBody() const { return m_body; }
    std::optional<QString> pendingCode() const { return m_pending; }
    std::chrono::seconds timerInterval() const { return m_interval; }

    QToolButton* refreshButton() const { return m_refresh; }
    bool showsLoadingRing() const;
    ErrorState* errorState() const { return m_error; }
    HubSetup* hubSetup() const { return m_setup; }
    CheckByHandRow* checkByHandRow() const { return m_checkByHand; }
    QList<AlertRecipientsCard*> alertCards() const { return m_alertCards->widgets(); }
    QList<DeviceCard*> deviceCards() const { return m_deviceCards->widgets(); }
    ConnectingCard* connectingCard() const { return m_connectingCard; }
    WaitingForSensors* waitingCard() const { return m_waiting; }
    QList<SensorCard*> sensorCards() const { return m_sensorCards->widgets(); }
    QList<DiscoveredSensorCard*> discoveredCards() const { return m_discoveredCards->widgets(); }
    // "New sensors (2)", empty while there are none.
    QString discoveryHeaderText() const;
    QPushButton* addHubButton() const { return m_addHub; }

    void refresh();

private:
    void startTimer(std::chrono::seconds interval);
    void setupList();
    void onHubAdded(const QString& code);
    void cancelPending();
    void onData();
    void rebuild();
    void showView(const TempMonitoringView& view);
    QCoro::Task<void> openAddHub();
    QCoro::Task<void> openHubSettings(DeviceRecord device);

    ProviderContainer& m_container;
    Clock& m_clock;
    FsNav m_nav;
    AddSensor m_addSensor;
    std::optional<QString> m_pending;
    std::chrono::seconds m_interval{0};
    TimerHandle m_timer;
    QString m_body;
    QSet<QString> m_openHubs;
    AppBarFrame* m_bar;
    QToolButton* m_refresh;
    QWidget* m_ring;
    QScrollArea* m_area;
    QWidget* m_spinner;
    ErrorState* m_error;
    QWidget* m_setupHolder;
    HubSetup* m_setup;
    QWidget* m_list;
    CheckByHandRow* m_checkByHand;
    std::unique_ptr<KeyedWidgets<AlertRecipientsCard>> m_alertCards;
    std::unique_ptr<KeyedWidgets<DeviceCard>> m_deviceCards;
    QVBoxLayout* m_connectingBox;
    ConnectingCard* m_connectingCard = nullptr;
    QString m_connectingFor;
    WaitingForSensors* m_waiting;
    std::unique_ptr<KeyedWidgets<SensorCard>> m_sensorCards;
    QWidget* m_discoveryHeader;
    QLabel* m_discoveryCount;
    std::unique_ptr<KeyedWidgets<DiscoveredSensorCard>> m_discoveredCards;
    QPushButton* m_addHub;
    ProviderConsumer m_consumer;
    TaskScope m_tasks;  // last: goes first
};

}  // namespace brelvo
