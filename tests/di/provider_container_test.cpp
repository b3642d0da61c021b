/*
 * Builds small sets of providers in a ProviderContainer and checks overriding, caching,
 * rebuilding, notification and disposal. The definitions are constants shared by the tests, while
 * values and subscriptions belong to a container, so a new container starts from nothing. Builders
 * report to the globals builds and disposed, which a test clears before it relies on them. Some
 * builders also read a global that the test sets to steer the build.
 */
#include "base/di/notifier_provider.h"
#include "base/di/notifier_provider_family.h"
#include "base/di/provider_family.h"

#include <gtest/gtest.h>

#include <map>

using namespace brelvo;

namespace {

std::map<QString, int> builds;
std::vector<QString> disposed;

// Records a build and returns its number, 1 for the first since the map was cleared, so a provider
// that returns it changes its value with each rebuild.
int counted(const QString& name)
{
    return ++builds[name];
}

const Provider<QString> greetingProvider{[](Ref&) { return QStringLiteral("default"); }};
// Watches through ref, so an override of greetingProvider in a container reaches it there without
// an override of its own.
const Provider<QString> loudGreetingProvider{[](Ref& ref) { return ref.watch(greetingProvider).toUpper(); }};

TEST(ProviderContainer, OverrideBeatsTheDefault)
{
    ProviderContainer plain;
    EXPECT_EQ(plain.read(loudGreetingProvider), "DEFAULT");

    ProviderContainer byValue{{greetingProvider.overrideWithValue(QStringLiteral("kia ora"))}};
    EXPECT_EQ(byValue.read(loudGreetingProvider), "KIA ORA");

    ProviderContainer byBuilder{{greetingProvider.overrideWith([](Ref&) { return QStringLiteral("hello"); })}};
    EXPECT_EQ(byBuilder.read(loudGreetingProvider), "HELLO");
}

struct Service {
    explicit Service(QString name) : name(std::move(name)) {}
    QString name;
};

const Provider<Service> authApiClientProvider{MustOverride{QStringLiteral("AuthApiClient must be initialized in main")}};

TEST(ProviderContainer, MissingOverrideFailsWithTheSentenceOfItsDefinition)
{
    ProviderContainer container;
    try {
        container.read(authApiClientProvider);
        FAIL() << "read without an override";
    } catch (const ProviderNotOverriddenException& e) {
        EXPECT_EQ(e.userMessage(), "AuthApiClient must be initialized in main");
    }

    auto client = std::make_unique<Service>(QStringLiteral("client"));
    // The address is taken before the pointer is moved away, to show that the container hands out
    // this very object and no copy.
    Service* expected = client.get();
    ProviderContainer started{{authApiClientProvider.overrideWithValue(std::move(client))}};
    EXPECT_EQ(&started.read(authApiClientProvider), expected);
}

const ProviderFamily<Service, QString> serviceByNameProvider{[](Ref&, const QString& name) {
    counted(name);
    return std::make_unique<Service>(name);
}};

// Arguments are compared by value: the strings for "a" are separate objects, yet they lead to one
// provider and one Service, built once.
TEST(ProviderContainer, FamilyGivesOneInstancePerArgument)
{
    builds.clear();
    ProviderContainer container;
    Service& a = container.read(serviceByNameProvider(QStringLiteral("a")));
    Service& b = container.read(serviceByNameProvider(QStringLiteral("b")));

    EXPECT_EQ(&container.read(serviceByNameProvider(QStringLiteral("a"))), &a);
    EXPECT_NE(&a, &b);
    EXPECT_EQ(b.name, "b");
    EXPECT_EQ(builds, (std::map<QString, int>{{"a", 1}, {"b", 1}}));
    EXPECT_EQ(&serviceByNameProvider(QStringLiteral("a")), &serviceByNameProvider(QStringLiteral("a")));
}

TEST(ProviderContainer, FamilyOverrideBuildsEveryMemberAndAMemberOverrideBeatsIt)
{
    // The family override supplies "fake a"; for "x" the member's own override wins, or the name
    // would be "fake x".
    ProviderContainer container{
        {serviceByNameProvider.overrideWith([](Ref&, const QString& name) { return Service("fake " + name); }),
         serviceByNameProvider(QStringLiteral("x")).overrideWithValue(Service(QStringLiteral("only x")))}};
    EXPECT_EQ(container.read(serviceByNameProvider(QStringLiteral("a"))).name, "fake a");
    EXPECT_EQ(container.read(serviceByNameProvider(QStringLiteral("x"))).name, "only x");
}

// A chain source → middle → leaf, with the leaf listened to. `middleDivisor` makes the middle
// rebuild to an equal value when the source changes by less than it.
int middleDivisor = 1;
const Provider<int> sourceProvider{[](Ref&) { return counted("source"); }};
const Provider<int> middleProvider{[](Ref& ref) {
    counted("middle");
    return ref.watch(sourceProvider) / middleDivisor;
}};
const Provider<int> leafProvider{[](Ref& ref) {
    counted("leaf");
    return ref.watch(middleProvider) * 10;
}};

// The counts run from the creation of the container, so the first build made by listen is
// included: 1 means not rebuilt.
struct InvalidationCase {
    const ProviderBase* invalidated;
    int divisor;
    int sourceBuilds, middleBuilds, leafBuilds;
    int leafNotices;
};

class Invalidation : public ::testing::TestWithParam<InvalidationCase> {};

TEST_P(Invalidation, RebuildsTheProviderAndWhatWatchedItTellingListenersOnce)
{
    const auto& c = GetParam();
    builds.clear();
    middleDivisor = c.divisor;
    ProviderContainer container;
    int notices = 0;
    auto subscription = container.listen(leafProvider, [&](int, int) { ++notices; });

    // The leaf is listened to, so the rebuilds are done when this returns and the counts can be
    // checked without a read in between.
    container.invalidate(*c.invalidated);

    EXPECT_EQ(builds["source"], c.sourceBuilds);
    EXPECT_EQ(builds["middle"], c.middleBuilds);
    EXPECT_EQ(builds["leaf"], c.leafBuilds);
    EXPECT_EQ(notices, c.leafNotices);
    // The division comes first and in integers, as in the providers: 2 / 100 * 10 is 0.
    EXPECT_EQ(container.read(leafProvider), builds["source"] / c.divisor * 10);
}

// Invalidating the source with divisor 1 takes the chain from 1, 1, 10 to 2, 2, 20 with one
// notice. With divisor 100 the middle is 1 / 100 = 0 and then 2 / 100 = 0, so the change stops
// there.
INSTANTIATE_TEST_SUITE_P(Chain, Invalidation, ::testing::Values(
    InvalidationCase{&sourceProvider, 1, 2, 2, 2, 1},
    InvalidationCase{&middleProvider, 1, 1, 2, 1, 0},    // rebuilt to the same value: nobody told
    InvalidationCase{&leafProvider, 1, 1, 1, 2, 0},
    InvalidationCase{&sourceProvider, 100, 2, 2, 1, 0}   // middle equal again: leaf left alone
));

// a → b, a → c, (b, c) → d: one change of a is one change of d.
const Provider<int> diamondTopProvider{[](Ref&) { return counted("top"); }};
const Provider<int> diamondLeftProvider{[](Ref& ref) { return ref.watch(diamondTopProvider) + 1; }};
const Provider<int> diamondRightProvider{[](Ref& ref) { return ref.watch(diamondTopProvider) + 2; }};
const Provider<int> diamondBottomProvider{[](Ref& ref) {
    counted("bottom");
    return ref.watch(diamondLeftProvider) + ref.watch(diamondRightProvider);
}};

TEST(ProviderContainer, AProviderWatchingTwoPathsToOneChangeIsRebuiltAndToldOnce)
{
    builds.clear();
    ProviderContainer container;
    std::vector<std::pair<int, int>> notices;
    auto subscription = container.listen(diamondBottomProvider, [&](int before, int now) { notices.emplace_back(before, now); });

    container.invalidate(diamondTopProvider);

    EXPECT_EQ(builds["bottom"], 2);
    // A top of 1 gives 2 + 3 = 5 and a top of 2 gives 3 + 4 = 7. Rebuilding the bottom after only
    // one side had changed would show a 6 in between.
    EXPECT_EQ(notices, (std::vector<std::pair<int, int>>{{5, 7}}));
}

const Provider<int> temporaryProvider{AutoDispose, [](Ref& ref) {
    ref.onDispose([] { disposed.push_back("temporary"); });
    return counted("temporary");
}};
const Provider<int> temporaryWatcherProvider{AutoDispose, [](Ref& ref) {
    ref.onDispose([] { disposed.push_back("watcher"); });
    return ref.watch(temporaryProvider) + 100;
}};

TEST(ProviderContainer, AutoDisposeProviderGoesWithItsLastListenerAndIsBuiltAgainOnTheNextRead)
{
    builds.clear();
    disposed.clear();
    ProviderContainer container;
    // This subscription keeps temporaryProvider alive through the watch; the second one holds it
    // directly.
    auto first = container.listen(temporaryWatcherProvider, [](int) {});
    auto second = container.listen(temporaryProvider, [](int) {});

    first.close();
    EXPECT_EQ(disposed, std::vector<QString>{"watcher"});   // still listened to directly
    EXPECT_TRUE(container.exists(temporaryProvider));

    // Assigning an empty subscription over a live one ends it, just as close() does.
    second = ProviderSubscription();
    EXPECT_EQ(disposed, (std::vector<QString>{"watcher", "temporary"}));
    EXPECT_FALSE(container.exists(temporaryProvider));

    // 2 is the second build: the first value was dropped with the last listener.
    EXPECT_EQ(container.read(temporaryProvider), 2);
}

TEST(ProviderContainer, KeptAliveProviderStaysWithoutListeners)
{
    builds.clear();
    ProviderContainer container;
    container.listen(sourceProvider, [](int) {}).close();
    EXPECT_EQ(container.read(sourceProvider), 1);
    EXPECT_EQ(builds["source"], 1);
}

// The connectivity shape: every report replaces the state; the derived flag changes only
// with the flag itself.
struct Connectivity {
    bool online = true;
    int reports = 0;
    bool operator==(const Connectivity&) const = default;
};

class ConnectivityModel : public Notifier<Connectivity> {
public:
    // reports stays 0 here, so reporting the same flag twice sets equal states; report(true) even
    // equals the initial state.
    void report(bool online) { setState(Connectivity{online, 0}); }

protected:
    Connectivity build(Ref&) override { return {}; }
};

const NotifierProvider<ConnectivityModel> connectivityProvider;
const Provider<bool> onlineProvider{[](Ref& ref) {
    counted("online");
    return ref.watch(connectivityProvider).online;
}};

// setState tells listeners without comparing, whereas a rebuilt Provider tells them only when its
// value changed. An equal report therefore reaches the state listener, while the flag listener
// hears only of the step from true to false.
TEST(ProviderContainer, EqualReportsTellStateListenersEachTimeAndDerivedWatchersNever)
{
    builds.clear();
    ProviderContainer container;
    int stateNotices = 0;
    std::vector<std::pair<bool, bool>> flagNotices;
    auto state = container.listen(connectivityProvider, [&](const Connectivity&) { ++stateNotices; });
    auto flag = container.listen(onlineProvider, [&](bool before, bool now) { flagNotices.emplace_back(before, now); });

    container.read(connectivityProvider.notifier()).report(true);
    container.read(connectivityProvider.notifier()).report(true);
    EXPECT_EQ(stateNotices, 2);
    EXPECT_TRUE(flagNotices.empty());

    container.read(connectivityProvider.notifier()).report(false);
    EXPECT_EQ(stateNotices, 3);
    EXPECT_EQ(flagNotices, (std::vector<std::pair<bool, bool>>{{true, false}}));
    EXPECT_FALSE(container.read(onlineProvider));
}

class TallyNotifier : public Notifier<int> {
public:
    void add(int by) { setState(state() + by); }

protected:
    int build(Ref&) override { return 0; }
};

const NotifierProviderFamily<TallyNotifier, QString> tallyProvider{AutoDispose};

TEST(ProviderContainer, NotifierFamilyKeepsOneStatePerArgumentWhileListenedTo)
{
    ProviderContainer container;
    std::vector<int> heard;
    auto till = container.listen(tallyProvider("till"), [&](int now) { heard.push_back(now); });
    auto bar = container.listen(tallyProvider("bar"), [](int) {});
    // A plain literal and a QStringLiteral name the same member, so "till" goes to 2 and then 5
    // while "bar" stays apart. Both are listened to, as an AutoDispose tally goes away with its
    // last listener.
    container.read(tallyProvider("till").notifier()).add(2);
    container.read(tallyProvider(QStringLiteral("till")).notifier()).add(3);
    container.read(tallyProvider("bar").notifier()).add(1);
    EXPECT_EQ(container.read(tallyProvider("till")), 5);
    EXPECT_EQ(container.read(tallyProvider("bar")), 1);
    EXPECT_EQ(heard, (std::vector<int>{2, 5}));

    till.close();
    EXPECT_FALSE(container.exists(tallyProvider("till")));
    EXPECT_EQ(container.read(tallyProvider("bar")), 1);
    // The new listener gets a newly built tally, which starts at 0 and not at the old 5.
    auto again = container.listen(tallyProvider("till"), [](int) {});
    EXPECT_EQ(container.read(tallyProvider("till")), 0);
}

TEST(ProviderContainer, NotifierOverrideStartsFromTheGivenState)
{
    // The given state takes the place of what build() returns, with all its fields: the 7 comes
    // back unchanged.
    ProviderContainer container{{connectivityProvider.overrideWithValue(Connectivity{false, 7})}};
    EXPECT_FALSE(container.read(onlineProvider));
    EXPECT_EQ(container.read(connectivityProvider).reports, 7);
}

TEST(ProviderContainer, DestroyedSubscriptionHearsNothing)
{
    ProviderContainer container;
    int notices = 0;
    {
        auto subscription = container.listen(connectivityProvider, [&](const Connectivity&) { ++notices; });
    }
    container.read(connectivityProvider.notifier()).report(false);
    EXPECT_EQ(notices, 0);

    // Nor does one that outlives its container.
    ProviderSubscription outliving;
    {
        ProviderContainer shortLived;
        outliving = shortLived.listen(connectivityProvider, [&](const Connectivity&) { ++notices; });
    }
    EXPECT_FALSE(outliving.isActive());
}

bool failBuilds = true;
const Provider<int> flakyProvider{[](Ref&) {
    counted("flaky");
    if (failBuilds)
        throw AppException(QStringLiteral("Store unavailable"));
    return 1;
}};
// The failure of flakyProvider comes out of watch and so becomes this provider's failure too.
const Provider<int> flakyWatcherProvider{[](Ref& ref) { return ref.watch(flakyProvider) + 1; }};

TEST(ProviderContainer, FailedProviderStaysFailedUntilInvalidated)
{
    builds.clear();
    failBuilds = true;
    ProviderContainer container;
    std::vector<int> notices;
    // Listening to a provider whose build fails does not throw; the error comes out of each read.
    auto subscription = container.listen(flakyWatcherProvider, [&](int now) { notices.push_back(now); });

    for (int i = 0; i < 2; ++i) {
        EXPECT_THROW(container.read(flakyProvider), AppException);
        EXPECT_THROW(container.read(flakyWatcherProvider), AppException);
    }
    // Removing the cause is not enough: the fifth read still gets the stored exception, and
    // flakyProvider has been built just once.
    failBuilds = false;
    EXPECT_THROW(container.read(flakyProvider), AppException);
    EXPECT_EQ(builds["flaky"], 1);

    // Rebuilds flakyProvider to 1 and through it the watcher to 2, the one value its listener
    // hears.
    container.invalidate(flakyProvider);
    EXPECT_EQ(container.read(flakyWatcherProvider), 2);
    EXPECT_EQ(notices, std::vector<int>{2});
}

const Provider<int> firstBuiltProvider{[](Ref& ref) {
    ref.onDispose([] { disposed.push_back("first"); });
    return 1;
}};
const Provider<int> watcherOfFirstProvider{[](Ref& ref) {
    ref.onDispose([] { disposed.push_back("watcher"); });
    return ref.watch(firstBuiltProvider);
}};
const Provider<int> lastBuiltProvider{[](Ref& ref) {
    ref.onDispose([] { disposed.push_back("last"); });
    return 3;
}};
// Decides whether a build of switchingProvider watches lastBuiltProvider, so what it depends on
// can differ from one build to the next.
bool watchLast = false;
const Provider<int> switchingProvider{[](Ref& ref) {
    ref.onDispose([] { disposed.push_back("switching"); });
    return watchLast ? ref.watch(lastBuiltProvider) : 0;
}};

TEST(ProviderContainer, DisposesInReverseOrderOfCreationWatchersFirst)
{
    disposed.clear();
    watchLast = false;
    {
        ProviderContainer container;
        container.read(watcherOfFirstProvider);
        container.read(switchingProvider);
        // Made while switchingProvider does not watch it, so by creation order alone it would be
        // disposed before switchingProvider.
        container.read(lastBuiltProvider);
        // Rebuilt in place to watch a provider made after it: it still goes before what it watches.
        auto keep = container.listen(switchingProvider, [](int) {});
        watchLast = true;
        container.invalidate(switchingProvider);
        // Drops whatever the rebuild recorded, so that only what happens from here to the
        // container's end is checked.
        disposed.clear();
        keep.close();
    }
    EXPECT_EQ(disposed, (std::vector<QString>{"switching", "last", "watcher", "first"}));
}

TEST(ProviderContainer, ProviderWatchingItselfIsRefused)
{
    static const Provider<int>* self = nullptr;
    // Reads self only when built, by which time it points to loop. The container has to notice the
    // cycle and throw, or the build would recurse without end.
    static const Provider<int> loop{[](Ref& ref) { return ref.watch(*self); }};
    self = &loop;
    ProviderContainer container;
    EXPECT_THROW(container.read(loop), std::logic_error);
}

}  // namespace
