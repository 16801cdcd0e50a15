#pragma once

#include "EngineLogger.h"
#include "FixtureDir.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

// Points the engine log at a fresh folder for the life of the object, so
// that a test can read what it wrote and leaves no log behind; the default
// log is restored after.
class TempEngineLog
{
public:
    // The whole log: tests read lines below the default threshold.
    TempEngineLog()
    {
        folder.write("logger.conf.xml", "<logger><level>OVX_LOG_ALL</level></logger>\n");
        initLogger(folder.path());
    }
    ~TempEngineLog() { finalizeLogger(); }
    TempEngineLog(const TempEngineLog&) = delete;
    TempEngineLog& operator=(const TempEngineLog&) = delete;

    std::string path() const { return folder.file("liborvantis_dict.log"); }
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
    FixtureDir folder;
};
