#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace hxtest {

// A fresh folder of its own under the system's temporary folder
// (swivelo-<tag>-XXXXXX), removed with everything in it when the test ends;
// tests that ctest runs at once never share one.
class ScratchFolder
{
public:
    explicit ScratchFolder(std::string const& tag)
    {
        std::string name = (std::filesystem::temp_directory_path() / ("swivelo-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(&name[0]) == nullptr) {
            throw std::runtime_error("cannot make a scratch folder " + name);
        }
        m_path = name;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(ScratchFolder const&) = delete;
    ScratchFolder& operator=(ScratchFolder const&) = delete;

    std::filesystem::path const& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace hxtest
