// The ZIP reader on arbitrary archives: opened, listed, checked and
// extracted into a scratch folder. Whatever the archive says, nothing may
// appear beside that folder.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

#include "offline/UnZip.h"

namespace {

QtMessageHandler quiet = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    static QTemporaryDir scratch;
    const QString archive = scratch.filePath("input.zip");
    const QString box = scratch.filePath("box");
    const QString target = box + "/target";
    {
        QFile file(archive);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    UnZip zip;
    zip.usePassword(QStringLiteral("pw"));
    if (zip.open(archive) == UnZip::Ok) {
        zip.entries();
        zip.extractTo(target, UnZip::CheckOnly);
        QDir().mkpath(target);
        zip.extractTo(target, UnZip::KeepFolders);
        // Only the target folder may be in the box.
        const QStringList inBox = QDir(box).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        if (inBox != QStringList{ QStringLiteral("target") })
            abort();
        QDir(box).removeRecursively();
    }
    (void)quiet;
    return 0;
}
