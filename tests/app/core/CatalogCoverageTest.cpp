// Every text that the sources and forms mark for translation is translated by
// each shipped catalog. The texts are extracted at test time with lupdate, so
// a text added anywhere in the application is caught the day it is added.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include "core/Language.h"

namespace {

// One catalog entry. Context, source and comment together identify it; the other two fields tell
// whether its translation can be used.
struct Message {
    QString context;
    QString source;
    QString comment;
    QString translation;
    bool unfinished = false;
};

QString keyOf(const Message& message)
{
    // The separator is a control character, so different splits cannot collide: "ab" with "c" and
    // "a" with "bc" would otherwise give the same key.
    return message.context + QChar(0x1f) + message.source + QChar(0x1f) + message.comment;
}

// The messages of a translation source file, in file order.
QList<Message> readCatalog(const QString& path, QString* error)
{
    // On failure the list returned is empty or holds what was read so far. The error text is
    // written only on failure and not cleared on success, so callers pass an empty one and check
    // it before using the list.
    QList<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = "cannot open " + path;
        return messages;
    }
    QXmlStreamReader xml(&file);
    // A context's name comes before its messages and holds for all of them until the next name
    // element.
    QString context;
    Message message;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = xml.name();
        if (name == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (name == QLatin1String("message")) {
            // Starting from a blank entry keeps the comment of one message from leaking into the
            // next, which may have none.
            message = Message{ context, QString(), QString(), QString(), false };
        } else if (name == QLatin1String("source")) {
            message.source = xml.readElementText();
        } else if (name == QLatin1String("comment")) {
            message.comment = xml.readElementText();
        } else if (name == QLatin1String("translation")) {
            // The attribute has to be read first, because reading the element's text moves the
            // reader past the start tag.
            const QString type = xml.attributes().value("type").toString();
            message.unfinished = type == "unfinished" || type == "obsolete" || type == "vanished";
            // Plural forms are child elements of a translation; without this flag the reader would
            // raise an error on them.
            message.translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            // The entry is stored on reaching its translation, so the source and comment must
            // stand before it in the file.
            messages << message;
        }
    }
    // The loop also ends on malformed XML, and only this check tells that from a normal end.
    if (xml.hasError())
        *error = path + ": " + xml.errorString() + " at line " + QString::number(xml.lineNumber());
    return messages;
}

// Runs lupdate over the application's sources and forms into a scratch file.
QList<Message> extractSourceTexts(const QString& folder, QString* error)
{
    const QString scratch = folder + "/scratch.ts";
    QProcess lupdate;
    // Error output joins the normal output, so the failure text below can show both.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    // ZELTO_SOURCE_DIR has to be a string literal, since the compiler joins it to "/app". The
    // scratch file is new, so it holds just the texts found in this scan.
    lupdate.start(ZELTO_LUPDATE, { ZELTO_SOURCE_DIR "/app", "-no-obsolete", "-locations", "none", "-silent",
                                   "-source-language", "es_ES", "-ts", scratch });
    // The wait is false both when the tool never started and when it ran over 240 seconds, so it
    // is tested before the exit status and code, which mean something only for a finished process.
    if (!lupdate.waitForFinished(240000) || lupdate.exitStatus() != QProcess::NormalExit || lupdate.exitCode() != 0) {
        *error = "lupdate failed: " + QString::fromLocal8Bit(lupdate.readAll()) + lupdate.errorString();
        return {};
    }
    return readCatalog(scratch, error);
}

QString describe(const Message& message)
{
    // Context "Dialog", source "Hola" and comment "title" give: [Dialog] "Hola" (title), indented
    // by two spaces for the failure report.
    QString text = "  [" + message.context + "] \"" + message.source + "\"";
    if (!message.comment.isEmpty())
        text += " (" + message.comment + ")";
    return text;
}

TEST(CatalogCoverageTest, EveryCatalogTranslatesEveryTextOfTheSourcesAndForms)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    // These texts are the yardstick for all the catalogs, so they are extracted once, before the
    // loop.
    const QList<Message> texts = extractSourceTexts(folder.path(), &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    // A scan that found next to nothing would pass for the wrong reason.
    ASSERT_GT(texts.size(), 300);

    // Spanish is absent because it is the language of the source texts.
    for (Language::LangEnum language : { Language::English, Language::Catalan, Language::Russian, Language::Italian }) {
        const QString code = languageCode(language);
        const QString path = QString(ZELTO_SOURCE_DIR "/resources/textfiles/zelto_%1.ts").arg(code);
        const QList<Message> shipped = readCatalog(path, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Looking up by key avoids a search through the whole catalog for each text. If a key
        // occurs twice, the later entry wins.
        QHash<QString, Message> byKey;
        for (const Message& message : shipped)
            byKey.insert(keyOf(message), message);
        // The compiled catalog in the program's resources must agree with its
        // source file: a stale build would hide a missing text.
        QTranslator compiled;
        ASSERT_TRUE(compiled.load(Language::catalogPath(language))) << code.toStdString();

        // Gaps are collected rather than failed one at a time, so a single run lists all of them
        // for a language.
        QStringList lacking, unfinished;
        for (const Message& text : texts) {
            // Each text ends in at most one list: no entry counts as lacking, an entry that is
            // empty or marked unfinished comes next, and only a good entry is looked up in the
            // compiled catalog.
            const auto found = byKey.constFind(keyOf(text));
            if (found == byKey.constEnd()) {
                lacking << describe(text);
            } else if (found->unfinished || found->translation.isEmpty()) {
                unfinished << describe(text);
            } else if (compiled
                           .translate(text.context.toUtf8().constData(), text.source.toUtf8().constData(),
                                      text.comment.isEmpty() ? nullptr : text.comment.toUtf8().constData())
                           .isEmpty()) {
                // An empty result from the translator means it has no such entry, although the
                // source file does.
                lacking << describe(text) + " (in the source file, not in the compiled catalog: rebuild)";
            }
        }
        // An expectation, not an assertion, so the remaining languages are still checked after one
        // fails. Only the lists that hold something are printed.
        EXPECT_TRUE(lacking.isEmpty() && unfinished.isEmpty())
            << path.toStdString() << ":\n"
            << (lacking.isEmpty() ? std::string()
                                  : QString("%1 texts without an entry:\n%2\n")
                                        .arg(lacking.size())
                                        .arg(lacking.join('\n'))
                                        .toStdString())
            << (unfinished.isEmpty() ? std::string()
                                     : QString("%1 texts with an empty or unfinished translation:\n%2\n")
                                           .arg(unfinished.size())
                                           .arg(unfinished.join('\n'))
                                           .toStdString());
    }
}

// The connection dialog's PAC examples are given in each language's own
// words; the Spanish source keeps its own.
TEST(CatalogCoverageTest, TheConnectionDialogsExamplePathsAreInTheCatalogsOwnWords)
{
    // The path and address expected in each translation. The Russian row is not ASCII, so the
    // comparisons below decode these strings as UTF-8.
    const struct {
        Language::LangEnum language;
        const char* path;
        const char* url;
    } rows[] = {
        { Language::English, "/home/user/file.pac", "http://127.0.0.1:80/file.pac" },
        { Language::Catalan, "/home/usuari/fitxer.pac", "http://127.0.0.1:80/fitxer.pac" },
        { Language::Italian, "/home/utente/file.pac", "http://127.0.0.1:80/file.pac" },
        { Language::Russian, "/home/пользователь/файл.pac", "http://127.0.0.1:80/файл.pac" },
    };
    // Finds the message by its Spanish source text, which is the same in all the catalogs.
    const QString spanishPath = QStringLiteral("/home/usuario/fichero.pac");
    for (const auto& row : rows) {
        const QString code = languageCode(row.language);
        SCOPED_TRACE(code.toStdString());
        QString error;
        const QList<Message> shipped =
            readCatalog(QString(ZELTO_SOURCE_DIR "/resources/textfiles/zelto_%1.ts").arg(code), &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        QTranslator compiled;
        ASSERT_TRUE(compiled.load(Language::catalogPath(row.language)));
        // Counts the matches, since a loop that found no message would otherwise check nothing and
        // pass.
        int examples = 0;
        for (const Message& message : shipped) {
            if (!message.source.contains(spanishPath))
                continue;
            ++examples;
            // The text comes from the compiled catalog, not the file just read, so this checks
            // what the program would show. The temporary byte arrays live until the call returns,
            // which keeps their pointers valid.
            const QString shown = compiled.translate(message.context.toUtf8().constData(),
                                                     message.source.toUtf8().constData());
            EXPECT_TRUE(shown.contains(QString::fromUtf8(row.path))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(row.url))) << shown.toStdString();
            // Catches a translation that gives the new examples but leaves a Spanish one behind.
            EXPECT_FALSE(shown.contains(QStringLiteral("fichero"))) << shown.toStdString();
        }
        // Exactly one message may hold the path; a reworded source text gives 0 here and fails.
        EXPECT_EQ(examples, 1);
    }
}

} // namespace
