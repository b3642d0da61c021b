/*
 * Checks what a view of an asynchronous value shows and logs for loading, data, refresh, reload
 * and errors, and that later data goes to the content already on screen. The early tests pass
 * values in through setValue, many of them from a table of cases. A fuller test ties the view to a
 * provider, invalidates it, and expects scroll position, selection and typed text to survive. The
 * last test covers a modal dialog page that Escape must not close.
 */
#include "common_widgets/async_data_view.h"
#include "common_widgets/dialog_page.h"
#include "common_widgets/error_message_widget.h"
#include "common_widgets/keyed_list_model.h"
#include "common_widgets/needs_internet.h"
#include "common_widgets/progress_spinner.h"
#include "base/di/future_provider.h"
#include "utils/debug_logger_service.h"

#include "run_task.h"

#include <QJsonObject>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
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

// The smallest content: a label that shows each value it is given.
class TextContent : public QLabel {
public:
    void setData(const QString& text) { setText(text); }
};

TextContent* newTextContent()
{
    return new TextContent;
}
const std::exception_ptr failure = std::make_exception_ptr(std::runtime_error("Report table missing"));
// The same exception type as `failure`, so the message alone is what makes this one count as being
// offline.
const std::exception_ptr offline = std::make_exception_ptr(std::runtime_error("Connection refused"));

// One state of the value with the view's options, and what should be seen for it. The text is not
// compared while loading, when a spinner is expected.
struct ViewCase {
    const char* name;
    Value value;
    AsyncDataViewOptions options;
    Shows shows;
    QString text;                    // of the label shown, for data and errors
    std::optional<QString> shownFrom;   // none: nothing logged
};

class AsyncDataViewShows : public ::testing::TestWithParam<ViewCase> {};

// Reads the text of whatever the view currently holds. Ordinary errors come through the QLabel
// branch, as plain data does. Any other widget, such as a spinner, gives an empty string and so
// does not pass for an expected text.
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
    // A new logger and view for each case, so the single entry expected below can only come from
    // the one setValue.
    DebugLoggerService logger;
    AsyncDataView<QString> view(newTextContent, &logger, c.options);
    view.setValue(c.value);
    EXPECT_EQ(view.shows(), c.shows);
    if (c.shows == Shows::loading) {
        EXPECT_NE(qobject_cast<ProgressSpinner*>(view.content()), nullptr);
    } else {
        EXPECT_EQ(shownText(view), c.text);
    }
    const auto logs = logger.logs();
    // Silence is expected when the case names no source and the value carries no error. In the
    // other cases exactly one entry is due, even when older data stays on screen and hides the
    // error from the user.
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

// By default a refresh keeps what is on screen, a reload spins, and an error is shown even when
// older data is at hand. The options turn these around one at a time: skipLoadingOnRefresh = false
// spins on refresh, skipLoadingOnReload keeps the data on reload, and skipError shows the older
// data.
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
    // The logger may be null; an error is then shown all the same.
    AsyncDataView<QString> standard(newTextContent, nullptr);
    standard.setValue(Value::error(failure));
    EXPECT_NE(qobject_cast<ErrorMessageWidget*>(standard.content()), nullptr);

    AsyncDataView<QString> custom(newTextContent, nullptr, {},
                                  [](std::exception_ptr) { return new QPushButton(QStringLiteral("Try again")); });
    // The offline error is used on purpose: the caller's builder has to win over the offline
    // notice too, not just over the standard error text.
    custom.setValue(Value::error(offline));
    ASSERT_NE(qobject_cast<QPushButton*>(custom.content()), nullptr);
    custom.setValue(loaded);
    EXPECT_EQ(shownText(custom), "12 sales");
}

// Counts the contents it builds and the values they were given.
struct BuildCounter {
    int built = 0;
    std::vector<QString> given;
};

// Holds a reference to the counter, which must outlive the widget. The test declares the counter
// before the view for that reason.
class CountedContent : public QLabel {
public:
    explicit CountedContent(BuildCounter& counter) : m_counter(counter) { ++counter.built; }
    void setData(const QString& text)
    {
        m_counter.given.push_back(text);
        setText(text);
    }

private:
    BuildCounter& m_counter;
};

TEST(AsyncDataView, BuildsTheContentOncePerTurnToDataAndHandsItEachLaterValue)
{
    BuildCounter counter;
    AsyncDataView<QString> view([&] { return new CountedContent(counter); }, nullptr);
    const Value first = Value::data(QStringLiteral("3 orders"));
    const Value second = Value::data(QStringLiteral("4 orders"));

    view.setValue(Value::loading());
    // Nothing is built while loading; the builder waits for the first data.
    EXPECT_EQ(counter.built, 0);
    view.setValue(first);
    QWidget* content = view.content();
    view.setValue(Value::loadingAgain(first, Rerun::refresh));   // keeps showing, nothing new to give
    view.setValue(second);
    EXPECT_EQ(counter.built, 1);
    EXPECT_EQ(view.content(), content);
    // Three values were set after the spinner, but the refresh carried the same data and was not
    // handed on, so two arrive.
    EXPECT_EQ(counter.given, (std::vector<QString>{"3 orders", "4 orders"}));
    EXPECT_EQ(shownText(view), "4 orders");

    // A spinner or an error in between replaces the content; the next data builds it afresh.
    view.setValue(Value::loadingAgain(second, Rerun::reload));
    view.setValue(first);
    EXPECT_EQ(counter.built, 2);
    view.setValue(Value::error(failure).keepingOlder(first));
    // Older data is available, but refreshing after an error keeps the error on screen. Nothing is
    // built here, and the count goes from 2 to 3 with the data that follows.
    view.setValue(Value::loadingAgain(Value::error(failure).keepingOlder(first), Rerun::refresh));
    EXPECT_EQ(view.shows(), Shows::error);
    view.setValue(second);
    EXPECT_EQ(counter.built, 3);
    EXPECT_EQ(shownText(view), "4 orders");
}

// A screen of records that a refresh every few seconds must not disturb.
struct ShownRecord {
    QString id;
    QString name;
    // Compares id and name, so a renamed record differs from its former self although its key is
    // the same.
    bool operator==(const ShownRecord&) const = default;
};

class ShownRecordModel : public KeyedListModel<ShownRecord> {
public:
    // Records are keyed by id, so a new name leaves the record's identity as it was.
    ShownRecordModel() : KeyedListModel([](const ShownRecord& r) { return r.id; }) {}
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || !index.isValid())
            return {};
        return record(index.row()).name;
    }
};

class ShownRecordScreen : public QWidget {
public:
    ShownRecordScreen() : search(new QLineEdit), list(new QListView)
    {
        auto* column = new QVBoxLayout(this);
        column->addWidget(search);
        column->addWidget(list, 1);
        list->setModel(&model);
        list->setUniformItemSizes(true);
    }
    // Passes new records to the model the list already uses. Replacing the model would give the
    // list a new selection model and lose the selected row.
    void setData(const QList<ShownRecord>& records) { model.setRecords(records); }

    ShownRecordModel model;
    QLineEdit* search;
    QListView* list;
};

// The provider copies this list each time it runs, so a test changes an entry here and invalidates
// the provider to act out a refresh.
QList<ShownRecord> shownRecords;
const FutureProvider<QList<ShownRecord>> shownRecordsProvider{
    [](Ref&) -> QCoro::Task<QList<ShownRecord>> { co_return QList<ShownRecord>(shownRecords); }};

TEST(AsyncDataView, RefreshWithOneRowChangedKeepsScrollSelectionAndTypedText)
{
    // The list is shared by the whole program, so it is emptied first. The 200 records run from r0
    // to r199, and each row number equals the number in the id.
    shownRecords.clear();
    for (int i = 0; i < 200; ++i)
        shownRecords.append({QStringLiteral("r%1").arg(i), QStringLiteral("Record %1").arg(i)});
    ProviderContainer container;
    ProviderConsumer consumer(container);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* view = new AsyncDataView<QList<ShownRecord>>([] { return new ShownRecordScreen; }, nullptr);
    column->addWidget(view);
    window.resize(400, 500);
    window.show();
    view->watch(consumer, shownRecordsProvider);
    ASSERT_TRUE(test::waitUntil([&] { return view->shows() == Shows::data; }));
    // The window must be on screen before focus and scrolling are tried, as both depend on a shown
    // and laid out widget.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* screen = static_cast<ShownRecordScreen*>(view->content());
    const QModelIndex chosen = screen->model.indexOf("r120");
    screen->list->scrollTo(chosen, QAbstractItemView::PositionAtCenter);
    screen->list->setCurrentIndex(chosen);
    screen->search->setFocus();
    QTest::keyClicks(screen->search, "flat wh");
    QApplication::processEvents();
    const int scrolled = screen->list->verticalScrollBar()->value();
    // At position 0 the later comparison would also hold for a list that had jumped back to the
    // top.
    ASSERT_GT(scrolled, 0);

    // Two rows above the chosen one, with the id unchanged, so the refresh alters a single row.
    shownRecords[118].name = QStringLiteral("Record 118, renamed");
    container.invalidate(shownRecordsProvider);
    // Waits for the new name in the model. The view shows data throughout a refresh, so shows()
    // could not tell when it has ended.
    ASSERT_TRUE(test::waitUntil([&] { return screen->model.record(118).name.endsWith("renamed"); }));
    QApplication::processEvents();

    // The same widget, not an equal one: a rebuilt screen would have lost everything compared
    // below.
    EXPECT_EQ(view->content(), screen);
    EXPECT_EQ(screen->list->verticalScrollBar()->value(), scrolled);
    const QModelIndexList selected = screen->list->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 120);
    EXPECT_EQ(screen->list->currentIndex().row(), 120);
    EXPECT_EQ(screen->search->text(), "flat wh");
    EXPECT_TRUE(screen->search->hasFocus());
    EXPECT_EQ(screen->model.data(screen->model.index(118), Qt::DisplayRole).toString(), "Record 118, renamed");
}

TEST(DialogPage, CarriesItsNameAndIsClosedOnlyByItsContent)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    QPushButton* done = nullptr;
    // The builder stores its button in `done`, captured by reference, so the pointer may be used
    // only after the page has built its content.
    DialogPage page(QStringLiteral("selectStaff"), [&] { return done = new QPushButton(QStringLiteral("Done")); });
    QDialog* dialog = page.createRoute(&window);
    dialog->open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->objectName(), "selectStaff");
    EXPECT_TRUE(dialog->isModal());
    // A plain QDialog is rejected by Escape; this one has to stay open.
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
    // The page adds no way out of its own: the button closes the dialog through this connection.
    QObject::connect(done, &QPushButton::clicked, dialog, &QDialog::accept);
    QTest::mouseClick(done, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
}

}  // namespace
}  // namespace brelvo
