#pragma once

#include <QImage>
#include <QMap>
#include <QString>

// The cover cache: cover address to image, for the whole run, kept also as
// PNG files in the data folder ("covers"), so that a later run does not
// download them again. Nothing is ever removed.
class ContentImages
{
public:
    static ContentImages* instance();

    ContentImages();
    virtual ~ContentImages();

    // The folder of the cover files; the data folder's "covers" unless set.
    // An empty folder keeps the cache in memory only.
    void setFolder(const QString& folder);
    QString folder() const { return m_folder; }

    // An image is stored under the address (in memory or in the folder).
    bool contains(const QString& url);
    // Stores the image, replacing one stored under the address.
    void insert(const QString& url, const QImage& image);
    // The stored image. When none is stored a null image is stored under
    // the address and returned, so that later batches skip the address.
    QImage image(const QString& url);

private:
    QString filePath(const QString& url) const;

    QMap<QString, QImage> m_images;
    QString m_folder;
};
