/*
 * Drives the briefing, help and reporting chat screens as a user would, with fakes in place of the
 * services behind them. A test overrides providers in a container, puts the screen in a Window,
 * clicks or types, lets the event loop run and then reads the visible labels, the requests that
 * reached the fakes or the links that were opened. Screenshots are compared per theme and width.
 * Theme and reduced motion are process-wide, so they are set before a window is made, and the
 * motion override is cleared at the end of the test that sets it. The later tests check the CSV
 * copy and the question history behind the chat.
 */
#include "fake_lambda_service.h"
#include "python_csv.h"
#include "recording_ai_log_sink.h"
#include "run_task.h"
#include "screen_check.h"
#include "scripted_llm_provider.h"
#include "signed_in_session.h"

#include "base/clock_provider.h"
#include "common_widgets/pos_tokens_context.h"
#include "common_widgets/reduced_motion.h"
#include "common_widgets/snack_bar.h"
#include "common_widgets/status_pill.h"
#include "common_widgets/theme_controller.h"
#include "core/clients/partner_api_client.h"
#include "core/session/app_config.h"
#include "core/session/auth_providers.h"
#include "core/session/current_session.h"
#include "core/session/current_site.h"
#include "core/theme/pos_preset.h"
#include "core/theme/pos_theme.h"
#include "features/ai/data/advisor_remote_repository.h"
#include "features/ai/services/ai_log_sink.h"
#include "features/ai/services/help_answers.h"
#include "features/ai/services/llm_provider.h"
#include "features/ai/services/reporting_chat_controller.h"
#include "features/ai/ui/advisor/briefing_icon_widget.h"
#include "features/ai/ui/advisor/briefing_screen.h"
#include "features/ai/ui/advisor/finding_card.h"
#include "features/ai/ui/help/help_screen.h"
#include "features/ai/ui/reporting/reporting_chat_screen.h"
#include "utils/ordered_json.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace brelvo {
namespace {

using Themes = std::vector<std::pair<const char*, bool>>;
// A preset's name and whether it is taken in its dark form. The name alone goes into the
// screenshot's file name, so a preset listed twice, light and dark, would need another name there.
const Themes kThemes{{"paper", false}, {"dusk", true}};

// Gathers the text of the labels that would show if root itself were shown, so a label in a
// collapsed or hidden part is left out. Text in a text browser or on a button is not a QLabel and
// won't be found here.
QStringList texts(QWidget* root)
{
    QStringList found;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            found.append(label->text());
    return found;
}

// One pass is not enough, since an event that is handled may queue another, such as the show of a
// widget just added to a layout. Five rounds take at least 50 ms. For work of unknown length wait
// with waitUntil first, then settle.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QApplication::processEvents();
        QTest::qWait(10);
    }
}

// A window on the theme's canvas holding one screen.
struct Window {
    // The canvas colour is read once, here, so the theme has to be installed before the window is
    // made.
    explicit Window(int width)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, PosTokensContext::of(&window).canvas);
        window.setPalette(palette);
        // A layout made with the window as its parent installs itself and belongs to it. Without
        // margins the screen gets the full width that the test asks for.
        new QVBoxLayout(&window);
        window.layout()->setContentsMargins(0, 0, 0, 0);
        window.resize(width, 800);
    }
    template <typename W>
    W* hold(W* screen)
    {
        // The layout makes the screen a child of the window, which then deletes it; a caller must
        // not delete it as well.
        window.layout()->addWidget(screen);
        window.show();
        settle();
        return screen;
    }
    QWidget window;
};

Briefing sampleBriefing()
{
    // The bytes are needed twice: once parsed, and once to read the order of the keys, which
    // QJsonObject loses by sorting them.
    const QByteArray text = R"({"covers":"2026-12-14",
        "now":[{"type":"no_takings","severity":3,"values":{"headline":"The front till took nothing on Sunday.",
                                                           "window":"Sunday","usual":"$1,240.00"}},
               {"type":"product_slide","severity":2,"values":{"headline":"Two lines sold far less than usual.",
                                                              "items":["Banana bread","Ginger slice"]},
                "refs":[{"kind":"product","id":"p1"},{"kind":"product","id":"p2"}]}],
        "ahead":[{"type":"next_big_day","horizon":"ahead","values":{"headline":"Saturday looks busy.","inDays":"5 days"}}]})";
    return briefingFromJson(QJsonDocument::fromJson(text).object(), jsonKeyOrder(text), QDateTime());
}

TEST(AiScreens, TheBriefingShowsItsCardsAndItsQuietMorning)
{
    // With motion reduced, a screenshot can't catch an animation halfway. The override is static,
    // so it is cleared at the end for the tests that follow.
    ReducedMotion::setOverride(true);
    for (const auto& [preset, dark] : kThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            for (const bool quiet : {false, true}) {
                // Declared before the window, so the screen in the window is destroyed while its
                // container still exists. A quiet briefing has a date and no findings.
                ProviderContainer container({briefingProvider.overrideWithValue(quiet ? Briefing{.covers = "2026-12-14"}
                                                                                        : sampleBriefing())});
                QStringList opened;
                Window window(width);
                auto* screen = window.hold(
                    new BriefingScreen(container, {}, [&opened](const QString& path) { opened << path; }));
                const QStringList shown = texts(screen);
                EXPECT_TRUE(shown.contains("For Monday 14 December"));
                if (quiet) {
                    EXPECT_TRUE(shown.contains("Nothing needs you this morning"));
                    EXPECT_TRUE(screen->findChildren<FindingCard*>().isEmpty());
                    test::expectScreenshot(window.window, QString("briefing_quiet_%1_%2").arg(preset).arg(width));
                    continue;
                }
                // The card titles come from the finding's type, not its headline: "no_takings"
                // reads "Nothing rang up yesterday". The other texts come from its values, such as
                // "5 days" from "inDays".
                for (const char* title : {"What needs you", "Nothing rang up yesterday", "A line has gone quiet",
                                          "What is ahead", "Your next big day", "\u2022  Banana bread", "in",
                                          "5 days", "Sunday"})
                    EXPECT_TRUE(shown.contains(title)) << title;
                QStringList pills;
                for (const StatusPill* pill : screen->findChildren<StatusPill*>())
                    pills << pill->label();
                // Severity 3 gives the first pill and severity 2 the second. The finding ahead has
                // no severity and so no pill, which leaves two pills on three cards.
                EXPECT_EQ(pills, (QStringList{"Needs attention", "Worth a look"}));
                EXPECT_EQ(screen->findChildren<FindingCard*>().size(), 3);
                // One finding alone has refs, two of them, and they pair with its items by
                // position: the second line, Ginger slice, opens product p2.
                const QList<QWidget*> links = screen->findChildren<QWidget*>("findingLineLink");
                ASSERT_EQ(links.size(), 2);
                QTest::mouseClick(links[1], Qt::LeftButton);
                EXPECT_EQ(opened, QStringList{"/products/p2/edit"});
                test::expectScreenshot(window.window, QString("briefing_%1_%2").arg(preset).arg(width));
            }
        }
    }
    ReducedMotion::setOverride(std::nullopt);
}

// A briefing asked for again keeps the card of each finding that stays, and where the list was
// scrolled to, while a finding that went leaves and a new one joins.
TEST(AiScreens, ABriefingAskedForAgainKeepsTheCardsOfTheFindingsThatStay)
{
    // The sample's findings have no ids, so they get some here: the id is what tells a finding
    // that stays from one that is new.
    Briefing first = sampleBriefing();
    first.now[0].id = "takings";
    first.now[1].id = "slide";
    first.ahead[0].id = "busy";
    Window window(480);
    // At a height of 300 the three cards don't fit, so the list has a range to scroll.
    window.window.resize(480, 300);
    auto* body = window.hold(new BriefingBody([](const QString&) {}));
    body->setData(first);
    settle();
    const QList<FindingCard*> before = body->findChildren<FindingCard*>();
    ASSERT_EQ(before.size(), 3);
    auto* scroll = body->findChild<QScrollArea*>("briefingList");
    ASSERT_TRUE(scroll);
    // Halfway down, a jump to either the top or the end would be noticed.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 2);
    const int scrolled = scroll->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    Briefing second = first;
    second.now.removeFirst();
    // The finding that left returns with the same content, but under a new id and in the other
    // list. It must get a card of its own, so before[0] may not turn up again, while the two
    // others keep theirs.
    second.ahead.append(first.now[0]);
    second.ahead.last().id = "again";
    body->setData(second);
    settle();
    const QList<FindingCard*> after = body->findChildren<FindingCard*>();
    ASSERT_EQ(after.size(), 3);
    EXPECT_FALSE(after.contains(before[0]));
    EXPECT_TRUE(after.contains(before[1]));
    EXPECT_TRUE(after.contains(before[2]));
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled);
    EXPECT_TRUE(texts(body).contains("What needs you"));
}

TEST(AiScreens, PullingTheBriefingDownFarEnoughAsksForItAgain)
{
    int fetches = 0;
    ProviderContainer container({briefingProvider.overrideWith([&fetches](Ref&) -> QCoro::Task<Briefing> {
        ++fetches;
        co_return Briefing{.covers = "2026-12-14"};
    })});
    Window window(480);
    auto* screen = window.hold(new BriefingScreen(container, {}, [](const QString&) {}));
    // Opening the screen fetches once, so the counts below start from 1.
    ASSERT_EQ(fetches, 1);
    // An ASSERT inside this lambda returns from the lambda, not from the test, and needs it to
    // return void.
    const auto pull = [&](int by) {
        auto* list = screen->findChild<QScrollArea*>("briefingList");
        ASSERT_NE(list, nullptr);
        QScroller* scroller = QScroller::scroller(list->viewport());
        // As a finger moves: the scroller follows a drag on its own frame ticks.
        QElapsedTimer finger;
        finger.start();
        scroller->handleInput(QScroller::InputPress, QPointF(100, 40), finger.elapsed());
        // The finger moves 10 pixels every 20 ms: a pull of 40 makes 4 moves, from y 50 to 80, and
        // a pull of 400 makes 40 moves and takes at least 0.8 seconds.
        for (int y = 50; y <= 40 + by; y += 10) {
            QTest::qWait(20);
            scroller->handleInput(QScroller::InputMove, QPointF(100, y), finger.elapsed());
        }
        QTest::qWait(20);
        scroller->handleInput(QScroller::InputRelease, QPointF(100, 40 + by), finger.elapsed());
        // The list has to spring back fully before the fetches are counted, and the next pull has
        // to begin from rest.
        ASSERT_TRUE(test::waitUntil([&] { return scroller->state() == QScroller::Inactive; }));
        settle();
    };
    // A short pull only springs back; a long one, on a quiet briefing shorter than the screen, refreshes.
    pull(40);
    EXPECT_EQ(fetches, 1);
    pull(400);
    // The fetch may start after the release has been handled, so its count is waited for.
    ASSERT_TRUE(test::waitUntil([&] { return fetches == 2; }));
    EXPECT_TRUE(texts(screen).contains("Nothing needs you this morning"));
}

TEST(AiScreens, BriefingFailuresAreWordedByTheirCodes)
{
    // The generic parameter keeps the exact type of each error. Through a base class,
    // make_exception_ptr would copy the base part and the code would be lost.
    const auto text = [](auto error) { return briefingErrorText(std::make_exception_ptr(error)); };
    EXPECT_EQ(text(AdvisorException("x", QString("unconfigured"))), "The Briefing is not switched on for this build yet.");
    // Three different codes share one wording: to the user they all mean that there is no access.
    for (const char* code : {"site_forbidden", "no_session", "no_sites"})
        EXPECT_EQ(text(AdvisorException("x", QString(code))), "You do not have access to this shop's briefing.");
    EXPECT_EQ(text(AdvisorException("x", QString("no_site_selected"))), "Choose a shop first.");
    // Without a code the advisor's own message is shown as it is.
    EXPECT_EQ(text(AdvisorException("The advisor is resting.")), "The advisor is resting.");
    // An exception of another type gets a general text; its own words, "boom", stay out of the
    // screen.
    EXPECT_EQ(text(std::runtime_error("boom")), "The briefing could not be loaded.");
}

TEST(AiScreens, TheBriefingButtonShowsOnlyWithAnAdvisorAndTheShopsFeature)
{
    // The feature is added to one site and removed from the other outright, so the cases don't
    // depend on what a new Site has enabled.
    Site withAdvisor;
    withAdvisor.enabledFeatures.push_back(SiteFeature::advisor);
    Site without;
    without.enabledFeatures.removeAll(SiteFeature::advisor);
    struct Case {
        const char* name;
        QString advisorUrl;
        std::optional<Site> site;
        bool shown;
    };
    // The first case meets each condition, and the others take away one at a time, so a check that
    // is dropped makes its own case fail.
    const Case cases[] = {
        {"advisor and feature", "https://advisor.example/brief", withAdvisor, true},
        {"no advisorUrl", "", withAdvisor, false},
        {"no feature", "https://advisor.example/brief", without, false},
        {"no site", "https://advisor.example/brief", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a session of its own, because the advisor's address is part of the
        // settings in place when it signs in.
        test::SignedInSession s;
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("advisorUrl", c.advisorUrl);
        s.service.setSettings(settings);
        s.signIn();
        ProviderContainer container({
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            currentSiteProvider.overrideWithValue(c.site),
        });
        int opened = 0;
        Window window(400);
        auto* button = window.hold(new BriefingIconWidget(container, [&opened] { ++opened; }));
        EXPECT_EQ(button->isShown(), c.shown);
        // When it is not offered the widget shrinks to no width, so it leaves no gap beside its
        // neighbours.
        EXPECT_EQ(button->width() == 0, !c.shown);
        if (c.shown) {
            EXPECT_EQ(button->button()->toolTip(), "Briefing");
            button->button()->click();
            EXPECT_EQ(opened, 1);
        }
    }
}

// The help pages come from the gateway fake; the model answers as scripted.
struct HelpScene {
    // A null address stands for the fake's own; another one, even an empty one, goes into the
    // settings as given. The two are told apart by isNull(), so QString() and QString("") make
    // different scenes.
    explicit HelpScene(const QString& aiApiUrl)
    {
        fake.serve("/ai");
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("aiApiUrl", aiApiUrl.isNull() ? fake.baseUrl().toString() + "/ai" : aiApiUrl);
        s.service.setSettings(settings);
        s.signIn();
        // The session has credentials to retrieve only after signing in, so the fake learns which
        // ones to accept at this point.
        fake.acceptCredentials(test::runTask(s.provider.retrieve()));
        auto* provider = &s.provider;
        // The override runs when the answers are first read, not here, and it refers to the
        // scene's model, sink and session. The container is declared after them and is therefore
        // destroyed first.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{helpAnswersProvider.overrideWith(
            [this, provider](Ref&) {
                return std::make_unique<HelpAnswers>(
                    std::make_shared<PartnerApiClient>(
                        *provider, [provider] { return AppConfig(provider).aiApiUrl(); }, s.clock),
                    model, sink, [] { return std::optional<QString>("s1"); },
                    [provider] { return AppConfig(provider).aiApiUrl(); }, s.clock);
            })});
    }
    HelpScreen* open(Window& window)
    {
        ShellLinks links;
        // Addresses are noted down instead of being opened in a browser, and the tests read them
        // from "opened".
        links.openLink = [this](QWidget*, const QString& address) { opened << address; };
        return window.hold(new HelpScreen(*container, links,
                                          {.base = [] { return QString("https://help.example/"); },
                                           .group = [](const QString& area) { return "https://help.example/" + area + "/"; },
                                           .search = [](const QString& q) { return "https://help.example/?q=" + q; }}));
    }

    test::SignedInSession s;
    test::FakeLambdaService fake;
    test::ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    std::unique_ptr<ProviderContainer> container;
    QStringList opened;
};

// The model cites these pages by number, counting from 1. The second is a section of the first, as
// its "#equal" shows, so it is labelled with the page's title followed by its own.
const QByteArray kHelpPages = R"({"ok":true,"docs":[
    {"location":"sales/split","title":"Split the bill","text":"Tap Split on the payment page to split a bill."},
    {"location":"sales/split#equal","title":"Equal shares","text":"Choose Equal shares to split the bill evenly."}]})";

TEST(AiScreens, HelpAnswersInPlaceWithItsSources)
{
    ReducedMotion::setOverride(true);
    for (const auto& [preset, dark] : kThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            HelpScene scene{QString()};
            scene.fake.answerNext(200, kHelpPages);
            // The sources are cited in reverse, 2 before 1, to show whether the screen keeps the
            // model's order.
            scene.model.then(test::ScriptedLlmProvider::tools(
                {{"t", "help.answer",
                  {{"answer", "1. Tap Pay.\n2. Tap Split, then Equal shares."}, {"sources", QJsonArray{2, 1}}, {"covered", true}}}}));
            Window window(width);
            HelpScreen* screen = scene.open(window);
            EXPECT_EQ(screen->askButton()->toolTip(), "Ask");
            screen->askButton()->click();   // nothing typed: nothing asked
            EXPECT_FALSE(screen->isBusy());
            screen->questionBox()->setText("  how do I split the bill  ");
            screen->askButton()->click();
            screen->askButton()->click();   // ignored while busy
            ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
            settle();
            // Three clicks, one call: the first had no question and the third came while the
            // second was still being answered.
            EXPECT_EQ(scene.model.calls().size(), 1u);
            const QStringList shown = texts(screen);
            EXPECT_TRUE(shown.contains("1. Tap Pay.\n2. Tap Split, then Equal shares."));
            EXPECT_TRUE(shown.contains("From"));
            EXPECT_TRUE(shown.contains("Split the bill \u203A Equal shares"));
            EXPECT_TRUE(shown.contains("Split the bill"));
            // The first source shown is page 2, the first one cited. Its link is the help site's
            // base address with the page's location appended, section included.
            const QList<QWidget*> sources = screen->findChildren<QWidget*>("helpSource");
            ASSERT_EQ(sources.size(), 2);
            QTest::mouseClick(sources[0], Qt::LeftButton);
            EXPECT_EQ(scene.opened, QStringList{"https://help.example/sales/split#equal"});
            test::expectScreenshot(window.window, QString("help_%1_%2").arg(preset).arg(width));
        }
    }
    ReducedMotion::setOverride(std::nullopt);
}

TEST(AiScreens, HelpWithoutAnAnswerOrWithoutTheGateway)
{
    {
        HelpScene scene{QString()};
        scene.fake.answerNext(200, kHelpPages);
        // With "covered" false the screen shows its fixed note and no list of sources, although
        // the model gave both an answer and a source.
        scene.model.then(test::ScriptedLlmProvider::tools(
            {{"t", "help.answer", {{"answer", "Not in here."}, {"sources", QJsonArray{1}}, {"covered", false}}}}));
        Window window(600);
        HelpScreen* screen = scene.open(window);
        screen->questionBox()->setText("split");
        screen->ask();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
        settle();   // a layout shows what it was given only when its queued show runs
        const QStringList shown = texts(screen);
        EXPECT_TRUE(shown.contains("The help pages don't cover that yet. We've noted the question."))
            << shown.join(" | ").toStdString();
        EXPECT_FALSE(shown.contains("From"));
        ASSERT_NE(screen->findChild<QPushButton*>("helpSearchSite"), nullptr);
        screen->findChild<QPushButton*>("helpSearchSite")->click();
        // The button takes over the question that was asked, so the user needn't type it again.
        EXPECT_EQ(scene.opened, QStringList{"https://help.example/?q=split"});

        scene.fake.answerNext(500, "{}");
        // Makes the container build new HelpAnswers, so the second question has to ask the gateway
        // again and meets the 500 instead of relying on pages read before.
        scene.container->invalidate(helpAnswersProvider);
        screen->ask();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
        settle();
        EXPECT_TRUE(texts(screen).contains("Couldn't get an answer just now. Search the help site instead."));
    }
    HelpScene scene{QString("")};
    Window window(600);
    HelpScreen* screen = scene.open(window);
    // Without a gateway the same button is a plain search: asking opens the help site with the
    // question at once, and the fake receives no request.
    EXPECT_EQ(screen->askButton()->toolTip(), "Search the help site");
    EXPECT_EQ(screen->note()->text(), "Opens the help site in your browser.");
    screen->questionBox()->setText("roster");
    screen->ask();
    EXPECT_EQ(scene.opened, QStringList{"https://help.example/?q=roster"});
    EXPECT_TRUE(scene.fake.requests().isEmpty());
}

// The app's own model road over a session whose settings name no model, as the local stack's do:
// the help pages and the reporting service are fakes that count what reaches them.
struct NotSetUpScene {
    explicit NotSetUpScene(const QJsonObject& extra)
    {
        pages.serve("/ai");
        reporting.serve("/query");
        QJsonObject settings = test::FakeSignInService::fullSettings();
        settings.insert("aiApiUrl", pages.baseUrl().toString() + "/ai");
        // The extra settings go in last, so they win over the full settings and over the fake's
        // address.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            settings.insert(it.key(), it.value());
        s.service.setSettings(settings);
        s.signIn();
        pages.acceptCredentials(test::runTask(s.provider.retrieve()));
        // The model provider is deliberately not among the overrides: the container builds the
        // application's own, which is what has to notice the missing setting.
        container = std::make_unique<ProviderContainer>(std::vector<Override>{
            awsCredentialProviderProvider.overrideWithValue(
                std::shared_ptr<AwsCredentialProvider>(&s.provider, [](auto*) {})),
            clockProvider.overrideWithValue(std::shared_ptr<Clock>(&s.clock, [](Clock*) {})),
            currentSiteIdProvider.overrideWithValue(std::optional<QString>("s1")),
            aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {}))});
    }
    // The port belongs to this scene's fake, so a table of cases written beforehand can't hold the
    // address and has to mark its place.
    QString reportingUrl() const { return reporting.baseUrl().toString() + "/query"; }

    test::SignedInSession s;
    test::FakeLambdaService pages;
    test::FakeLambdaService reporting;
    test::RecordingAiLogSink sink;
    std::unique_ptr<ProviderContainer> container;
};

TEST(AiScreens, EntriesWithoutTheSettingsTheyNeedSayWhatToSetAndAskNoModel)
{
    const QString notSetUp = "The AI assistant is not set up for this shop. ";
    {
        NotSetUpScene scene({});
        scene.pages.answerNext(200, kHelpPages);
        Window window(700);
        auto* screen =
            window.hold(new HelpScreen(*scene.container, {},
                                       {.base = [] { return QString("https://help.example/"); },
                                        .group = [](const QString&) { return QString("https://help.example/"); },
                                        .search = [](const QString& q) { return "https://help.example/?q=" + q; }}));
        screen->questionBox()->setText("split the bill");
        screen->ask();
        ASSERT_TRUE(test::waitUntil([&] { return !screen->isBusy(); }));
        settle();
        EXPECT_TRUE(texts(screen).contains(notSetUp + AiNotSetUpException::modelSettings))
            << texts(screen).join(" | ").toStdString();
        // The one request is for the pages. The missing model is noticed after that, when there is
        // something to ask it.
        EXPECT_EQ(scene.pages.requests().size(), 1) << "the help pages were read; no model was asked";
    }
    const struct {
        const char* name;
        QJsonObject settings;  // "dsqlProxyUrl" true: the reporting fake's address
        QString shown;
    } reportingCases[] = {
        {"no model", {{"dsqlProxyUrl", true}}, notSetUp + AiNotSetUpException::modelSettings},
        {"no reporting service",
         {{"bedrockModelId", "au.anthropic.claude-sonnet-4-6"}},
         notSetUp
             + "Questions about sales need \"dsqlProxyUrl\", the reporting service's address, in its settings "
               "from the sign-in service."},
    };
    for (const auto& c : reportingCases) {
        SCOPED_TRACE(c.name);
        NotSetUpScene scene({});
        // These settings replace the scene's own entirely, so it signs in a second time for the
        // case's values to take effect.
        QJsonObject settings = test::FakeSignInService::fullSettings();
        // Swaps the marker for the fake's real address; other settings go in unchanged.
        for (auto it = c.settings.begin(); it != c.settings.end(); ++it)
            settings.insert(it.key(), it.key() == "dsqlProxyUrl" ? QJsonValue(scene.reportingUrl()) : it.value());
        scene.s.service.setSettings(settings);
        scene.s.signIn();
        Window window(700);
        auto* screen = window.hold(new ReportingChatScreen(*scene.container, {}));
        screen->composer()->setPlainText("Top sellers last month?");
        screen->sendButton()->click();
        // Not sending is also the state before the question goes out, so the wait asks for two
        // entries as well: the question and the reply that explains what to set.
        ASSERT_TRUE(test::waitUntil([&] {
            const ReportingChatState& state = scene.container->read(reportingChatControllerProvider);
            return !state.isSending && state.entries.size() == 2;
        }));
        settle();
        // A call that went out would have met the real host with the stack's credentials and
        // shown its refusal instead.
        EXPECT_TRUE(texts(screen).contains(c.shown)) << texts(screen).join(" | ").toStdString();
        // This holds even for the case that does name the service's address, since the missing
        // model stops the question before a query is run.
        EXPECT_TRUE(scene.reporting.requests().isEmpty());
    }
}

ReportingRows manyRows(int count)
{
    ReportingRows rows{{"product", "units", "note"}, {}};
    // The first four rows each hold something that CSV can get wrong: a comma, double quotes, a
    // line break and, in row 3, a null note. From row 4 on they are plain, such as "Item 4", 4,
    // "ok".
    for (int i = 0; i < count; ++i)
        rows.rows << QJsonObject{{"product", i == 0 ? "Flat White, large" : i == 1 ? "The \"Big\" one" : i == 2 ? "two\nlines"
                                                                                                          : "Item " + QString::number(i)},
                            {"units", i},
                            {"note", i == 3 ? QJsonValue() : QJsonValue("ok")}};
    return rows;
}

// RFC 4180 read by hand, apart from the writer.
QList<QStringList> parseCsv(const QString& text)
{
    QList<QStringList> records;
    QStringList record;
    QString cell;
    // True between an opening quote and its closing one, where commas and line breaks belong to
    // the cell.
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Two quotes inside a quoted cell stand for one. In "say ""hi""" the pair before hi
            // adds a quote; of the three at the end, the first two add another and the last closes
            // the cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            record << cell;
            cell.clear();
        } else if (c == '\n') {
            record << cell;
            records << record;
            record.clear();
            cell.clear();
        } else {
            cell += c;
        }
    }
    // A record is added at its line break, so a last line without one would be dropped. The text
    // under test ends each record with a line break.
    return records;
}

// The colons in the second table line set the alignment: a colon at the end puts Net revenue and
// Units to the right. The image and the link are there to show that nothing is loaded or opened
// unasked.
const QString kAnswer = "Flat White led last month.\n\n"
                        "| Rank | Product | Net revenue | Units |\n"
                        "|:-----|:--------|------------:|------:|\n"
                        "| 1 | Flat White | $2,029.50 | 379 |\n"
                        "| 2 | Salad | $889.00 | 64 |\n\n"
                        "![tracker](https://tracker.example/pixel.png) See [the report](https://reports.example/a).";

TEST(AiScreens, TheReportingChatShowsMarkdownTablesAndTheRowsBehindThem)
{
    ReducedMotion::setOverride(true);
    const QList<QJsonObject> rows{
        QJsonObject{{"product_name", "Flat White"}, {"net_revenue", 2029.5}, {"units", 379}},
        QJsonObject{{"product_name", "Salad"}, {"net_revenue", 889}, {"units", 64}},
    };
    // The conversation is handed over finished, so no model or service is needed to draw it.
    const ReportingChatState state{{ReportingChatEntry::user("Top sellers last month?"),
                                    ReportingChatEntry::assistant(kAnswer, ReportingRows{{"product_name", "net_revenue", "units"}, rows})}};
    for (const auto& [preset, dark] : kThemes) {
        ThemeController theme;
        theme.install(buildPosTheme(presetFor(preset, dark).tokens()));
        for (const int width : {1280, 480}) {
            SCOPED_TRACE(QString("%1 %2").arg(preset).arg(width).toStdString());
            ProviderContainer container({reportingChatControllerProvider.overrideWithValue(state)});
            QStringList opened;
            Window window(width);
            auto* screen =
                window.hold(new ReportingChatScreen(container, [&opened](const QString& link) { opened << link; }));
            auto* markdown = screen->findChild<QTextBrowser*>("answerMarkdown");
            ASSERT_NE(markdown, nullptr);
            QTextDocument* doc = markdown->document();
            EXPECT_TRUE(doc->toPlainText().contains("Flat White"));
            EXPECT_TRUE(doc->toPlainText().contains("$2,029.50"));
            // The numeric columns stand right, the text ones left.
            bool sawRight = false;
            // Each table cell is a text block of its own in the document, so going through the
            // blocks reaches single cells with their alignment.
            for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
                if (block.text() == "$2,029.50" || block.text() == "379")
                    sawRight = sawRight || block.blockFormat().alignment().testFlag(Qt::AlignRight);
                if (block.text() == "Salad")
                    EXPECT_FALSE(block.blockFormat().alignment().testFlag(Qt::AlignRight));
            }
            EXPECT_TRUE(sawRight);
            // Nothing it names is fetched; a link opens on its click alone.
            EXPECT_FALSE(markdown->loadResource(QTextDocument::ImageResource, QUrl("https://tracker.example/pixel.png"))
                             .isValid());
            EXPECT_TRUE(opened.isEmpty());
            // The signal stands in for a click on each address. The list then holds one entry: the
            // https link was passed on and the file address was dropped.
            emit markdown->anchorClicked(QUrl("https://reports.example/a"));
            emit markdown->anchorClicked(QUrl("file:///etc/passwd"));
            EXPECT_EQ(opened, QStringList{"https://reports.example/a"});

            auto* data = screen->findChild<ReportingDataSection*>();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->header()->text(), "Data (2 rows)");
            // The table is folded away at first; the click on its header opens it.
            data->header()->click();
            settle();
            QTableWidget* table = data->table();
            ASSERT_EQ(table->rowCount(), 2);
            EXPECT_EQ(table->horizontalHeaderItem(0)->text(), "product_name");
            EXPECT_EQ(table->item(0, 0)->text(), "Flat White");
            // The cell shows the number of the row behind the answer, 889, not the "$889.00" that
            // the model wrote.
            EXPECT_EQ(table->item(1, 1)->text(), "889");
            EXPECT_TRUE(table->item(1, 1)->textAlignment() & Qt::AlignRight);
            test::expectScreenshot(window.window, QString("reporting_chat_%1_%2").arg(preset).arg(width));
        }
    }
    ReducedMotion::setOverride(std::nullopt);
}

TEST(AiScreens, OnlyTheLastErrorOffersRetryAndNothingWhileAnswering)
{
    // An error entry keeps the question it belongs to, so that a retry knows what to ask.
    const auto error = [](QString question) {
        return ReportingChatEntry::assistant("Can't ask questions while offline.", std::nullopt, false, true, question);
    };
    for (const bool sending : {false, true}) {
        SCOPED_TRACE(sending);
        const ReportingChatState state{{ReportingChatEntry::user("A"), error("A"), ReportingChatEntry::user("B"), error("B")},
                                       sending};
        ProviderContainer container({reportingChatControllerProvider.overrideWithValue(state)});
        Window window(700);
        auto* screen = window.hold(new ReportingChatScreen(container, {}));
        // Buttons that exist but are hidden don't count as offered, so visibility is counted and
        // not the number found.
        int shown = 0;
        for (QPushButton* retry : screen->findChildren<QPushButton*>("reportingRetry"))
            shown += retry->isVisibleTo(screen) ? 1 : 0;
        // Two errors give one button, the last one's, and none while an answer is under way.
        EXPECT_EQ(shown, sending ? 0 : 1);
        EXPECT_EQ(screen->composer()->isEnabled(), !sending);
        EXPECT_EQ(screen->sendButton()->isEnabled(), !sending);
        EXPECT_EQ(screen->composer()->placeholderText(), sending ? "Thinking\u2026" : "Ask about your sales\u2026");
        EXPECT_EQ(screen->findChild<QWidget*>("reportingWelcome")->isVisibleTo(screen), false);
    }
}

// The copied rows are opened in a spreadsheet: a text that begins like a formula is text, a line
// break of either kind stays inside its cell, and a number keeps its sign.
TEST(AiScreens, CopiedCsvRunsNoFormulaInASpreadsheet)
{
    Window window(900);
    ReportingRows rows{{"product", "net"}, {}};
    // Two texts that a spreadsheet would run as formulas, one with a bare carriage return, and one
    // that begins with a minus but is a text. Each stands beside a number that is really negative.
    for (const char* name : {"=1+1", "@SUM(A1)", "Pie\rlarge", "-5% promo"})
        rows.rows << QJsonObject{{"product", name}, {"net", -3.5}};
    auto* data = window.hold(new ReportingDataSection(rows));
    data->setExpanded(true);
    data->findChild<QPushButton*>("reportingCopyCsv")->click();
    // Python's csv module reads the copy back, so the writer isn't judged by a reader that shares
    // its assumptions.
    const QList<QStringList> read = test::readCsvByPython(QApplication::clipboard()->text().toUtf8());
    ASSERT_EQ(read.size(), 5);
    // The apostrophe in front makes the cell a text. The number beside it also begins with a minus
    // but gets none, or it would no longer add up in the spreadsheet.
    EXPECT_EQ(read[1], (QStringList{"'=1+1", "-3.5"}));
    EXPECT_EQ(read[2], (QStringList{"'@SUM(A1)", "-3.5"}));
    // The carriage return stayed inside its quoted cell, and the text has no apostrophe because it
    // does not begin like a formula.
    EXPECT_EQ(read[3], (QStringList{"Pie\rlarge", "-3.5"}));
    EXPECT_EQ(read[4][0], "'-5% promo");
}

TEST(AiScreens, TwoHundredFiftyRowsShowAHundredAndCopyAll)
{
    Window window(900);
    auto* data = window.hold(new ReportingDataSection(manyRows(250)));
    EXPECT_EQ(data->header()->text(), "Data (250 rows)");
    data->setExpanded(true);
    // The table stops at 100 rows, but the copy is made from the rows themselves and holds all
    // 250.
    EXPECT_EQ(data->table()->rowCount(), 100);
    ASSERT_NE(data->note(), nullptr);
    EXPECT_EQ(data->note()->text(), "Showing first 100 of 250 rows (Copy CSV for all)");
    data->findChild<QPushButton*>("reportingCopyCsv")->click();
    const QList<QStringList> parsed = parseCsv(QApplication::clipboard()->text());
    // The header line and 250 rows, so row n of the data is found at n + 1.
    ASSERT_EQ(parsed.size(), 251);
    EXPECT_EQ(parsed[0], (QStringList{"product", "units", "note"}));
    EXPECT_EQ(parsed[1], (QStringList{"Flat White, large", "0", "ok"}));
    EXPECT_EQ(parsed[2][0], "The \"Big\" one");
    EXPECT_EQ(parsed[3][0], "two\nlines");
    // The null note of row 3 becomes an empty cell, not the word "null".
    EXPECT_EQ(parsed[4][2], "");
    EXPECT_EQ(parsed[250][0], "Item 249");
    // The message bar is looked for in the window, since the section does not hold it itself.
    auto* bar = window.window.findChild<SnackBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->text(), "Copied 250 rows as CSV");

    // 100 rows are the most that fit without a note; the limit itself is still shown in full.
    EXPECT_EQ(ReportingDataSection(manyRows(100)).note(), nullptr);
    EXPECT_EQ(ReportingDataSection(manyRows(1)).header()->text(), "Data (1 row)");
}

TEST(AiScreens, CsvCellsQuoteOnlyWhatNeedsIt)
{
    // The second row has a null, no value for "c" and a field that is not among the columns. The
    // first two come out as empty cells, which keeps three cells to the row, and "extra" is left
    // out.
    const QList<QJsonObject> rows{
        QJsonObject{{"a", "Flat White, large"}, {"b", "say \"hi\""}, {"c", "x\ny"}},
        QJsonObject{{"a", QJsonValue()}, {"b", "cr\ronly"}, {"extra", 1}},
    };
    // A carriage return alone is quoted too: a spreadsheet breaks the row at it.
    EXPECT_EQ(reportingCsv({"a", "b", "c"}, rows),
              "a,b,c\n\"Flat White, large\",\"say \"\"hi\"\"\",\"x\ny\"\n,\"cr\ronly\",\n");
}

TEST(AiScreens, TheComposerRecallsEarlierQuestions)
{
    QuestionHistory history;
    // A step of -1 goes to an older question and 1 to a newer one; nullopt means there is nothing
    // further that way and the text should stay.
    EXPECT_FALSE(history.recall(-1, "draft").has_value());
    history.add("A");
    history.add("B");
    // The same question asked twice in a row is kept once, so recalling never seems to stand
    // still.
    history.add("B");
    EXPECT_EQ(history.questions(), (QStringList{"A", "B"}));
    // Nothing has been recalled yet, so there is nothing newer to go to.
    EXPECT_FALSE(history.recall(1, "").has_value());
    // The first step back sets aside the text being written, "draft", and stepping forward past
    // the newest question returns it at the end.
    EXPECT_EQ(history.recall(-1, "draft"), QString("B"));
    EXPECT_EQ(history.recall(-1, "B"), QString("A"));
    // A step beyond the oldest question doesn't move the position: the next step forward gives B,
    // not A again.
    EXPECT_FALSE(history.recall(-1, "A").has_value());
    EXPECT_EQ(history.recall(1, "A"), QString("B"));
    EXPECT_EQ(history.recall(1, "B"), QString("draft"));
}

TEST(AiScreens, TheChatSendsRecallsAndWaitsWhileAnswering)
{
    test::ScriptedLlmProvider model;
    test::RecordingAiLogSink sink;
    model.then(test::ScriptedLlmProvider::text("Answer A"));
    ProviderContainer container({
        llmProviderProvider.overrideWithValue(std::shared_ptr<LlmProvider>(&model, [](auto*) {})),
        aiLogSinkProvider.overrideWithValue(std::shared_ptr<AiLogSink>(&sink, [](auto*) {})),
    });
    Window window(700);
    auto* screen = window.hold(new ReportingChatScreen(container, {}));
    QWidget* welcome = screen->findChild<QWidget*>("reportingWelcome");
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisibleTo(screen));
    auto* composer = screen->composer();
    composer->setFocus();
    // The wait matters between the two questions, because the composer is disabled while an answer
    // is under way and would not take the second.
    for (const char* question : {"A", "B"}) {
        composer->setPlainText(question);
        QTest::keyClick(composer, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] { return !container.read(reportingChatControllerProvider).isSending; }));
    }
    settle();
    EXPECT_FALSE(welcome->isVisibleTo(screen));
    // Two questions with a reply entry each, although just one answer was scripted.
    EXPECT_EQ(container.read(reportingChatControllerProvider).entries.size(), 4);
    EXPECT_TRUE(composer->toPlainText().isEmpty());

    QTest::keyClick(composer, Qt::Key_Up);
    EXPECT_EQ(composer->toPlainText(), "B");
    // The caret stands after the recalled text, at 1 for the single letter "B", so the user can go
    // on typing.
    EXPECT_EQ(composer->textCursor().position(), 1);
    QTest::keyClick(composer, Qt::Key_Up);   // the caret only moves to the start
    EXPECT_EQ(composer->toPlainText(), "B");
    // Up recalls when the caret is already at the start; elsewhere it moves the caret, as it would
    // in a longer text.
    QTest::keyClick(composer, Qt::Key_Up);
    EXPECT_EQ(composer->toPlainText(), "A");
    QTest::keyClick(composer, Qt::Key_Up);
    EXPECT_EQ(composer->toPlainText(), "A");
    // Down mirrors Up and recalls from the end of the text, so the caret is brought there first.
    QTest::keyClick(composer, Qt::Key_End);
    QTest::keyClick(composer, Qt::Key_Down);
    EXPECT_EQ(composer->toPlainText(), "B");
    QTest::keyClick(composer, Qt::Key_Down);
    // Past the newest question comes the text that was set aside, which was empty.
    EXPECT_EQ(composer->toPlainText(), "");
}

}  // namespace
}  // namespace brelvo
