#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <json/json.h>

#include <cerrno>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "AtomicSave.h"
#include "platform/BrokenFile.h"
#include "platform/DataFolder.h"
#include "platform/JsonParse.h"

namespace {

// Serialises the read-modify-write cycles of this process.
QMutex& registryMutex()
{
    static QMutex mutex;
    return mutex;
}

// Owner a hive's files must have: the user for the user's hive; the user or
// the system for the machine's.
bool ownedAsExpected(Registry::Hive hive, uid_t owner)
{
    return owner == getuid() || (hive == Registry::LocalMachine && owner == 0);
}

// An advisory lock on a file beside the hive, held around one read, change
// and write, so that other processes' changes are not lost. The hive file
// itself cannot carry the lock: every write replaces it. A lock file that
// is a link, not a plain file or another user's is refused; one that was
// replaced while we waited is locked anew, so that every writer holds the
// lock of the one file at that name.
class HiveLock
{
public:
    HiveLock(Registry::Hive hive, const QString& hivePath)
    {
        const QByteArray path = QFile::encodeName(hivePath + QStringLiteral(".lock"));
        for (int attempt = 0; attempt < 100; ++attempt) {
            m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (m_fd < 0)
                return;
            struct stat held {};
            if (::fstat(m_fd, &held) != 0 || !S_ISREG(held.st_mode) || !ownedAsExpected(hive, held.st_uid)) {
                release();
                return;
            }
            int rc;
            while ((rc = ::flock(m_fd, LOCK_EX)) != 0 && errno == EINTR) {
            }
            struct stat named {};
            if (rc == 0 && ::lstat(path.constData(), &named) == 0 && named.st_dev == held.st_dev
                && named.st_ino == held.st_ino)
                return;
            release();
            if (rc != 0)
                return;
        }
    }
    ~HiveLock() { release(); }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

    bool held() const { return m_fd >= 0; }

private:
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);   // releases the lock
        m_fd = -1;
    }

    int m_fd = -1;
};

QString hiveFolder(Registry::Hive hive)
{
    const QString overrideDir = qEnvironmentVariable("ZELTO_REGISTRY_DIR");
    if (!overrideDir.isEmpty())
        return overrideDir;
    if (hive == Registry::LocalMachine)
        return QStringLiteral("/etc/xdg/Orvantis/registry");
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return QString();
    return config + QStringLiteral("/Orvantis/registry");
}

// "SOFTWARE\Orvantis\\Zelto/" -> "SOFTWARE/Orvantis/Zelto"; empty when no part is left.
QString normalizeKey(const QString& key)
{
    QString path = key;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QStringList memberNames(const Json::Value& object)
{
    QStringList names;
    if (!object.isObject())
        return names;
    for (const std::string& name : object.getMemberNames())
        names.append(QString::fromStdString(name));
    return names;
}

// Finds `name` among the object's members without regard to case, and the
// spelling it is stored under.
bool findValue(const Json::Value& object, const QString& name, QString& member)
{
    if (!object.isObject())
        return false;
    for (auto it = object.begin(); it != object.end(); ++it) {
        const QString stored = QString::fromStdString(it.name());
        if (stored.compare(name, Qt::CaseInsensitive) == 0) {
            member = stored;
            return true;
        }
    }
    return false;
}

// The member name under which `key` is stored, or an empty text.
QString findMember(const Json::Value& object, const QString& key)
{
    QString member;
    return findValue(object, key, member) ? member : QString();
}

enum class LoadResult { Ok, Missing, Broken };

void logToStandardError(const QString& text)
{
    qWarning("%s", qPrintable(text));
}

Registry::LogFunction& logFunction()
{
    static Registry::LogFunction function = logToStandardError;
    return function;
}

void logProblem(const QString& text)
{
    logFunction()(text);
}

// The last hive read of each kind, kept while the file at its name is the
// same (device, inode, size, modification time). A file modified in the last
// two seconds is read again: a change within the clock's granularity could
// keep its time and size.
struct HiveCache
{
    bool valid = false;
    QString path;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified {};
    bool settled = false;
    LoadResult result = LoadResult::Missing;
    Json::Value root;

    bool holds(const QString& file, const struct stat& info) const
    {
        return valid && path == file && device == info.st_dev && inode == info.st_ino && size == info.st_size
               && modified.tv_sec == info.st_mtim.tv_sec && modified.tv_nsec == info.st_mtim.tv_nsec;
    }
};

HiveCache& hiveCache(Registry::Hive hive)
{
    static HiveCache caches[2];
    return caches[hive == Registry::LocalMachine ? 1 : 0];
}

bool settledSince(const struct stat& info)
{
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - info.st_mtim.tv_sec > 2;
}

// Reads the open hive file; false when it is larger than the cap, cannot be
// read or parsed, or holds no object.
bool parseHive(QFile& file, qint64 size, Json::Value& document)
{
    if (size > kMaxJsonFileBytes)
        return false;
    const QByteArray text = file.read(kMaxJsonFileBytes + 1);
    if (file.error() != QFileDevice::NoError || text.size() > kMaxJsonFileBytes)
        return false;
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    builder["rejectDupKeys"] = false;   // the last one wins, as it always has
    return parseJson(builder, text, document) && document.isObject();
}

enum class SetAside { Done, Replaced, Failed };

// Renames the user's unreadable hive aside, under the hive's lock (taken
// here unless the caller holds it), provided the file at the name is still
// the one that was read.
SetAside setAsideHive(Registry::Hive hive, const QString& path, const struct stat& read, bool lockHeld,
                      QString& movedTo)
{
    std::unique_ptr<HiveLock> lock;
    if (!lockHeld) {
        lock.reset(new HiveLock(hive, path));
        if (!lock->held())
            return SetAside::Failed;
    }
    struct stat named {};
    if (::lstat(QFile::encodeName(path).constData(), &named) != 0 || named.st_dev != read.st_dev
        || named.st_ino != read.st_ino)
        return SetAside::Replaced;
    movedTo = setAsideBrokenFile(path);
    return movedTo.isEmpty() ? SetAside::Failed : SetAside::Done;
}

// Reads the hive through a descriptor of the file at its name: a link there,
// anything but a plain file, or a file of another user is refused (Broken:
// never read, never replaced). The user's hive that is too large or does
// not parse is set aside and the hive starts empty (Missing); the machine's
// is left as it is and reads as Broken.
// `root` points at the hive read, which stays valid until the next load.
LoadResult loadHive(Registry::Hive hive, const Json::Value*& root, bool lockHeld = false)
{
    static const Json::Value empty(Json::objectValue);
    root = &empty;
    const QString path = Registry::hiveFile(hive);
    if (path.isEmpty())
        return LoadResult::Missing;
    HiveCache& cache = hiveCache(hive);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT ? LoadResult::Missing : LoadResult::Broken;
        QFile file;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ownedAsExpected(hive, info.st_uid)
            || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return LoadResult::Broken;
        }
        if (cache.holds(path, info) && cache.settled) {
            if (cache.result == LoadResult::Ok)
                root = &cache.root;
            return cache.result;
        }
        const bool knownBroken = cache.holds(path, info) && cache.result == LoadResult::Broken;
        cache.valid = false;
        Json::Value document;
        const bool parsed = parseHive(file, info.st_size, document);
        file.close();
        if (!parsed && hive == Registry::CurrentUser) {
            QString movedTo;
            switch (setAsideHive(hive, path, info, lockHeld, movedTo)) {
            case SetAside::Replaced:
                continue;
            case SetAside::Done:
                logProblem(QStringLiteral("The registry file %1 cannot be read (larger than %2 bytes or not a "
                                          "JSON object); it was set aside as %3 and a new one is started")
                               .arg(path)
                               .arg(kMaxJsonFileBytes)
                               .arg(movedTo));
                return LoadResult::Missing;
            case SetAside::Failed:
                break;
            }
        }
        if (!parsed && !knownBroken) {
            logProblem(QStringLiteral("The registry file %1 cannot be read (larger than %2 bytes or not a JSON "
                                      "object); it reads as empty and is left as it is")
                           .arg(path)
                           .arg(kMaxJsonFileBytes));
        }
        cache.valid = true;
        cache.path = path;
        cache.device = info.st_dev;
        cache.inode = info.st_ino;
        cache.size = info.st_size;
        cache.modified = info.st_mtim;
        cache.settled = settledSince(info);
        cache.result = parsed ? LoadResult::Ok : LoadResult::Broken;
        cache.root = Json::Value();
        if (parsed) {
            cache.root.swap(document);
            root = &cache.root;
        }
        return cache.result;
    }
    return LoadResult::Broken;
}

// Creates the hive's folder: the user's hive is private (an existing folder
// of the user's is made so), the machine hive must stay readable by all.
bool makeHiveFolder(Registry::Hive hive, const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (hive == Registry::LocalMachine)
        return QDir().mkpath(folder);
    if (!DataFolder::create(folder))
        return false;
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid())
        return false;
    return (info.st_mode & 07777) == S_IRWXU || ::chmod(native.constData(), S_IRWXU) == 0;
}

// Saves the new hive whole or not at all (common/AtomicSave.h): a link at
// the hive's name would be replaced, never written through.
bool saveHive(Registry::Hive hive, const Json::Value& root)
{
    const QString path = Registry::hiveFile(hive);
    if (path.isEmpty() || !makeHiveFolder(hive, path))
        return false;
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "    ";
    writer["emitUTF8"] = true;
    const std::string text = Json::writeString(writer, root) + '\n';
    // A hive too large to be read back is not written.
    if (static_cast<qint64>(text.size()) > kMaxJsonFileBytes) {
        logProblem(QStringLiteral("The registry file %1 would be larger than %2 bytes; the change is not saved")
                       .arg(path)
                       .arg(kMaxJsonFileBytes));
        return false;
    }
    std::string error;
    if (AtomicSave::save(QFile::encodeName(path).toStdString(), text, hive == Registry::CurrentUser ? 0600 : 0644,
                         &error))
        return true;
    logProblem(QString::fromLocal8Bit(error.c_str()));
    return false;
}

enum class Change { Save, Unchanged, Refused };

// One read-modify-write of a hive under both locks: `change` edits the
// loaded hive (empty when the file is missing) and says whether to save.
template <typename Edit>
bool changeHive(Registry::Hive hive, Edit change)
{
    const QString path = Registry::hiveFile(hive);
    if (path.isEmpty())
        return false;
    QMutexLocker lock(&registryMutex());
    // A hive nobody may write here needs no lock: its save fails anyway.
    if (!makeHiveFolder(hive, path))
        return false;
    HiveLock fileLock(hive, path);
    if (!fileLock.held())
        return false;
    const Json::Value* loaded = nullptr;
    if (loadHive(hive, loaded, true) == LoadResult::Broken)
        return false;
    Json::Value root = *loaded;
    hiveCache(hive).valid = false;
    switch (change(root)) {
    case Change::Save:
        return saveHive(hive, root);
    case Change::Unchanged:
        return true;
    case Change::Refused:
        break;
    }
    return false;
}

// Loads the hive and finds the key's member in it; false when the hive is
// missing or broken or the key is not there.
bool loadKey(Registry::Hive hive, const QString& key, const Json::Value*& root, QString& member)
{
    const QString path = normalizeKey(key);
    if (path.isEmpty())
        return false;
    if (loadHive(hive, root) != LoadResult::Ok)
        return false;
    member = findMember(*root, path);
    return !member.isEmpty();
}

// Loads the hive for reading and finds the key; false when it is missing.
bool readKey(Registry::Hive hive, const QString& key, Json::Value& values)
{
    const Json::Value* root = nullptr;
    QString member;
    if (!loadKey(hive, key, root, member) || !(*root)[utf8(member)].isObject())
        return false;
    values = (*root)[utf8(member)];
    return true;
}

// One stored value of a key, of any type; false when the key or the value is missing.
bool readValue(Registry::Hive hive, const QString& key, const QString& name, Json::Value& value)
{
    Json::Value values;
    QString member;
    if (!readKey(hive, key, values) || !findValue(values, name, member))
        return false;
    value = values[utf8(member)];
    return true;
}

// Adds the key and its parents to `root`; returns the member name of the key.
QString ensureKey(Json::Value& root, const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QString current;
    QString member;
    for (const QString& part : parts) {
        current = current.isEmpty() ? part : current + QLatin1Char('/') + part;
        // `current` keeps the spelling of the parents that already exist.
        member = findMember(root, current);
        if (member.isEmpty()) {
            member = current;
            root[utf8(member)] = Json::Value(Json::objectValue);
        }
        current = member;
    }
    return member;
}

bool writeValue(Registry::Hive hive, const QString& key, const QString& name, const Json::Value& value)
{
    const QString path = normalizeKey(key);
    if (path.isEmpty())
        return false;
    return changeHive(hive, [&](Json::Value& root) {
        Json::Value& values = root[utf8(ensureKey(root, path))];
        if (!values.isObject())
            values = Json::Value(Json::objectValue);
        QString valueMember;
        if (!findValue(values, name, valueMember))
            valueMember = name;
        values[utf8(valueMember)] = value;
        return Change::Save;
    });
}

} // namespace

QString Registry::hiveFile(Hive hive)
{
    const QString folder = hiveFolder(hive);
    if (folder.isEmpty())
        return QString();
    return folder + (hive == LocalMachine ? QStringLiteral("/local_machine.json")
                                          : QStringLiteral("/current_user.json"));
}

void Registry::setLogFunction(LogFunction function)
{
    QMutexLocker lock(&registryMutex());
    logFunction() = function ? function : logToStandardError;
}

bool Registry::keyExists(Hive hive, const QString& key)
{
    QMutexLocker lock(&registryMutex());
    Json::Value values;
    return readKey(hive, key, values);
}

bool Registry::createKey(Hive hive, const QString& key)
{
    const QString path = normalizeKey(key);
    if (path.isEmpty())
        return false;
    return changeHive(hive, [&](Json::Value& root) {
        if (!findMember(root, path).isEmpty())
            return Change::Unchanged;
        ensureKey(root, path);
        return Change::Save;
    });
}

bool Registry::deleteKey(Hive hive, const QString& key)
{
    const QString path = normalizeKey(key);
    if (path.isEmpty() || !QFileInfo::exists(hiveFile(hive)))
        return false;
    return changeHive(hive, [&](Json::Value& root) {
        const QString member = findMember(root, path);
        if (member.isEmpty())
            return Change::Refused;
        const QString prefix = member + QLatin1Char('/');
        for (const QString& name : memberNames(root)) {
            if (name.startsWith(prefix, Qt::CaseInsensitive))
                return Change::Refused;
        }
        root.removeMember(utf8(member));
        return Change::Save;
    });
}

bool Registry::valueExists(Hive hive, const QString& key, const QString& name)
{
    QMutexLocker lock(&registryMutex());
    Json::Value stored;
    return readValue(hive, key, name, stored);
}

bool Registry::readString(Hive hive, const QString& key, const QString& name, QString& value)
{
    QMutexLocker lock(&registryMutex());
    Json::Value stored;
    if (!readValue(hive, key, name, stored) || !stored.isString())
        return false;
    value = QString::fromStdString(stored.asString());
    return true;
}

bool Registry::readNumber(Hive hive, const QString& key, const QString& name, qint64& value)
{
    QMutexLocker lock(&registryMutex());
    Json::Value stored;
    // Whole numbers only (isInt64 takes 8.0 too), and only those a double
    // holds exactly: the hive's numbers were always written as doubles.
    if (!readValue(hive, key, name, stored) || !stored.isInt64())
        return false;
    const Json::Int64 number = stored.asInt64();
    if (number > 9007199254740992LL || number < -9007199254740992LL)
        return false;
    value = number;
    return true;
}

bool Registry::writeString(Hive hive, const QString& key, const QString& name, const QString& value)
{
    return writeValue(hive, key, name, Json::Value(utf8(value)));
}

bool Registry::writeNumber(Hive hive, const QString& key, const QString& name, qint64 value)
{
    if (value > 9007199254740992LL || value < -9007199254740992LL)
        return false;
    return writeValue(hive, key, name, Json::Value(static_cast<Json::Int64>(value)));
}

bool Registry::deleteValue(Hive hive, const QString& key, const QString& name)
{
    const QString path = normalizeKey(key);
    if (path.isEmpty() || !QFileInfo::exists(hiveFile(hive)))
        return false;
    return changeHive(hive, [&](Json::Value& root) {
        const QString member = findMember(root, path);
        if (member.isEmpty())
            return Change::Refused;
        Json::Value& values = root[utf8(member)];
        QString valueMember;
        if (!values.isObject() || !findValue(values, name, valueMember))
            return Change::Refused;
        values.removeMember(utf8(valueMember));
        return Change::Save;
    });
}
