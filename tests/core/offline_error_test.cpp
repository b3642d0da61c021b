/*
 * Pins down which failures count as being offline and which are refusals by a service that was
 * reached. Each row of the table builds an exception, and one parameterised test passes it to
 * isOfflineError and compares the verdict. Plain exceptions are judged by type or wording,
 * transport failures that carry a network code by that code. A last test sets the narrower
 * isConnectionError against it.
 */
#include "core/connectivity/offline_error.h"
#include "exceptions/app_exception.h"
#include "utils/dynamo_client.h"
#include "utils/http_client.h"

#include <gtest/gtest.h>

#include <functional>

using namespace brelvo;

// `make` builds the exception when the test runs. `name` becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct ClassifierCase {
    const char* name;
    std::function<std::exception_ptr()> make;
    bool offline;
};

class OfflineClassifier : public ::testing::TestWithParam<ClassifierCase> {};

TEST_P(OfflineClassifier, SeparatesOutagesFromRefusals)
{
    // The table includes a thrown int and an empty pointer, so the classifier has to answer false
    // for them instead of assuming a std::exception.
    EXPECT_EQ(isOfflineError(GetParam().make()), GetParam().offline);
}

namespace {
// The lambda keeps the pointer, not a copy of the text, so `text` must live as long as the table;
// string literals do.
template <typename E>
std::function<std::exception_ptr()> failure(const char* text)
{
    return [text] { return std::make_exception_ptr(E(text)); };
}

// What the HTTP layer throws: the network layer's code decides, not its words.
std::function<std::exception_ptr()> transport(QNetworkReply::NetworkError code)
{
    // The wording is the same for every code, so a differing verdict can come only from the code.
    return [code] { return std::make_exception_ptr(HttpTransportException("ClientException: something failed", code)); };
}
}  // namespace

INSTANTIATE_TEST_SUITE_P(Errors, OfflineClassifier, ::testing::Values(
    ClassifierCase{"TimeoutAlways", failure<TimeoutException>("deadline passed"), true},
    ClassifierCase{"RefusedAnyCase", failure<std::runtime_error>("Socket error: CONNECTION REFUSED"), true},
    ClassifierCase{"TransportFailure", failure<HttpTransportException>("ClientException: Host unreachable"), true},
    ClassifierCase{"HostLookup", failure<std::runtime_error>("Failed host lookup: 'dynamodb.ap-southeast-2'"), true},
    ClassifierCase{"MissingSetting", failure<AppException>(
        "AppConfigMissingException: network is unreachable, the sign-in service has not sent \"dataTable\" yet"), true},
    ClassifierCase{"AccessDenied", failure<std::runtime_error>("AccessDeniedException: not authorized"), false},
    ClassifierCase{"ServerFailure", failure<std::runtime_error>("InternalServerError: status 500"), false},
    ClassifierCase{"ServiceRefusalNamedClientException", [] {
        // The name contains "ClientException", as the transport messages do, but a service that
        // answers with status 400 was reached, so this is a refusal.
        return std::make_exception_ptr(DynamoException(QStringLiteral("UnrecognizedClientException"),
                                                       QStringLiteral("The security token included in the request is invalid"), 400));
    }, false},
    ClassifierCase{"HostNotFound", transport(QNetworkReply::HostNotFoundError), true},
    ClassifierCase{"Refused", transport(QNetworkReply::ConnectionRefusedError), true},
    ClassifierCase{"ResetOrClosed", transport(QNetworkReply::RemoteHostClosedError), true},
    ClassifierCase{"TlsHandshake", transport(QNetworkReply::SslHandshakeFailedError), true},
    ClassifierCase{"NetworkTimeout", transport(QNetworkReply::TimeoutError), true},
    ClassifierCase{"ProxyUnreachable", transport(QNetworkReply::ProxyConnectionRefusedError), true},
    ClassifierCase{"UnknownProtocolIsOurFault", transport(QNetworkReply::ProtocolUnknownError), false},
    ClassifierCase{"NotAnException", [] { return std::make_exception_ptr(42); }, false},
    ClassifierCase{"Nothing", [] { return std::exception_ptr(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConnectionError, IsTheNarrowerTest)
{
    EXPECT_TRUE(isConnectionError(std::runtime_error("Connection reset by peer")));
    // The same text passes isOfflineError on the next line, so the two functions can't be swapped
    // for one another.
    EXPECT_FALSE(isConnectionError(std::runtime_error("connection refused")));
    EXPECT_TRUE(isOfflineError(std::runtime_error("connection refused")));
}
