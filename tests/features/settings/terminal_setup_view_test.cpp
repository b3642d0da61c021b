/*
 * Checks what TerminalSetupView::of builds for each payment terminal provider from a site, a
 * register and an optional stored config. A table of cases pairs these inputs with the expected
 * title, parts and main button, and partsOf flattens the parts to text so that a whole view
 * compares at once. The other tests cover the practice result chosen at the start, the check of
 * typed fields before connecting, and the keys that tie a provider to its stored config.
 */
#include "features/settings/services/terminal_setup_view.h"

#include <gtest/gtest.h>

namespace brelvo {
namespace {

// Each part as "kind:key=value", a note by its kind alone.
QStringList partsOf(const TerminalSetupView& view)
{
    // The parts stay in the view's order, so a comparison also fails when the right parts come in
    // the wrong order.
    QStringList parts;
    for (const TerminalSetupPart& part : view.parts)
        switch (part.kind) {
        case TerminalSetupPart::Kind::info: parts << "info"; break;
        case TerminalSetupPart::Kind::warning: parts << "warning"; break;
        case TerminalSetupPart::Kind::hint: parts << "hint"; break;
        case TerminalSetupPart::Kind::results: parts << "results"; break;
        case TerminalSetupPart::Kind::field:
            // The brackets around the choice are needed, as + binds tighter than ?:. The mark
            // comes from the flag alone, so a secret field without a value still reads "hitKey=
            // (secret)".
            parts << part.key + "=" + part.value + (part.secret ? " (secret)" : "");
            break;
        }
    return parts;
}

TEST(TerminalSetupView, EachProviderShowsItsPartsFilledFromWhatIsStored)
{
    const Site site{.name = "Harbour Cafe"};
    const Register till{.name = "Front"};
    const QString mask = QString::fromUtf8(kStoredKeyMask);
    const struct {
        const char* what;
        TerminalProvider provider;
        // Empty stands for a terminal that is not connected yet.
        std::optional<PaymentApiConfig> config;
        QString title;
        // Stored values win over the defaults: the merchant name goes from the site's "Harbour
        // Cafe" to the stored "Harbour Ltd", and the info note drops out. A stored key must come
        // back as the mask, not as "s3cret".
        QStringList parts;
        QString primary;
    } cases[] = {
        {"windcave to connect",
         TerminalProvider::windcave,
         std::nullopt,
         "Windcave Terminal Setup",
         {"info", "hitUserId=", "hitKey= (secret)", "stationId=", "hint"},
         "Connect"},
        {"windcave connected shows its key only as a mask",
         TerminalProvider::windcave,
         PaymentApiConfig::flexible("windcave",
                                    {{"hitUserId", "harbour"}, {"hitKey", "s3cret"}, {"stationId", "4021"}}),
         "Windcave Terminal Setup",
         {"hitUserId=harbour", "hitKey=" + mask + " (secret)", "stationId=4021", "hint"},
         "Disconnect"},
        {"verifone starts from the site's name",
         TerminalProvider::verifone,
         std::nullopt,
         "Verifone Terminal Setup",
         {"info", "merchantName=Harbour Cafe", "merchantId=", "serial="},
         "Connect"},
        {"verifone paired",
         TerminalProvider::verifone,
         PaymentApiConfig::paired("verifone", "SN-77", std::nullopt, "M-12", "Harbour Ltd"),
         "Verifone Terminal Setup",
         {"merchantName=Harbour Ltd", "merchantId=M-12", "serial=SN-77"},
         "Disconnect"},
        {"smartpay asks for the pairing code",
         TerminalProvider::smartpay,
         std::nullopt,
         "Smartpay Terminal Setup",
         {"merchantName=Harbour Cafe", "registerName=Front", "pairingCode=", "info"},
         "Connect"},
        {"smartpay paired has no code to type",
         TerminalProvider::smartpay,
         PaymentApiConfig::paired("smartpay", "", std::nullopt, std::nullopt, "Harbour Ltd"),
         "Smartpay Terminal Setup",
         {"merchantName=Harbour Ltd", "registerName=Front"},
         "Disconnect"},
        {"practice", TerminalProvider::practice, std::nullopt, "Practice terminal", {"warning", "results"}, "Connect"},
    };
    for (const auto& item : cases) {
        // Names the row in a failure message; the checks are EXPECTs, so the remaining rows still
        // run.
        SCOPED_TRACE(item.what);
        const TerminalSetupView view = TerminalSetupView::of(item.provider, site, till, item.config);
        EXPECT_EQ(view.title, item.title);
        EXPECT_EQ(partsOf(view), item.parts);
        EXPECT_EQ(view.primary, item.primary);
        EXPECT_EQ(view.configured, item.config.has_value());
    }
}

TEST(TerminalSetupView, ThePracticeResultStartsAtTheStoredOneOrTheFirst)
{
    const struct {
        const char* what;
        std::optional<PaymentApiConfig> config;
        QString chosen;
    } cases[] = {
        {"new", std::nullopt, "success_fast"},
        {"stored", PaymentApiConfig::flexible("virtual-terminal", {{"scenario", "declined"}}), "declined"},
        {"stored but no longer offered", PaymentApiConfig::flexible("virtual-terminal", {{"scenario", "melted"}}),
         "success_fast"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.what);
        const TerminalSetupView view =
            TerminalSetupView::of(TerminalProvider::practice, Site{}, Register{}, item.config);
        // The view holds a position in the list of results, so the key is looked up before
        // comparing. "melted" is not in that list and falls back to the first result.
        EXPECT_EQ(practiceTerminalResults().value(view.resultIndex).key, item.chosen);
    }
}

TEST(TerminalSetupView, OnlyAnEmptyFieldStopsAConnectAndNothingOnceConnected)
{
    const TerminalSetupView fresh = TerminalSetupView::of(TerminalProvider::windcave, Site{}, Register{}, std::nullopt);
    // A key missing from the typed values counts as empty, but a single space counts as filled:
    // stationId is reported here and hitKey is not.
    EXPECT_EQ(fresh.fieldErrors({{"hitUserId", "harbour"}, {"hitKey", " "}}),
              (QHash<QString, QString>{{"stationId", "Can't be empty"}}));
    EXPECT_TRUE(fresh.fieldErrors({{"hitUserId", "a"}, {"hitKey", "b"}, {"stationId", "c"}}).isEmpty());
    // The stored config has no values at all, yet being connected is enough to skip the check.
    const TerminalSetupView connected = TerminalSetupView::of(TerminalProvider::windcave, Site{}, Register{},
                                                              PaymentApiConfig::flexible("windcave", {}));
    EXPECT_TRUE(connected.fieldErrors({}).isEmpty());
}

TEST(TerminalSetupView, EachProviderIsKnownByTheKeyItIsStoredUnder)
{
    for (const auto provider : {TerminalProvider::windcave, TerminalProvider::verifone, TerminalProvider::smartpay,
                                TerminalProvider::practice})
        EXPECT_EQ(terminalProviderFrom(terminalProviderKey(provider)), provider);
    EXPECT_EQ(terminalProviderKey(TerminalProvider::practice), "virtual-terminal");
    // An unknown key gives no provider instead of a default one.
    EXPECT_EQ(terminalProviderFrom("square"), std::nullopt);
}

}  // namespace
}  // namespace brelvo
