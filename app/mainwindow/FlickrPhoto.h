#pragma once

#include <QString>

// One photo of the photo panel.
struct FlickrPhoto {
    QString link;      // the photo's page
    QString imageUrl;  // its thumbnail
    QString caption;   // text under the photo
    QString title;     // tooltip of the photo and its caption
};
