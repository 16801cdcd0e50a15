#pragma once

#include "EngineLogger.h"
#include "FixtureDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A test whose engine log goes to a private folder, read back as text.
class SearchLogTest : public testing::Test
{
protected:
    // The whole log: these tests read lines below the default threshold.
    void SetUp() override
    {
        dir.write("logger.conf.xml", "<logger><level>OVX_LOG_ALL</level></logger>\n");
        initLogger(dir.path());
    }
    void TearDown() override { finalizeLogger(); }

    std::string logText() const
    {
        std::ifstream in(dir.file("liborvantis_dict.log"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Lines of the log that contain `part`.
    std::vector<std::string> logLinesWith(const std::string& part) const
    {
        std::vector<std::string> found;
        std::istringstream in(logText());
        for (std::string line; std::getline(in, line);)
            if (line.find(part) != std::string::npos)
                found.push_back(line);
        return found;
    }

    // Counts the occurrences of `part` in the whole log.
    int logCount(const std::string& part) const
    {
        const std::string text = logText();
        int count = 0;
        for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }

    FixtureDir dir;
};
