#pragma once

namespace brelvo {

// Mixed into screen controllers that await long work: a result that arrives after the screen
// closed must not be published. The controller calls setUnmounted() when it is disposed.
class NotifierMounted {
public:
    bool mounted() const { return m_mounted; }
    void setUnmounted() { m_mounted = false; }

private:
    bool m_mounted = true;
};

}  // namespace brelvo
