/*
 * Builds the error text for an AWS answer and picks single fields out of its XML with a pattern.
 */
#include "utils/aws_service_exception.h"

#include <QRegularExpression>

namespace brelvo {

// The base is built before m_code, so the text copies the code before it is moved.
AwsServiceException::AwsServiceException(const QString& kind, QString code, const QString& message, int status)
    : ServiceReplyException(QStringLiteral("%1: %2: %3").arg(kind, code, message).toStdString(), status),
      m_code(std::move(code))
{
}

QString AwsServiceException::xmlField(const QByteArray& body, const QString& name)
{
    const QRegularExpression field(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    return field.match(QString::fromUtf8(body)).captured(1);
}

}  // namespace brelvo
