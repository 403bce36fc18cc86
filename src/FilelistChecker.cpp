#include "FilelistChecker.h"

#include "FileReplacer.h"
#include "platform/NameCase.h"
#include "platform/WideStat.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/log.h>

const FilelistItem packageFiles[] = {
    {L"data/trovamen.rmz"},
    {L"data/sulvane.dat"},
    {L"ldata/oskaveth.dat"},
    {L"qvdata/lorimbe.dat"},
    {L"sound/belvara.dat"},
    {L"quorvane.exe"},
    {nullptr},
};

const FilelistItem basicGameFiles[] = {
    {L"data/mirelot.dat"},
    {L"data/wendrik1.dat"},
    {L"data/ibrelle.pal"},
    {L"sound/elcorin2.vxq"},
    {nullptr},
};

const FilelistItem gameFilesToCopy[] = {
    {L"data/mirelot.dat"},   {L"data/quentar.dat"},   {L"data/ostwing.col"},
    {L"data/ambrit.dat"},    {L"data/cindral.col"},   {L"data/tovesk.pal"},
    {L"data/ulmarin.dat"},   {L"data/sarnet.pal"},    {L"data/ibrelle.pal"},
    {L"data/wendrik0.dat"},  {L"data/wendrik1.dat"},  {L"sound/elcorin1.vxq"},
    {L"sound/elcorin2.vxq"}, {L"sound/marshlin.vxq"}, {nullptr},
};

namespace {

// The step at which a copy failed, if any.
enum class CopyStep
{
    none,
    create,
    read,
    write,
    close,
    replace,
};

// How a copy ended: the step that failed and the system's error code.
struct CopyOutcome
{
    CopyStep failed;
    // Zero when no step failed.
    int error;
};

// The entry's path under the folder, spelled as the folder spells it whatever the case, with the
// system's separator before and inside the entry's name.
std::wstring copyPath(const wchar_t* folder, const FilelistItem* item)
{
    const std::wstring base(folder);
    std::wstring part = NameCase::findPath(base, item->fileName).substr(base.size());
    FilelistChecker::replaceAll(part, L"/", std::wstring(1, wxFILE_SEP_PATH));
    return base + part;
}

// Without overwriting, the complete copy takes the name only if nothing has it, so that a file
// made there while it was copied wins.
CopyOutcome copyThrough(wxFile& source, FileReplacer& destination, bool overwrite)
{
    if (!destination.IsOpened())
        return {CopyStep::create, destination.GetLastError()};
    char buffer[4096];
    for (;;) {
        const ssize_t count = source.Read(buffer, sizeof buffer);
        if (count == wxInvalidOffset)
            return {CopyStep::read, source.GetLastError()};
        if (count == 0)
            break;
        if (!destination.Write(buffer, count))
            return {CopyStep::write, destination.GetLastError()};
    }
    if (!source.Close())
        return {CopyStep::read, source.GetLastError()};
    if (!destination.Close())
        return {CopyStep::close, destination.GetLastError()};
    const bool placed = overwrite ? destination.Commit() : destination.CommitNew();
    if (!placed)
        return {overwrite ? CopyStep::replace : CopyStep::create, destination.GetLastError()};
    return {CopyStep::none, 0};
}

// The copy takes the destination's place only once it is complete, so that a failed copy leaves
// the previous file as it was. Without overwriting, a destination that exists is not touched.
CopyOutcome copyIntoPlace(wxFile& source, const wxStructStat& sourceStatus,
                          const wxString& destination, bool overwrite)
{
    if (!overwrite && wxFileName::Exists(destination))
        return {CopyStep::create, EEXIST};
    // wxFile's own messages name a file descriptor; the caller names the files instead.
    const wxLogNull quiet;
    FileReplacer replacement(destination, sourceStatus.st_mode & 0777);
    CopyOutcome outcome = copyThrough(source, replacement, overwrite);
    if (overwrite && outcome.failed == CopyStep::create && wxFileExists(destination))
        outcome.failed = CopyStep::replace;
    return outcome;
}

// Logs the failure of a copy, if it failed, and tells whether it succeeded. An empty source name
// means that only the destination is known.
bool reportCopy(const CopyOutcome& outcome, const wxString& source, const wxString& destination)
{
    const int error = outcome.error;
    switch (outcome.failed) {
    case CopyStep::none:
        return true;
    case CopyStep::create:
        wxLogSysError(error, "can't create file '%s'", destination);
        break;
    case CopyStep::read:
        if (source.empty())
            wxLogSysError(error, "can't read the file to copy into '%s'", destination);
        else
            wxLogSysError(error, "can't read file '%s'", source);
        break;
    case CopyStep::write:
        wxLogSysError(error, "can't write file '%s'", destination);
        break;
    case CopyStep::close:
        wxLogSysError(error, "can't close file '%s'", destination);
        break;
    case CopyStep::replace:
        wxLogSysError(error, "Couldn't overwrite file \"%s\", it might be read-only.", destination);
        break;
    }
    return false;
}

} // namespace

FilelistChecker::FilelistChecker() : m_itemsChecked(0), m_itemsFailed(0) {}

FilelistChecker::~FilelistChecker() = default;

void FilelistChecker::clearResults()
{
    m_itemsChecked = 0;
    m_itemsFailed = 0;
    m_failedItems.clear();
}

bool FilelistChecker::verifyList(const wchar_t* baseFolder, const FilelistItem* list)
{
    // A failed entry does not end the walk, so one pass collects every missing name. Codes 1 and 2
    // both count as failures.
    for (const FilelistItem* item = list; item->fileName; ++item)
        recordResult(verifyItem(baseFolder, item) == 0, item->fileName);
    // The count spans earlier walks too: after one failure there, a walk without failures still
    // returns false until clearResults is called.
    return m_itemsFailed == 0;
}

bool FilelistChecker::copyList(const wchar_t* destinationFolder,
                               const FilelistItem* destinationList, const wchar_t* sourceFolder,
                               const FilelistItem* sourceList)
{
    // The lists are walked in pairs and only the destination list's null entry ends the loop, so
    // the source list needs at least as many entries. Failures are recorded under the source name.
    for (; destinationList->fileName; ++destinationList, ++sourceList)
        recordResult(copyFile(destinationFolder, destinationList, sourceFolder, sourceList),
                     sourceList->fileName);
    return m_itemsFailed == 0;
}

// Keeps the failure count equal to the number of stored names, so every index below failedCount is
// valid for failedItem.
void FilelistChecker::recordResult(bool succeeded, const wchar_t* name)
{
    ++m_itemsChecked;
    if (succeeded)
        return;
    ++m_itemsFailed;
    m_failedItems.emplace_back(name);
}

int FilelistChecker::verifyItem(const wchar_t* baseFolder, const FilelistItem* item)
{
    const std::wstring spelled = std::wstring(baseFolder) + L"/" + item->fileName;
    try {
        // A name spelled as the list spells it costs one status call; only one that is not found
        // so is looked for in other cases.
        if (pathExists(spelled.c_str(), false, false))
            return 0;
        const std::wstring found = NameCase::findPath(baseFolder, item->fileName);
        return found != spelled && pathExists(found.c_str(), false, false) ? 0 : 1;
    } catch (const std::exception& error) {
        wxLogMessage("Error while checking \"%s\": %s", item->fileName, error.what());
        return 2;
    }
}

bool FilelistChecker::copyFile(const wchar_t* destinationFolder,
                               const FilelistItem* destinationItem, const wchar_t* sourceFolder,
                               const FilelistItem* sourceItem)
{
    const std::wstring destination = copyPath(destinationFolder, destinationItem);
    const std::wstring source = copyPath(sourceFolder, sourceItem);
    try {
        wxStructStat status;
        if (wideStat(source.c_str(), &status) != 0) {
            wxLogSysError("Couldn't get permissions for source file \"%s\", check if it exists.",
                          sourceItem->fileName);
            return false;
        }
        wxFile sourceFile(source, wxFile::read);
        if (!sourceFile.IsOpened())
            return false;
        return reportCopy(copyIntoPlace(sourceFile, status, destination, true),
                          sourceItem->fileName, destinationItem->fileName);
    } catch (const std::exception& error) {
        wxLogMessage("Error while copying \"%s\": %s", sourceItem->fileName, error.what());
        return false;
    }
}

// Reads the source from its current position and closes it after reaching the end.
bool FilelistChecker::copyFileData(wxFile& source, const wxStructStat& sourceStatus,
                                   const wxString& destination, bool overwrite)
{
    return reportCopy(copyIntoPlace(source, sourceStatus, destination, overwrite), wxString(),
                      destination);
}

bool FilelistChecker::pathExists(const wchar_t* path, bool acceptFolders, bool acceptAnyKind)
{
    wxStructStat status;
    if (wideStat(path, &status) != 0) {
        // These errors count as "not there"; the remaining ones are thrown to the caller.
        if (errno == ENOENT || errno == EIO || errno == EACCES || errno == ENOTDIR)
            return false;
        throw std::runtime_error(std::strerror(errno));
    }
    const bool isFolder = S_ISDIR(status.st_mode);
    // Folders are decided by acceptFolders alone: with only acceptAnyKind set, a device is
    // accepted but a folder is not.
    if (isFolder && !acceptFolders)
        return false;
    return acceptAnyKind || S_ISREG(status.st_mode) || isFolder;
}

void FilelistChecker::replaceAll(std::wstring& text, const std::wstring& search,
                                 const std::wstring& replacement)
{
    // An empty search text is found at every position, so the loop would not end.
    if (search.empty())
        return;
    // The search resumes behind the inserted text, so a replacement containing the search text
    // ends as well: "a" to "aa" turns "aba" into "aabaa".
    for (size_t at = text.find(search); at != std::wstring::npos;
         at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}
