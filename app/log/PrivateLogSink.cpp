/*
 * Writes formatted lines to a file it opens itself and counts the bytes, so that it can roll over
 * before a line passes the limit. spdlog's base sink calls sink_it_() and flush_() under its own
 * mutex, which is why nothing here locks.
 */
#include "log/PrivateLogSink.h"

#include "OwnLogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// "zelto.log" rolls over into "zelto.1.log", as it always has.
std::string backupPathOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string::size_type dot = path.rfind('.');
    // Only a dot inside the file name starts an extension: "/a/zelto.log" gives "/a/zelto.1.log",
    // while "/a.b/log" and "/a/.log" just get ".1" at the end.
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1))
        return path + ".1";
    return path.substr(0, dot) + ".1" + path.substr(dot);
}

} // namespace

PrivateLogSink::PrivateLogSink(std::string path, std::size_t maxSize)
    : m_path(std::move(path))
    , m_backupPath(backupPathOf(m_path))
    , m_maxSize(maxSize)
{
    open(&m_replacedAtOpen);
}

PrivateLogSink::~PrivateLogSink()
{
    close();
}

bool PrivateLogSink::open(std::string* replaced)
{
    const OwnLogFile::Opened opened = OwnLogFile::openForAppend(m_path, 0600);
    if (replaced)
        *replaced = opened.replaced;
    m_file = opened.fd >= 0 ? ::fdopen(opened.fd, "a") : nullptr;
    if (!m_file) {
        // Copied before the descriptor is closed, as close() may overwrite errno.
        const std::string why = opened.fd >= 0 ? std::strerror(errno) : opened.why;
        if (opened.fd >= 0)
            ::close(opened.fd);
        // The log cannot report on itself.
        if (!m_told)
            std::fprintf(stderr, "zelto: cannot open the log file %s: %s; nothing is logged\n", m_path.c_str(),
                         why.c_str());
        m_told = true;
        return false;
    }
    struct stat info {};
    // The file is appended to, so what it already holds counts towards the limit.
    m_size = ::fstat(::fileno(m_file), &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
    return true;
}

void PrivateLogSink::close()
{
    if (m_file)
        std::fclose(m_file);
    m_file = nullptr;
}

void PrivateLogSink::rollOver()
{
    close();
    // Names are renamed, never followed; a backup that cannot take the
    // file's place leaves it to start again empty, so it stays bounded.
    if (std::rename(m_path.c_str(), m_backupPath.c_str()) != 0)
        ::unlink(m_path.c_str());
    open(nullptr);
}

void PrivateLogSink::sink_it_(const spdlog::details::log_msg& message)
{
    spdlog::memory_buf_t formatted;
    formatter_->format(message, formatted);
    // With a limit of 100, 90 bytes written and a line of 20, the file rolls over first. A line
    // longer than the limit still goes into an empty file, as rolling over would gain nothing.
    if (m_file && m_size > 0 && m_size + formatted.size() > m_maxSize)
        rollOver();
    // Tested again because the reopening in rollOver() can fail.
    if (!m_file)
        return;
    std::fwrite(formatted.data(), 1, formatted.size(), m_file);
    m_size += formatted.size();
}

void PrivateLogSink::flush_()
{
    if (m_file)
        std::fflush(m_file);
}
