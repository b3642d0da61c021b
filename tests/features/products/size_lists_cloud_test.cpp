/*
 * Drives the variants section and the saved lists dialog through their fields and buttons, and
 * checks the outcome in the site record in DynamoDB Local. Saving and renaming are coroutines that
 * wait on a name dialog, so the test starts the task, answers the dialog and only then runs the
 * task to its end. The providers are overridden to read the same table the service writes to,
 * which is how a stored change gets back to the widgets.
 */
#include "features/settings/site_cloud.h"
#include "run_task.h"
#include "session/session_fixture.h"

#include "base/clock_provider.h"
#include "base/di/provider_container.h"
#include "common_widgets/snack_bar.h"
#include "core/session/current_site.h"
#include "features/products/ui/edit/size_list_dialogs.h"
#include "features/products/ui/edit/variants_section.h"
#include "features/settings/services/site_service.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Shop s1 of account a1 in DynamoDB Local with the saved lists A, B and C; the current site is
// read from the table each time the site service says it changed.
class SavedSizeListsInTheCloud : public testing::Test {
protected:
    // Declared first and so destroyed last: the container's overrides use its clock, its site
    // repository and its stored records.
    test::SiteCloud cloud;
    std::unique_ptr<ProviderContainer> container;
    // The two subscriptions keep the site providers listened to for the whole test, even while no
    // widget is watching them.
    ProviderSubscription streamKept;
    ProviderSubscription siteKept;
    QWidget root;

    void SetUp() override
    {
        Site site;
        site.accountId = QStringLiteral("a1");
        site.id = QStringLiteral("s1");
        site.name = QStringLiteral("Harbour Cafe");
        site.created = QStringLiteral("2026-01-01T00:00:00.000Z");
        site.ver = 1;
        site.settings.sizeLists = {SizeList{"A", {"1"}}, SizeList{"B", {"2"}}, SizeList{"C", {"3"}}};
        cloud.seed(SiteRemoteRepository::toDdb(site));
        // The clock is lent, since it belongs to cloud and not to the container.
        std::vector<Override> overrides{
            clockProvider.overrideWithValue(test::lent(static_cast<Clock*>(&cloud.clock))),
            siteRemoteRepositoryProvider.overrideWithValue(cloud.sites),
            currentSiteStreamProvider.overrideWith([this](Ref&, StreamSink<std::optional<Site>> sink) -> QCoro::Task<void> {
                // Emits one value, the site as stored at that moment, and then completes.
                sink.add(cloud.stored("a1", "s1"));
                co_return;
            }),
            currentSiteProvider.overrideWith(
                [this](Ref&) -> QCoro::Task<std::optional<Site>> { co_return cloud.stored("a1", "s1"); }),
        };
        container = std::make_unique<ProviderContainer>(std::move(overrides));
        streamKept = container->listen(currentSiteStreamProvider, [](const auto&) {});
        siteKept = container->listen(currentSiteProvider, [](const auto&) {});
        // The site is read asynchronously, so wait for its first value before any widget is built
        // on the container.
        ASSERT_TRUE(test::waitUntil([&] { return container->read(currentSiteProvider).hasValue(); }));
        root.resize(800, 700);
        root.show();
    }
    void TearDown() override
    {
        // Drops the subscriptions before the container they came from.
        streamKept = {};
        siteKept = {};
        container.reset();
    }
    // Reads the names from the table itself, in stored order, so the checks do not depend on what
    // a provider has cached.
    QStringList storedNames() const
    {
        QStringList names;
        const std::optional<Site> site = cloud.stored("a1", "s1");  // the loop must not outlive it
        for (const SizeList& list : site->settings.sizeLists)
            names.append(list.name);
        return names;
    }
    // Polls because the dialog is opened by a coroutine. The visibility check keeps it from
    // accepting a dialog that is closed but still a child of root. A timeout records a failure and
    // may return null, so callers assert before using it.
    NameDialog* nameDialog()
    {
        NameDialog* dialog = nullptr;
        EXPECT_TRUE(test::waitUntil([&] { return (dialog = root.findChild<NameDialog*>()) && dialog->isVisible(); }));
        return dialog;
    }
};

TEST_F(SavedSizeListsInTheCloud, ASavedListGoesLastTrimmedAndARenameOntoAnotherIsRefused)
{
    VariantsSection section(*container, {.dims = {VariantDim{QStringLiteral("Size"), {"S", "M", "L"}}}}, &root);
    section.show();
    QApplication::processEvents();
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("variants-pick-saved-0"))->isVisibleTo(&section));

    // The coroutine runs up to the open name dialog; the task is held here and finished below,
    // after Save has been clicked.
    QCoro::Task<void> saving = section.saveAsList(0);
    NameDialog* ask = nameDialog();
    ASSERT_NE(ask, nullptr);
    // The dialog suggests the name of the dimension being saved.
    EXPECT_EQ(ask->field()->text(), "Size");
    ask->field()->setText(QStringLiteral("  Clothing "));
    ask->saveButton()->click();
    test::runTask(std::move(saving));
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C", "Clothing"}));
    EXPECT_EQ(cloud.stored("a1", "s1")->settings.sizeLists.last().values, (QStringList{"S", "M", "L"}));
    QStringList said;
    for (SnackBar* bar : root.findChildren<SnackBar*>())
        said.append(bar->text());
    EXPECT_TRUE(said.contains(QStringLiteral("Saved \"Clothing\" to pick next time."))) << said.join('|').toStdString();

    // Renaming C onto A's name, in another case, is refused in the dialog and changes nothing.
    SavedListsDialog lists(*container, &root);
    lists.open();
    QApplication::processEvents();
    EXPECT_NE(lists.findChild<QWidget*>(QStringLiteral("saved-list-C")), nullptr);
    QCoro::Task<void> renaming = lists.rename(SizeList{"C", {"3"}});
    ask = nameDialog();
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->field()->objectName(), "saved-list-new-name");
    // "a" differs from the saved A only in case, which still counts as the same name.
    ask->field()->setText(QStringLiteral("a"));
    ask->saveButton()->click();
    QApplication::processEvents();
    // A refused name leaves the dialog open with the reason showing, so the user can type another.
    EXPECT_TRUE(ask->isVisible());
    EXPECT_TRUE(ask->refusal()->isVisibleTo(ask));
    // The rename is still waiting for an answer; closing the dialog lets the task finish.
    ask->reject();
    test::runTask(std::move(renaming));
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C", "Clothing"}));
    EXPECT_EQ(cloud.stored("a1", "s1")->settings.sizeLists[2].values, QStringList{"3"});

    // A rename that meets the other name only in the stored record (another till named a list
    // meanwhile) keeps both lists too.
    test::runTask(container->read(siteServiceProvider).updateSizeLists(
        [](const QList<SizeList>& current) { return renamedSizeLists(current, "C", "b"); }));
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C", "Clothing"}));

    // A free name renames in place.
    renaming = lists.rename(SizeList{"C", {"3"}});
    ask = nameDialog();
    ASSERT_NE(ask, nullptr);
    ask->field()->setText(QStringLiteral(" Kids "));
    ask->saveButton()->click();
    test::runTask(std::move(renaming));
    // Kids takes the third place that C had, and the surrounding spaces are trimmed off.
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "Kids", "Clothing"}));
    // The dialog's rows follow the stored change a little later than the task ends, so wait for
    // the renamed row.
    ASSERT_TRUE(test::waitUntil([&] { return lists.findChild<QWidget*>(QStringLiteral("saved-list-Kids")) != nullptr; }));
    lists.done(QDialog::Accepted);
}

}  // namespace
}  // namespace brelvo
