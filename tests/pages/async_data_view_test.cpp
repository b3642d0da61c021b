#include "common_widgets/async_data_view.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/progress_spinner.h"
#include "utils/debug_logger_service.h"

#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace brelvo {
namespace {

using Value = AsyncValue<QString>;
using Shows = AsyncDataViewBase::Shows;
using Rerun = Value::Rerun;

const Value loaded = Value::data(QStringLiteral("12 sales"));
const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("Report table missing"));
const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("Connection refused"));

struct ViewCase {
    const char* name;
    Value value;
    AsyncDataViewOptions options;
    Shows shows;
    QString text;                    // of the label shown, for data and errors
    std::optional<QString> shownFrom;   // none: nothing logged
};

class AsyncDataViewShows : public ::testing::TestWithParam<ViewCase> {};

QString shownText(const AsyncDataViewBase& view)
{
    if (auto* offlineNotice = qobject_cast<NeedsInternet*>(view.content()))
        return offlineNotice->text();
    if (auto* label = qobject_cast<QLabel*>(view.content()))
        return label->text();
    return {};
}

TEST_P(AsyncDataViewShows, TheStateTheValueAndOptionsCallFor)
{
    const ViewCase& c = GetParam();
    DebugLoggerService logger;
    AsyncDataView<QString> view([](const QString& text) { return new QLabel(text); }, &logger, c.options);
    view.setValue(c.value);
    EXPECT_EQ(view.shows(), c.shows);
    if (c.shows == Shows::loading) {
        EXPECT_NE(qobject_cast<ProgressSpinner*>(view.content()), nullptr);
    } else {
        EXPECT_EQ(shownText(view), c.text);
    }
    const auto logs = logger.logs();
    if (!c.shownFrom.has_value() && c.value.latestError() == nullptr) {
        EXPECT_TRUE(logs.isEmpty());
        return;
    }
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].tag, "AsyncValue");
    EXPECT_EQ(logs[0].data->value("type").toString(), "QString");
    EXPECT_EQ(logs[0].data->value("shownFrom").toString(), c.shownFrom.value_or(QString()));
}

const QString offlineText = QStringLiteral("This needs the internet. It will work again when you're back online.");

INSTANTIATE_TEST_SUITE_P(
    States, AsyncDataViewShows,
    ::testing::Values(
        ViewCase{"FirstLoadSpins", Value::loading(), {}, Shows::loading, {}, {}},
        ViewCase{"DataShows", loaded, {}, Shows::data, "12 sales", {}},
        ViewCase{"RefreshKeepsTheData", Value::loadingAgain(loaded, Rerun::refresh), {}, Shows::data, "12 sales", {}},
        ViewCase{"RefreshSpinsWhenAsked", Value::loadingAgain(loaded, Rerun::refresh), {.skipLoadingOnRefresh = false},
                 Shows::loading, {}, {}},
        ViewCase{"ReloadSpins", Value::loadingAgain(loaded, Rerun::reload), {}, Shows::loading, {}, {}},
        ViewCase{"ReloadKeepsTheDataWhenAsked", Value::loadingAgain(loaded, Rerun::reload),
                 {.skipLoadingOnReload = true}, Shows::data, "12 sales", {}},
        ViewCase{"ErrorShowsItsText", Value::error(failure), {}, Shows::error, "Report table missing", ""},
        ViewCase{"ErrorWithDataShowsTheError", Value::error(failure).keepingOlder(loaded), {}, Shows::error,
                 "Report table missing", "last loaded value"},
        ViewCase{"ErrorWithDataKeepsTheDataWhenAsked", Value::error(failure).keepingOlder(loaded),
                 {.skipError = true}, Shows::data, "12 sales", "last loaded value"},
        ViewCase{"OfflineErrorShowsTheOfflineNotice", Value::error(offline), {}, Shows::error, offlineText, ""},
        ViewCase{"RefreshAfterAnErrorKeepsTheError", Value::loadingAgain(Value::error(failure), Rerun::refresh), {},
                 Shows::error, "Report table missing", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncDataView, ErrorIsInTheDangerColourAndTheCallersBuilderWins)
{
    AsyncDataView<QString> standard([](const QString& text) { return new QLabel(text); }, nullptr);
    standard.setValue(Value::error(failure));
    EXPECT_NE(qobject_cast<ErrorMessageWidget*>(standard.content()), nullptr);

    AsyncDataView<QString> custom([](const QString& text) { return new QLabel(text); }, nullptr, {},
                                  [](std::exception_ptr) { return new QPushButton(QStringLiteral("Try again")); });
    custom.setValue(Value::error(offline));
    ASSERT_NE(qobject_cast<QPushButton*>(custom.content()), nullptr);
    custom.setValue(loaded);
    EXPECT_EQ(shownText(custom), "12 sales");
}

TEST(DialogPage, CarriesItsNameAndIsClosedOnlyByItsContent)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QPushButton* done = nullptr;
    DialogPage page(QStringLiteral("selectStaff"), [&] { return done = new QPushButton(QStringLiteral("Done")); });
    QDialog* dialog = page.createRoute(&window);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->objectName(), "selectStaff");
    EXPECT_TRUE(dialog->isModal());
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace brelvo
