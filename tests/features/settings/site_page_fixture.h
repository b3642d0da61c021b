#pragma once

// A settings page over the site in DynamoDB Local, written by the real site service: the
// current site is the stored one, read again after every write, as the device reads it back.

#include "features/settings/site_cloud.h"
#include "run_task.h"
#include "screen_check.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/alert_dialog.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/theme_controller.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace brelvo::test {

class SitePageTest : public ::testing::Test {
protected:
    // The site every page starts from; a test changes it before `startContainer`.
    Site site = [] {
        Site seeded;
        seeded.accountId = "a1";
        seeded.id = "s1";
        seeded.name = "Harbour Cafe";
        seeded.created = "2026-01-05T08:00:00";
        seeded.ver = 1;
        return seeded;
    }();

    void TearDown() override
    {
        page.reset();
        siteKept = {};
        container.reset();
    }
    void startContainer(std::vector<Override> extra = {})
    {
        cloud.seed(SiteRemoteRepository::toDdb(site));
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            devicePreferencesProvider.overrideWithValue(test::lent(&device.preferences)),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                sink.add(cloud.stored("a1", "s1"));
                co_return;
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
        };
        for (Override& each : extra)
            overrides.push_back(std::move(each));
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        container->read(currentSiteIdProvider.notifier()).set(QStringLiteral("s1"));
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
    }
    // Shows the page the factory makes over the container.
    template <typename Page>
    Page* show(std::function<Page*(ProviderContainer&)> make)
    {
        auto* made = make(*container);
        page.reset(made);
        page->resize(1000, 900);
        page->show();
        return made;
    }
    std::optional<Site> stored() const { return cloud.stored("a1", "s1"); }

    template <typename D = QDialog>
    D* openDialog(const QString& name) const
    {
        for (D* dialog : page->window()->findChildren<D*>(name))
            if (dialog->isVisible())
                return dialog;
        return nullptr;
    }
    AlertDialog* openAlert() const { return openDialog<AlertDialog>(QString()); }
    // The text of the alert shown, empty when none.
    QString alertText() const
    {
        AlertDialog* alert = openAlert();
        if (!alert)
            return {};
        QStringList texts;
        for (QLabel* label : alert->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                texts << label->text();
        return texts.join('\n');
    }
    QString snack() const
    {
        for (SnackBar* bar : page->window()->findChildren<SnackBar*>())
            if (bar->isVisible())
                return bar->text();
        return {};
    }
    // Pictures of the page in paper and dusk at 1280 and 480 wide; `check` looks at each.
    // `settle` runs after each resize, before the picture (a side panel's motion, say).
    void pictures(const QString& name, int height, const std::function<void()>& check = {},
                  const std::function<void()>& settle = {})
    {
        QDir().mkpath(BRELVO_ARTIFACTS_DIR);
        for (const auto& [preset, dark] : {std::pair{"paper", false}, std::pair{"dusk", true}}) {
            ThemeController theme;
            theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
            for (const int width : {1280, 480}) {
                page->resize(width, height);
                if (settle)
                    settle();
                test::paintCanvas(*page, presetFor(preset, dark).tokens()->canvas);
                test::expectScreenshot(*page, QStringLiteral("%1_%2_%3").arg(name, preset).arg(width));
                if (check)
                    check();
            }
        }
    }

    test::SiteCloud cloud;
    test::SessionDevice device{&cloud.clock};
    std::unique_ptr<ProviderContainer> container;
    ProviderSubscription siteKept;
    std::unique_ptr<QWidget> page;
};

}  // namespace brelvo::test
