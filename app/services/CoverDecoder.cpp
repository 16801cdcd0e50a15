/*
 * Runs one child process per picture: decode() starts it, feeds it the bytes and arms a timer,
 * take() collects and checks its output, and finish() turns the result into an image or a logged
 * reason. stop() ends a run early and leaves the outcome to finish(), which passes it to answer(),
 * where the run is freed and the signal queued. m_runs lists the runs under way; a run is taken
 * off it before it is freed, so the list tells whether a pointer to one may still be used.
 */
#include "services/CoverDecoder.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QTimer>

#include "DecodedImage.h"
#include "core/LimitOverrides.h"
#include "core/TestingSettings.h"
#include "log/AppLog.h"
#include "platform/StdioOnlyProcess.h"

namespace {

const char kProgramName[] = "zelto_image";
// Exit code of the image program for a picture it refused, with the reason
// on its standard error.
const int kRefused = 3;
const int kMaxReasonBytes = 512;

QString& programPathOverride()
{
    static QString path;
    return path;
}

AppLogger* log()
{
    return AppLog::instance()->network();
}

} // namespace

// The state of one decoding, freed by answer() or cancelAll(), which also dispose of its process
// and timer.
struct CoverDecoder::Run {
    QString url;
    int tag = 0;
    QSize shown;
    ImageLimits limits;
    QProcess* process = nullptr;
    QTimer* limit = nullptr;
    QElapsedTimer decoding;  // monotonic, from the ready line
    QByteArray output;
    QByteArray reason;
    qint64 expected = -1;  // ready line, head and pixels, once the head is known
    bool ready = false;
    bool stopped = false;
    QString why;
};

CoverDecoder::CoverDecoder(QObject* parent)
    : QObject(parent)
{
}

CoverDecoder::~CoverDecoder()
{
    cancelAll();
}

void CoverDecoder::setProgramPath(const QString& path)
{
    programPathOverride() = path;
}

QString CoverDecoder::programPath()
{
    const QString& path = programPathOverride();
    return path.isEmpty() ? QDir::current().absoluteFilePath(QLatin1String(kProgramName)) : path;
}

ImageLimits CoverDecoder::currentLimits()
{
    return LimitOverrides::apply(ImageLimits(), TestingSettings::instance()->imageLimits(),
                                 { &ImageLimits::timeMsecs, &ImageLimits::memoryMegabytes, &ImageLimits::maxSide,
                                   &ImageLimits::maxScans, &ImageLimits::startMsecs, &ImageLimits::cacheMegabytes });
}

void CoverDecoder::decode(const QString& url, int tag, const QByteArray& bytes, const QSize& shown)
{
    auto* run = new Run;
    run->url = url;
    run->tag = tag;
    // Qt calls QSize(0, 300) valid although it is empty, so both tests are needed. A size that
    // fails either becomes the invalid QSize() and reaches the program as 0 and 0, meaning no size
    // was asked for.
    run->shown = shown.isValid() && !shown.isEmpty() ? shown : QSize();
    run->limits = currentLimits();
    run->process = new StdioOnlyProcess(this);
    run->limit = new QTimer(this);
    run->limit->setSingleShot(true);
    // A coarse timer may fire 5 % early: the limit is the limit.
    run->limit->setTimerType(Qt::PreciseTimer);
    // Listed before the process starts, since a failed start can reach finish() from within
    // start(), and finish() ignores a run that is not listed.
    m_runs.append(run);

    QProcess* process = run->process;
    process->setProgram(programPath());
    // The memory limit is multiplied in 64 bits: 2048 megabytes are 2147483648 bytes, one more
    // than a 32-bit int holds.
    process->setArguments({ QString::number(run->limits.maxSide), QString::number(run->limits.maxScans),
                            QString::number(qint64(run->limits.memoryMegabytes) * 1024 * 1024),
                            QString::number(run->limits.timeMsecs),
                            QString::number(run->shown.isValid() ? run->shown.width() : 0),
                            QString::number(run->shown.isValid() ? run->shown.height() : 0) });
    connect(process, &QProcess::readyReadStandardOutput, this, [this, run] { take(run); });
    connect(process, &QProcess::readyReadStandardError, this, [run] {
        // Everything waiting is read, but only the first 512 bytes in all are kept: with 500 held,
        // 12 more are added.
        const QByteArray more = run->process->readAllStandardError();
        run->reason += more.left(qMax(0, kMaxReasonBytes - run->reason.size()));
    });
    connect(run->limit, &QTimer::timeout, this, [this, run] {
        // Measures against the monotonic clock before giving up. With a limit of 5000 ms and 4990
        // ms elapsed, the single-shot timer is armed again for the remaining 10 ms.
        const qint64 left = run->limits.timeMsecs - run->decoding.elapsed();
        if (run->ready && left > 0) {
            run->limit->start(int(left));
            return;
        }
        stop(run, run->ready ? QStringLiteral("decoding stopped after %1 ms").arg(run->limits.timeMsecs)
                             : QStringLiteral("image program not ready after %1 ms").arg(run->limits.startMsecs));
    });
    connect(process, &QProcess::errorOccurred, this, [this, run](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            stop(run, QStringLiteral("image program %1 could not start: %2")
                          .arg(run->process->program(), run->process->errorString()));
    });
    connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, run](int exitCode, QProcess::ExitStatus status) {
                finish(run, exitCode, status == QProcess::CrashExit);
            });

    // One timer serves two limits: startMsecs until the ready line, then timeMsecs, for which
    // take() arms it anew. The time the program needs to come up is thus not charged to the
    // decoding.
    run->limit->start(run->limits.startMsecs);
    process->start(QIODevice::ReadWrite);
    // A program that cannot start may be answered for from within start().
    if (m_runs.contains(run) && !run->stopped) {
        // Closing the channel marks the end of the input; Qt does so only once the queued bytes
        // are written.
        process->write(bytes);
        process->closeWriteChannel();
    }
}

void CoverDecoder::cancelAll()
{
    // Drops the answers already queued by answer(); the loop below deals with the runs that have
    // none yet.
    ++m_generation;
    const QList<Run*> runs = m_runs;
    m_runs.clear();
    for (Run* run : runs) {
        // Disconnected before the kill, because killing and waiting still emit signals, whose
        // handlers would work on a run about to be freed.
        run->process->disconnect(this);
        run->limit->disconnect(this);
        // The process object reaps the killed program as it goes.
        run->process->kill();
        run->process->waitForFinished(-1);
        delete run->process;
        delete run->limit;
        delete run;
    }
}

// The ready line, then at most the head and the pixels it announces: the
// process reads what the pipe holds at a time, so more is noticed before
// much is kept.
void CoverDecoder::take(Run* run)
{
    run->output += run->process->readAllStandardOutput();
    if (run->stopped)
        return;
    const int readyBytes = DecodedImage::ReadyLine.size();
    if (!run->ready && run->output.size() >= readyBytes) {
        if (!run->output.startsWith(DecodedImage::ReadyLine))
            return stop(run, QStringLiteral("image program gave no answer"));
        run->ready = true;
        // The program writes its ready line before it sets up a decoder.
        run->decoding.start();
        run->limit->start(run->limits.timeMsecs);
    }
    // Output comes in pieces of any size, so the head is read only once it is there in full. From
    // then on `expected` is the exact length of a proper answer, and a single byte more ends the
    // run.
    if (run->ready && run->expected < 0 && run->output.size() >= readyBytes + DecodedImage::HeadBytes) {
        const qint64 pixels = DecodedImage::pixelBytes(run->output.mid(readyBytes), run->limits.maxSide);
        if (pixels < 0)
            return stop(run, QStringLiteral("image program gave no image"));
        run->expected = readyBytes + DecodedImage::HeadBytes + pixels;
    }
    if (run->expected >= 0 && run->output.size() > run->expected)
        stop(run, QStringLiteral("image program wrote more than its image"));
}

void CoverDecoder::stop(Run* run, const QString& why)
{
    // The first reason stands; later calls for the same run change nothing.
    if (run->stopped)
        return;
    run->stopped = true;
    run->why = why;
    run->limit->stop();
    // A killed process still emits finished, which leads to finish(). One that is not running
    // sends no such signal, so finish() is called directly; its -1 is never looked at, as the
    // reason is already set.
    if (run->process->state() != QProcess::NotRunning)
        run->process->kill();
    else
        finish(run, -1, false);
}

void CoverDecoder::finish(Run* run, int exitCode, bool crashed)
{
    if (!m_runs.contains(run))
        return;
    take(run);
    run->limit->stop();
    QImage image;
    QString why = run->why;
    // A reason left by stop() goes before the exit status, since the kill would otherwise be
    // reported as a crash of the program.
    if (why.isEmpty()) {
        if (crashed)
            why = QStringLiteral("image program crashed (out of memory, or a fault of its decoder)");
        else if (exitCode == kRefused)
            why = QString::fromUtf8(run->reason).trimmed().section(QLatin1Char('\n'), -1);
        else if (exitCode != 0)
            why = QStringLiteral("image program failed with exit code %1").arg(exitCode);
        else if (!run->ready)
            why = QStringLiteral("image program gave no answer");
        else if ((image = DecodedImage::fromBytes(run->output.mid(DecodedImage::ReadyLine.size()),
                                                  run->limits.maxSide))
                     .isNull())
            why = QStringLiteral("image program gave no image");
        else if (run->shown.isValid()
                 && (image.width() > run->shown.width() || image.height() > run->shown.height())) {
            // The size is checked here even after a clean exit: with 200 x 300 asked for, an image
            // of 200 x 301 is dropped.
            why = QStringLiteral("image program gave %1 x %2 pixels, more than the %3 x %4 asked for")
                      .arg(image.width())
                      .arg(image.height())
                      .arg(run->shown.width())
                      .arg(run->shown.height());
            image = QImage();
        }
    }
    if (image.isNull())
        log()->warn("CoverDecoder: cover %1 dropped: %2", run->url, why.isEmpty() ? QStringLiteral("unreadable") : why);
    answer(run, image);
}

void CoverDecoder::answer(Run* run, const QImage& image)
{
    m_runs.removeOne(run);
    run->process->disconnect(this);
    run->limit->disconnect(this);
    // Deleted later, as this may be running inside a signal of that very process or timer.
    run->process->deleteLater();
    run->limit->deleteLater();
    // Copied out because the run is gone by the time the queued call is made.
    const QString url = run->url;
    const int tag = run->tag;
    delete run;
    // Through the event loop, also when the answer was known at once, so
    // that no caller is answered from within its own call.
    const int generation = m_generation;
    // An answer queued at generation 4 is dropped when cancelAll() raises it to 5 before the event
    // loop gets there.
    QMetaObject::invokeMethod(
        this,
        [this, url, tag, image, generation] {
            if (generation == m_generation)
                emit signalDecoded(url, tag, image);
        },
        Qt::QueuedConnection);
}
