#pragma once

#include <spdlog/sinks/base_sink.h>

#include <cstddef>
#include <cstdio>
#include <mutex>
#include <string>

// The application log's file: "<name>.log", rolled over into "<name>.1.log"
// when a line would take it past its size. It is opened as every own file
// is (no link followed, regular files of the user's alone, without
// blocking); what else stood at its name is replaced and said in the first
// line, and a log that cannot be opened is said once on standard error.
// Lines are dropped while there is no file.
class PrivateLogSink : public spdlog::sinks::base_sink<std::mutex>
{
public:
    PrivateLogSink(std::string path, std::size_t maxSize);
    ~PrivateLogSink() override;

    // What stood at the log's name when it was first opened and was
    // replaced ("a symbolic link", "a FIFO", ...); empty when nothing was.
    const std::string& replacedAtOpen() const { return m_replacedAtOpen; }

protected:
    void sink_it_(const spdlog::details::log_msg& message) override;
    void flush_() override;

private:
    bool open(std::string* replaced);
    void close();
    void rollOver();

    std::string m_path;
    std::string m_backupPath;
    std::size_t m_maxSize;
    std::size_t m_size = 0;
    std::FILE* m_file = nullptr;
    bool m_told = false;
    std::string m_replacedAtOpen;
};
