#pragma once

#include <QHash>
#include <QImage>
#include <QString>

#include <list>

// The cover cache: cover address to image, for the life of the process and
// in memory only, so that a cover changed under its address is fetched
// again by the next run. The images take at most a budget of bytes
// (ImageLimits::cacheMegabytes, or the one set here); past it the least
// recently used go, and a cover that went is fetched again when next asked
// for. An image larger than the whole budget is not kept.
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

    // What the stored images take, as counted against the budget.
    qint64 storedBytes() const { return m_bytes; }
    // The budget in bytes; 0 (the default) takes the image limits'.
    void setMaxBytes(qint64 bytes);
    qint64 maxBytes() const;
    void clear();

private:
    struct Entry {
        QString url;
        QImage image;
        qint64 bytes = 0;
    };
    using Order = std::list<Entry>;  // most recently used first

    static qint64 costOf(const QString& url, const QImage& image);
    void store(const QString& url, const QImage& image);
    void trim();

    Order m_order;
    QHash<QString, Order::iterator> m_index;
    qint64 m_bytes = 0;
    qint64 m_maxBytes = 0;
};
