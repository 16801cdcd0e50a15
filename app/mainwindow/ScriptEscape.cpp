/*
 * Escapes quotes and backslashes for script literals, and applies this in place to the words
 * between two fixed markers of a page, stopping at the first opening marker that has no closing
 * one.
 */
#include "mainwindow/ScriptEscape.h"

#include <QString>

QString escapeForJavaScript(const QString& text)
{
    QString escaped = text;
    // Backslashes go first; done later, this step would double those the quote steps add.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return escaped;
}

void escapeSelectedServiceWords(QString& page)
{
    static const QString open = QStringLiteral("searchInSelectedServices('");
    static const QString close = QStringLiteral("','', new Array(");
    int from = 0;
    for (;;) {
        const int start = page.indexOf(open, from);
        if (start < 0)
            return;
        const int end = page.indexOf(close, start);
        if (end < 0)
            return;
        const int wordStart = start + open.size();
        if (end < wordStart) {
            // The closing marker overlaps the opening one: no word to escape.
            from = wordStart;
            continue;
        }
        const QString escaped = escapeForJavaScript(page.mid(wordStart, end - wordStart));
        page.replace(wordStart, end - wordStart, escaped);
        // Resumes behind the longer, escaped word, so the added backslashes are not escaped again.
        from = wordStart + escaped.size();
    }
}
