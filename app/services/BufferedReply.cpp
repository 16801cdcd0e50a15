/*
 * Serves reads from the front of m_buffer and ends the reply at most once, with m_ended set before
 * any signal goes out, so that a slot calling finish again returns at once.
 */
#include "services/BufferedReply.h"

#include <QPointer>

#include <cstring>

BufferedReply::BufferedReply(QObject* parent)
    : QNetworkReply(parent)
{
}

qint64 BufferedReply::bytesAvailable() const
{
    return m_buffer.size() + QNetworkReply::bytesAvailable();
}

qint64 BufferedReply::readData(char* data, qint64 maxSize)
{
    // Bytes still buffered are handed out after the end too; -1 comes only when the buffer is
    // empty and m_ended is set.
    if (m_buffer.isEmpty())
        return m_ended ? -1 : 0;
    // The web engine may ask for nothing, with no buffer.
    if (maxSize <= 0)
        return 0;
    const int count = int(qMin<qint64>(maxSize, m_buffer.size()));
    memcpy(data, m_buffer.constData(), size_t(count));
    m_buffer.remove(0, count);
    bufferRead();
    return count;
}

void BufferedReply::finish(NetworkError error, const QString& text)
{
    if (m_ended)
        return;
    m_ended = true;
    ended();
    QPointer<BufferedReply> alive(this);
    if (error != NoError) {
        setError(error, text);
        emit errorOccurred(error);
        if (!alive)
            return;
    }
    setFinished(true);
    emit readChannelFinished();
    if (!alive)
        return;
    emit finished();
}
