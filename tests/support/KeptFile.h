#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// A file outside the test's own folders that what a test runs may write
// (the build's install manifest): its bytes, or that it was not there, are
// put back when the scope ends.
class KeptFile
{
public:
    explicit KeptFile(std::string path) : m_path(std::move(path))
    {
        std::ifstream in(m_path, std::ios::binary);
        m_had = in.is_open();
        if (m_had)
            m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~KeptFile()
    {
        if (!m_had) {
            std::error_code ignored;
            std::filesystem::remove(m_path, ignored);
            return;
        }
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(m_bytes.data(), static_cast<std::streamsize>(m_bytes.size()));
    }
    KeptFile(const KeptFile&) = delete;
    KeptFile& operator=(const KeptFile&) = delete;

private:
    std::string m_path;
    bool m_had = false;
    std::string m_bytes;
};
