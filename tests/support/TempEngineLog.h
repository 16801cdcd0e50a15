#pragma once

#include "EngineLogger.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Points the engine log at a fresh folder for the life of the object, so
// that a test can read what it wrote; the default log is restored after.
class TempEngineLog
{
public:
    TempEngineLog()
    {
        char folderTemplate[] = "/tmp/zelto-search-log-XXXXXX";
        if (mkdtemp(folderTemplate) != nullptr)
            folder = folderTemplate;
        initLogger(folder);
    }
    ~TempEngineLog()
    {
        initLogger("./");
        std::remove(path().c_str());
        std::remove((path() + ".0").c_str());
        rmdir(folder.c_str());
    }
    TempEngineLog(const TempEngineLog&) = delete;
    TempEngineLog& operator=(const TempEngineLog&) = delete;

    std::string path() const { return folder + "/liborvantis_dict.log"; }
    std::string text() const
    {
        std::ifstream file(path());
        std::stringstream content;
        content << file.rdbuf();
        return content.str();
    }
    void clear() const { std::remove(path().c_str()); }
    bool has(const std::string& part) const { return text().find(part) != std::string::npos; }

private:
    std::string folder;
};
