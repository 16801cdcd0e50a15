#pragma once

#include <QString>

class ContentWidget;
class QLabel;

// One cover of the library shelf, copied by value between the library
// window and the shelf. The widget and its number label belong to the
// shelf.
struct ContentCover {
    QString name = QStringLiteral("Contenido");
    QString description;
    bool active = true;
    // Identifies the content in comparisons.
    QString serviceId;
    // Where the cover cache holds the images of each state (the addresses
    // they are downloaded from).
    QString enabledImageUrl;
    QString disabledImageUrl;
    // The keys arriving images are matched against.
    QString enabledCoverUrl;
    QString disabledCoverUrl;
    ContentWidget* widget = nullptr;
    QLabel* numberLabel = nullptr;
};
