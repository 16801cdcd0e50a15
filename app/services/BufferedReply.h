#pragma once

#include <QByteArray>
#include <QNetworkReply>

// A reply whose reader takes what it holds in a buffer, as the program's
// network access hands answers on: read, it frees room for more.
class BufferedReply : public QNetworkReply
{
    Q_OBJECT

public:
    explicit BufferedReply(QObject* parent = nullptr);

    qint64 bytesAvailable() const override;
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    // After a read took bytes out of the buffer.
    virtual void bufferRead() {}
    // Ends the reply once: the error (if any), then readChannelFinished and
    // finished. A slot of those signals may delete the reply, or end it
    // again; neither reaches this reply any more.
    void finish(NetworkError error, const QString& text);
    // Once the reply counts as ended, before any of its signals.
    virtual void ended() {}

    QByteArray m_buffer;   // what the reader may take
    bool m_ended = false;  // nothing more comes
};
