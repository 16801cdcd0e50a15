#pragma once

#include "OrvantisExport.h"

#include <string>

// The engine's search exports. Each searches a word with its context (the
// text around the word, which may mark the word's place with "<w>") and
// answers the definitions found as result XML, an HTML page or plain text.
//
// key: the content key of the dictionary stores (never logged).
// limit: the number of result items kept (at most ten are collected).
// source: the id of one dictionary to search alone; "" for none.
// definitions, translations: the flags that select the dictionaries.
// bookPath: an extra dictionary file searched first; "" for none.
//
// A search never throws: a failure answers "error" and is kept as the
// engine's last error. The word "zeltoversion" answers the engine version.
namespace Orvantis {

ORVANTIS_API std::string searchXml(std::string key, std::string word, std::string context, int limit,
                                   int definitions, int translations);
ORVANTIS_API std::string searchXml(std::string key, std::string word, std::string context, int limit);
ORVANTIS_API std::string searchXmlEx(std::string key, std::string word, std::string context, std::string bookPath,
                                     int limit);

ORVANTIS_API std::string searchHtml(std::string key, std::string word, std::string context, int limit,
                                    std::string source, int definitions, int translations);
ORVANTIS_API std::string searchHtml(std::string key, std::string word, std::string context, int limit,
                                    std::string source);
ORVANTIS_API std::string searchHtmlEx(std::string key, std::string word, std::string context, std::string bookPath,
                                      int limit);

// Plain text of at most one result item.
ORVANTIS_API std::string search(std::string key, std::string word, std::string context, std::string source,
                                int definitions, int translations);
ORVANTIS_API std::string search(std::string key, std::string word, std::string context, std::string source);
ORVANTIS_API std::string search(std::string key, std::string word, std::string context, int definitions,
                                int translations);
ORVANTIS_API std::string search(std::string key, std::string word, std::string context);
ORVANTIS_API std::string searchEx(std::string key, std::string word, std::string context, std::string bookPath);
// Plain text from the working dictionaries, which keep the plain-text
// parser for every later search; the flags select when none is working.
ORVANTIS_API std::string searchTxt(std::string key, std::string word, std::string context, int definitions,
                                   int translations);

} // namespace Orvantis
