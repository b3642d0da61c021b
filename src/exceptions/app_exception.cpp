/*
 * Keeps a refusal's sentence both as text and as the UTF-8 bytes that what() points into.
 */
#include "app_exception.h"

namespace brelvo {

// m_what reads the member, not the moved-from parameter, so m_userMessage must stay declared
// first.
AppException::AppException(QString userMessage) : m_userMessage(std::move(userMessage)), m_what(m_userMessage.toUtf8())
{
}

}  // namespace brelvo
