#pragma once

#include <string>
#include <vector>

class Dictionary;

// The id-and-name texts ("id*name") of the dictionaries in order, with "||"
// between two of them; "" for none.
std::string serializeDictionaryList(const std::vector<Dictionary*>& dictionaries);

// {"dictionaries":[{"id":..,"commercialName":..,"shortName":..},..]}
// without blanks: id, description and name of each dictionary in order.
std::string serializeDictionaryJson(const std::vector<Dictionary*>& dictionaries);
