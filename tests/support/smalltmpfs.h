#pragma once

// A small tmpfs of its own, to fill up as a user's disk fills: Linux and root only.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/mount.h>
#include <unistd.h>

namespace dravix::test {

class SmallTmpfs final
{
public:
    explicit SmallTmpfs(const char* size = "size=64k")
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "dravix-full-XXXXXX").string();
        if (::geteuid() != 0 || ::mkdtemp(pattern.data()) == nullptr)
            return;
        m_path = pattern;
        m_mounted = ::mount("tmpfs", m_path.c_str(), "tmpfs", 0, size) == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(m_path.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    // False when not root or the mount was refused (a container without the right).
    [[nodiscard]] bool mounted() const { return m_mounted; }
    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    bool m_mounted = false;
};

} // namespace dravix::test
