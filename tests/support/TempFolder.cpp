/*
 * Gives a test its own folder under the system's temporary path, and switches the working
 * directory for a scope. The final removal and the change back take an error code, so their
 * failure is ignored instead of thrown from a destructor.
 */
#include "TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    std::string pattern = (fs::temp_directory_path() / "quorvane-test-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, which holds the
    // real path afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // Read-only folders made by a test must not keep their content from being removed.
    for (const auto& entry : fs::recursive_directory_iterator(m_path, ignored))
        if (entry.is_directory(ignored))
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(m_path, ignored);
}

void TempFolder::write(const std::string& relative, const std::string& bytes) const
{
    const fs::path file = pathOf(relative);
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string TempFolder::read(const std::string& relative) const
{
    std::ifstream in(pathOf(relative), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool TempFolder::exists(const std::string& relative) const
{
    std::error_code ignored;
    // The status of the link itself is asked for, so a dangling symbolic link counts as existing.
    return fs::exists(fs::symlink_status(pathOf(relative), ignored));
}

ScopedWorkingDirectory::ScopedWorkingDirectory(const std::string& path)
    : m_previous(fs::current_path().string())
{
    // The initialiser has already stored the old directory, which could not be found out after
    // this change.
    fs::current_path(path);
}

ScopedWorkingDirectory::~ScopedWorkingDirectory()
{
    std::error_code ignored;
    fs::current_path(m_previous, ignored);
}
