#pragma once

#include "ISearch.h"

#include <cstddef>
#include <functional>
#include <string>

// The plain store over one database of the key-value module: a .tcb file, a
// .zel file or the database embedded in an .epub file.
class search_tokyo : public ISearch
{
public:
    explicit search_tokyo(const std::string& path);
    // `offset`: where the .epub marker starts; 0 scans the file for it.
    search_tokyo(const std::string& path, int offset);
    ~search_tokyo() override;

    search_tokyo(const search_tokyo&) = delete;
    search_tokyo& operator=(const search_tokyo&) = delete;

    // A copy of the value followed by a NUL byte; null (size 0) when absent.
    char* getRaw(const std::string& key, int& size) override;
    // The value up to its first NUL byte.
    std::string get(const std::string& key) override;
    bool mayHold(const std::string& key) const override;
    std::string getPath() const override;
    ISearch* clone() const override;
    // True when the file did not open, or proved damaged since.
    bool isNull() const override;
    void setKey(std::string key) override;

    // The marker offset in use (-1 when an .epub file had none).
    int getOffset() const;

    // Calls `visit` with every key and its value in key order, until it
    // returns false; false when the store could not be walked to its end.
    bool forEach(const std::function<bool(const std::string& key, const std::string& value)>& visit);
    // The same with the bytes as the module hands them (valid during the
    // call only), copying nothing.
    using RawVisit = std::function<bool(const char* key, std::size_t keySize, const char* value, std::size_t valueSize)>;
    bool forEachRaw(const RawVisit& visit);

private:
    void open(const std::string& path, int offset);

    void* handle = nullptr;
    bool opened = false;
    std::string path;
    int offset = 0;
};

// Offset of the .epub marker in the file (options after '#' ignored), or -1.
int findEpubMarker(const std::string& path);
