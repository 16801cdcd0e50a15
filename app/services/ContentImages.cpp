/*
 * Keeps the entries in a list ordered by last use, with a hash from address to list position, so a
 * lookup needs no walk through the list. insert() and an image() call that finds nothing both go
 * through store(), which puts the entry in front, adds its cost to the total and lets trim() drop
 * entries from the back. List, hash and total describe the same entries and must change together.
 */
#include "services/ContentImages.h"

#include "log/AppLog.h"
#include "services/CoverDecoder.h"

ContentImages* ContentImages::instance()
{
    static ContentImages cache;
    return &cache;
}

ContentImages::ContentImages() = default;

ContentImages::~ContentImages() = default;

bool ContentImages::contains(const QString& url) const
{
    return m_index.contains(url);
}

void ContentImages::insert(const QString& url, const QImage& image)
{
    // Checked before storing because trim() spares the newest entry: an oversized image would push
    // out all others and still exceed the budget.
    if (costOf(url, image) > maxBytes()) {
        AppLog::instance()->network()->warn(QStringLiteral("ContentImages: cover %1 not kept: %2 x %3 pixels, more "
                                                           "than the cache holds")
                                                .arg(url)
                                                .arg(image.width())
                                                .arg(image.height()));
        return;
    }
    store(url, image);
}

QImage ContentImages::image(const QString& url)
{
    const auto found = m_index.constFind(url);
    if (found == m_index.constEnd()) {
        store(url, QImage());
        return QImage();
    }
    // Used: to the front.
    m_order.splice(m_order.begin(), m_order, found.value());
    return m_order.front().image;
}

void ContentImages::setMaxBytes(qint64 bytes)
{
    m_maxBytes = bytes;
    trim();
}

qint64 ContentImages::maxBytes() const
{
    return m_maxBytes > 0 ? m_maxBytes : qint64(CoverDecoder::currentLimits().cacheMegabytes) * 1024 * 1024;
}

void ContentImages::clear()
{
    m_index.clear();
    m_order.clear();
    m_bytes = 0;
}

// A 300 x 450 image at 4 bytes a pixel under a 40-character address costs 540000 + 80 + 64 =
// 540144 bytes.
qint64 ContentImages::costOf(const QString& url, const QImage& image)
{
    // A null image (an address known to have none) costs its entry.
    return image.sizeInBytes() + url.size() * qint64(sizeof(QChar)) + 64;
}

void ContentImages::store(const QString& url, const QImage& image)
{
    const auto found = m_index.find(url);
    if (found != m_index.end()) {
        m_bytes -= found.value()->bytes;
        m_order.erase(found.value());
        m_index.erase(found);
    }
    m_order.push_front(Entry{ url, image, costOf(url, image) });
    m_index.insert(url, m_order.begin());
    m_bytes += m_order.front().bytes;
    trim();
}

void ContentImages::trim()
{
    const qint64 budget = maxBytes();
    // The newest entry stays.
    while (m_bytes > budget && m_order.size() > 1) {
        // This refers into the list, so its bytes and address are used before pop_back() destroys
        // it.
        const Entry& oldest = m_order.back();
        m_bytes -= oldest.bytes;
        m_index.remove(oldest.url);
        m_order.pop_back();
    }
}
