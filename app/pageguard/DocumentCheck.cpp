/*
 * Cuts nested documents down to a depth limit, by a script's function or by walking the elements
 * from here. script() fills in the compiled-in text, and run() later calls the function by its
 * token, so both need the same token. takeOutDeepDocuments() needs nothing put in first. Both go
 * through the frames from the main one down.
 */
#include "pageguard/DocumentCheck.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVariant>
#include <QWebElement>
#include <QWebFrame>

#include <vector>

// The script is compiled in; an archive keeps its resource only when named.
static QString loadScript()
{
    // The macro declares a function, so it must stay outside any namespace.
    Q_INIT_RESOURCE(pageguard);
    QFile file(QStringLiteral(":/pageguard/DocumentCheck.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

namespace {

// What the script does, for one frame. An element's depth counts from the
// document: the root element is at 1.
bool takeOutDeepElements(QWebFrame* frame, int limit)
{
    const QWebElement root = frame->documentElement();
    if (root.isNull())
        return false;
    std::vector<QWebElement> found;
    QWebElement node = root;
    int depth = 1;
    for (;;) {
        // Nothing below the limit is entered: with a limit of 3, an element at depth 4 is noted
        // and its children are not looked at.
        const QWebElement child = depth <= limit ? node.firstChild() : QWebElement();
        if (!child.isNull()) {
            node = child;
            if (++depth > limit)
                found.push_back(node);
            continue;
        }
        while (node != root && node.nextSibling().isNull()) {
            node = node.parent();
            --depth;
        }
        if (node == root)
            break;
        node = node.nextSibling();
        if (depth > limit)
            found.push_back(node);
    }
    // In pieces of at most 256 levels, deepest first, as the script does:
    // the engine tells each level of a piece by recursion that it left.
    for (const QWebElement& top : found) {
        node = top;
        // Counts from 0 at `top`: a chain reaching depth 600 is cut at 512, then 256, then 0.
        depth = 0;
        for (bool done = false; !done;) {
            for (QWebElement child = node.firstChild(); !child.isNull(); child = node.firstChild()) {
                node = child;
                ++depth;
            }
            for (;;) {
                // Both are read before the removal, which would leave the node with neither.
                const QWebElement next = node == top ? QWebElement() : node.nextSibling();
                const QWebElement parent = node.parent();
                if (depth % 256 == 0 && !parent.isNull())
                    node.removeFromDocument();
                if (node == top || parent.isNull()) {
                    done = true;
                    break;
                }
                if (!next.isNull()) {
                    node = next;
                    break;
                }
                node = parent;
                --depth;
            }
        }
    }
    return !found.empty();
}

} // namespace

QString DocumentCheck::script(int limit, const QByteArray& token, const QString& markText)
{
    static const QString text = loadScript();
    // The last two go in together, so a "%1" inside either is not taken for a place marker.
    return text.arg(limit).arg(QString::fromLatin1(token), markText);
}

bool DocumentCheck::run(QWebFrame* mainFrame, const QByteArray& token)
{
    // Without the typeof test, a frame lacking the function would throw instead of answering
    // false.
    const QString call = QStringLiteral("typeof window.%1 == 'function' && window.%1()").arg(QLatin1String(token));
    std::vector<QWebFrame*> frames { mainFrame };
    bool tookOut = false;
    // By index, since push_back may move the vector's storage.
    for (size_t i = 0; i < frames.size(); ++i) {
        // The call stands left of the ||, or frames after the first hit would be skipped.
        tookOut = frames[i]->evaluateJavaScript(call).toBool() || tookOut;
        for (QWebFrame* child : frames[i]->childFrames())
            frames.push_back(child);
    }
    return tookOut;
}

bool DocumentCheck::takeOutDeepDocuments(QWebFrame* mainFrame, int limit)
{
    std::vector<QWebFrame*> frames { mainFrame };
    bool tookOut = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Called first here too, so that each frame is walked.
        tookOut = takeOutDeepElements(frames[i], limit) || tookOut;
        for (QWebFrame* child : frames[i]->childFrames())
            frames.push_back(child);
    }
    return tookOut;
}
