#include "secure_session_storage.h"

namespace brelvo {

QCoro::Task<std::optional<QString>> MemorySessionStorage::read()
{
    co_return std::optional<QString>(m_text);   // a copy: co_return of a member would move it away
}

QCoro::Task<void> MemorySessionStorage::write(QString text)
{
    m_text = std::move(text);
    co_return;
}

QCoro::Task<void> MemorySessionStorage::remove()
{
    m_text.reset();
    co_return;
}

}  // namespace brelvo
