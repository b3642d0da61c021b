#include "offline_error.h"

#include "utils/http_client.h"

#include <QString>

#include <array>

namespace brelvo {

namespace {

template <std::size_t N>
bool textContainsAny(const std::exception& error, const std::array<const char*, N>& phrases)
{
    // The phrases match anywhere, so a message that merely quotes one counts too.
    const QString text = QString::fromUtf8(error.what()).toLower();
    for (const char* phrase : phrases)
        if (text.contains(QLatin1String(phrase)))
            return true;
    return false;
}

constexpr std::array kConnectionPhrases = {
    "failed host lookup", "xmlhttprequest error", "socketexception", "connection reset", "timed out",
    "timeoutexception", "handshakeexception", "cronet exception", "internet connection appears to be offline",
    "could not connect to the server", "network connection was lost",
};

constexpr std::array kOfflinePhrases = {
    "clientexception", "connection closed", "connection refused", "network is unreachable", "no route to host",
};

}  // namespace

bool isConnectionError(const std::exception& error)
{
    return textContainsAny(error, kConnectionPhrases);
}

bool isOfflineError(const std::exception& error)
{
    // A failure that carries the service's own answer proves the network works, whatever its
    // name says ("UnrecognizedClientException" holds "clientexception").
    if (dynamic_cast<const ServiceReplyException*>(&error))
        return false;
    if (dynamic_cast<const TimeoutException*>(&error))
        return true;
    // The network layer said what went wrong; its words are for people.
    if (const auto* transport = dynamic_cast<const HttpTransportException*>(&error))
        return isOutageCode(transport->code());
    if (isConnectionError(error))
        return true;
    return textContainsAny(error, kOfflinePhrases);
}

namespace {

bool offlineJudgement(const std::exception_ptr& error, bool (*judge)(const std::exception&))
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return judge(failure);
    } catch (...) {
        return false;
    }
}

}  // namespace

bool isOfflineError(const std::exception_ptr& error)
{
    return offlineJudgement(error, static_cast<bool (*)(const std::exception&)>(&isOfflineError));
}

bool isConnectionError(const std::exception_ptr& error)
{
    return offlineJudgement(error, static_cast<bool (*)(const std::exception&)>(&isConnectionError));
}

}  // namespace brelvo
