#include "services/ContentImages.h"

ContentImages* ContentImages::instance()
{
    static ContentImages cache;
    return &cache;
}

ContentImages::ContentImages() = default;

ContentImages::~ContentImages() = default;

bool ContentImages::contains(const QString& url) const
{
    return m_images.contains(url);
}

void ContentImages::insert(const QString& url, const QImage& image)
{
    m_images.insert(url, image);
}

QImage ContentImages::image(const QString& url)
{
    auto found = m_images.find(url);
    if (found == m_images.end())
        found = m_images.insert(url, QImage());
    return found.value();
}
