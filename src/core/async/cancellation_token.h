#pragma once

#include <memory>

namespace brelvo {

// Work that may be overtaken (a rebuilt provider's run, a page that closed) checks its token
// after each suspension and stops changing anything once it is cancelled.
class CancellationToken {
public:
    CancellationToken() = default;   // never cancelled

    bool isCancelled() const { return m_flag && *m_flag; }
    explicit operator bool() const { return !isCancelled(); }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const bool> flag) : m_flag(std::move(flag)) {}
    std::shared_ptr<const bool> m_flag;
};

class CancellationSource {
public:
    CancellationSource() : m_flag(std::make_shared<bool>(false)) {}

    CancellationToken token() const { return CancellationToken(m_flag); }
    void cancel() { *m_flag = true; }
    bool isCancelled() const { return *m_flag; }

private:
    std::shared_ptr<bool> m_flag;
};

}  // namespace brelvo
