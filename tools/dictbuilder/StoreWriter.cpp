/*
 * Gathers records in a temporary Tokyo Cabinet B+ tree next to the target path, then rebuilds it
 * and moves or copies it into place. Every record passes through putRaw(); encoded ones first go
 * through RecordEncoder with the content key and preset dictionary set at that moment, so both
 * must be set before the records that depend on them. finish() uses up the database handle, after
 * which nothing more can be stored. Failures return false and leave their reason in error().
 */
#include "StoreWriter.h"

#include "ZeltoEpub.h"

#include "AtomicFile.h"
#include "BuilderCrypto.h"
#include "TokyoYield.h"

#include <tcutil.h>
#include <tcbdb.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

const char* const StoreWriter::presetDictionaryKey = "abc20d7bde1df257f890e152af2e3470";
const char* const StoreWriter::revisionKey = "ed414c48de2067f05077015d438e7e42";
const char* const StoreWriter::epubMarker = ZeltoEpub::kMarker;

namespace {

const size_t kMarkerSize = ZeltoEpub::kMarkerSize;

// A stand-in for the packaging an .epub file starts with; any bytes serve.
std::string defaultEpubPrefix()
{
    std::string prefix = "PK\x03\x04mimetypeapplication/epub+zip\n";
    // Padding to 1500 puts the marker 476 bytes into the second 1024-byte block, so its 14 bytes
    // do not cross a block boundary.
    prefix.resize(1500, '.');
    return prefix;
}

TCBDB* db(void* p)
{
    return static_cast<TCBDB*>(p);
}

}  // namespace

std::string StoreWriter::extension(StoreContainer container)
{
    switch (container) {
    case StoreContainer::Tcb:
        return "tcb";
    case StoreContainer::Zel:
        return "zel";
    case StoreContainer::Epub:
        return "epub";
    }
    return "";
}

bool StoreWriter::containerFromName(const std::string& name, StoreContainer& container)
{
    // Compares against extension(), so the names accepted and the names written agree. `container`
    // is left alone when nothing matches.
    for (StoreContainer c : {StoreContainer::Tcb, StoreContainer::Zel, StoreContainer::Epub}) {
        if (name == extension(c)) {
            container = c;
            return true;
        }
    }
    return false;
}

std::string StoreWriter::fileName(const std::string& dictionaryName, StoreContainer container, bool md5Name)
{
    return (md5Name ? BuilderCrypto::md5Hex(dictionaryName) : dictionaryName) + "." + extension(container);
}

StoreWriter::StoreWriter(const std::string& path, StoreContainer container)
    : path(path)
    , container(container)
    , epubPrefix(defaultEpubPrefix())
{
    // Tokyo Cabinet picks nothing from the name; the suffix only keeps the
    // temporary file recognisable.
    databasePath = path + ".building-" + std::to_string(getpid()) + ".tcb";
    // Writing a large store makes millions of Tokyo Cabinet's checks: no
    // yield at every 256th of them (see TokyoYield).
    TokyoYield::quietenTelling("StoreWriter");
    // Tuning has to come before the open: Tokyo Cabinet does not accept it once a database is
    // connected.
    TCBDB* handle = tcbdbnew();
    // Few buckets while writing; finish() sizes the file for its pages.
    tcbdbtune(handle, 0, 0, 1021, -1, -1, 0);
    // BDBOTRUNC empties a file left under the same name, so no old records slip into the new
    // store.
    if (!tcbdbopen(handle, databasePath.c_str(), BDBOWRITER | BDBOCREAT | BDBOTRUNC)) {
        fail("cannot create " + databasePath + ": " + tcbdberrmsg(tcbdbecode(handle)));
        // `bdb` stays null here, which is how isOpen() and the later calls learn of the failure.
        tcbdbdel(handle);
        return;
    }
    bdb = handle;
}

StoreWriter::~StoreWriter()
{
    // The handle is still set only if finish() was not called, so this drops an unfinished
    // database and leaves a finished file alone.
    if (bdb) {
        tcbdbclose(db(bdb));
        tcbdbdel(db(bdb));
        std::remove(databasePath.c_str());
    }
}

bool StoreWriter::isOpen() const
{
    return bdb != nullptr;
}

const std::string& StoreWriter::error() const
{
    return errorText;
}

bool StoreWriter::fail(const std::string& text)
{
    // Returns false so that callers can record the reason and leave in one statement.
    errorText = text;
    return false;
}

void StoreWriter::setContentKey(const std::string& key)
{
    contentKey = key;
}

void StoreWriter::setEpubPrefix(const std::string& prefix)
{
    epubPrefix = prefix;
}

void StoreWriter::setLeafRecords(int records)
{
    // Zero and negative counts become -1, which makes finish() use 128 for its estimate and tells
    // tcbdboptimize() to keep the current leaf size.
    leafRecords = records > 0 ? records : -1;
}

bool StoreWriter::setPresetDictionary(const std::string& dictionary)
{
    if (dictionary.find('\0') != std::string::npos) {
        return fail("the preset dictionary must not hold a NUL byte");
    }
    // Kept in memory as well as stored, because putRecord() hands it to the encoder for each later
    // record.
    presetDictionary = dictionary;
    return putRaw(presetDictionaryKey, dictionary);
}

bool StoreWriter::putRaw(const std::string& key, const std::string& value)
{
    if (!bdb) {
        return fail("the store is not open");
    }
    // tcbdbput() replaces the value of a key that exists already, so the last put wins.
    if (!tcbdbput(db(bdb), key.data(), static_cast<int>(key.size()), value.data(), static_cast<int>(value.size()))) {
        return fail("cannot store record " + key + ": " + tcbdberrmsg(tcbdbecode(db(bdb))));
    }
    return true;
}

bool StoreWriter::putRecord(const std::string& key, const std::string& text, RecordEncoding encoding)
{
    return putRaw(key, RecordEncoder::encode(text, encoding, contentKey, presetDictionary));
}

bool StoreWriter::putRevision(const std::string& text, RecordEncoding encoding)
{
    return putRecord(revisionKey, text, encoding);
}

bool StoreWriter::putAlternatives(const std::string& combination, const std::vector<std::string>& alternatives,
                                  RecordEncoding encoding)
{
    std::string value;
    for (size_t i = 0; i < alternatives.size(); ++i) {
        // {"a", "b"} gives "a||b"; an empty list gives an empty value.
        value += (i ? "||" : "") + alternatives[i];
    }
    return putRecord("alter::" + combination, value, encoding);
}

bool StoreWriter::finish()
{
    if (!bdb) {
        // A reason recorded earlier, such as a failed open, is passed on instead of being hidden
        // by the general message.
        return fail(errorText.empty() ? "the store is not open" : errorText);
    }
    TCBDB* handle = db(bdb);
    // From here the local handle is the owner. The destructor will do nothing, so each path below
    // must remove the temporary file or rename it.
    bdb = nullptr;
    // Rewritten with about two buckets per page, so that reading a page walks
    // no chain of buckets, and with the leaf size asked for.
    const uint64_t leafSize = leafRecords > 0 ? static_cast<uint64_t>(leafRecords) : 128;
    // For 1,280,000 records at 128 a page this is 2 * 10,000 + 1021 = 21,021 buckets. With less
    // than one page of records the division gives 0 and 1021 remain.
    const int64_t buckets = static_cast<int64_t>(2 * (tcbdbrnum(handle) / leafSize) + 1021);
    // The -1 arguments and UINT8_MAX leave alignment, free block pool and options as they are.
    const bool rebuilt = tcbdboptimize(handle, leafRecords, -1, buckets, -1, -1, UINT8_MAX);
    // Copied now because closing may set another error code; the message below names the step that
    // failed first.
    const std::string rebuildError = tcbdberrmsg(tcbdbecode(handle));
    // The close stands left of && so that it runs even when the rebuild failed.
    const bool closed = tcbdbclose(handle) && rebuilt;
    const std::string closeError = tcbdberrmsg(tcbdbecode(handle));
    tcbdbdel(handle);
    if (!closed) {
        std::remove(databasePath.c_str());
        return fail("cannot write " + databasePath + ": " + (rebuilt ? closeError : rebuildError));
    }

    if (container != StoreContainer::Epub) {
        // The temporary file lies in the target's directory, so the rename stays on one file
        // system and replaces an older file in one step.
        if (std::rename(databasePath.c_str(), path.c_str()) != 0) {
            // Read before std::remove(), which may change errno.
            const std::string reason = std::strerror(errno);
            std::remove(databasePath.c_str());
            return fail("cannot write " + path + ": " + reason);
        }
        return true;
    }

    // An .epub needs bytes in front of the database, so a rename is not enough: the image is
    // loaded whole into memory and written out again behind the prefix and marker.
    std::ifstream image(databasePath, std::ios::binary);
    std::stringstream bytes;
    bytes << image.rdbuf();
    image.close();
    std::remove(databasePath.c_str());

    std::string error;
    // The marker is built with an explicit length, so its size does not depend on a terminating
    // NUL.
    if (!writeFileAtomically(path, epubPrefix + std::string(epubMarker, kMarkerSize) + bytes.str(), error)) {
        return fail(error);
    }
    return true;
}
