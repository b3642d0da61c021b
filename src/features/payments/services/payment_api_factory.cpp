/*
 * Chooses the terminal driver for a configuration, a provider name or a payment's stored JSON, and
 * runs the terminal checks built on it. The creating methods meet in build, which compares the
 * lower-case provider with each driver's name. The setup coroutines read site and configuration
 * through watched providers and wait while those are unsettled. A failing self-test comes back as
 * a result with a sentence for staff, with the wording kept in the two error text functions.
 */
#include "payment_api_factory.h"

#include "base/async/shared_result.h"
#include "base/clock_provider.h"
#include "core/session/current_site.h"
#include "base/di/settled.h"
#include "features/payments/services/register_payment_config.h"
#include "features/payments/services/smartpay_service.h"
#include "features/payments/services/terminal_support.h"
#include "features/payments/services/verifone_service.h"
#include "features/payments/services/virtual_terminal_service.h"
#include "features/payments/services/windcave_service.h"

#include <QJsonDocument>

namespace brelvo {

namespace {

// Absent text, broken JSON and JSON that is not an object all give an empty object, so callers
// need only handle a missing key.
QJsonObject decodedApiData(const std::optional<QString>& apiData)
{
    return QJsonDocument::fromJson(apiData.value_or(QStringLiteral("{}")).toUtf8()).object();
}

}  // namespace

// Waits until the register's configuration has finished loading, then returns it or throws the
// provider's error. An empty result means the load succeeded without finding a configuration.
QCoro::Task<std::optional<PaymentApiConfig>> settledRegisterConfig(ProviderContainer& container, QString registerId)
{
    const auto& member = registerPaymentConfigProvider(registerId);
    auto arrived = std::make_shared<SharedResult<bool>>();
    // Listening starts before the loading test, so an arrival between the two is not missed. The
    // subscription is held to the end of the coroutine. The listener can fire more than once,
    // hence the isDone test: the shared result is set a single time.
    ProviderSubscription kept =
        container.listen(member, [arrived](const AsyncValue<std::optional<PaymentApiConfig>>& next) {
            if (!next.isLoading() && !arrived->isDone())
                arrived->setValue(true);
        });
    if (container.read(member).isLoading())
        co_await *arrived;
    // Read afresh, because the wait only signals that loading ended and carries neither value nor
    // error.
    const auto& value = container.read(member);
    if (value.hasError())
        std::rethrow_exception(value.error());
    co_return value.value();
}

// Returns a new driver, owned by the caller, and never null: an unknown provider throws
// PaymentTerminalException. A new driver needs its branch here, and its name has to be lower case
// to match provider().
std::unique_ptr<PaymentApi> PaymentApiFactory::build(const PaymentApiConfig& config) const
{
    const QString provider = config.provider();
    if (provider == VerifoneService::name)
        return std::make_unique<VerifoneService>(m_container, config);
    if (provider == SmartpayService::name)
        return std::make_unique<SmartpayService>(m_container, config);
    if (provider == WindcaveService::name)
        return std::make_unique<WindcaveService>(m_container, config);
    if (provider == VirtualTerminalService::name)
        return std::make_unique<VirtualTerminalService>(config, m_container.read(clockProvider));
    // Tells a configuration that names nothing, shown as "null", from one whose name is empty or
    // unknown, shown as it is.
    const bool none = !config.apiType && !config.name;
    throw PaymentTerminalException(
        QStringLiteral("Invalid payment type: \"%1\"").arg(none ? QStringLiteral("null") : provider));
}

std::unique_ptr<PaymentApi> PaymentApiFactory::create(const std::optional<PaymentApiConfig>& config) const
{
    // No configuration means no terminal, which is not an error: the caller gets null and has to
    // test for it.
    if (!config)
        return nullptr;
    return build(*config);
}

std::unique_ptr<PaymentApi> PaymentApiFactory::createByName(const QString& provider) const
{
    // The configuration holds the name alone, so the driver has no pairing details or settings
    // from a register.
    return build(PaymentApiConfig::paired(provider));
}

std::unique_ptr<PaymentApi> PaymentApiFactory::createByApiData(const std::optional<QString>& apiData) const
{
    return build(PaymentApiConfig::paired(terminal::optionalText(decodedApiData(apiData), QStringLiteral("src"))));
}

// Builds the driver to re-check an unfinished payment, preferably with the full settings of the
// register that took it. The payment is taken by value, so it stays valid while the coroutine is
// suspended.
QCoro::Task<std::unique_ptr<PaymentApi>> PaymentApiFactory::createForPending(CartPayment payment) const
{
    const QString src = terminal::textOf(decodedApiData(payment.apiData), QStringLiteral("src")).toLower();
    std::optional<PaymentApiConfig> config;
    // Without a stored provider there is nothing to compare the register's settings with, so they
    // are not fetched.
    if (payment.registerId && !payment.registerId->isEmpty() && !src.isEmpty()) {
        try {
            config = co_await settledRegisterConfig(m_container, *payment.registerId);
        } catch (...) {
            config.reset();  // the stored JSON still names the provider
        }
    }
    // The register may have changed terminals since the payment. If the payment says "smartpay"
    // and the register now uses Windcave, the register's settings are passed over and the driver
    // is built from the stored JSON.
    if (config && config->provider() == src)
        co_return build(*config);
    co_return createByApiData(payment.apiData);
}

QString PaymentApiFactory::pullReceipt(const std::optional<QString>& apiData)
{
    const QJsonObject map = decodedApiData(apiData);
    const QString src = terminal::textOf(map, QStringLiteral("src"));
    if (src == SmartpayService::name)
        return SmartpayService::pullReceipt(map);
    if (src == WindcaveService::name)
        return WindcaveService::pullReceipt(map);
    // Whatever is not one of the two above goes to Verifone, including data with no "src" or that
    // could not be decoded.
    return VerifoneService::pullReceipt(map);
}

bool isVirtualTerminalConfig(const std::optional<PaymentApiConfig>& config)
{
    return config && config->provider() == VirtualTerminalService::name;
}

// The name to show to staff, matched without regard to case. An unknown provider comes back in
// lower case, and an empty one stays empty.
QString terminalProviderName(const QString& provider)
{
    const QString name = provider.toLower();
    if (name == WindcaveService::name)
        return QStringLiteral("Windcave");
    if (name == SmartpayService::name)
        return QStringLiteral("Smartpay");
    if (name == VerifoneService::name)
        return QStringLiteral("Verifone");
    if (name == VirtualTerminalService::name)
        return QStringLiteral("Practice terminal");
    return name;
}

// Turns a raw failure into advice for staff. The first match wins, so the order matters: "Network
// timeout" is reported as a time-out, not as a network error. A text that matches nothing is
// returned unchanged, in its own case.
QString terminalErrorText(const QString& errorText)
{
    const QString text = errorText.toLower();
    if (text.contains(QLatin1String("not found")))
        return QStringLiteral("Terminal connection not found. The terminal may not be paired correctly or the pairing "
                              "has expired. Please reconnect the terminal.");
    // "error" must be the whole text here. As a mere part it would also catch "Network error",
    // which has its own sentence below.
    if (text == QLatin1String("error") || text.contains(QLatin1String("unknown error")))
        return QStringLiteral(
            "Unable to connect to the terminal. Please check that:\n• The terminal is powered on\n• The "
            "terminal has network connectivity\n• The terminal configuration is correct");
    if (text.contains(QLatin1String("timeout")))
        return QStringLiteral("Connection timed out. The terminal may be offline or unreachable on the network.");
    if (text.contains(QLatin1String("unauthorized")) || text.contains(QLatin1String("401")))
        return QStringLiteral("Authentication failed. Please check your terminal credentials and try reconnecting.");
    if (text.contains(QLatin1String("network")) || text.contains(QLatin1String("connection refused")))
        return QStringLiteral("Network error. Please check the terminal's network connection.");
    return errorText;
}

// Only a PaymentConfigException carries a text meant for staff. Any other error, and a null
// pointer too, falls through to the sentence about not reaching the service.
QString terminalSettingsErrorText(const std::exception_ptr& error)
{
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const PaymentConfigException& e) {
            return QStringLiteral("Its settings could not be read. ") + e.userMessage() + QLatin1Char('.');
        } catch (...) {
        }
    }
    return QStringLiteral("This device could not reach Brelvo to read this terminal's settings. It tries again by "
                          "itself.");
}

// Whatever the driver throws becomes a failed result: the message holds the advice and the detail
// keeps the raw text. The caller has to keep the driver alive until the task ends.
QCoro::Task<TerminalSelfTest> runSelfTest(PaymentApi& api)
{
    QString failure;
    try {
        co_return co_await api.selfTest();
    } catch (...) {
        failure = terminal::failureText(std::current_exception());
    }
    co_return TerminalSelfTest{false, terminalErrorText(failure), failure};
}

QCoro::Task<TerminalSelfTest> registerSelfTest(ProviderContainer& container, QString registerId,
                                               CancellationToken token)
{
    try {
        QCoro::Task<std::optional<PaymentApiConfig>> reading = settledRegisterConfig(container, registerId);
        const std::optional<PaymentApiConfig> config = co_await std::move(reading);
        // Cancelling is looked at once, after the settings arrive and before the terminal is
        // contacted. The result is then a failed one with an empty message, and a test already
        // under way is not stopped by this token.
        if (token.isCancelled())
            co_return TerminalSelfTest{};
        if (!config)
            co_return TerminalSelfTest{false, QStringLiteral("Its settings are empty. Set it up again.")};
        std::unique_ptr<PaymentApi> api = container.read(paymentApiFactoryProvider).create(config);
        co_return co_await runSelfTest(*api);
    } catch (...) {
        co_return TerminalSelfTest{false, terminalSettingsErrorText(std::current_exception())};
    }
}

QCoro::Task<TerminalStatusReport> terminalStatus(Ref& ref, const QString& registerId)
{
    const AsyncValue<std::optional<Site>>& siteValue = ref.watch(currentSiteProvider);
    const std::optional<Site>* site = settled(siteValue);
    // Null means not settled yet, which is different from a settled site that is none. The first
    // waits here; the second goes on and is reported as notSetUp.
    if (!site) {
        co_await untilReplaced(ref);
        co_return TerminalStatusReport{};
    }
    const Register* till = nullptr;
    if (*site)
        for (const Register& candidate : (*site)->registers)
            if (candidate.id == registerId)
                till = &candidate;
    // An unknown register, one without a terminal and one whose terminal has no provider name all
    // count as not set up, and its configuration is not asked for.
    if (!till || !till->paymentApi || till->paymentApi->providerName().isEmpty())
        co_return TerminalStatusReport{std::nullopt, TerminalStatus::notSetUp};

    std::optional<PaymentApiConfig> config;
    std::exception_ptr failure;
    try {
        const std::optional<PaymentApiConfig>* value = settled(ref.watch(registerPaymentConfigProvider(registerId)));
        if (!value) {
            co_await untilReplaced(ref);
            co_return TerminalStatusReport{};
        }
        config = *value;
    } catch (...) {
        // The error is kept for the report below, where an empty configuration covers both a
        // failed read and one that found nothing.
        failure = std::current_exception();
    }
    if (!config)
        co_return TerminalStatusReport{terminalSettingsErrorText(failure), TerminalStatus::unavailable};
    ProviderContainer& container = ref.container();
    // The driver lives in the coroutine's frame, because runSelfTest uses it by reference across
    // its suspensions. create runs outside any try here, so an unknown provider leaves as an
    // exception, not as a report.
    std::unique_ptr<PaymentApi> api = container.read(paymentApiFactoryProvider).create(config);
    const TerminalSelfTest test = co_await runSelfTest(*api);
    if (test.ok)
        co_return TerminalStatusReport{std::nullopt, TerminalStatus::online};
    co_return TerminalStatusReport{test.message, TerminalStatus::offline};
}

// Translates the watched terminal status into the print feature's own answer type. An error from
// the status becomes unavailable with a sentence, so the setup verdict still gets an answer.
QCoro::Task<TerminalCheckResult> setupTerminalCheck(Ref& ref, const QString& registerId)
{
    const TerminalStatusReport* report = nullptr;
    try {
        report = settled(ref.watch(terminalStatusProvider(registerId)));
    } catch (...) {
        co_return TerminalCheckResult{TerminalAnswer::unavailable, terminalSettingsErrorText(std::current_exception())};
    }
    if (!report) {
        co_await untilReplaced(ref);
        co_return TerminalCheckResult{};
    }
    TerminalAnswer answer = TerminalAnswer::notSetUp;
    switch (report->status) {
    case TerminalStatus::notSetUp: answer = TerminalAnswer::notSetUp; break;
    case TerminalStatus::unavailable: answer = TerminalAnswer::unavailable; break;
    case TerminalStatus::online: answer = TerminalAnswer::online; break;
    case TerminalStatus::offline: answer = TerminalAnswer::offline; break;
    }
    co_return TerminalCheckResult{answer, report->reason};
}

// Gives the key by which registers sharing one terminal are recognised, or none when the register
// has no terminal or its settings are empty or unreadable.
QCoro::Task<std::optional<QString>> setupTerminalKey(Ref& ref, const QString& registerId)
{
    const std::optional<Site>* site = nullptr;
    const std::optional<PaymentApiConfig>* config = nullptr;
    // Set when the site or the configuration is still unsettled. The wait itself comes after the
    // try block, so an exception from it is not taken for unreadable settings.
    bool waiting = false;
    try {
        site = settled(ref.watch(currentSiteProvider));
        waiting = !site;
        const Register* till = nullptr;
        if (site && *site)
            for (const Register& candidate : (*site)->registers)
                if (candidate.id == registerId)
                    till = &candidate;
        // Decided only once the site is settled; before that, a register not found says nothing
        // about its terminal.
        if (site && (!till || !till->paymentApi || till->paymentApi->providerName().isEmpty()))
            co_return std::nullopt;
        if (site) {
            config = settled(ref.watch(registerPaymentConfigProvider(registerId)));
            waiting = !config;
        }
    } catch (...) {
        co_return std::nullopt;  // a terminal whose settings cannot be read shares nothing
    }
    if (waiting) {
        co_await untilReplaced(ref);
        co_return std::nullopt;
    }
    // The pointer is set by now: the site was settled, the terminal had a name, and an unsettled
    // configuration has already left through the wait above.
    if (!*config)
        co_return std::nullopt;
    // A paired configuration made by the factory functions has neither an apiType nor a station,
    // so it passes two empty texts.
    co_return terminalKeyOf((*config)->apiType.value_or(QString()), (*config)->configText(QStringLiteral("stationId")));
}

}  // namespace brelvo
