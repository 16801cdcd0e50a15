#pragma once

#include "RecordEncoder.h"

#include <string>
#include <vector>

// The containers a dictionary store comes in. All hold a Tokyo Cabinet B+
// tree; an .epub file holds it after a prefix and the 14-byte marker.
enum class StoreContainer
{
    Tcb,
    Zel,
    Epub
};

// Writes one dictionary store. Records go into a temporary database; finish()
// puts the finished file in place (an .epub file as prefix, marker, image).
// A writer destroyed without finish() leaves nothing at the path.
class StoreWriter
{
public:
    // Keys the format reserves.
    static const char* const presetDictionaryKey;
    static const char* const revisionKey;
    // The marker that precedes the database in an .epub file.
    static const char* const epubMarker;

    static std::string extension(StoreContainer container);
    static bool containerFromName(const std::string& name, StoreContainer& container);
    // "<name>.<ext>", or the MD5 form "<md5Hex(name)>.<ext>".
    static std::string fileName(const std::string& dictionaryName, StoreContainer container, bool md5Name = false);

    StoreWriter(const std::string& path, StoreContainer container);
    ~StoreWriter();

    StoreWriter(const StoreWriter&) = delete;
    StoreWriter& operator=(const StoreWriter&) = delete;

    // False when the temporary database could not be created; see error().
    bool isOpen() const;
    const std::string& error() const;

    // The key that enciphered records are written under.
    void setContentKey(const std::string& key);
    // Bytes before the marker in an .epub file. The marker must lie wholly
    // inside one 1024-byte block of the file for the engine to find it, and
    // the block holding it must be complete.
    void setEpubPrefix(const std::string& prefix);

    // Records per leaf page of the finished file (Tokyo Cabinet's default,
    // 128, when not set). Smaller pages cost less to read where look-ups are
    // scattered over a large table.
    void setLeafRecords(int records);

    // Stores the preset-dictionary record; records compressed afterwards are
    // deflated against it. It is read as text, so it must hold no NUL byte.
    bool setPresetDictionary(const std::string& dictionary);
    // A value stored exactly as given.
    bool putRaw(const std::string& key, const std::string& value);
    // A value in one of the record encodings.
    bool putRecord(const std::string& key, const std::string& text, RecordEncoding encoding);
    // The revision record (for example "Rev: 2013-05").
    bool putRevision(const std::string& text, RecordEncoding encoding = RecordEncoding::Stored);
    // The record "alter::<combination>": the alternatives joined with "||".
    bool putAlternatives(const std::string& combination, const std::vector<std::string>& alternatives,
                         RecordEncoding encoding = RecordEncoding::Stored);

    // Closes the database and writes the file at the path.
    bool finish();

private:
    bool fail(const std::string& text);

    std::string path;
    StoreContainer container;
    std::string databasePath;
    void* bdb = nullptr;
    std::string contentKey;
    std::string presetDictionary;
    std::string epubPrefix;
    std::string errorText;
    int leafRecords = -1;
};
