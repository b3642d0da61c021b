#pragma once

// A reader's place in a JSON text, for the readers that take a text apart themselves rather than
// parse it into objects first: each look skips the blanks before it.

namespace brelvo {

class JsonCursor {
protected:
    JsonCursor(const char* at, const char* end) : m_at(at), m_end(end) {}

    void skipBlanks()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    bool take(char c)
    {
        skipBlanks();
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }
    bool peek(char c)
    {
        skipBlanks();
        return m_at != m_end && *m_at == c;
    }

    const char* m_at;
    const char* m_end;
};

}  // namespace brelvo
