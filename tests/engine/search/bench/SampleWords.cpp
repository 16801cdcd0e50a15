/*
 * Turns dictionary headwords into a repeatable list of searches, each a word plus a context that
 * marks its place with "<w>". parseSources splits the language and path pairs; build then reads
 * each index, picks headwords at even steps, shapes each pick by its position and mixes the
 * languages. Contexts come from translation catalogs installed on the machine, and fixed sentences
 * fill in when no catalog gives a usable line. Choices follow from loop counters, not random
 * numbers, so runs over the same files stay comparable. The list and the inflected forms are empty
 * until build has run.
 */
#include "SampleWords.h"

#include "MoCatalog.h"
#include "TrainingCorpus.h"

#include <algorithm>
#include <fstream>
#include <set>

namespace {

bool endsWith(const std::string& text, const std::string& end)
{
    // The size test must come first: with a longer `end` the unsigned subtraction would wrap and
    // compare would throw std::out_of_range.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// `size` must not exceed the length of `text`. The callers check the ending with endsWith before
// they cut it off.
std::string withoutEnd(const std::string& text, std::size_t size)
{
    return text.substr(0, text.size() - size);
}

// Upper-cases an ASCII first letter; other first letters stay.
std::string capitalised(std::string word)
{
    if (!word.empty() && word[0] >= 'a' && word[0] <= 'z')
        word[0] = static_cast<char>(word[0] - 'a' + 'A');
    return word;
}

// Characters from U+0800 on (typographic quotes, dashes): the engine's
// stems automaton does not take them and prints a line for each word.
bool beyondTwoBytes(const std::string& text)
{
    for (char c : text) {
        // Lead bytes of three- and four-byte UTF-8 sequences start at 0xE0, while continuation
        // bytes and two-byte leads lie below it. The cast matters where char is signed, since such
        // bytes would be negative and never match.
        if (static_cast<unsigned char>(c) >= 0xE0)
            return true;
    }
    return false;
}

// Only the first marker is replaced and the inserted text is not scanned again, so `by` may itself
// contain "<w>"; build relies on this for multi-word headwords. The 3 skipped is the length of the
// marker.
std::string replaceMarker(const std::string& sentence, const std::string& by)
{
    const std::size_t at = sentence.find("<w>");
    return at == std::string::npos ? sentence : sentence.substr(0, at) + by + sentence.substr(at + 3);
}

// Each sentence starts with the marker, which is what makes a capitalised word natural there. A
// language without a table gets the English one. The tables are static, so the returned reference
// stays valid.
const std::vector<std::string>& openingSentences(const std::string& language)
{
    static const std::vector<std::string> es = {
        "<w> es lo primero que vimos al llegar a la ciudad aquella noche.",
        "<w> aparece dos veces en la carta que nos envi\xC3\xB3 el abogado.",
        "<w> no era la palabra que buscaba el profesor en el examen.",
    };
    static const std::vector<std::string> en = {
        "<w> was the first thing we saw when we arrived in town that night.",
        "<w> appears twice in the letter the lawyer sent us last week.",
        "<w> was not the word the teacher was looking for in the exam.",
    };
    // A literal is split after a hex escape when the next letter is also a hex digit, as the "f"
    // here; joined, the escape would swallow that letter. The same holds for the other split
    // literals below.
    static const std::vector<std::string> de = {
        "<w> war das Erste, was wir bei unserer Ankunft in der Stadt sahen.",
        "<w> steht zweimal in dem Brief, den uns der Anwalt geschickt hat.",
        "<w> war nicht das Wort, das der Lehrer in der Pr\xC3\xBC" "fung suchte.",
    };
    return language == "es" ? es : language == "de" ? de : en;
}

const std::string& shortContext(const std::string& language)
{
    static const std::string es = "Mira <w> aqu\xC3\xAD.";
    static const std::string en = "Look at <w> now.";
    static const std::string de = "Sieh dir <w> an.";
    return language == "es" ? es : language == "de" ? de : en;
}

}  // namespace

namespace {

// Declared ahead because the two public functions below call it before its definition. `seen` is
// taken by value, so each call works on its own copy.
std::vector<std::string> messagesOf(const std::vector<std::string>& catalogs, const std::string& language,
                                    std::set<std::string> seen);

}  // namespace

std::vector<std::string> SampleWords::catalogMessages(const std::string& language)
{
    // The catalogs the sample's models are trained on (tools/sample).
    return messagesOf({"coreutils", "bash", "dpkg", "tar", "apt"}, language, {});
}

std::vector<std::string> SampleWords::heldOutMessages(const std::string& language)
{
    const std::vector<std::string> trained = catalogMessages(language);
    // The training lines go in as already seen, so a line found in both groups of catalogs is left
    // out here. Both calls must clean lines the same way for this match to work.
    return messagesOf({"findutils", "grep", "diffutils", "sed", "wget", "gettext-tools", "gnupg2", "man-db"},
                      language, std::set<std::string>(trained.begin(), trained.end()));
}

namespace {

std::vector<std::string> messagesOf(const std::vector<std::string>& catalogs, const std::string& language,
                                    std::set<std::string> seen)
{
    // English has no catalog of its own here: its lines are the untranslated originals stored in
    // the Spanish catalogs, so "en" depends on those being installed.
    const bool originals = language == "en";
    std::vector<std::string> messages;
    for (const std::string& name : catalogs) {
        MoCatalog catalog;
        std::string error;
        const std::string path =
            "/usr/share/locale/" + (originals ? std::string("es") : language) + "/LC_MESSAGES/" + name + ".mo";
        // A catalog that cannot be read is skipped and its error dropped, so the result may be
        // shorter or empty depending on the machine. build copes with an empty result.
        if (!catalog.read(path, error))
            continue;
        for (const MoCatalog::Message& message : catalog.messages()) {
            for (const std::string& text : originals ? message.originals : message.translations) {
                std::size_t start = 0;
                // One line of a message at a time, as a captured context.
                while (start <= text.size()) {
                    // Without a further newline, find gives npos and min turns it into the text's
                    // end. `start` then becomes size + 1, which ends the loop; an empty text takes
                    // one pass with an empty line.
                    const std::size_t end = std::min(text.find('\n', start), text.size());
                    const std::string line = TrainingCorpus::clean(text.substr(start, end - start));
                    start = end + 1;
                    std::size_t words = 0;
                    // A word is counted at each non-blank that starts the line or follows a blank,
                    // so "a  b" gives 2 despite the double blank.
                    for (std::size_t i = 0; i < line.size(); ++i)
                        words += line[i] != ' ' && (i == 0 || line[i - 1] == ' ');
                    // The insert stands last so that only lines passing the other tests enter
                    // `seen`; its `second` is false for a repeat, which keeps the first occurrence
                    // only.
                    if (words >= 8 && words <= 25 && !beyondTwoBytes(line) && seen.insert(line).second)
                        messages.push_back(line);
                }
            }
        }
    }
    return messages;
}

}  // namespace

std::string SampleWords::markWord(const std::string& message, std::size_t index)
{
    std::vector<std::pair<std::size_t, std::size_t>> words;  // start, length
    for (std::size_t i = 0; i < message.size();) {
        // A run of blanks gives end == i, which adds no word and moves on by one. Positions are
        // kept rather than copies, so the message's own spacing survives the replacement.
        const std::size_t end = std::min(message.find(' ', i), message.size());
        if (end > i)
            words.emplace_back(i, end - i);
        i = end + 1;
    }
    if (words.empty())
        return "<w>";
    // The modulo lets callers pass a running counter: for "Open the file" and index 4, 4 % 3 = 1
    // gives "Open <w> file". The empty case has to return earlier, or this would divide by zero.
    const auto& word = words[index % words.size()];
    return message.substr(0, word.first) + "<w>" + message.substr(word.first + word.second);
}

bool SampleWords::parseSources(const std::string& text, std::vector<Source>& sources, std::string& error)
{
    sources.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        // The loop also visits the piece after a last comma, so a trailing comma or an empty text
        // yields an empty piece and is refused below.
        const std::size_t end = std::min(text.find(',', start), text.size());
        const std::string piece = text.substr(start, end - start);
        // The first colon separates the two halves, so a path may contain colons but not commas.
        // Both halves must be non-empty. On failure, `sources` keeps the pieces accepted before
        // the bad one.
        const std::size_t colon = piece.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == piece.size()) {
            error = "'" + piece + "' is not LANGUAGE:INDEX_FILE";
            return false;
        }
        sources.push_back({piece.substr(0, colon), piece.substr(colon + 1)});
        start = end + 1;
    }
    return true;
}

bool SampleWords::readHeadwords(const std::string& indexPath, std::vector<std::string>& headwords,
                                std::string& error)
{
    // Headwords are appended without clearing the vector, and the final emptiness test looks at
    // the whole vector, so pass an empty one, as build does.
    std::ifstream in(indexPath, std::ios::binary);
    if (!in) {
        error = "cannot read " + indexPath;
        return false;
    }
    std::set<std::string> seen;
    std::string line;
    while (std::getline(in, line)) {
        // The headword is the text before the first tab; a line without a tab counts as a whole.
        // Comparing 10 or 11 characters, the prefix lengths, also works on shorter headwords,
        // which simply do not match.
        const std::string headword = line.substr(0, line.find('\t'));
        if (headword.empty() || headword.compare(0, 10, "00database") == 0 ||
            headword.compare(0, 11, "00-database") == 0 || beyondTwoBytes(headword))
            continue;
        // A headword listed on several lines is kept once, at its first place, so build's even
        // steps are not weighted towards repeated entries.
        if (seen.insert(headword).second)
            headwords.push_back(headword);
    }
    if (headwords.empty()) {
        error = indexPath + " lists no headword";
        return false;
    }
    return true;
}

// Works on endings alone, without knowing the part of speech, so a form need not be a real word.
// `variant` may be any number, as it is reduced modulo the number of endings. `headword` must not
// be empty, because the Spanish branch reads its last character; readHeadwords drops empty ones.
std::string SampleWords::inflect(const std::string& headword, const std::string& language, std::size_t variant)
{
    if (headword.find(' ') != std::string::npos)
        return headword;
    if (language == "es") {
        if (endsWith(headword, "ar")) {
            static const char* const endings[] = {"aron", "\xC3\xA1" "bamos", "ando", "o"};
            return withoutEnd(headword, 2) + endings[variant % 4];
        }
        if (endsWith(headword, "er") || endsWith(headword, "ir")) {
            static const char* const endings[] = {"ieron", "\xC3\xAD" "amos", "iendo", "o"};
            return withoutEnd(headword, 2) + endings[variant % 4];
        }
        const char last = headword.back();
        const bool vowel = last == 'a' || last == 'e' || last == 'i' || last == 'o' || last == 'u';
        return headword + (vowel ? "s" : "es");
    }
    if (language == "en") {
        // Variant 1 turns "bake" into "baked" and "walk" into "walked"; variant 2 gives "baking"
        // and "walking". What remains, variant 0, takes the -s form.
        if (variant % 3 == 1)
            return endsWith(headword, "e") ? headword + "d" : headword + "ed";
        if (variant % 3 == 2)
            return (endsWith(headword, "e") ? withoutEnd(headword, 1) : headword) + "ing";
        if (endsWith(headword, "s") || endsWith(headword, "x") || endsWith(headword, "ch") || endsWith(headword, "sh"))
            return headword + "es";
        // The search starts at the last but one character, and "y" is not in the set, so only the
        // letter before it decides: "city" becomes "cities", "day" becomes "days". The size test
        // keeps size() - 2 from wrapping.
        if (endsWith(headword, "y") && headword.size() > 1 && headword.find_first_of("aeiou", headword.size() - 2) ==
                                                                    std::string::npos)
            return withoutEnd(headword, 1) + "ies";
        return headword + "s";
    }
    if (language == "de") {
        static const char* const endings[] = {"en", "e", "s", "er"};
        // A final "e" is cut first so that it is not doubled: "Blume" with variant 0 gives
        // "Blumen".
        return (endsWith(headword, "e") ? withoutEnd(headword, 1) : headword) + endings[variant % 4];
    }
    return headword;
}

// The tables differ in length, so index them modulo their own size. They must stay non-empty, and
// each sentence needs its marker, or the searched word would have no place in the context.
const std::vector<std::string>& SampleWords::sentences(const std::string& language)
{
    static const std::vector<std::string> es = {
        "Ayer por la tarde vimos <w> en el mercado del pueblo con mis padres.",
        "No s\xC3\xA9 qu\xC3\xA9 significa <w> en este cap\xC3\xADtulo del libro de historia.",
        "La profesora nos explic\xC3\xB3 que <w> se usa mucho en el habla de Andaluc\xC3\xAD" "a.",
        "Mi abuela siempre dec\xC3\xAD" "a <w> cuando llov\xC3\xAD" "a durante toda la semana.",
        "En el peri\xC3\xB3" "dico de hoy aparece <w> en la primera p\xC3\xA1gina junto a una foto.",
        "Los ni\xC3\xB1os buscaron <w> en el diccionario antes de escribir la redacci\xC3\xB3n.",
        "Cuando llegamos al hotel nos dijeron que <w> no estaba incluido en el precio.",
        "El m\xC3\xA9" "dico le pregunt\xC3\xB3 si <w> le hab\xC3\xAD" "a pasado alguna vez antes.",
        "Durante el viaje en tren le\xC3\xAD un art\xC3\xAD" "culo sobre <w> y la vida en el campo.",
        "Nadie en la oficina sab\xC3\xAD" "a c\xC3\xB3mo traducir <w> al ingl\xC3\xA9s sin perder el sentido.",
        "La receta de mi madre lleva <w> y un poco de aceite de oliva.",
        "Seg\xC3\xBAn el gu\xC3\xAD" "a del museo, <w> fue muy importante en el siglo diecinueve.",
    };
    static const std::vector<std::string> en = {
        "Yesterday afternoon we saw <w> at the village market with my parents.",
        "I do not know what <w> means in this chapter of the history book.",
        "The teacher explained that <w> is often used in the south of the country.",
        "My grandmother always said <w> when it rained for the whole week.",
        "Today's newspaper shows <w> on the front page next to a large photograph.",
        "The children looked up <w> in the dictionary before writing their essays.",
        "When we arrived at the hotel they told us that <w> was not included in the price.",
        "The doctor asked him whether <w> had ever happened to him before.",
        "On the train I read an article about <w> and life in the countryside.",
        "Nobody in the office knew how to translate <w> into Spanish without losing the meaning.",
        "My mother's recipe needs <w> and a little olive oil.",
        "According to the museum guide, <w> was very important in the nineteenth century.",
    };
    static const std::vector<std::string> de = {
        "Gestern Nachmittag sahen wir <w> auf dem Markt im Dorf mit meinen Eltern.",
        "Ich wei\xC3\x9F nicht, was <w> in diesem Kapitel des Geschichtsbuchs bedeutet.",
        "Die Lehrerin erkl\xC3\xA4rte uns, dass man <w> im S\xC3\xBC" "den sehr oft sagt.",
        "Meine Gro\xC3\x9Fmutter sagte immer <w>, wenn es die ganze Woche regnete.",
        "In der Zeitung von heute steht <w> auf der ersten Seite neben einem Foto.",
        "Die Kinder suchten <w> im W\xC3\xB6rterbuch, bevor sie den Aufsatz schrieben.",
        "Als wir im Hotel ankamen, sagte man uns, dass <w> nicht im Preis inbegriffen war.",
        "Der Arzt fragte ihn, ob ihm <w> schon einmal passiert sei.",
        "Im Zug las ich einen Artikel \xC3\xBC" "ber <w> und das Leben auf dem Land.",
        "Niemand im B\xC3\xBCro wusste, wie man <w> ins Englische \xC3\xBC" "bersetzt.",
    };
    return language == "es" ? es : language == "de" ? de : en;
}

bool SampleWords::build(const std::vector<Source>& sources, std::size_t count, std::string& error)
{
    list.clear();
    forms.clear();
    if (sources.empty()) {
        error = "no index to take words from";
        return false;
    }
    // Rounded up, so the sources together always supply at least `count` picks: 10 searches from 3
    // sources means 4 each, and the 2 extra are dropped when the list is filled.
    const std::size_t perSource = count / sources.size() + (count % sources.size() ? 1 : 0);
    std::vector<std::vector<Search>> bySource;
    for (const Source& source : sources) {
        std::vector<std::string> headwords;
        if (!readHeadwords(source.indexPath, headwords, error))
            return false;
        const std::vector<std::string>& middle = sentences(source.language);
        const std::vector<std::string>& opening = openingSentences(source.language);
        const std::vector<std::string> messages = catalogMessages(source.language);
        // A different context for each search while the messages last.
        auto context = [&](std::size_t i) {
            // 7919 is prime, so unless the number of messages is a multiple of it, every message
            // is used once before one repeats. With 1000 messages, i = 1 takes number 919 and i =
            // 2 number 838. `i` also chooses the word to replace.
            return messages.empty() ? middle[i % middle.size()]
                                    : markWord(messages[i * 7919 % messages.size()], i);
        };
        std::vector<Search> picked;
        // Multiplying before dividing keeps the steps even and the index below the size: 10
        // headwords and perSource 4 give 0, 2, 5 and 7. With fewer headwords than picks, some are
        // taken again.
        for (std::size_t i = 0; i < perSource; ++i) {
            // Evenly spread over the index, so every part of the alphabet
            // (and of the B+ trees) is asked for.
            const std::string& headword = headwords[i * headwords.size() / perSource];
            const std::string& sentence = middle[i % middle.size()];
            Search search;
            search.language = source.language;
            const std::size_t lastBlank = headword.rfind(' ');
            if (lastBlank != std::string::npos) {
                // A multi-word headword: its last word, the others before it.
                search.word = headword.substr(lastBlank + 1);
                // The cut keeps the blank after the leading words, so "por favor" searches "favor"
                // in a context reading "por <w>".
                search.context = replaceMarker(sentence, headword.substr(0, lastBlank + 1) + "<w>");
            } else {
                // Single words cycle through five shapes: unchanged, inflected, capitalised, short
                // context, inflected again.
                switch (i % 5) {
                case 0:
                    search.word = headword;
                    search.context = context(i);
                    break;
                case 1:
                case 4:
                    // i / 5 grows once per cycle, so the endings rotate: i = 1 and 4 use variant
                    // 0, i = 6 and 9 variant 1.
                    search.word = inflect(headword, source.language, i / 5);
                    search.context = context(i);
                    // Recorded at picking time, so `forms` can also hold words whose search is
                    // later cut off by `count`.
                    forms.emplace_back(source.language, search.word);
                    break;
                case 2:
                    search.word = capitalised(headword);
                    search.context = opening[i % opening.size()];
                    break;
                default:
                    search.word = headword;
                    search.context = shortContext(source.language);
                    break;
                }
            }
            picked.push_back(search);
        }
        bySource.push_back(picked);
    }
    // Languages interleaved, as a user's searches would come.
    for (std::size_t i = 0; list.size() < count; ++i) {
        // Round i takes the i-th pick of each source, so two sources and a count of 3 give first,
        // second, first. The outer loop ends only because the picks add up to at least `count`;
        // keep the rounding up of perSource.
        for (const std::vector<Search>& picked : bySource) {
            if (i < picked.size() && list.size() < count)
                list.push_back(picked[i]);
        }
    }
    return true;
}

// Forms come in the order they were made, source by source, and repeats are kept.
std::vector<std::string> SampleWords::inflectedForms(const std::string& language) const
{
    std::vector<std::string> result;
    for (const auto& form : forms) {
        if (form.first == language)
            result.push_back(form.second);
    }
    return result;
}
