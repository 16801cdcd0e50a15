// What a PAC script may hand back as its proxy choice.

#include "services/ProxyAutoConfig.h"

#include "log/AppLog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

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

} // namespace
