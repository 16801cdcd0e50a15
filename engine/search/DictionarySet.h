#pragma once

#include <map>

class IDictionary;

// The dictionaries one search works on, keyed by their order number. The
// set does not own them: the dictionary configuration does.
typedef std::map<int, IDictionary*> DictionarySet;
