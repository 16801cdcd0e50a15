#pragma once

#include <QImage>
#include <QMap>
#include <QString>

// The cover cache: cover address to image, for the life of the process and
// in memory only, so that a cover changed under its address is fetched
// again by the next run. Nothing is ever removed.
class ContentImages
{
public:
    static ContentImages* instance();

    ContentImages();
    virtual ~ContentImages();

    // An image is stored under the address.
    bool contains(const QString& url) const;
    // Stores the image, replacing one stored under the address.
    void insert(const QString& url, const QImage& image);
    // The stored image. When none is stored a null image is stored under
    // the address and returned, so that later batches skip the address.
    QImage image(const QString& url);

private:
    QMap<QString, QImage> m_images;
};
