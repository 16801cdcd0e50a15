/*
 * Answers the engine's informational calls: versions, an about document, dictionary lists, single
 * dictionaries' details and the language of a text. Dictionary details and contents versions come
 * from the configuration that EngineState gives at the time of the call. The shorter
 * getDictionaries and getDictionariesByLanguage overloads forward to the longer ones with 1 for
 * both definitions and translations.
 */
#include "Orvantis.h"

#include "DetectedLanguage.h"
#include "Dictionary.h"
#include "DictionaryConfiguration.h"
#include "EngineLogger.h"
#include "EngineState.h"
#include "LanguageDetector.h"
#include "LanguageDetectorWrapper.h"
#include "SharedLanguageModels.h"
#include "StringUtils.h"
#include "VersionResponse.h"

#include <pugixml.hpp>

#include <memory>
#include <sstream>

namespace {

const char kEngineVersion[] = "0.01";
const char kDefaultExtension[] = "1.1";

}  // namespace

std::string Orvantis::getVersion()
{
    logMessage(getLogger(), OVX_LOG_INFO, "getVersion", "%s", kEngineVersion);
    return kEngineVersion;
}

// Puts the engine version first, then each dictionary's contents version. Two dictionaries
// answering A and B give 0.01, A and B, each followed by a line feed; with no dictionary only the
// engine's line remains.
std::string Orvantis::getVersion(std::string key)
{
    logMessage(getLogger(), OVX_LOG_INFO, "getContentsVersion", "collecting the contents versions");
    std::string text = std::string(kEngineVersion) + "\n";
    for (Dictionary* dictionary : EngineState::configuration()->getDictionaries(1, 1))
        text += dictionary->getContentsVersion(key) + "\n";
    return text;
}

std::string Orvantis::getAbout(std::string key)
{
    const std::string text = getVersion(key);
    logMessage(getLogger(), OVX_LOG_INFO, "getAbout", "building the about text");
    const VersionResponse response(text);
    pugi::xml_document document;
    response.writeXml(document);
    std::ostringstream out;
    // pugixml puts an XML declaration first when the document has none, since
    // format_no_declaration is not set; nesting is shown with tabs.
    document.save(out, "\t", pugi::format_indent, pugi::encoding_utf8);
    return out.str();
}

std::string Orvantis::getDictionaries(int definitions, int translations)
{
    return getSerializedDictionaryList(definitions, translations);
}

std::string Orvantis::getDictionaries()
{
    return getDictionaries(1, 1);
}

std::string Orvantis::getWorkingDictionaries()
{
    return getWorkingDictionaryList();
}

const std::string Orvantis::getWorkingDictionariesEx()
{
    return getWorkingDictionaryJson();
}

// Keeps the order in which the configuration returns the dictionaries; an empty selection gives an
// empty list.
std::list<std::string> Orvantis::getDictionariesByLanguage(std::string language, int definitions, int translations)
{
    std::list<std::string> names;
    for (Dictionary* dictionary :
         EngineState::configuration()->getDictionariesByLanguage(language, definitions, translations))
        names.push_back(dictionary->getName());
    return names;
}

std::list<std::string> Orvantis::getDictionariesByLanguage(std::string language)
{
    return getDictionariesByLanguage(language, 1, 1);
}

std::string Orvantis::getDetectedLanguage(std::string, const std::string& word, const std::string& context)
{
    // With the context "a <w> ran" and the word dog, the detector reads "a dog ran"; without the
    // mark the context is read as it is and the word has no influence on the detection.
    const std::string text = StringUtils::replaceAll(context, "<w>", word);
    // The engine's shared models, taken only when the text needs them.
    LanguageDetectorWrapper wrapper(new LanguageDetector(
        SharedLanguageModels::modelsFolder(EngineState::currentFolder()), SharedLanguageModels::kDetectedLanguages));
    const std::unique_ptr<DetectedLanguage> verdict(wrapper.detectLanguage(text));
    wrapper.dispose();
    const std::string language = verdict->getLanguage();
    logMessage(getLogger(), OVX_LOG_INFO, "getDetectedLanguage", "Detected language [%s] for [w=%s][c=%s]",
               language.c_str(), word.c_str(), context.c_str());
    return language;
}

// Returns the dictionary's getPath, not the getName text that getDictionariesByLanguage lists, so
// the two are not interchangeable.
std::string Orvantis::getName(std::string id)
{
    return EngineState::configuration()->getDictionary(id)->getPath();
}

std::string Orvantis::getDictionaryDescription(std::string id)
{
    return EngineState::configuration()->getDictionary(id)->getDescription();
}

std::string Orvantis::getDefaultExtension()
{
    return kDefaultExtension;
}
