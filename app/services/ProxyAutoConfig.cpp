/*
 * Asks a PAC script for a proxy by running it in a separate program. setConfig() keeps or refuses
 * the script; findProxyForUrl() sends it with the address and any set tables to the program's
 * input, then waits in a local event loop for a ready line and one reply. The first reason to end
 * the run is kept in `end`, and a run that gives no readable reply becomes "DIRECT" with
 * m_timedOut or m_failed set. The script and tables must be set before the call, and they stay in
 * force for later ones.
 */
#include "services/ProxyAutoConfig.h"

#include "log/AppLog.h"

#include "PacReply.h"
#include "PacRequest.h"
#include "platform/StdioOnlyProcess.h"

#include <cstdio>

#include <QDir>
#include <QEventLoop>
#include <QHostAddress>
#include <QProcess>
#include <QTimer>

namespace {

const char kProgramName[] = "zelto_pac";

// One path for the whole process, shared by all instances and built at first use.
QString& programPathOverride()
{
    static QString path;
    return path;
}

AppLogger* log()
{
    return AppLog::instance()->system();
}

QStringList texts(const QList<QHostAddress>& addresses)
{
    QStringList list;
    for (const QHostAddress& address : addresses)
        list << address.toString();
    return list;
}

// How one run of the PAC program ended.
enum class End { Answered, TimedOut, TooMuchOutput, NotReady, FailedToStart, Crashed, ExitCode, NoReply };

} // namespace

ProxyAutoConfig::ProxyAutoConfig(int timeLimitMs)
    : ProxyAutoConfig([timeLimitMs] {
        // Only the time limit differs from the defaults of PacLimits.
        PacLimits limits;
        limits.timeMsecs = timeLimitMs;
        return limits;
    }())
{
}

ProxyAutoConfig::ProxyAutoConfig(const PacLimits& limits)
    : QObject(nullptr)
    , m_limits(limits)
{
}

ProxyAutoConfig::~ProxyAutoConfig() = default;

void ProxyAutoConfig::setProgramPath(const QString& path)
{
    programPathOverride() = path;
}

QString ProxyAutoConfig::programPath()
{
    const QString& path = programPathOverride();
    return path.isEmpty() ? QDir::current().absoluteFilePath(QLatin1String(kProgramName)) : path;
}

void ProxyAutoConfig::setInterfaceAddresses(const QList<QHostAddress>& addresses)
{
    // The flag tells an empty list that was set from no list at all, which the list alone could
    // not show.
    m_hasInterfaceAddresses = true;
    m_interfaceAddresses = texts(addresses);
}

void ProxyAutoConfig::setNameTable(const QHash<QString, QList<QHostAddress>>& table)
{
    // As with the interface addresses, an empty table still counts as set: ProxyManager passes one
    // when offline, so that no name has an address.
    m_hasNameTable = true;
    m_nameTable.clear();
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        m_nameTable.insert(it.key(), texts(it.value()));
}

void ProxyAutoConfig::setConfig(const QString& script)
{
    m_timedOut = false;
    m_failed = false;
    // A script exactly at the limit is accepted. A refused one also clears the script set before,
    // so the old one cannot answer in its place.
    m_refused = script.size() > m_limits.scriptBytes;
    m_script = m_refused ? QString() : script;
    if (m_refused)
        log()->warn("ProxyManager: PAC script of %1 bytes refused (more than %2)", script.size(),
                    m_limits.scriptBytes);
}

QString ProxyAutoConfig::getConfig() const
{
    return QStringLiteral("UNDEFINED ProxyAutoConfig::getConfig()");
}

QString ProxyAutoConfig::findProxyForUrl(const QString& url, const QString& host)
{
    const QString direct = QStringLiteral("DIRECT");
    m_timedOut = false;
    m_failed = false;
    // A refused script starts no program and leaves both flags false; only the answer "DIRECT"
    // shows.
    if (m_refused)
        return direct;

    PacRequest request;
    request.script = m_script;
    request.url = url;
    request.host = host;
    request.hasInterfaceAddresses = m_hasInterfaceAddresses;
    request.interfaceAddresses = m_interfaceAddresses;
    request.hasNameTable = m_hasNameTable;
    request.nameTable = m_nameTable;

    StdioOnlyProcess process;
    process.setProgram(programPath());
    // The memory limit goes over in bytes, the time limit in milliseconds. The cast comes before
    // the multiplication because 2048 megabytes is already 2147483648 bytes, one more than a
    // 32-bit int holds.
    process.setArguments({ QString::number(static_cast<qint64>(m_limits.memoryMegabytes) * 1024 * 1024),
                           QString::number(m_limits.timeMsecs) });
    // What the script gives debug() goes where the program's own debug
    // output goes, at most PacReply::MaxDebugBytes of it: the rest is read
    // and dropped, so the program never waits on a full pipe.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    int debugLeft = PacReply::MaxDebugBytes;

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    QByteArray output;
    bool running = false;
    bool ended = false;
    End end = End::Answered;
    // Only the first reason counts, so the kill that follows a timeout is not reported as a crash.
    // A running process is killed and its finished signal then leaves the loop; one that never
    // started sends no such signal, so the loop is left here.
    const auto stop = [&](End why) {
        if (ended)
            return;
        ended = true;
        end = why;
        limit.stop();
        if (process.state() != QProcess::NotRunning)
            process.kill();
        else
            loop.quit();
    };
    // The ready line, then at most one reply: the process reads what the
    // pipe holds at a time, so more is noticed before much is kept.
    const auto take = [&] {
        output += process.readAllStandardOutput();
        // The ready line may come in pieces: until enough bytes are there, nothing is judged.
        if (!running && output.size() >= PacReply::ReadyLine.size()) {
            if (!output.startsWith(PacReply::ReadyLine))
                return stop(End::NoReply);
            output.remove(0, PacReply::ReadyLine.size());
            running = true;
            // Restarts the timer with the script's own limit, so time spent starting the program
            // is not taken from the script.
            if (!ended)
                limit.start(m_limits.timeMsecs);
        }
        // The ready line is already removed here, so the limit covers the reply alone.
        if (output.size() > PacReply::MaxBytes)
            stop(End::TooMuchOutput);
    };
    connect(&process, &QProcess::readyReadStandardOutput, &loop, take);
    connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        const QByteArray text = process.readAllStandardError();
        // With 10 bytes left and 25 arrived, 10 are written and the rest dropped; from then on
        // `passed` is 0, but the pipe is still emptied.
        const int passed = qMin(debugLeft, text.size());
        if (passed > 0) {
            std::fwrite(text.constData(), 1, static_cast<size_t>(passed), stderr);
            std::fflush(stderr);
        }
        debugLeft -= passed;
    });
    connect(&limit, &QTimer::timeout, &loop, [&] { stop(running ? End::TimedOut : End::NotReady); });
    connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        // Other errors are left to the finished handler, which sees the crash status.
        if (error == QProcess::FailedToStart)
            stop(End::FailedToStart);
    });
    connect(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), &loop,
            [&](int exitCode, QProcess::ExitStatus status) {
                // Reads what is still in the pipe before the exit is judged, since a short run may
                // deliver its whole reply together with its end.
                take();
                if (!ended && status == QProcess::CrashExit)
                    stop(End::Crashed);
                else if (!ended && exitCode != 0)
                    stop(End::ExitCode);
                // After a normal exit no reason was recorded, so `end` keeps its first value,
                // Answered, and the output is parsed below.
                ended = true;
                limit.stop();
                loop.quit();
            });

    limit.start(m_limits.startMsecs);
    process.start(QIODevice::ReadWrite);
    // A start that fails inside start() has already called stop(), and a quit() before exec() has
    // no effect: entering the loop then would wait for a signal that never comes.
    if (!ended) {
        process.write(request.toBytes());
        // Closing the channel, once the request is written, tells the program that its input is
        // complete.
        process.closeWriteChannel();
        loop.exec();
    }
    // A killed program is reaped before the process object goes.
    if (process.state() != QProcess::NotRunning) {
        // Reached when the loop was left some other way, such as the application quitting. The
        // handlers use local variables, so the process must end while these still exist.
        process.kill();
        process.waitForFinished(-1);
    }

    PacReply reply;
    // Answered so far means only that nothing went wrong; the bytes must also parse as a reply.
    if (end == End::Answered && !reply.fromBytes(output))
        end = End::NoReply;
    switch (end) {
    case End::Answered:
        break;
    case End::TimedOut:
        m_timedOut = true;
        log()->warn("ProxyManager: PAC script stopped after %1 ms", m_limits.timeMsecs);
        return direct;
    case End::TooMuchOutput:
        m_failed = true;
        log()->warn("ProxyManager: PAC program stopped: it wrote more than an answer");
        return direct;
    case End::NotReady:
        m_failed = true;
        log()->warn("ProxyManager: PAC program stopped: not ready after %1 ms", m_limits.startMsecs);
        return direct;
    case End::FailedToStart:
        m_failed = true;
        log()->error("ProxyManager: PAC program %1 could not start: %2", process.program(), process.errorString());
        return direct;
    case End::Crashed:
        m_failed = true;
        log()->warn("ProxyManager: PAC program crashed (out of memory or a failure of the script engine)");
        return direct;
    case End::ExitCode:
        m_failed = true;
        log()->warn("ProxyManager: PAC program failed with exit code %1", process.exitCode());
        return direct;
    case End::NoReply:
        m_failed = true;
        log()->warn("ProxyManager: PAC program gave no answer");
        return direct;
    }
    // The run itself succeeded, so failed() stays false although the answer is dropped.
    if (reply.kind == PacReply::TooLong)
        log()->warn("ProxyManager: PAC answer longer than %1 characters refused", PacReply::MaxAnswerLength);
    // A script that answers no proxy list cannot choose a proxy: go direct.
    return reply.kind == PacReply::Answer ? reply.text : direct;
}
