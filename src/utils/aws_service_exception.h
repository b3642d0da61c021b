#pragma once

#include "utils/http_client.h"

#include <QByteArray>
#include <QString>

namespace brelvo {

// An AWS service's own error answer (object storage, SES): its code ("NoSuchBucket",
// "MessageRejected") and message. The text reads "<kind>: <code>: <message>".
class AwsServiceException : public ServiceReplyException {
public:
    AwsServiceException(const QString& kind, QString code, const QString& message, int status);
    const QString& code() const { return m_code; }

    // The text of the first `<name>` element of an XML answer; empty when it has none.
    static QString xmlField(const QByteArray& body, const QString& name);

private:
    QString m_code;
};

}  // namespace brelvo
