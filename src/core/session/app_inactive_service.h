#pragma once

// A till left alone: after two minutes without input the application counts as inactive,
// periodic work holds back and, on a site where staff identify themselves, the staff member
// is signed out. Input or a return from the background makes it active again and asks for
// fresh data at once.

#include "core/session/app_lifecycle.h"
#include "base/di/notifier_provider.h"
#include "base/di/provider.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace brelvo {

class IdleDetector;
class ProviderContainer;

class AppIsInactiveNotifier : public Notifier<bool> {
public:
    void set(bool inactive) { setState(inactive); }

protected:
    bool build(Ref&) override { return false; }
};

inline const NotifierProvider<AppIsInactiveNotifier> appIsInactiveProvider;

class AppInactiveService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds timeout{120};

    // Starts watching at once; reads and sets the session states through `container`.
    AppInactiveService(ProviderContainer& container, AppLifecycle& lifecycle, QObject* parent = nullptr);
    ~AppInactiveService() override;

    bool backgrounded() const { return m_backgrounded; }
    IdleDetector& detector() const { return *m_detector; }

    void markActive(const QString& reason);

private:
    void onIdle();
    void onPause();
    void onResume();

    ProviderContainer& m_container;
    std::unique_ptr<IdleDetector> m_detector;
    bool m_backgrounded = false;
};

inline const Provider<AppInactiveService> appInactiveServiceProvider{[](Ref& ref) {
    return std::make_unique<AppInactiveService>(ref.container(), ref.read(appLifecycleProvider));
}};

}  // namespace brelvo
