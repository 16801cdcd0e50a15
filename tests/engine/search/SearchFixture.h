/*
 * Lays out on disk what an engine search reads, so that tests can run against real stores. The
 * static functions give default data as plain structs; build() turns these, or a caller's own,
 * into files, and stops at the first write that reports failure. Dictionaries, stop words and
 * books share one private writer, while stems and language models have their own. Paths derive
 * from a single FixtureDir member, so build() has to succeed before an engine is pointed at the
 * folders, and the log can be read back only once the engine has written it.
 */
#pragma once

// A dictionary folder for searches through the engine's exports, written by
// the dictionary builder: two dictionaries in two languages (Spanish with
// plain-text senses, English in the XML vocabulary), a stems store per
// language, a stop-word store, the language models of es, en and ca, and a
// log folder with its logger.conf.xml.

#include "ConfigFileWriter.h"
#include "DictionaryListXml.h"
#include "FixtureDir.h"
#include "ModelTrainer.h"
#include "RecordEncoder.h"
#include "StoreWriter.h"
#include "WfaWriter.h"
#include "ZeltoKeys.h"

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The entry goes to the dictionary list and its name also gives the store's file name; the other
// fields decide what the store itself holds.
struct FixtureDictionary
{
    DictionaryListXml::Entry entry;
    // Affects the file name only: writeStore() reads the container back from the path, so name and
    // format cannot disagree.
    StoreContainer container = StoreContainer::Tcb;
    RecordEncoding encoding = RecordEncoding::Stored;
    // Headword first, then the body in the markup that the entry's parser expects.
    std::vector<std::pair<std::string, std::string>> records;
    // "alter::<combination>" records.
    std::map<std::string, std::vector<std::string>> alternatives;
    // An empty revision writes no revision record, as in the English dictionary below.
    std::string revision;
};

// form, lemma, grammar
struct FixtureStem
{
    std::string form;
    std::string lemma;
    std::string grammar;
};

class SearchFixture
{
public:
    // The English copyright is written with markup characters, so that the
    // answers show how each form escapes them.
    static std::vector<FixtureDictionary> twoLanguages()
    {
        // The two dictionaries differ on purpose in container, encoding, parser and the
        // definitions and translations values, so one search over both crosses each of these
        // paths.
        FixtureDictionary es;
        es.entry.id = "000001";
        es.entry.name = "dicc_es";
        es.entry.copyright = " Diccionario de prueba ";
        es.entry.parser = "text2html";
        es.entry.description = "Diccionario general de la lengua";
        es.entry.languages = {"es"};
        es.entry.definitions = 1;
        es.entry.translations = 0;
        es.container = StoreContainer::Zel;
        es.encoding = RecordEncoding::Compressed;
        // "once" is a headword in both dictionaries, eleven in Spanish and one time in English, so
        // a search for it can match in two languages. "cama" is also the start of a longer
        // headword. Accented letters are UTF-8 escapes; a letter from a to f straight after one
        // would be read as part of the escape.
        es.records = {
            {"casa", "1 Edificio para habitar.\n2 Familia que vive junta."},
            {"cama", "1 Mueble para dormir."},
            {"cama el\xC3\xA1stica", "1 Lona tensa sobre la que se salta."},
            {"televisi\xC3\xB3n", "1 Aparato que recibe im\xC3\xA1genes."},
            {"once", "1 Diez m\xC3\xA1s uno."},
        };
        // "tele" has no record of its own, so it leads to an answer only through this alternative,
        // whose target must be a headword above.
        es.alternatives = {{"tele", {"televisi\xC3\xB3n"}}};
        es.revision = "Rev: 2024-01";

        FixtureDictionary en;
        en.entry.id = "000002";
        en.entry.name = "dict_en";
        en.entry.copyright = "Test <English> & co";
        en.entry.parser = "xml2html";
        en.entry.description = "English dictionary";
        en.entry.languages = {"en"};
        en.entry.definitions = 0;
        en.entry.translations = 1;
        en.container = StoreContainer::Tcb;
        en.encoding = RecordEncoding::Base64;
        en.records = {
            {"house", "<a><p>a building to live in</p></a>"},
            {"once", "<a><p>one time only</p></a>"},
            {"New York", "<a><p>city of the United States</p></a>"},
        };
        en.alternatives = {{"NYC", {"New York"}}};
        return {es, en};
    }

    static std::map<std::string, std::vector<FixtureStem>> twoLanguageStems()
    {
        // The forms are not headwords but their lemmas are: "casas" can reach the record "casa"
        // only by way of its stem. Keep the lemmas in step with the records of twoLanguages().
        return {
            {"es", {{"casas", "casa", "N:fp"}, {"camas", "cama", "N:fp"}}},
            {"en", {{"houses", "house", "N:p"}}},
        };
    }

    // Builds the folder; false with the reason in `error`.
    bool build(std::string& error,
               const std::vector<FixtureDictionary>& dictionaries = twoLanguages(),
               const std::map<std::string, std::vector<FixtureStem>>& stems = twoLanguageStems(),
               bool models = true)
    {
        ::mkdir(dictionaryFolder().c_str(), 0700);
        ::mkdir(logFolder().c_str(), 0700);
        ::mkdir(workFolder().c_str(), 0700);

        std::vector<DictionaryListXml::Entry> entries;
        for (const FixtureDictionary& dictionary : dictionaries) {
            entries.push_back(dictionary.entry);
            if (!writeStore(dictionaryFolder() + "/" + StoreWriter::fileName(dictionary.entry.name, dictionary.container),
                            dictionary, error))
                return false;
        }
        // Written after the stores, with the entries in the order of the dictionaries passed in.
        if (!ConfigFileWriter::write(dictionaryFolder() + "/dictionaries.cfg", DictionaryListXml::build(entries),
                                     error))
            return false;

        // The map key becomes part of the file name, so "es" gives stems_es.wfa; each language
        // gets a writer of its own.
        for (const auto& language : stems) {
            WfaWriter wfa;
            for (const FixtureStem& stem : language.second) {
                if (!wfa.add(stem.form, WfaWriter::codeFor(stem.form, stem.lemma, stem.grammar), error))
                    return false;
            }
            if (!wfa.write(dictionaryFolder() + "/stems_" + language.first + ".wfa", error))
                return false;
        }

        // Only the records matter here. The defaults leave the bodies stored as they are, with no
        // alternatives and no revision; the word is the key and "1" merely fills the body.
        FixtureDictionary stopWords;
        for (const char* word : {"de", "la", "el", "en", "the", "of"})
            stopWords.records.push_back({word, "1"});
        if (!writeStore(dictionaryFolder() + "/stop_words.tcb", stopWords, error))
            return false;

        // Passing false skips the training and leaves no models folder content from here, for
        // cases that do not need language detection.
        if (models) {
            for (const char* language : {"es", "en", "ca"}) {
                ModelTrainer trainer;
                trainer.addText(readFile(std::string(ZELTO_TEST_FIXTURES) + "/langmodels/" + language + ".txt"));
                if (!trainer.write(dictionaryFolder() + "/models", language, error))
                    return false;
            }
        }
        // Before initialisation the engine logs into the working directory;
        // the cases read every line of both logs.
        std::ofstream(workFolder() + "/logger.conf.xml") << "<logger><level>OVX_LOG_ALL</level></logger>\n";
        return writeLoggerConfig("OVX_LOG_ALL", error);
    }

    // logger.conf.xml of the log folder.
    bool writeLoggerConfig(const std::string& level, std::string& error) const
    {
        // Truncation lets a test call this again with another level and replace the earlier
        // configuration.
        std::ofstream out(logFolder() + "/logger.conf.xml", std::ios::binary | std::ios::trunc);
        out << "<logger><level>" << level << "</level><filename>engine.log</filename></logger>\n";
        if (!out) {
            error = "cannot write logger.conf.xml";
            return false;
        }
        return true;
    }

    // A book (an extra dictionary file) in the folder.
    bool writeBook(const std::string& fileName, const std::vector<std::pair<std::string, std::string>>& records,
                   std::string& error) const
    {
        // The file name is relative to the root, not to the dictionaries folder, and its extension
        // is what selects the container.
        FixtureDictionary book;
        book.records = records;
        return writeStore(dir.file(fileName), book, error);
    }

    std::string root() const { return dir.path(); }
    std::string dictionaryFolder() const { return dir.file("dictionaries"); }
    std::string logFolder() const { return dir.file("logs"); }
    // A fresh, empty working directory for the engine.
    std::string workFolder() const { return dir.file("work"); }
    // The name must match the filename element that writeLoggerConfig() writes.
    std::string logText() const { return readFile(logFolder() + "/engine.log"); }

    static std::string readFile(const std::string& path)
    {
        // A file that cannot be opened reads as empty text, so a log not yet written looks like an
        // empty one.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    static bool writeStore(const std::string& path, const FixtureDictionary& dictionary, std::string& error)
    {
        StoreContainer container = StoreContainer::Tcb;
        // Tcb stays in force unless the name selects another container.
        StoreWriter::containerFromName(path, container);
        StoreWriter writer(path, container);
        // The key is set before the first record is put.
        writer.setContentKey(ZeltoKeys::contentKey);
        bool ok = writer.isOpen();
        // Once ok is false, the short circuit skips every later write and finish(), so the error
        // reported belongs to the first step that failed.
        for (const auto& record : dictionary.records)
            ok = ok && writer.putRecord(record.first, record.second, dictionary.encoding);
        for (const auto& alternative : dictionary.alternatives)
            ok = ok && writer.putAlternatives(alternative.first, alternative.second);
        if (ok && !dictionary.revision.empty())
            ok = writer.putRevision(dictionary.revision);
        ok = ok && writer.finish();
        if (!ok)
            error = path + ": " + writer.error();
        return ok;
    }

    FixtureDir dir;
};
