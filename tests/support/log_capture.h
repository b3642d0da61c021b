#pragma once

// Every Qt log line while it lives, with its level and category, in place of the console. Only
// lines of enabled categories reach it, as they would reach the console.

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace brelvo::test {

class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString category;
        QString message;
    };

    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::record)) { s_current = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const QList<Line>& lines() const { return m_lines; }
    // Every message, in order.
    QStringList messages() const
    {
        QStringList found;
        for (const Line& line : m_lines)
            found << line.message;
        return found;
    }
    // The messages of `type`, in order.
    QStringList messages(QtMsgType type) const
    {
        QStringList found;
        for (const Line& line : m_lines)
            if (line.type == type)
                found << line.message;
        return found;
    }
    // "category: message" of every warning, critical and fatal line of the app's own categories
    // (brelvo.*): what a normal run must not print. Qt's own notes (the offscreen platform's) are
    // not the app's.
    QStringList problems() const
    {
        QStringList found;
        for (const Line& line : m_lines)
            if ((line.type == QtWarningMsg || line.type == QtCriticalMsg || line.type == QtFatalMsg)
                && line.category.startsWith(QStringLiteral("brelvo.")))
                found << line.category + QStringLiteral(": ") + line.message;
        return found;
    }
    bool contains(const QString& text) const
    {
        for (const Line& line : m_lines)
            if (line.message.contains(text))
                return true;
        return false;
    }

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (s_current)
            s_current->m_lines.append({type, QString::fromUtf8(context.category ? context.category : ""), message});
    }

    static inline LogCapture* s_current = nullptr;
    QtMessageHandler m_previous;
    QList<Line> m_lines;
};

}  // namespace brelvo::test
