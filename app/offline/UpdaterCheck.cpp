// The update check: the descriptor and its manifest, and each listed file
// brought into the staging folder and verified.

#include "offline/Updater.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDomDocument>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTextCodec>
#include <QTimer>
#include <QUrl>

#include <json/json.h>

#include <cstring>
#include <memory>

#include "core/XmlUtils.h"
#include "log/AppLog.h"
#include "offline/CappedInflate.h"
#include "offline/DeltaPatch.h"
#include "offline/ProgramFileModes.h"
#include "offline/StagingFolder.h"
#include "platform/ConnectedState.h"
#include "platform/DeveloperCa.h"
#include "platform/RefusedVersion.h"
#include "platform/StartAttempt.h"
#include "platform/JsonParse.h"
#include "services/NetworkAccess.h"
#include "services/ReplyBodyReader.h"

namespace {

// Carries out one update check: it downloads update.json, takes the manifest version.xml out of it
// and brings the listed files into the staging folder. checkForUpdate sets the order: staging
// prepared, descriptor, manifest, version decisions, the whole file list, then the files one at a
// time, stopping at the first failure. fetchUpdateFile tries the cheapest source first and ends at
// downloadToMemory, the one way to the network here. Progress for the GUI is written under
// m_stateMutex, while m_useDeltas is a plain member that steers the fetches of a single check.
AppLogger* log()
{
    return AppLog::instance()->updater();
}

// Lower-case hexadecimal MD5 of a file, read in pieces; empty when it
// cannot be read.
QString fileMd5(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

// Only a plain file counts: a link is not read through.
bool hasSizeAndDigest(const QString& path, qint64 size, const QString& md5)
{
    const QFileInfo info(path);
    // Cheapest tests first: the digest is read only when kind and size already fit. An unreadable
    // file gives an empty digest, which equals no digest that readFileNode let through.
    return StagingFolder::isPlainFile(path) && info.size() == size && fileMd5(path) == md5;
}

// A manifest's file name must stay inside the program folder.
bool isSafeRelativeName(const QString& name)
{
    if (name.isEmpty() || name.contains(QChar(0)) || name.startsWith(QLatin1Char('/'))
        || name.startsWith(QLatin1Char('\\')) || name.endsWith(QLatin1Char('/')))
        return false;
    // Refuses drive forms such as "C:x", which do not start with a slash and would pass the test
    // above.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    // Both slashes count as separators, so "lib\..\x" is refused just as "lib/../x" is. An empty
    // part, as in "a//b", is refused too.
    const QStringList parts = name.split(QRegularExpression(QStringLiteral("[/\\\\]")));
    for (const QString& part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    // The launcher's start records are its own, not the release's.
    return parts.size() > 1 || !StartAttempt::isRecordName(name);
}

// Upper-case digits are refused because fileMd5 writes lower case and the digests are compared as
// exact texts; an upper-case digest could never match a file.
bool isLowerHexDigest(const QString& md5)
{
    static const QRegularExpression digest(QStringLiteral("^[0-9a-f]{32}$"));
    return digest.match(md5).hasMatch();
}

// Element and attribute names match without regard to case.
QString attributeOf(const QDomElement& element, const QString& name, bool& present)
{
    // The attributes are walked one by one because QDomElement's own lookup is case-sensitive. The
    // flag tells a missing attribute from one that is there but empty; both return an empty text.
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.count(); ++i) {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (attribute.name().compare(name, Qt::CaseInsensitive) == 0) {
            present = true;
            return attribute.value();
        }
    }
    present = false;
    return QString();
}

// One File element of the manifest. Its values may be used only after readFileNode returned 0.
struct FileNode
{
    QString name;
    qint64 size = 0;
    QString md5;
};

// 0 valid, 1 an attribute missing, 2 a value unusable.
int readFileNode(const QDomElement& element, FileNode& node)
{
    bool hasName = false, hasSize = false, hasMd5 = false;
    node.name = attributeOf(element, QStringLiteral("Name"), hasName);
    const QString size = attributeOf(element, QStringLiteral("Size"), hasSize);
    node.md5 = attributeOf(element, QStringLiteral("Md5"), hasMd5);
    if (!hasName || !hasSize || !hasMd5)
        return 1;
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,10}$"));
    // The pattern rules out signs, blanks and long numbers before the conversion. Ten digits fit a
    // qint64, so 2147483648 converts without overflow and is then refused below for being over
    // 0x7FFFFFFF.
    bool ok = decimal.match(size).hasMatch();
    node.size = ok ? size.toLongLong(&ok) : 0;
    if (!ok || node.size > 0x7FFFFFFF || !isLowerHexDigest(node.md5) || !isSafeRelativeName(node.name))
        return 2;
    return 0;
}

bool isUtf8(const QByteArray& bytes)
{
    QTextCodec::ConverterState state;
    // MIB 106 is UTF-8. A sequence cut off at the end of the input is not counted as invalid but
    // left in remainingChars, so both counters must be zero.
    QTextCodec::codecForMib(106)->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Strict JSON in UTF-8: no comments, no trailing commas, an object or an
// array as the root with nothing after it, nested at most 1024 deep.
bool parseDescriptor(const QByteArray& descriptor, Json::Value& root)
{
    if (!isUtf8(descriptor))
        return false;
    Json::CharReaderBuilder builder;
    builder["allowComments"] = false;
    builder["allowTrailingCommas"] = false;
    builder["strictRoot"] = true;
    builder["failIfExtra"] = true;
    builder["stackLimit"] = 1024;
    return parseJson(builder, descriptor, root);
}

// A version text as the log may show it: short, on one line.
QString forLog(const QString& text)
{
    // Cut to 64 characters, then control characters become "?", so a line break in a server's text
    // cannot start a new log line. A text of 70 characters shows its first 64 and "...".
    QString shown = text.left(64);
    shown.replace(QRegularExpression(QStringLiteral("[\\x00-\\x1f\\x7f]")), QStringLiteral("?"));
    return text.size() > 64 ? shown + QStringLiteral("...") : shown;
}

} // namespace

// Builds the address of an update file. Each part between slashes is encoded on its own, so the
// slashes stay separators: "plugins/a b.so" with the suffix ".diffz" becomes
// "plugins/a%20b.so.diffz" below the base.
QUrl Updater::fileUrl(const QString& name, const QString& suffix) const
{
    QString base = m_updateBaseUrl;
    // Trailing slashes go first, since exactly one is put back when the address is joined.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QStringList parts;
    for (const QString& part : (name + suffix).split(QLatin1Char('/')))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(part));
    return QUrl(base + QLatin1Char('/') + parts.join(QLatin1Char('/')), QUrl::StrictMode);
}

// Returns false when the check failed; version may then hold a text that was refused. True covers
// several outcomes, told apart by version and the members: the running version means nothing to
// do, m_versionAlreadyThere or m_versionRefused means nothing was fetched, and otherwise the
// listed files stand verified in temp.
bool Updater::checkForUpdate(const QString& tempFolder, QString& version)
{
    const QString running = QCoreApplication::applicationVersion();
    // Offline, or without a connection, the update server is not asked.
    if (m_offlineMode || !isOnline()) {
        log()->info(QStringLiteral("Working offline: the update server is not asked"));
        // Handing back the running version makes an offline check look like "up to date" to the
        // caller; m_checkedOffline records the difference for wasOffline.
        version = running;
        QMutexLocker lock(&m_stateMutex);
        m_updateReady = true;
        m_checkedOffline = true;
        m_newVersion.clear();
        m_state = UpToDate;
        return true;
    }
    {
        QMutexLocker lock(&m_stateMutex);
        m_checkedOffline = false;
        // Cleared before any step can fail, so that a failed check does not go on showing the
        // version an earlier one announced.
        m_newVersion.clear();
    }
    // Nothing is fetched that could not be staged.
    if (!prepareStaging(tempFolder)) {
        log()->error(QStringLiteral("Nothing can be staged, so the update server is not asked"));
        return false;
    }
    log()->info(QStringLiteral("Attempting to download update.json"));
    m_useDeltas = false;
    QByteArray descriptor;
    if (!downloadToMemory(fileUrl(QStringLiteral("update.json")), descriptor, kDescriptorLimit)) {
        log()->error(QStringLiteral("Unable to download update.json"));
        return false;
    }
    QByteArray manifest;
    if (!readUpdateJson(descriptor, manifest))
        return false;
    log()->info(QStringLiteral("version.xml successfully downloaded"));
    QDomDocument document;
    QString text;
    QString why;
    // The order matters: xmlAnswerText applies the bounds and fills text, and only then does
    // setContent build the DOM from it. Either one may leave its reason in why.
    if (!xmlAnswerText(manifest, m_xmlBounds, text, &why) || !document.setContent(text, &why)) {
        log()->error(QStringLiteral("Unable to load DOM for version.xml"));
        log()->warn("version.xml refused: %1", why);
        return false;
    }
    const QDomElement root = document.documentElement();
    if (root.tagName().compare(QLatin1String("ZeltoUpdate"), Qt::CaseInsensitive) != 0) {
        log()->error(QStringLiteral("Invalid root element in version.xml"));
        return false;
    }
    bool present = false;
    version = attributeOf(root, QStringLiteral("Version"), present);
    if (!present) {
        log()->error(QStringLiteral("Missing Version tag in version.xml"));
        return false;
    }
    // Only the version offered is kept ready.
    if (version == running) {
        // A ready folder holds a version other than the offered one here, unless it equals the
        // running version, so it is dropped even though there is nothing to fetch.
        dropReadyFolderUnlessOffered(version);
        log()->info(QStringLiteral("Current version is up to date"));
        return true;
    }
    // Comes after the comparison with the running version and before the text is used to look up
    // folders, asked about as refused or published to the GUI.
    if (!isVersionText(version)) {
        log()->error("Invalid version in version.xml: %1", forLog(version));
        return false;
    }
    dropReadyFolderUnlessOffered(version);
    if (isAlreadyThere(version)) {
        m_versionAlreadyThere = true;
        return true;
    }
    if (RefusedVersion::isRefused(m_appDataDir, version)) {
        log()->info("Version %1 was refused before, not fetched again", version);
        m_versionRefused = true;
        return true;
    }
    log()->info(QStringLiteral("Current version is out of date, proceeding with the update"));
    // A patch is applied to the file in the running program folder, so patches are used only if
    // the release was made from exactly this version. With any other PreviousVersion, or none,
    // changed files are downloaded whole.
    const QString previous = attributeOf(root, QStringLiteral("PreviousVersion"), present);
    if (present && previous == running)
        m_useDeltas = true;
    {
        // Version, state and total change under one lock, so the dialog cannot read the new state
        // together with an old version text.
        QMutexLocker lock(&m_stateMutex);
        m_newVersion = version;
        m_state = Downloading;
        m_filesTotal = 0;
    }

    // The whole list is checked before anything is fetched.
    QList<FileNode> files;
    // Only direct children of the root are looked at, and elements other than File are skipped
    // without an error.
    for (QDomElement element = root.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        if (element.tagName().compare(QLatin1String("File"), Qt::CaseInsensitive) != 0)
            continue;
        FileNode node;
        const int problem = readFileNode(element, node);
        if (problem != 0) {
            log()->error(problem == 1 ? QStringLiteral("Invalid file node in version.xml")
                                      : QStringLiteral("Invalid data at file node in version.xml"));
            m_useDeltas = false;
            return false;
        }
        files << node;
        // The lock lives for one turn of the loop, so it is held just for the increment and the
        // GUI can read the growing total.
        QMutexLocker lock(&m_stateMutex);
        ++m_filesTotal;
    }
    // A release is a program: its list names the program library.
    QStringList names;
    for (const FileNode& node : files)
        names << node.name;
    // An exact, case-sensitive match on the whole name: "lib/libzelto.so" does not count. An empty
    // list fails here as well.
    if (!names.contains(QStringLiteral("libzelto.so"))) {
        log()->error(names.isEmpty() ? QStringLiteral("No file listed in version.xml")
                                     : QStringLiteral("version.xml does not list libzelto.so"));
        m_useDeltas = false;
        return false;
    }
    // Set before the first fetch, so after a failure partway it names the whole list and not just
    // the files that arrived.
    m_stagedNames = names;
    {
        QMutexLocker lock(&m_stateMutex);
        m_filesDone = 0;
    }
    for (const FileNode& node : files) {
        bool fetched = fetchUpdateFile(tempFolder, node.name, node.size, node.md5);
        // However it came, the file keeps the running copy's mode.
        if (fetched && !adoptFileMode(tempFolder + QLatin1Char('/') + node.name,
                                      m_currentLibsDir + QLatin1Char('/') + node.name)) {
            log()->error("Unable to set the mode of file: %1", node.name);
            fetched = false;
        }
        {
            QMutexLocker lock(&m_stateMutex);
            // Counts files dealt with, including one that failed, which then ends the loop.
            ++m_filesDone;
        }
        if (!fetched) {
            m_useDeltas = false;
            return false;
        }
    }
    m_useDeltas = false;
    return true;
}

void Updater::dropReadyFolderUnlessOffered(const QString& version)
{
    // An empty m_readyVersion means there is no ready folder.
    if (m_readyVersion.isEmpty() || version == m_readyVersion)
        return;
    log()->info("Version %1 is no longer offered, %2 is removed", m_readyVersion, m_readyLibsDir);
    removeDirectoryTree(m_readyLibsDir);
    // Both members are cleared together, whatever the removal returned, so isAlreadyThere cannot
    // match the dropped version later in the same check.
    m_readyLibsDir.clear();
    m_readyVersion.clear();
}

bool Updater::isAlreadyThere(const QString& version) const
{
    // The ready folder is looked at before the kept one. The version has passed isVersionText by
    // now, so it cannot match a member that is still empty.
    const QString folder = version == m_readyVersion ? m_readyLibsDir
                         : version == m_keptVersion  ? m_keptLibsDir
                                                     : QString();
    if (folder.isEmpty())
        return false;
    log()->info("Version %1 is already installed in %2, not fetched again", version, folder);
    return true;
}

// The descriptor is an object with two texts: "xml" holds the whole manifest and "md5" its digest.
// The manifest is handed out only after the digest matched; on failure the caller's bytes stay as
// they were.
bool Updater::readUpdateJson(const QByteArray& descriptor, QByteArray& manifest)
{
    Json::Value root;
    if (!parseDescriptor(descriptor, root)) {
        log()->error(QStringLiteral("Unable to parse update.json"));
        return false;
    }
    // The object test must come first: the parser also accepts an array as the root, and an array
    // has no members to ask for.
    if (!root.isObject() || !root.isMember("xml") || !root.isMember("md5")) {
        log()->error(QStringLiteral("Attributes not found in update.json"));
        return false;
    }
    // asString would turn a number into text, so the types are tested before it is called.
    if (!root["xml"].isString() || !root["md5"].isString()) {
        log()->error(QStringLiteral("Attributes of update.json are not texts"));
        return false;
    }
    const std::string text = root["xml"].asString();
    // The length is passed on explicitly, so a zero byte within the text does not cut it short.
    // The digest below covers these bytes, after the JSON escapes were resolved.
    const QByteArray xml(text.data(), int(text.size()));
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Md5).toHex());
    if (digest != QString::fromStdString(root["md5"].asString())) {
        log()->error(QStringLiteral("MD5 hash does not match in update.json"));
        return false;
    }
    manifest = xml;
    return true;
}

// Brings one file to its place in temp from the first source that works: already staged, copied
// from the running version, rebuilt from a patch, downloaded whole. Files left by an interrupted
// check are thus not fetched twice.
bool Updater::fetchUpdateFile(const QString& tempFolder, const QString& name, qint64 size, const QString& md5)
{
    const QString target = tempFolder + QLatin1Char('/') + name;
    const QString current = m_currentLibsDir + QLatin1Char('/') + name;
    // Folders on the way are plain folders of temp: a link among them is
    // removed, so that nothing is written outside.
    QString why;
    if (!StagingFolder::makeParents(tempFolder, name, &why)) {
        log()->error("Unable to create path: %1", why);
        return false;
    }
    // exists() follows links and is false for one whose target is gone, hence the second test.
    // Whatever stands there without matching is removed before the other sources are tried.
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink()) {
        if (hasSizeAndDigest(target, size, md5)) {
            log()->info("File already downloaded: %1", name);
            return true;
        }
        if (!StagingFolder::remove(target)) {
            log()->info("Unable to delete file: %1", name);
            return false;
        }
    }
    // A disk that is full drops the whole staging: nothing half-fetched
    // keeps the space until a later update succeeds.
    auto outOfSpace = [&](int error) {
        if (!StagingFolder::isOutOfSpace(error))
            return false;
        log()->error("No space left for the update (%1), the staged files are dropped",
                     QString::fromLocal8Bit(std::strerror(error)));
        StagingFolder::clear(tempFolder);
        return true;
    };
    int error = 0;
    // Unchanged files end here without network use. A copy that fails for a reason other than
    // space goes on to the patch or the download.
    if (hasSizeAndDigest(current, size, md5)) {
        if (StagingFolder::copyFile(current, target, error)) {
            log()->info("File copied from current version: %1", name);
            return true;
        }
        if (outOfSpace(error))
            return false;
    }
    // A failed patch is not a failed file: the whole file is downloaded instead.
    if (m_useDeltas && fetchByDelta(target, current, name, size, md5))
        return true;

    QByteArray bytes;
    // The listed size is also the limit of the download. A longer answer is refused there, a
    // shorter one fails the digest test below.
    if (!downloadToMemory(fileUrl(name), bytes, size)) {
        log()->error("Failed downloading file: %1", name);
        return false;
    }
    if (!StagingFolder::writeFile(target, bytes, error)) {
        log()->error("Unable to open file for writing: %1", name);
        log()->error("%1: %2", name, QString::fromLocal8Bit(std::strerror(error)));
        outOfSpace(error);
        return false;
    }
    QFile check(target);
    if (!check.open(QIODevice::ReadOnly)) {
        log()->error("Unable to open file for reading: %1", name);
        return false;
    }
    check.close();
    // The digest is taken from the file on disk and not from the bytes in memory, so a faulty
    // write is noticed too. A file that fails stays in temp; the next fetch of that name finds it
    // not matching and removes it.
    if (fileMd5(target) == md5)
        return true;
    log()->error("Downloaded file is not correct: %1", name);
    return false;
}

bool Updater::fetchByDelta(const QString& target, const QString& current, const QString& name, qint64 size,
                           const QString& md5)
{
    const QString patchPath = target + QStringLiteral(".diffz");
    const QString oldPath = target + QStringLiteral(".old");
    // The patch and the old copy lie beside the target in temp, which later becomes the program
    // folder, so they must be gone before success is reported.
    auto removeTransients = [&] {
        StagingFolder::remove(patchPath);
        StagingFolder::remove(oldPath);
    };
    // A patch is far smaller than the file it rebuilds; the limits only
    // keep a hostile answer from filling the memory.
    const qint64 currentSize = QFileInfo(current).size();
    // For a new file of 1000000 bytes and a current one of 900000 the limit is 4000000 + 900000 +
    // 1048576 = 5948576. The upper bound keeps it within an int, as the cast for the expansion
    // needs. The same limit holds for the compressed and the expanded patch.
    const qint64 patchLimit = qMin<qint64>(0x7FFFFFFF, 4 * size + currentSize + 1024 * 1024);
    QByteArray compressed;
    if (!downloadToMemory(fileUrl(name, QStringLiteral(".diffz")), compressed, patchLimit))
        return false;
    QByteArray patch;
    // A damaged stream expands to nothing, which the applier refuses.
    uncompressCapped(compressed, int(patchLimit), patch);
    compressed.clear();
    int error = 0;
    if (!StagingFolder::writeFile(patchPath, patch, error)) {
        log()->error("Unable to open file for writing: %1", patchPath);
        return false;
    }
    patch.clear();
    if (!QFileInfo(current).isFile()) {
        removeTransients();
        log()->error("File doesn't exist in the current version, can not use delta updates: %1", current);
        return false;
    }
    // The applier works from a copy in temp, so the running program folder is only read.
    if (!StagingFolder::copyFile(current, oldPath, error)) {
        removeTransients();
        log()->error("Can not copy a file to the temp directory: %1", current);
        return false;
    }
    // The applier writes the target by its name: nothing may stand there.
    StagingFolder::remove(target);
    const int result = applyPatch(oldPath, patchPath, target);
    if (result != PatchOk) {
        removeTransients();
        QFile::remove(target);
        log()->error("Delta wasn't applied successfully: %1", patchPath);
        return false;
    }
    QFile check(target);
    if (!check.open(QIODevice::ReadOnly)) {
        removeTransients();
        log()->error("Unable to open file for reading: %1", name);
        return false;
    }
    check.close();
    removeTransients();
    // The applier's success says only that the patch ran; size and digest decide whether the
    // result is the listed file. A wrong result is deleted, leaving the place free for the whole
    // download.
    if (QFileInfo(target).size() == size && fileMd5(target) == md5) {
        log()->info("Delta applied successfully: %1", name);
        return true;
    }
    QFile::remove(target);
    log()->error("Delta applied unsuccessfully: %1", name);
    return false;
}

// Fetches one address and blocks the calling thread until the answer ends or time runs out. On
// failure bytes is empty.
bool Updater::downloadToMemory(const QUrl& url, QByteArray& bytes, qint64 maxBytes)
{
    log()->info("Starting download: %1", url.toString());
    bytes.clear();
    QNetworkRequest request(url);
    // Certificates are always checked; a developer's test authority is
    // added only through its override.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    DeveloperCa::apply(ssl);
    request.setSslConfiguration(ssl);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // A whole update file may take longer than an ordinary answer.
    request.setAttribute(NetworkAccess::TimeoutAttribute, int(m_downloadTimeoutMs));

    // The cap goes with the request, so that the transfer knows it from its start.
    QNetworkReply* reply = ReplyBodyReader::get(m_networkManager, request, maxBytes);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timedOut = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        // The flag is set before abort(), because abort() makes the reply emit finished, which in
        // turn ends the loop.
        timedOut = true;
        reply->abort();
    });
    timer.start(m_downloadTimeoutMs);
    // A reply that is already finished would not emit the signal again, and the loop would wait
    // for it in vain.
    if (!reply->isFinished())
        loop.exec();
    timer.stop();

    // Without any HTTP answer the attribute is empty and becomes 0, which the test for 200 turns
    // down.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only a plain answer counts: a redirect or any other status is a
    // failure, not a body.
    const bool ok = !timedOut && !ReplyBodyReader::isTooLarge(reply) && reply->error() == QNetworkReply::NoError
                    && status == 200;
    if (ok)
        bytes = ReplyBodyReader::takeBody(reply);
    // The body has been taken by now, and the loop that used the reply has ended, so it can be
    // deleted directly.
    delete reply;
    if (!ok || bytes.size() > maxBytes) {
        bytes.clear();
        log()->error(QStringLiteral("Download failed"));
        return false;
    }
    log()->info(QStringLiteral("Download completed successfully"));
    return true;
}
