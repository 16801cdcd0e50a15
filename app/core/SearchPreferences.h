#pragma once

#include <QString>

// Which sections the result page shows, and its text size. Kept by the
// settings store and sent with the login and style requests.
struct SearchPreferences {
    bool giccomp = true;
    bool gicder = true;
    bool gicetym = true;
    bool gicexm = true;
    bool gicphon = true;
    bool gicobs = true;
    bool gicuse = true;
    bool giclocs = true;
    bool gicgrm = true;
    bool gicort = true;
    bool gicphav = true;
    bool gicsin = true;
    bool showImg = true;
    int textSize = 3;
    QString language = QStringLiteral("en");
    int defsini = 0;
};
