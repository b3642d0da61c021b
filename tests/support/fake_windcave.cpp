/*
 * Answers one POST path over https with scripted plays. Each request is parsed and recorded first,
 * then checked for user and key, then for station, and only then given a play: a status request
 * takes the next from the queue, and any other type takes the start play and stores its amount
 * under its reference. answer() reads that amount back, so prompts and approvals show what the
 * start asked for.
 */
#include "fake_windcave.h"

#include "test_tls.h"

#include <QRegularExpression>

namespace brelvo::test {

namespace {

QString valueOf(const QString& xml, const QString& element)
{
    // The lazy match stops at the first closing tag, and the dot doesn't match a line break, so an
    // element whose text spans lines gives an empty string, as an absent one does.
    const QRegularExpression pattern(QStringLiteral("<%1>(.*?)</%1>").arg(element));
    return pattern.match(xml).captured(1);
}

QString attributeOf(const QString& xml, const QString& attribute)
{
    // Looks only inside the opening Scr tag and returns the value still escaped, so the caller
    // unescapes it before comparing.
    const QRegularExpression pattern(QStringLiteral("<Scr [^>]*%1=\"([^\"]*)\"").arg(attribute));
    return pattern.match(xml).captured(1);
}

QString xmlUnescape(QString text)
{
    text.replace(QLatin1String("&lt;"), QLatin1String("<"));
    text.replace(QLatin1String("&gt;"), QLatin1String(">"));
    text.replace(QLatin1String("&quot;"), QLatin1String("\""));
    text.replace(QLatin1String("&apos;"), QLatin1String("'"));
    // The ampersand comes last so that text is decoded once: "&amp;lt;" ends as "&lt;", where
    // decoding the ampersand first would end as "<".
    text.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

QString scr(const QString& inner)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Scr action=\"doScrHIT\">\n%1\n</Scr>")
        .arg(inner);
}

}  // namespace

FakeWindcave::FakeWindcave(Clock& clock, QString user, QString key, QString station)
    : HttpFake(TestTlsIdentity::shared().certificate, TestTlsIdentity::shared().key),
      m_clock(clock),
      m_user(std::move(user)),
      m_key(std::move(key)),
      m_station(std::move(station))
{
    handleLater(
        QHttpServerRequest::Method::Post, QStringLiteral("/hit/pos.aspx"),
        [this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
            const QString body = QString::fromUtf8(request.body());
            Received received{m_clock.nowMicros(), body, valueOf(body, "TxnType"), valueOf(body, "TxnRef"),
                              valueOf(body, "Station")};
            // Recorded before the checks, so received() also holds the requests that are refused
            // below.
            m_received.push_back(received);
            if (xmlUnescape(attributeOf(body, "user")) != m_user || xmlUnescape(attributeOf(body, "key")) != m_key) {
                QHttpServerResponse(
                    QByteArrayLiteral("application/xml"),
                    scr(QStringLiteral("<Complete>0</Complete><ReCo>P8</ReCo><DL1>AUTH ERROR</DL1>")).toUtf8())
                    .write(std::move(responder));
                return;
            }
            if (received.station != m_station) {
                QHttpServerResponse(QByteArrayLiteral("application/xml"),
                                    scr(QStringLiteral("<Complete>0</Complete><ReCo>P9</ReCo>")).toUtf8())
                    .write(std::move(responder));
                return;
            }
            Play play = m_start;
            if (received.txnType == QLatin1String("Status")) {
                play = m_status.front();
                // The last play stays in the queue and repeats: after Processing, Approve the
                // first status request gets Processing and the later ones Approve.
                if (m_status.size() > 1)
                    m_status.pop_front();
            } else {
                // The two parts are summed and rounded to whole cents, because a double can't hold
                // most decimals exactly: "12.30" and "5.00" are stored as 1730. An absent element
                // counts as 0.
                const double amount = valueOf(body, "Amount").toDouble() + valueOf(body, "AmountCash").toDouble();
                m_amountCents.insert(received.txnRef, qRound(amount * 100));
            }
            switch (play) {
            // The responder is kept as long as the fake lives, so the request stays open without a
            // reply.
            case Play::Silent: m_silent.push_back(std::make_unique<QHttpServerResponder>(std::move(responder))); return;
            case Play::TooMany:
                QHttpServerResponse(QHttpServerResponse::StatusCode::TooManyRequests).write(std::move(responder));
                return;
            case Play::NotFound:
                QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound).write(std::move(responder));
                return;
            default:
                QHttpServerResponse(QByteArrayLiteral("application/xml"), answer(play, received).toUtf8())
                    .write(std::move(responder));
            }
        });
}

FakeWindcave::~FakeWindcave() = default;

QString FakeWindcave::baseAddress() const
{
    return baseUrl().toString() + QStringLiteral("/hit");
}

std::vector<FakeWindcave::Received> FakeWindcave::receivedOfType(const QString& txnType) const
{
    std::vector<Received> matching;
    for (const Received& request : m_received)
        if (request.txnType == txnType)
            matching.push_back(request);
    return matching;
}

QString FakeWindcave::answer(Play play, const Received& request) const
{
    // A reference with no stored amount counts as 5000 cents, which the prompt below shows as
    // 50.00.
    const int amount = m_amountCents.value(request.txnRef, 5000);
    const QString tmo = QStringLiteral("<Tmo>%1</Tmo>").arg(m_tmo);
    switch (play) {
    case Play::Processing:
        return scr(
            QStringLiteral("<StatusId>2</StatusId><TxnStatusId>1</TxnStatusId><Complete>0</Complete><ReCo>00</ReCo>"
                           "<DL1>PRESENT CARD</DL1><DL2>%1</DL2><B1 en=\"0\"/><B2 en=\"1\">Cancel</B2>%2")
                .arg(QString::number(amount / 100.0, 'f', 2), tmo));
    // AmtA includes the surcharge and both amounts are in cents: 5000 with the default surcharge
    // of 150 gives AmtA 5150 and AmtS 150.
    case Play::Approve:
        return scr(
            QStringLiteral("<StatusId>6</StatusId><TxnStatusId>3</TxnStatusId><Complete>1</Complete><ReCo>00</ReCo>"
                           "<DL1>APPROVED</DL1><Result><AC>A1B2C3</AC><AP>1</AP><RC>00</RC><RT>APPROVED</RT>"
                           "<CN>4111....1111</CN><CT>VISA</CT><AmtA>%1</AmtA><AmtS>%2</AmtS><TR>0000000A1</TR>"
                           "<ST>101</ST><AutoSig>1</AutoSig></Result>"
                           "<Rcpt>  CUSTOMER COPY\nAPPROVED</Rcpt><RcptW>40</RcptW>%3")
                .arg(amount + m_surchargeCents)
                .arg(m_surchargeCents)
                .arg(tmo));
    case Play::Decline:
        return scr(
            QStringLiteral("<Complete>1</Complete><ReCo>00</ReCo><DL1>DECLINED</DL1><Result><AP>0</AP><RC>51</RC>"
                           "<RT>DECLINED</RT></Result>"));
    case Play::Unconfirmed:
        return scr(
            QStringLiteral("<Complete>1</Complete><ReCo>00</ReCo><Result><AP>1</AP><RC>PJ</RC><RT>UNCONFIRMED</RT>"
                           "</Result>"));
    case Play::Garbage: return QStringLiteral("Service Unavailable - try again");
    // Silent, TooMany and NotFound are dealt with in the request handler and don't reach this
    // switch from there.
    default: return {};
    }
}

}  // namespace brelvo::test
