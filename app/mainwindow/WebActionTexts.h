#pragma once

#include <QString>
#include <QVector>
#include <QWebPage>

// WebKit's texts for the page actions that the program's web views can show
// in a menu (on a selection, a link, an image or the page itself). WebKit
// looks them up in the context "QWebPage" each time it builds a menu; Debian
// ships no catalog with them, so the program's own catalogs carry them, the
// Spanish one included.
class WebActionTexts
{
public:
    // WebKit's source text and its comment, which tells apart equal texts.
    struct Source {
        const char* text;
        const char* comment;
    };
    struct Text {
        QWebPage::WebAction action;
        Source source;
    };

    static const QVector<Text>& texts();
    // The action's text in the interface language of now; empty for an
    // action not listed.
    static QString text(QWebPage::WebAction action);
};
