#include "ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstring>

namespace brelvo {

QByteArray compactJson(const QJsonValue& value)
{
    // QJsonDocument writes only objects and arrays; a value is written as the one item of an array.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QJsonValue& value)
{
    m_members.push_back({key, compactJson(value)});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const OrderedJsonObject& value)
{
    m_members.push_back({key, value.toJson()});
    return *this;
}

OrderedJsonObject& OrderedJsonObject::insert(const QString& key, const QList<OrderedJsonObject>& values)
{
    m_members.push_back({key, orderedJsonList(values)});
    return *this;
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray text = "{";
    for (const auto& [key, value] : m_members) {
        if (text.size() > 1)
            text += ',';
        text += compactJson(key) + ':' + value;
    }
    return text + '}';
}

QJsonObject OrderedJsonObject::toObject() const
{
    return QJsonDocument::fromJson(toJson()).object();
}

QByteArray orderedJsonList(const QList<OrderedJsonObject>& objects)
{
    QByteArray list = "[";
    for (const OrderedJsonObject& object : objects) {
        if (list.size() > 1)
            list += ',';
        list += object.toJson();
    }
    return list + ']';
}

}  // namespace brelvo

namespace brelvo {

namespace {

const JsonKeyOrder& noOrder()
{
    static const JsonKeyOrder none;
    return none;
}

// Reads as far as the text makes sense and keeps what it read: a stray "]" in a map, a "}" in a
// list, a NUL or nesting past kMostDepth ends the reading rather than looping or recursing on.
class KeyOrderScanner {
public:
    explicit KeyOrderScanner(const QByteArray& text) : m_text(text) {}

    JsonKeyOrder value(int depth = 0)
    {
        skipSpace();
        JsonKeyOrder order;
        if (atEnd())
            return order;
        if (depth > kMostDepth) {
            m_at = m_text.size();
            return order;
        }
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            while (true) {
                skipSpace();
                if (atEnd() || m_text[m_at] == '}')
                    break;
                if (m_text[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                const qsizetype before = m_at;
                const QString key = string();
                skipSpace();
                if (!atEnd() && m_text[m_at] == ':')
                    ++m_at;
                JsonKeyOrder member = value(depth + 1);
                if (m_at == before) {
                    stop();
                    break;
                }
                if (!order.keys.contains(key)) {
                    order.keys.push_back(key);
                    order.members.push_back(std::move(member));
                }
            }
            ++m_at;
        } else if (c == '[') {
            ++m_at;
            while (true) {
                skipSpace();
                if (atEnd() || m_text[m_at] == ']')
                    break;
                if (m_text[m_at] == ',') {
                    ++m_at;
                    continue;
                }
                const qsizetype before = m_at;
                order.elements.push_back(value(depth + 1));
                if (m_at == before) {
                    order.elements.pop_back();
                    stop();
                    break;
                }
            }
            ++m_at;
        } else if (c == '"') {
            string();
        } else {
            while (!atEnd() && !isOneOf(",]} \t\r\n", m_text[m_at]))
                ++m_at;
        }
        return order;
    }

private:
    static constexpr int kMostDepth = 256;

    // strchr finds the terminator too: a NUL is in no set.
    static bool isOneOf(const char* set, char c) { return c != '\0' && std::strchr(set, c) != nullptr; }
    bool atEnd() const { return m_at >= m_text.size(); }
    void stop() { m_at = m_text.size(); }
    void skipSpace()
    {
        while (!atEnd() && isOneOf(" \t\r\n", m_text[m_at]))
            ++m_at;
    }
    // A quoted text with its escapes read by Qt's own parser.
    QString string()
    {
        const qsizetype start = m_at;
        if (atEnd() || m_text[m_at] != '"')
            return {};
        for (++m_at; !atEnd() && m_text[m_at] != '"'; ++m_at) {
            if (m_text[m_at] == '\\')
                ++m_at;
        }
        ++m_at;
        const QByteArray quoted = m_text.mid(start, m_at - start);
        return QJsonDocument::fromJson("[" + quoted + "]").array().at(0).toString();
    }

    const QByteArray& m_text;
    qsizetype m_at = 0;
};

}  // namespace

const JsonKeyOrder& JsonKeyOrder::member(const QString& key) const
{
    const qsizetype index = keys.indexOf(key);
    return index < 0 || std::size_t(index) >= members.size() ? noOrder() : members[std::size_t(index)];
}

const JsonKeyOrder& JsonKeyOrder::element(std::size_t index) const
{
    return index >= elements.size() ? noOrder() : elements[index];
}

JsonKeyOrder jsonKeyOrder(const QByteArray& json)
{
    return KeyOrderScanner(json).value();
}

}  // namespace brelvo
