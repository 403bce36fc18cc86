#include "NameCase.h"

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <wx/strconv.h>
#include <wx/string.h>

namespace NameCase {

namespace {

bool exists(const std::string& path)
{
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters outside ASCII must match exactly: the process runs in the C locale, which knows no
// other case pairs, and the names that the launcher looks for are ASCII.
bool sameWhateverCase(const std::string& one, const std::string& other)
{
    return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

// The entry of the folder that spells the name in another case, the first in byte order.
std::optional<std::string> otherSpelling(const std::string& folder, const std::string& name)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(opendir(folder.c_str()), closedir);
    if (!entries)
        return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = readdir(entries.get())) {
        const std::string candidate = entry->d_name;
        if (sameWhateverCase(candidate, name) && (!found || candidate < *found))
            found = candidate;
    }
    return found;
}

} // namespace

std::string findPath(const std::string& baseFolder, const std::string& relativeName)
{
    std::string path = baseFolder + "/" + relativeName;
    if (exists(path))
        return path;
    path = baseFolder;
    size_t start = 0;
    for (;;) {
        const size_t slash = relativeName.find('/', start);
        const std::string component = relativeName.substr(start, slash - start);
        std::optional<std::string> spelling = component;
        if (!exists(path + "/" + component))
            spelling = otherSpelling(path, component);
        if (!spelling)
            return path + "/" + relativeName.substr(start);
        path += "/" + *spelling;
        if (slash == std::string::npos)
            return path;
        start = slash + 1;
    }
}

std::wstring findPath(const std::wstring& baseFolder, const std::wstring& relativeName)
{
    const wxCharBuffer base = wxConvFile.cWC2MB(baseFolder.c_str());
    const wxCharBuffer name = wxConvFile.cWC2MB(relativeName.c_str());
    if (!base.data() || !name.data())
        return baseFolder + L"/" + relativeName;
    const std::string found = findPath(std::string(base.data()), std::string(name.data()));
    const wxString decoded(found.c_str(), wxConvFile);
    return decoded.empty() ? baseFolder + L"/" + relativeName : decoded.ToStdWstring();
}

} // namespace NameCase
