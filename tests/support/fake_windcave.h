#pragma once

// Windcave's HIT service as the till sees it: XML documents posted over https to
// "/hit/pos.aspx". It takes only the HIT user, key and station it was given (others get "P8"
// or "P9"), and plays what the test asks for: approval, decline, a start it never answers,
// an outcome that never comes, 429s and garbage.

#include "http_fake.h"

#include "base/clock.h"

#include <QHash>
#include <QStringList>

#include <deque>
#include <memory>
#include <vector>

namespace brelvo::test {

class FakeWindcave : public HttpFake {
public:
    enum class Play {
        Approve,      // complete and approved, with the surcharge
        Decline,      // complete, not approved
        Processing,   // still waiting for the card
        Silent,       // never answered
        TooMany,      // HTTP 429
        NotFound,     // HTTP 404
        Garbage,      // not XML
        Unconfirmed,  // complete with "RC" "PJ"
    };

    FakeWindcave(Clock& clock, QString user, QString key, QString station);
    ~FakeWindcave() override;

    QString baseAddress() const;  // https://127.0.0.1:<port>/hit

    // What the start request gets (Processing by default: the terminal asks for the card).
    void playStart(Play play) { m_start = play; }
    // Each status request takes the next; the last one repeats (Approve by default).
    void playStatus(std::vector<Play> plays) { m_status = {plays.begin(), plays.end()}; }
    void setSurchargeCents(int cents) { m_surchargeCents = cents; }
    void setTimeoutSeconds(int seconds) { m_tmo = seconds; }

    struct Received {
        qint64 atMicros = 0;
        QString body;
        QString txnType;
        QString txnRef;
        QString station;
    };
    const std::vector<Received>& received() const { return m_received; }
    std::vector<Received> receivedOfType(const QString& txnType) const;

private:
    QString answer(Play play, const Received& request) const;

    Clock& m_clock;
    QString m_user;
    QString m_key;
    QString m_station;
    Play m_start = Play::Processing;
    std::deque<Play> m_status{Play::Approve};
    int m_surchargeCents = 150;
    int m_tmo = 40;
    std::vector<Received> m_received;
    QHash<QString, int> m_amountCents;  // by reference
    std::vector<std::unique_ptr<QHttpServerResponder>> m_silent;
};

}  // namespace brelvo::test
