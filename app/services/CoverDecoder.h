#pragma once

#include <QList>
#include <QObject>
#include <QSize>
#include <QString>

#include "core/ImageLimits.h"

class QByteArray;
class QImage;

// Decodes images that come from outside (covers) in the image program
// (zelto_image in the program folder), never in this process: a picture
// that would crash a decoder, take gigabytes or decode for minutes costs
// that program only, which is ended at the time limit. Only PNG and JPEG
// are read. The answer arrives later through the event loop, never from
// within decode(); a refused image is logged and answered as a null image.
class CoverDecoder : public QObject
{
    Q_OBJECT

public:
    explicit CoverDecoder(QObject* parent = nullptr);
    ~CoverDecoder() override;

    // The image program (default: the current folder's "zelto_image"; empty
    // restores the default). For tests.
    static void setProgramPath(const QString& path);
    static QString programPath();
    // The shipped limits, with the developer's overrides
    // (testing_settings.xml) where they are set.
    static ImageLimits currentLimits();

    // Starts decoding the bytes of the image downloaded from the address;
    // the tag comes back with the answer. A valid `shown` size is the size
    // the image is shown at: a larger image comes back scaled down to it
    // (each side at most that), as the program decodes it.
    void decode(const QString& url, int tag, const QByteArray& bytes, const QSize& shown = QSize());
    // Ends every decoding under way: their answers never come.
    void cancelAll();
    int decodingCount() const { return m_runs.size(); }

signals:
    void signalDecoded(const QString& url, int tag, const QImage& image);

private:
    struct Run;

    void take(Run* run);
    void stop(Run* run, const QString& why);
    void finish(Run* run, int exitCode, bool crashed);
    void answer(Run* run, const QImage& image);

    QList<Run*> m_runs;
    // Raised by cancelAll(): answers on their way from before are dropped.
    int m_generation = 0;
};
