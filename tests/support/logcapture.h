/*
 * Collects log messages in a list by taking over Qt's process-wide message handler for as long as
 * the object lives. Qt calls the handler as a plain function, so it finds the live capture through
 * one static pointer, and a mutex guards the list because messages may come from several threads.
 * The pointer holds one capture and goes back to null at the end, so captures must not overlap.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>
#include <mutex>

// Every message logged while it lives (from any thread), with its category and level, instead of the
// console's. `rules` are logging rules in force meanwhile ("zelvane.*.debug=true"): the categories'
// defaults when empty.
class LogCapture
{
public:
    struct Line
    {
        QtMsgType type;
        QByteArray category;
        QString text;
    };

    explicit LogCapture(const QString &rules = QString())
    {
        QLoggingCategory::setFilterRules(rules);
        // Set before the handler goes in, so that the first message it gets already finds its
        // capture.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::take);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QList<Line> lines() const
    {
        // The copy is made under the lock, so callers can walk the result while other threads go
        // on logging.
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    QList<Line> linesOf(const QByteArray &category) const
    {
        QList<Line> found;
        for (const Line &line : lines()) {
            if (line.category == category)
                found << line;
        }
        return found;
    }
    // Whether any line holds `text` anywhere.
    bool mentions(const QString &text) const
    {
        for (const Line &line : lines()) {
            if (line.text.contains(text))
                return true;
        }
        return false;
    }

private:
    static LogCapture *&current()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void take(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        LogCapture *capture = current();
        if (!capture)
            return;
        std::lock_guard lock(capture->m_mutex);
        capture->m_lines.append({type, QByteArray(context.category ? context.category : ""), text});
    }

    QtMessageHandler m_previous = nullptr;
    mutable std::mutex m_mutex;
    QList<Line> m_lines;
};
