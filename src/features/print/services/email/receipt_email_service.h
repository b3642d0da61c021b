#pragma once

// A captured document as the two bodies of an e-mail, and one e-mail sent through Amazon SES
// from the shop's sender address, named after the site.

#include "base/async/cancellation_token.h"
#include "core/clients/outgoing_mail.h"
#include "features/print/model/capture_printer.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace brelvo {

struct ReceiptEmailBodies {
    QString html;
    QString plain;
};

class ReceiptEmailService {
public:
    explicit ReceiptEmailService(OutgoingMail mail) : m_mail(std::move(mail)) {}

    // The renderer's page and plain text; a message goes on top of both.
    static ReceiptEmailBodies render(const QString& message, const CapturePrinter& printer, const QString& siteName);

    // Sends one e-mail to `to` from the setting "mailFrom" (AppConfigMissingException when it has
    // not arrived) in the setting "region". SES's failures reach the caller as they come.
    QCoro::Task<void> deliver(QString html, QString plain, QString siteName, QString subject, QString to,
                              CancellationToken cancel = {});

    // `"<site> via Brelvo" <address>`, the name without control characters: a quoted-string with
    // its '\' and '"' escaped, or, for a name that is not printable ASCII or reads like an
    // encoded word ("=?"), its plain words as they are and the others as RFC 2047 encoded words of
    // at most 72 characters (SES takes every site's name so), folded so no header line passes 78.
    static QString sender(const QString& siteName, const QString& address);
    // Throws AppException "Enter one e-mail address." for a "to" holding a comma, a semicolon, a
    // blank or a control character: SES would send to each of several, or refuse.
    static void requireOneAddress(const QString& to);

private:
    OutgoingMail m_mail;
};

}  // namespace brelvo
