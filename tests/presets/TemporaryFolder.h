/*
 * Creates a uniquely named folder under the system's temporary folder when constructed and deletes
 * it, with everything in it, when destroyed. Files inside are addressed by plain name through
 * file(), and write and read move raw bytes in binary mode. Copying is forbidden so that only one
 * object ever removes the folder.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace hx {
namespace test {

// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test.
class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string name = (std::filesystem::temp_directory_path() / "swivelo-presets-XXXXXX").string();
        // mkdtemp fills in the trailing X characters in place, so the buffer must be writable. If
        // it fails, the constructor throws and no destructor runs.
        if (::mkdtemp(&name[0]) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_path = name;
    }
    ~TemporaryFolder()
    {
        // The error_code overload keeps remove_all from throwing out of the destructor, so a
        // folder that cannot be removed is left behind silently.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TemporaryFolder(TemporaryFolder const&) = delete;
    TemporaryFolder& operator=(TemporaryFolder const&) = delete;

    std::string const& path() const { return m_path; }
    std::string file(std::string const& name) const { return m_path + "/" + name; }

    void write(std::string const& name, std::string const& bytes) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << bytes;
    }
    std::string read(std::string const& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        // Reads to the end of the stream. A file that cannot be opened gives an empty string.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

} // namespace test
} // namespace hx
