// What a PAC script may hand back as its proxy choice.

#include "services/ProxyAutoConfig.h"

#include "log/AppLog.h"

#include "PacReply.h"
#include "PacRequest.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <cstdio>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// A sanitizer build runs the PAC program without its address space limit:
// the sanitizer reserves terabytes of address space for itself.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimited = false;
#else
constexpr bool kAddressSpaceLimited = true;
#endif
#else
constexpr bool kAddressSpaceLimited = true;
#endif

QString logText()
{
    QFile file(AppLog::instance()->filePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(ProxyAutoConfigAnswer, AnAnswerLongerThanAnyProxyListIsRefused)
{
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    AppLog::instance()->shutdown();
    AppLog::instance()->init(logDir.path());
    // 'PROXY a:1' then semicolons up to the length asked for.
    const auto padded = [](int length) {
        return QString("function FindProxyForURL(u, h) { var s = 'PROXY a:1';"
                       " while (s.length < %1) s += ';'; return s; }")
            .arg(length);
    };
    const QString longest = "PROXY a:1" + QString(32768 - 9, ';');
    const struct {
        const char* name;
        QString script;
        QString answer;
        bool refused;
    } rows[] = {
        { "the longest list", padded(32768), longest, false },
        { "one character more", padded(32769), "DIRECT", true },
        // Grown by doubling: 5 MB of proxies.
        { "megabytes",
          "function FindProxyForURL(u, h) { var s = 'PROXY a:1;'; for (var i = 0; i < 19; i++) s += s; return s; }",
          "DIRECT", true },
        { "a long thrown text", "function FindProxyForURL(u, h) { throw new Array(40000).join('x'); }", "DIRECT",
          true },
        { "an answer whose text is long",
          "function FindProxyForURL(u, h) { return { toString: function () { return new Array(40000).join('x'); } }; }",
          "DIRECT", true },
        { "a short list", "function FindProxyForURL(u, h) { return 'PROXY b:2; DIRECT'; }", "PROXY b:2; DIRECT",
          false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int logStart = logText().size();
        ProxyAutoConfig pac(60000);
        pac.setConfig(row.script);
        EXPECT_EQ(pac.findProxyForUrl("http://u/", "h"), row.answer);
        EXPECT_FALSE(pac.timedOut());
        EXPECT_EQ(logText().mid(logStart).contains("PAC answer longer than 32768 characters refused"),
                  row.refused);
    }
    AppLog::instance()->shutdown();
}

// A built-in function runs as one step that the time limit cannot stop:
// one asked to read a text or walk a list longer than any PAC script needs
// refuses at once, however the text was put together. Shorter ones work as
// they always did.
TEST(ProxyAutoConfigAnswer, BuiltInsRefuseTextsAndListsLongerThanAnyScriptNeeds)
{
    const QString refused = "RangeError: text or list longer than 1048576 refused";
    // Two million characters, put together in 21 steps.
    const QString longText = "var s = 'x'; for (var i = 0; i < 21; i++) s += s; ";
    const struct {
        const char* name;
        QString body;
        QString answer;
    } rows[] = {
        // Minutes of one step over holes.
        { "a search through four billion holes", "var a = []; a.length = 4e9; a.indexOf(1); return 'PROXY a:1';",
          refused },
        { "four billion holes turned around", "var a = []; a.length = 4e9; a.reverse(); return 'PROXY a:1';",
          refused },
        // The engine itself fails on these.
        { "four billion holes as text", "var a = []; a.length = 4e9; return String(a);", refused },
        { "four billion holes joined", "var a = []; a.length = 4e9; return a + '';", refused },
        { "a join of three million holes", "return new Array(3e6).join('xxxxxxxxxx');", refused },
        { "a search through a long text", longText + "return s.indexOf('y') < 0 ? 'PROXY read:1' : 'DIRECT';",
          refused },
        { "a long text escaped", longText + "return escape(s).length > 0 ? 'PROXY e:1' : 'DIRECT';", refused },
        { "a long text split", longText + "return 'PROXY s:' + s.split('').length;", refused },
        { "a long text matched", longText + "return /y/.test(s) ? 'DIRECT' : 'PROXY m:1';", refused },
        { "a long text concatenated", "var s = 'x'; for (var i = 0; i < 21; i++) s = s.concat(s); return 'PROXY c:1';",
          refused },
        { "a long list concatenated",
          "var a = ['x']; for (var i = 0; i < 21; i++) a = a.concat(a); return 'PROXY c:' + a.length;", refused },
        { "a long list of arguments", "var a = []; a.length = 2e6; return 'PROXY m:' + Math.max.apply(null, a);",
          refused },
        // Every match repeats the rest of the text: sixteen million
        // characters from four thousand.
        { "a replacement that repeats the text",
          "var s = 'x'; for (var i = 0; i < 12; i++) s += s; return 'PROXY r:' + s.replace(/(?:)/g, \"$'\").length;",
          refused },
        { "replacements that grow the text",
          "var s = 'x'; for (var i = 0; i < 40; i++) s = s.replace(/x/g, function () { return 'xx'; });"
          " return 'PROXY r:1';",
          refused },
        { "a text of a million characters", "var s = 'x'; for (var i = 0; i < 20; i++) s += s;"
          " return s.indexOf('y') < 0 && escape(s).length == s.length ? 'PROXY read:1' : 'DIRECT';",
          "PROXY read:1" },
        { "short texts and lists",
          "var a = ['b', 2, null, undefined, {toString: function () { return 'o'; }}];"
          " return 'PROXY ' + a.join('-') + ':' + String([1, [2, 3]]) + [4, 5] + ';' + 'a.b.c'.split('.').length"
          " + 'xyz'.replace(/y/g, '[$&]') + 'xyz'.replace('z', function (m) { return m.toUpperCase(); })"
          " + 'p'.concat('q', 'r') + Math.max.apply(null, [3, 9, 4]) + [3, 1, 2].sort(function (x, y) { return x - y; })"
          " + [1, 2].concat([3], 4).length;",
          "PROXY b-2---o:1,2,34,5;3x[y]zxyZpqr91,2,34" },
        { "nothing new to enumerate",
          "var n = []; for (var k in [7, 8]) n.push(k); for (var k in 'ab') n.push(k); for (var k in String.prototype)"
          " n.push(k); for (var k in Array.prototype) n.push(k); for (var k in Function.prototype) n.push(k);"
          " return 'PROXY ' + n.join(',');",
          "PROXY 0,1,0,1,disconnect,connect" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ProxyAutoConfig pac(60000);
        pac.setConfig("function FindProxyForURL(u, h) { " + row.body + " }");
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(pac.findProxyForUrl("http://u/", "h").toStdString(), row.answer.toStdString());
        EXPECT_FALSE(pac.timedOut());
        // Each takes a fraction of this, whatever the load.
        EXPECT_LT(clock.elapsed(), 20000);
    }
}

// The script runs in a program of its own: whatever it does there (crash
// the engine, run one step for minutes, take all memory) stays there, and
// this one goes on.
TEST(ProxyAutoConfigLimits, ScriptsPastTheLimitsEndInTheirOwnProgram)
{
    enum Stop { Answers, Failed, TimedOut };
    const auto limits = [](int msecs, int megabytes) {
        PacLimits limits;
        limits.timeMsecs = msecs;
        limits.memoryMegabytes = megabytes;
        return limits;
    };
    const struct {
        const char* name;
        const char* body;
        PacLimits limits;
        const char* answer;
        Stop stop;
        bool needsAddressSpaceLimit;
    } rows[] = {
        // The engine crashes on the text's length.
        { "a text of 2^32 characters", "var s = 'x'; for (var i = 0; i < 32; i++) s += s; return s;",
          limits(60000, 256), "DIRECT", Failed, false },
        // One step that no check inside the engine can stop: some 16 s
        // here. Memory enough for its two flat texts, so that the time limit
        // ends it.
        { "one comparison of texts of 2^28 characters",
          "var s = 'x', t = 'y'; for (var i = 0; i < 28; i++) { s += s; t += t; }"
          " return s == t ? 'PROXY a:1' : 'PROXY b:2';",
          limits(300, 2048), "DIRECT", TimedOut, false },
        // 16 MB at once for the flat text: the engine's allocation fails,
        // which the script sees as an error it throws.
        { "a text larger than the memory limit",
          "var s = 'x'; for (var i = 0; i < 23; i++) s += s; var o = {}; o[s] = 1; return 'PROXY a:1';",
          limits(60000, 16), "Error: Out of memory", Answers, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsAddressSpaceLimit && !kAddressSpaceLimited)
            continue;
        ProxyAutoConfig pac(row.limits);
        pac.setConfig(QString("function FindProxyForURL(u, h) { %1 }").arg(row.body));
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(pac.findProxyForUrl("http://u/", "h"), QString(row.answer));
        EXPECT_EQ(pac.timedOut(), row.stop == TimedOut);
        EXPECT_EQ(pac.failed(), row.stop == Failed);
        // Each ends within a fraction of this, whatever the load: run in
        // this process, the comparison alone takes longer.
        EXPECT_LT(clock.elapsed(), 10000);
    }
    // And the next script answers.
    ProxyAutoConfig pac(60000);
    pac.setConfig("function FindProxyForURL(u, h) { return 'PROXY a:1'; }");
    EXPECT_EQ(pac.findProxyForUrl("http://u/", "h"), QString("PROXY a:1"));
}

// A PAC file is a few kilobytes: a larger script never reaches the program
// that would run it.
TEST(ProxyAutoConfigLimits, AScriptLargerThanTheSizeLimitIsRefusedBeforeItRuns)
{
    QTemporaryDir logDir;
    ASSERT_TRUE(logDir.isValid());
    AppLog::instance()->shutdown();
    AppLog::instance()->init(logDir.path());
    // A script of exactly `size` bytes that answers a proxy.
    const auto script = [](int size) {
        QString text = "function FindProxyForURL(u, h) { return 'PROXY a:1'; }\n//";
        return text + QString(size - text.size(), 'x');
    };
    const int shipped = PacLimits().scriptBytes;
    ASSERT_EQ(shipped, 1024 * 1024);
    const struct {
        int limit;  // 0: the shipped one
        int size;
        bool refused;
    } rows[] = {
        { 0, shipped, false },
        { 0, shipped + 1, true },
        { 0, 16 * shipped, true },
        { 100, 100, false },
        { 100, 101, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.size) + " bytes");
        PacLimits limits;
        limits.timeMsecs = 60000;
        if (row.limit > 0)
            limits.scriptBytes = row.limit;
        const int logStart = logText().size();
        ProxyAutoConfig pac(limits);
        pac.setConfig(script(row.size));
        EXPECT_EQ(pac.findProxyForUrl("http://u/", "h"), QString(row.refused ? "DIRECT" : "PROXY a:1"));
        EXPECT_FALSE(pac.timedOut() || pac.failed());
        EXPECT_EQ(logText().mid(logStart).contains(QString("ProxyManager: PAC script of %1 bytes refused (more than %2)")
                                                       .arg(row.size)
                                                       .arg(limits.scriptBytes)),
                  row.refused);
    }
    AppLog::instance()->shutdown();
}

// A script that gives debug() some 20 MB within its time: the PAC program
// writes at most PacReply::MaxDebugBytes of it, and this program passes on
// no more than that of what it reads from the program's standard error.
TEST(ProxyAutoConfigLimits, DebugOutputIsCapped)
{
    const QString script = "function FindProxyForURL(u, h) {"
                           " var s = 'x'; for (var i = 0; i < 16; i++) s += s;"
                           " for (var j = 0; j < 300; j++) debug(s); return 'PROXY a:1'; }";
    const QByteArray cut = "[debug output cut]\n";

    // The program itself.
    PacRequest request;
    request.script = script;
    request.url = "http://u/";
    request.host = "h";
    QProcess program;
    program.start(ProxyAutoConfig::programPath(), { "0", "60000" });
    ASSERT_TRUE(program.waitForStarted(60000));
    program.write(request.toBytes());
    program.closeWriteChannel();
    QByteArray programErr;
    while (program.state() != QProcess::NotRunning || program.bytesAvailable() > 0) {
        program.waitForReadyRead(1000);
        programErr += program.readAllStandardError();
        program.readAllStandardOutput();
        ASSERT_LE(programErr.size(), PacReply::MaxDebugBytes) << "and still writing";
    }
    programErr += program.readAllStandardError();
    EXPECT_LE(programErr.size(), PacReply::MaxDebugBytes);
    EXPECT_TRUE(programErr.startsWith("xxxxxxxx"));
    EXPECT_TRUE(programErr.endsWith(cut));

    // Through this program: its standard error goes to a file meanwhile.
    QTemporaryFile captured;
    ASSERT_TRUE(captured.open());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ASSERT_GE(saved, 0);
    ASSERT_GE(::dup2(captured.handle(), STDERR_FILENO), 0);
    ProxyAutoConfig pac(60000);
    pac.setConfig(script);
    const QString answer = pac.findProxyForUrl("http://u/", "h");
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    EXPECT_EQ(answer, QString("PROXY a:1"));
    QFile file(captured.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray passedOn = file.readAll();
    EXPECT_LE(passedOn.size(), PacReply::MaxDebugBytes);
    EXPECT_TRUE(passedOn.contains(cut)) << passedOn.left(200).toStdString();
}

} // namespace
