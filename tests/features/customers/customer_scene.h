#pragma once

// The scene the customer screens' tests share: the shop's customers and stamp cards in memory,
// on a fake clock in Auckland, with site s1 current, in a window the screens are placed in.

#include "fake_clock.h"
#include "features/customers/fake_loyalty.h"
#include "features/customers/money_guard.h"
#include "recording_audit.h"
#include "run_task.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_session.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace brelvo::test {

class CustomerScene : public ::testing::Test {
protected:
    CustomerScene()
    {
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(1280, 800);
    }
    ~CustomerScene() override
    {
        QList<QPointer<QWidget>> children;
        for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            children.append(child);
        for (const QPointer<QWidget>& child : children)
            delete child.data();   // a field takes its suggestions with it
        container.reset();
    }
    // Makes the container once the test's records are in place: the fakes, the clock and `more`.
    void build(std::vector<Override> more = {})
    {
        std::vector<Override> overrides = customers.bindings();
        overrides.push_back(loyalty.binding());
        overrides.push_back(guard.binding());
        overrides.push_back(
            auditServiceProvider.overrideWithValue(std::shared_ptr<AuditService>(&audit, [](AuditService*) {})));
        overrides.push_back(clockProvider.overrideWithValue(std::shared_ptr<Clock>(&clock, [](Clock*) {})));
        for (Override& each : more)
            overrides.push_back(std::move(each));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
    }
    template <typename W>
    W* place(W* widget)
    {
        window.layout()->addWidget(widget);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        return widget;
    }
    template <typename D>
    D* visible()
    {
        for (D* dialog : window.findChildren<D*>())
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    // The newest snack bar's text.
    QString snack()
    {
        SnackBar* bar = nullptr;
        for (SnackBar* each : window.findChildren<SnackBar*>())
            bar = each;
        return bar ? bar->text() : QString();
    }
    // Whether a shown label under `root` holds `part`.
    static bool shows(QWidget* root, const QString& part)
    {
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && label->text().contains(part))
                return true;
        return false;
    }
    // The alert shown over the window, once one is.
    AlertDialog* shownAlert()
    {
        AlertDialog* alert = nullptr;
        test::waitUntil([&] {
            for (AlertDialog* shown : window.findChildren<AlertDialog*>())
                if (shown->isVisible())
                    alert = shown;
            return alert != nullptr;
        });
        return alert;
    }
    static QString text(QWidget* root, const QString& name)
    {
        auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
        return label ? label->text() : QStringLiteral("<none>");
    }

    FakeClock clock{QDateTime(QDate(2026, 12, 17), QTime(10, 0), QTimeZone("Pacific/Auckland"))};
    FakeCustomers customers;
    FakeLoyalty loyalty;
    MoneyGuard guard;
    RecordingAudit audit;
    std::unique_ptr<ProviderContainer> container;
    QWidget window;
};

}  // namespace brelvo::test
