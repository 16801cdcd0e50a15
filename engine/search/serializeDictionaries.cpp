/*
 * Renders a list of dictionaries as one delimited string or as a compact JSON object. Both
 * functions walk the vector in its order and dereference each pointer, so no entry may be null.
 */
#include "serializeDictionaries.h"

#include "Dictionary.h"

#include <cjson/cJSON.h>

#include <cstddef>
#include <memory>
#include <new>

std::string serializeDictionaryList(const std::vector<Dictionary*>& dictionaries)
{
    std::string list;
    for (std::size_t i = 0; i < dictionaries.size(); ++i) {
        if (i > 0)
            list += "||";
        list += dictionaries[i]->getIdAndName();
    }
    return list;
}

std::string serializeDictionaryJson(const std::vector<Dictionary*>& dictionaries)
{
    // The root owns the array and each entry attached to it, so a throw at a later step frees the
    // whole tree.
    const std::unique_ptr<cJSON, void (*)(cJSON*)> root(cJSON_CreateObject(), cJSON_Delete);
    cJSON* array = root ? cJSON_AddArrayToObject(root.get(), "dictionaries") : nullptr;
    if (!array)
        throw std::bad_alloc();
    for (Dictionary* dictionary : dictionaries) {
        cJSON* entry = cJSON_CreateObject();
        if (!entry)
            throw std::bad_alloc();
        // Attached before it is filled, so that a string that fails below leaves the entry to the
        // root's deleter.
        cJSON_AddItemToArray(array, entry);
        if (!cJSON_AddStringToObject(entry, "id", dictionary->getId().c_str())
            || !cJSON_AddStringToObject(entry, "commercialName", dictionary->getDescription().c_str())
            || !cJSON_AddStringToObject(entry, "shortName", dictionary->getName().c_str()))
            throw std::bad_alloc();
    }
    // cJSON allocates the printed text, so it goes back through cJSON_free, even if copying it
    // into the string throws.
    const std::unique_ptr<char, void (*)(void*)> text(cJSON_PrintUnformatted(root.get()), cJSON_free);
    if (!text)
        throw std::bad_alloc();
    return std::string(text.get());
}
