#include <gtest/gtest.h>

#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>

#include "LogLines.h"
#include "platform/DeveloperCa.h"

// A developer's authority file that trusts nothing says why, once.
TEST(DeveloperCa, AFileThatTrustsNothingSaysWhyOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath("empty.pem");
    const QString notPem = dir.filePath("key.txt");
    for (const QString& path : { empty, notPem }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(path == empty ? "" : "-----BEGIN NOTHING-----\nAAAA\n-----END NOTHING-----\n");
    }
    struct Row {
        QString path;
        QString why;
    };
    const Row rows[] = {
        { empty, "it holds no PEM certificate" },
        { notPem, "it holds no PEM certificate" },
        { dir.filePath("missing.pem"), "No such file or directory" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path.toStdString());
        LogLines log;
        qputenv("ZELTO_DEVELOPER_CA", row.path.toUtf8());
        EXPECT_TRUE(DeveloperCa::certificates().isEmpty());
        EXPECT_TRUE(DeveloperCa::certificates().isEmpty());
        qunsetenv("ZELTO_DEVELOPER_CA");
        EXPECT_EQ(log.messages(), QStringList { "DeveloperCa " + row.path + " trusted nothing: " + row.why });
    }
    // Not set: nothing to say.
    LogLines log;
    EXPECT_TRUE(DeveloperCa::certificates().isEmpty());
    EXPECT_TRUE(log.messages().isEmpty());
}
