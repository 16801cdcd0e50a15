/*
 * Answers look-up requests from fixture texts, mostly wrapped as a script call to the function the
 * request names. The script library and the SVG images are served first, as they need no callback;
 * everything after them requires a valid callback name. Translations then follow the answer chosen
 * by the test, while definitions and image searches pick a fixture by the word asked about and
 * fall back to a "none" fixture. Text from the query reaches a fixture name only after a check of
 * its letters. The mutex guards just the two settings, which each request copies at its start.
 */
#include "LookupStandIn.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <QMutexLocker>
#include <QRegularExpression>
#include <QUrlQuery>

#include "FixtureStore.h"
#include "HttpExchange.h"

namespace {

const QByteArray kTranslatePath = "/language/translate/v2";
const QByteArray kDefinePath = "/dictionary/json";
const QByteArray kLibraryPath = "/jsapi";
const QByteArray kImagesPath = "/images/";

// A missing key gives an empty string. Percent escapes are decoded, but a "+" stays a plus sign,
// as QUrlQuery does not read it as a space.
QString queryValue(const HttpRequest& request, const QString& key)
{
    return QUrlQuery(QString::fromLatin1(request.query)).queryItemValue(key, QUrl::FullyDecoded);
}

bool isCallbackName(const QString& name)
{
    // One to 100 characters, with no digit or dot in front. The name is copied unescaped into the
    // script by jsonp(), so this pattern is what keeps other code out of the answer.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.]{0,99}$"));
    return pattern.match(name).hasMatch();
}

// Fixture names come from the query only through this: lower-case letters.
QString fixtureWord(const QString& word)
{
    // A word that does not match becomes empty, which callers treat as having no fixture; "Casa"
    // fails for its capital letter.
    static const QRegularExpression pattern(QStringLiteral("^[a-z]{1,40}$"));
    return pattern.match(word).hasMatch() ? word : QString();
}

void setText(HttpResponse& response, int status, const QByteArray& type, const QByteArray& body)
{
    response.status = status;
    response.headers.append(qMakePair(QByteArray("Content-Type"), type));
    // As the outside services do: every answer is asked for again.
    response.headers.append(qMakePair(QByteArray("Cache-Control"), QByteArray("no-cache, no-store")));
    response.body = body;
}

// Callback "cb" with {"a":1} gives cb({"a":1}); and the status is 200 even for error fixtures, so
// their error code travels in the body and still reaches the callback.
void jsonp(HttpResponse& response, const QString& callback, const QByteArray& json)
{
    setText(response, 200, "text/javascript; charset=utf-8", callback.toLatin1() + "(" + json.trimmed() + ");");
}

// The glossary of a direction ("es-en"): lines "word<TAB>translation".
QHash<QString, QString> glossary(const QString& from, const QString& to, const QString& folder)
{
    // Stays empty when a language code is refused or the file is missing, and then no word gets
    // translated.
    QHash<QString, QString> words;
    if (!fixtureWord(from).isEmpty() && !fixtureWord(to).isEmpty()) {
        const QString text = QString::fromUtf8(FixtureStore::read(
            QStringLiteral("lookups/glossary-%1-%2.txt").arg(from, to), folder));
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            // Keys keep the case of the file while look-ups use lower case, so glossary words must
            // be written in lower case to be found. A later line for the same word replaces the
            // earlier one.
            const QString word = line.section(QLatin1Char('\t'), 0, 0).trimmed();
            if (!word.isEmpty() && !line.startsWith(QLatin1Char('#')))
                words.insert(word, line.section(QLatin1Char('\t'), 1).trimmed());
        }
    }
    return words;
}

// Translates the text word by word; words the glossary lacks stay as they
// are. Without a source language the direction whose glossary knows more
// of the words is taken.
QByteArray wordByWord(const HttpRequest& request, const QString& folder)
{
    const QString text = queryValue(request, QStringLiteral("q"));
    const QString target = queryValue(request, QStringLiteral("target"));
    QString source = queryValue(request, QStringLiteral("source"));
    static const QRegularExpression separator(QStringLiteral("(\\W+)"), QRegularExpression::UseUnicodePropertiesOption);
    // Counts occurrences, not distinct words: a known word used twice counts as two.
    const auto known = [&text](const QHash<QString, QString>& words) {
        int count = 0;
        for (const QString& word : text.toLower().split(separator, Qt::SkipEmptyParts))
            count += words.contains(word) ? 1 : 0;
        return count;
    };
    // With target "en", the text is taken as "es" unless the en-es glossary knows strictly more of
    // its words; a tie stays with "es". If "en" wins, source and target are equal, and without an
    // en-en glossary the words stay as they are.
    if (source.isEmpty()) {
        const QString other = target == QLatin1String("es") ? QStringLiteral("en") : QStringLiteral("es");
        source = other;
        if (known(glossary(target, other, folder)) > known(glossary(other, target, folder)))
            source = target;
    }
    const QHash<QString, QString> words = glossary(source, target, folder);
    // Copies what lies between the words and swaps each word for its translation. With casa known
    // as house, "Casa" and "CASA" both give "House", because only the first letter's case is
    // carried over. Escaping comes last, so it covers the glossary's text as well.
    const auto translate = [&words](const QString& piece) {
        QString translated;
        int at = 0;
        static const QRegularExpression word(QStringLiteral("\\w+"), QRegularExpression::UseUnicodePropertiesOption);
        QRegularExpressionMatchIterator parts = word.globalMatch(piece);
        while (parts.hasNext()) {
            const QRegularExpressionMatch part = parts.next();
            translated += piece.mid(at, part.capturedStart() - at);
            const QString asked = part.captured();
            // An unknown word falls back to itself. A glossary line without a translation gives an
            // empty string, hence the isEmpty check before the first letter is touched.
            QString found = words.value(asked.toLower(), asked);
            if (!asked.isEmpty() && asked.at(0).isUpper() && !found.isEmpty())
                found[0] = found.at(0).toUpper();
            translated += found;
            at = part.capturedEnd();
        }
        return (translated + piece.mid(at)).toHtmlEscaped();
    };
    // Asked for HTML, as the look-up page asks, the service keeps the markup
    // around the translated words and escapes only the text.
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z][^<>]*>"));
    // Text between tags goes through translate() and the tags are copied as they are:
    // "<b>Casa</b>" becomes "<b>House</b>". In "a < b" no letter follows the bracket, so it is no
    // tag and is escaped as text.
    QString translated;
    int at = 0;
    QRegularExpressionMatchIterator tags = tag.globalMatch(text);
    while (tags.hasNext()) {
        const QRegularExpressionMatch found = tags.next();
        translated += translate(text.mid(at, found.capturedStart() - at)) + found.captured();
        at = found.capturedEnd();
    }
    translated += translate(text.mid(at));
    QJsonObject translation;
    translation.insert(QStringLiteral("translatedText"), translated);
    translation.insert(QStringLiteral("detectedSourceLanguage"), source);
    QJsonObject data;
    data.insert(QStringLiteral("translations"), QJsonArray{translation});
    QJsonObject answer;
    answer.insert(QStringLiteral("data"), data);
    return QJsonDocument(answer).toJson(QJsonDocument::Compact);
}

}  // namespace

// Images match by prefix, so unknown paths below that folder also arrive here and are refused
// inside answer().
bool LookupStandIn::handles(const HttpRequest& request) const
{
    return request.path == kTranslatePath || request.path == kDefinePath || request.path == kLibraryPath
           || request.path.startsWith(kImagesPath);
}

void LookupStandIn::setFixtureFolder(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_fixtureFolder = folder;
}

void LookupStandIn::setTranslationAnswer(TranslationAnswer answer)
{
    QMutexLocker lock(&m_mutex);
    m_translationAnswer = answer;
}

void LookupStandIn::answer(const HttpRequest& request, const Behaviour&, HttpResponse& response, RecordedRequest&)
{
    QString folder;
    TranslationAnswer translation;
    {
        // One copy of both settings keeps a request consistent if a test changes them meanwhile,
        // and the fixture files are read without the lock.
        QMutexLocker lock(&m_mutex);
        folder = m_fixtureFolder;
        translation = m_translationAnswer;
    }
    // Taken from the request's own Host header, so the addresses filled in for @BASE@ lead back to
    // the server the client reached.
    const QByteArray base = "http://" + request.header("Host");
    auto fixture = [&folder](const QString& name) { return FixtureStore::read(QStringLiteral("lookups/") + name, folder); };

    // This branch and the SVG one must stay above the callback check, which would answer 400 to a
    // request without a callback.
    if (request.path == kLibraryPath) {
        setText(response, 200, "text/javascript; charset=utf-8", fixture(QStringLiteral("jsapi.js")).replace("@BASE@", base));
        return;
    }
    if (request.path.startsWith(kImagesPath) && request.path.endsWith(".svg")) {
        const QString name = QString::fromLatin1(request.path.mid(kImagesPath.size()));
        // A name with a slash is refused, so only files directly in the lookups folder are served.
        // The test is for null, not empty: an empty fixture file still answers 200.
        const QByteArray image = name.contains(QLatin1Char('/')) ? QByteArray() : fixture(name);
        if (image.isNull())
            setText(response, 404, "text/plain", "no such image");
        else
            setText(response, 200, "image/svg+xml", image);
        return;
    }

    const QString callback = queryValue(request, QStringLiteral("callback"));
    // A missing callback is empty and fails too. Here the HTTP status itself is 400, unlike
    // TranslationBadLanguage, which sends the same fixture through the callback with status 200.
    if (!isCallbackName(callback)) {
        setText(response, 400, "application/json", fixture(QStringLiteral("translate-400.json")));
        return;
    }
    if (request.path == kTranslatePath) {
        switch (translation) {
        case TranslationOk: jsonp(response, callback, fixture(QStringLiteral("translate-ok.json"))); break;
        case TranslationBadLanguage: jsonp(response, callback, fixture(QStringLiteral("translate-400.json"))); break;
        case TranslationDailyLimit: jsonp(response, callback, fixture(QStringLiteral("translate-403.json"))); break;
        case TranslationOtherError: jsonp(response, callback, fixture(QStringLiteral("translate-500.json"))); break;
        case TranslationMarkup: jsonp(response, callback, fixture(QStringLiteral("translate-markup.json"))); break;
        case TranslationWrongCallback:
            // The script is well formed but calls another function: a request naming "cb" gets a
            // call to cbOther.
            jsonp(response, callback + QStringLiteral("Other"), fixture(QStringLiteral("translate-ok.json")));
            break;
        case TranslationWordByWord:
            jsonp(response, callback, wordByWord(request, folder));
            break;
        case TranslationHuge: {
            // Each round adds 8 bytes, so the text ends at exactly 1 MiB after 131072 rounds. It
            // holds only letters and spaces, so it can go into the JSON without escaping.
            QByteArray text;
            while (text.size() < 1024 * 1024)
                text += "palabra ";
            jsonp(response, callback, "{\"data\":{\"translations\":[{\"translatedText\":\"" + text + "\"}]}}");
            break;
        }
        }
        return;
    }
    // Empty for anything but 1 to 40 lower-case letters; both look-ups below then answer with
    // their "none" fixture.
    const QString word = fixtureWord(queryValue(request, QStringLiteral("q")));
    if (request.path == kDefinePath) {
        QByteArray found = word.isEmpty() ? QByteArray() : fixture(QStringLiteral("define-%1.json").arg(word));
        jsonp(response, callback, found.isNull() ? fixture(QStringLiteral("define-none.json")) : found);
        return;
    }
    if (request.path == kImagesPath + "search") {
        // The address is filled in after the choice between the found and the "none" fixture, so
        // it applies to both.
        QByteArray found = word.isEmpty() ? QByteArray() : fixture(QStringLiteral("images-%1.json").arg(word));
        jsonp(response, callback,
              (found.isNull() ? fixture(QStringLiteral("images-none.json")) : found).replace("@BASE@", base));
        return;
    }
    // Reached with a valid callback by image paths that are neither the search nor an SVG, such as
    // /images/other.
    setText(response, 404, "text/plain", "no such look-up");
}
