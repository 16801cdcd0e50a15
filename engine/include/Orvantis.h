#pragma once

#include "OrvantisExport.h"

#include <list>
#include <string>

// The dictionary engine's interface. Texts are UTF-8; every argument and
// result is a string passed by value. Call initialize() before anything
// else and finalize() last; one call at a time.
//
// Initialisation and the queries report failures as exceptions derived from
// std::exception (for example "Configuration not previously setted" before
// initialize() or after finalize()).
namespace Orvantis {

// --- Initialisation and lifecycle ---

// `dictionaryFolders`: one or more folders separated by ";" (empty pieces
// are skipped); the first one also holds settings.cfg, the language models
// and the stems and stop-word stores. A text naming no folder is refused.
ORVANTIS_API void initialize(std::string logFolder, std::string dictionaryFolders);
// Initialises again with the folder list already held.
ORVANTIS_API void initialize(std::string logFolder);
// Sets the dictionaries up again for the folders held; the text is ignored.
ORVANTIS_API void setupDictionaryConfiguration(std::string unused);
ORVANTIS_API void resetDictionariesPath();
// Frees the log, the dictionaries, the parsers and the settings; the folder
// list is kept for a later initialize(logFolder) or resetDictionariesPath().
ORVANTIS_API void finalize();

// --- Queries ---

// "0.01".
ORVANTIS_API std::string getVersion();
// "0.01", then "<id> / <revision>" for every dictionary, each line ended by
// a line feed. `key` is the content key of the stores.
ORVANTIS_API std::string getVersion(std::string key);
// The build and dictionary versions as an XML document.
ORVANTIS_API std::string getAbout(std::string key);
// "id*name" of each dictionary the flags select, joined with "||".
ORVANTIS_API std::string getDictionaries(int definitions, int translations);
ORVANTIS_API std::string getDictionaries();
// "id*name" of each dictionary whose data file is there, joined with "||".
ORVANTIS_API std::string getWorkingDictionaries();
// {"dictionaries":[{"id":..,"commercialName":..,"shortName":..},..]}
ORVANTIS_API const std::string getWorkingDictionariesEx();
// The names of the dictionaries of a language; "abstention" for any.
ORVANTIS_API std::list<std::string> getDictionariesByLanguage(std::string language, int definitions,
                                                              int translations);
ORVANTIS_API std::list<std::string> getDictionariesByLanguage(std::string language);
// The language code of the context with "<w>" replaced by the word, or
// "abstention". The key is not used.
ORVANTIS_API std::string getDetectedLanguage(std::string key, const std::string& word, const std::string& context);
// The data file path of the dictionary of the id.
ORVANTIS_API std::string getName(std::string id);
ORVANTIS_API std::string getDictionaryDescription(std::string id);
// "1.1".
ORVANTIS_API std::string getDefaultExtension();

}  // namespace Orvantis
