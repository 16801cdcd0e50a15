/*
 * Reads records from a plain search_tokyo store and decodes each according to its first bytes.
 * formOf() tells the forms apart; get() and getRaw() then decipher and inflate the record, copy it
 * or give nothing. The constructor opens the store and loads the preset dictionary. setKey() has
 * to come before enciphered records can be read, as it prepares the cipher that inflateRecord()
 * uses; stored records need no key.
 */
#include "zelManager.h"

#include "CAes256.h"
#include "CipherStrategy.h"
#include "Ciphers.h"
#include "StringUtils.h"
#include "search_tokyo.h"

#include <cstdlib>
#include <cstring>
#include <vector>

const char* const zelManager::presetDictionaryKey = "abc20d7bde1df257f890e152af2e3470";

namespace {

enum class RecordForm { None, Compressed, Stored, Base64 };

// A backslash and a digit mark the form: 2 or 3 is compressed, 4 is stored, and anything else
// after the backslash is unknown. A value without the backslash is taken as Base64, whose alphabet
// has none. The size is checked first, so callers may skip the two marker bytes of a compressed or
// stored value.
RecordForm formOf(const char* value, int size)
{
    if (!value || size <= 0) {
        return RecordForm::None;
    }
    if (value[0] != '\\') {
        return RecordForm::Base64;
    }
    if (size < 2) {
        return RecordForm::None;
    }
    switch (value[1]) {
    case '2':
    case '3':
        return RecordForm::Compressed;
    case '4':
        return RecordForm::Stored;
    default:
        return RecordForm::None;
    }
}

}  // namespace

zelManager::zelManager(const std::string& path)
{
    // Only the part from the last '#' is cut: "a.zel#mode=w" becomes "a.zel#mode=r". Without a
    // '#', rfind() gives npos and the whole path is kept.
    std::string readOnly = path.substr(0, path.rfind('#')) + "#mode=r";
    store = new search_tokyo(readOnly);
    presetDictionary = store->get(presetDictionaryKey);
}

zelManager::~zelManager()
{
    delete store;
}

// Deciphers the ciphertext after the marker and inflates it against the
// store's preset dictionary.
bool zelManager::inflateRecord(const char* data, int size, std::string& text) const
{
    // Before the first key arrives nothing enciphered is readable.
    if (!hasKey || size < static_cast<int>(CAes256::kBlockSize)) {
        return false;
    }
    // CBC works on whole blocks, so a partial block at the end is dropped: of 37 bytes, 32 are
    // deciphered.
    const size_t whole = static_cast<size_t>(size) / CAes256::kBlockSize * CAes256::kBlockSize;
    // Kept between records: a fresh buffer of a large record's size each
    // time costs more than deciphering it.
    thread_local std::vector<unsigned char> plain;
    // The buffer only grows, so its size says nothing about the current record; `length` bounds
    // what is read from it.
    if (plain.size() < 2 * static_cast<size_t>(size)) {
        plain.resize(2 * static_cast<size_t>(size));
    }
    const size_t length = cipher->decrypt(reinterpret_cast<const unsigned char*>(data), plain.data(), whole, CAes256::CBC);
    if (length == 0) {
        return false;
    }
    size_t inflatedSize = 0;
    char* inflated = StringUtils::inflateRaw(reinterpret_cast<const char*>(plain.data()), length,
                                             presetDictionary.empty() ? nullptr : presetDictionary.data(),
                                             presetDictionary.size(), inflatedSize);
    if (!inflated) {
        return false;
    }
    text.assign(inflated, inflatedSize);
    std::free(inflated);
    return !text.empty();
}

char* zelManager::getRaw(const std::string& key, int& size)
{
    size = 0;
    if (!store) {
        return nullptr;
    }
    int valueSize = 0;
    char* value = store->getRaw(key, valueSize);
    char* result = nullptr;
    switch (formOf(value, valueSize)) {
    case RecordForm::Compressed: {
        std::string text;
        if (inflateRecord(value + 2, valueSize - 2, text)) {
            result = static_cast<char*>(std::malloc(text.size() + 1));
            if (result) {
                std::memcpy(result, text.data(), text.size());
                result[text.size()] = '\0';
                size = static_cast<int>(text.size());
            }
        }
        break;
    }
    case RecordForm::Stored:
        // The two marker bytes are left off and no NUL is added, so `size` is the caller's only
        // bound. A record of the marker alone still asks for one byte, as malloc(0) may return
        // null, and comes back non-null with size 0.
        result = static_cast<char*>(std::malloc(valueSize > 2 ? static_cast<size_t>(valueSize - 2) : 1));
        if (result) {
            std::memcpy(result, value + 2, static_cast<size_t>(valueSize - 2));
            size = valueSize - 2;
        }
        break;
    case RecordForm::Base64:
    case RecordForm::None:
        break;
    }
    std::free(value);
    return result;
}

bool zelManager::mayHold(const std::string& key) const
{
    return !store || store->mayHold(key);
}

std::string zelManager::get(const std::string& key)
{
    if (!store) {
        return "";
    }
    int valueSize = 0;
    char* value = store->getRaw(key, valueSize);
    std::string text;
    switch (formOf(value, valueSize)) {
    case RecordForm::Compressed:
        if (!inflateRecord(value + 2, valueSize - 2, text)) {
            text.clear();
        }
        break;
    case RecordForm::Stored:
        text.assign(value + 2, strnlen(value + 2, static_cast<size_t>(valueSize - 2)));
        break;
    case RecordForm::Base64:
        // This form is deciphered with the key as it was set, not with the prepared cipher, and
        // getRaw() does not decode it.
        if (hasKey) {
            decryptCbc(std::string(value, static_cast<size_t>(valueSize)), contentKey, text);
        }
        break;
    case RecordForm::None:
        break;
    }
    std::free(value);
    return text;
}

std::string zelManager::getPath() const
{
    return store ? store->getPath() : "";
}

ISearch* zelManager::clone() const
{
    return nullptr;
}

bool zelManager::isNull() const
{
    return store ? store->isNull() : true;
}

void zelManager::setKey(std::string key)
{
    contentKey = std::move(key);
    hasKey = true;
    // Prepared once per key: every record of a search is read with it.
    const std::string padded = padKeyTo32(contentKey);
    cipher.reset(new CAes256());
    cipher->setKey(reinterpret_cast<const unsigned char*>(padded.data()));
}
