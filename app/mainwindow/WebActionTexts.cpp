/*
 * Pairs web page actions with the source text and comment that key their translations, and looks
 * up one action's text on request. The table holds only untranslated literals. The look-up scans
 * it and asks the installed translators at each call, so a change of language shows at the next
 * call.
 */
#include "mainwindow/WebActionTexts.h"

#include <QCoreApplication>

// The sources and comments are WebKit's own, so that its look-ups find them.
const QVector<WebActionTexts::Text>& WebActionTexts::texts()
{
    // QT_TRANSLATE_NOOP3 expands to a braced text and comment, which fills Source. It translates
    // nothing, so the table may be built before a translator is installed.
    static const QVector<Text> table = {
        { QWebPage::Copy, QT_TRANSLATE_NOOP3("QWebPage", "Copy", "Copy context menu item") },
        { QWebPage::Back, QT_TRANSLATE_NOOP3("QWebPage", "Go Back", "Back context menu item") },
        { QWebPage::Forward, QT_TRANSLATE_NOOP3("QWebPage", "Go Forward", "Forward context menu item") },
        { QWebPage::Stop, QT_TRANSLATE_NOOP3("QWebPage", "Stop", "Stop context menu item") },
        { QWebPage::Reload, QT_TRANSLATE_NOOP3("QWebPage", "Reload", "Reload context menu item") },
        { QWebPage::OpenLink, QT_TRANSLATE_NOOP3("QWebPage", "Open Link", "Open Link context menu item") },
        { QWebPage::OpenLinkInNewWindow,
          QT_TRANSLATE_NOOP3("QWebPage", "Open in New Window", "Open in New Window context menu item") },
        { QWebPage::DownloadLinkToDisk,
          QT_TRANSLATE_NOOP3("QWebPage", "Save Link...", "Download Linked File context menu item") },
        { QWebPage::CopyLinkToClipboard, QT_TRANSLATE_NOOP3("QWebPage", "Copy Link", "Copy Link context menu item") },
        { QWebPage::OpenImageInNewWindow,
          QT_TRANSLATE_NOOP3("QWebPage", "Open Image", "Open Image in New Window context menu item") },
        { QWebPage::DownloadImageToDisk,
          QT_TRANSLATE_NOOP3("QWebPage", "Save Image", "Download Image context menu item") },
        { QWebPage::CopyImageToClipboard, QT_TRANSLATE_NOOP3("QWebPage", "Copy Image", "Copy Link context menu item") },
        { QWebPage::CopyImageUrlToClipboard,
          QT_TRANSLATE_NOOP3("QWebPage", "Copy Image Address", "Copy Image Address menu item") },
        { QWebPage::OpenFrameInNewWindow,
          QT_TRANSLATE_NOOP3("QWebPage", "Open Frame", "Open Frame in New Window context menu item") },
    };
    return table;
}

QString WebActionTexts::text(QWebPage::WebAction action)
{
    for (const Text& entry : texts()) {
        // The comment is part of the catalog key: with no match for the pair, translate() gives
        // back the English source.
        if (entry.action == action)
            return QCoreApplication::translate("QWebPage", entry.source.text, entry.source.comment);
    }
    // Null, unlike a listed action without a translation.
    return QString();
}
