#pragma once

#include <string>
#include <vector>

// The messages of a GNU gettext binary catalog (.mo): each original text
// with its translation. Plural forms are split apart; a context prefix is
// dropped; the catalog's header entry (empty original) is left out.
class MoCatalog
{
public:
    struct Message
    {
        std::vector<std::string> originals;     // singular, then plural
        std::vector<std::string> translations;  // one per plural form
    };

    bool read(const std::string& path, std::string& error);
    // False with the reason when the bytes are not a well-formed catalog.
    bool parse(const std::string& bytes, std::string& error);

    const std::vector<Message>& messages() const;

private:
    std::vector<Message> entries;
};
