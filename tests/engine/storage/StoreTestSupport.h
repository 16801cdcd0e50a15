#pragma once

#include "EngineLogger.h"
#include "FixtureDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// A test with its own temporary folder, which also receives the engine log.
class StoreTest : public testing::Test
{
protected:
    // The whole log: these tests read lines below the default threshold.
    void SetUp() override
    {
        dir.write("logger.conf.xml", "<logger><level>OVX_LOG_ALL</level></logger>\n");
        initLogger(dir.path());
    }
    void TearDown() override { finalizeLogger(); }

    // The folder as the engine takes it, with its trailing separator.
    std::string folder() const { return dir.path() + "/"; }

    std::string logText() const
    {
        std::ifstream in(dir.file("liborvantis_dict.log"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static std::string readFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    FixtureDir dir;
};
