#include "services/ContentImages.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QSaveFile>

#include "core/AppLog.h"
#include "platform/DataFolder.h"

namespace {

// A cover file larger than this is not one of ours.
const qint64 kMaxCoverFileBytes = 4 * 1024 * 1024;

}  // namespace

ContentImages* ContentImages::instance()
{
    static ContentImages cache;
    return &cache;
}

ContentImages::ContentImages()
{
    const QString data = DataFolder::defaultPath();
    if (!data.isEmpty())
        m_folder = QDir(data).filePath(QStringLiteral("covers"));
}

ContentImages::~ContentImages() = default;

void ContentImages::setFolder(const QString& folder)
{
    m_folder = folder;
}

QString ContentImages::filePath(const QString& url) const
{
    if (m_folder.isEmpty())
        return QString();
    // Addresses never become file names: a digest does.
    const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QDir(m_folder).filePath(QString::fromLatin1(digest) + QStringLiteral(".png"));
}

bool ContentImages::contains(const QString& url)
{
    if (m_images.contains(url))
        return true;
    const QString path = filePath(url);
    if (path.isEmpty() || !QFileInfo::exists(path) || QFileInfo(path).size() > kMaxCoverFileBytes)
        return false;
    QImageReader reader(path, "png");
    const QImage stored = reader.read();
    if (stored.isNull())
        return false;
    m_images.insert(url, stored);
    return true;
}

void ContentImages::insert(const QString& url, const QImage& image)
{
    m_images.insert(url, image);
    const QString path = filePath(url);
    if (path.isEmpty() || image.isNull() || !DataFolder::create(m_folder))
        return;
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    if (opened)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!opened || !image.save(&file, "PNG") || !file.commit())
        AppLog::instance()->system()->warn("Unable to keep the cover image %1", path);
}

QImage ContentImages::image(const QString& url)
{
    if (!contains(url))
        m_images.insert(url, QImage());
    return m_images.value(url);
}
