#include "FilelistChecker.h"

#include "platform/WideStat.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/utils.h>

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

// How a copy into the destination's place ended. replaceError holds the system's error code
// when a file already at the destination could not be replaced, and 0 otherwise.
struct CopyOutcome
{
    bool copied;
    int replaceError;
};

std::wstring relativePart(const FilelistItem* item)
{
    std::wstring part = std::wstring(L"/") + item->fileName;
    FilelistChecker::replaceAll(part, L"/", std::wstring(1, wxFILE_SEP_PATH));
    return part;
}

wxString temporaryPathFor(const wxString& destination)
{
    return wxString::Format("%s.%lu.tmp", destination, wxGetProcessId());
}

bool copyContents(wxFile& source, wxFile& destination)
{
    char buffer[4096];
    for (;;) {
        const ssize_t count = source.Read(buffer, sizeof buffer);
        if (count == wxInvalidOffset)
            return false;
        if (count == 0)
            return true;
        if (destination.Write(buffer, count) < static_cast<size_t>(count))
            return false;
    }
}

// When the destination may be overwritten, the copy goes into a temporary file beside it that
// takes its place only once it is complete and closed, so that a failed copy leaves the previous
// file as it was. Otherwise the destination is created only if it does not exist yet, and
// removed again when the copy fails.
CopyOutcome copyIntoPlace(wxFile& source, const wxStructStat& sourceStatus,
                          const wxString& destination, bool overwrite)
{
    const wxString target = overwrite ? temporaryPathFor(destination) : destination;
    wxFile copy;
    if (!copy.Create(target, false, sourceStatus.st_mode & 0777)) {
        const bool blocked = overwrite && wxFileExists(destination);
        return {false, blocked ? copy.GetLastError() : 0};
    }
    if (!copyContents(source, copy) || !source.Close() || !copy.Close()) {
        copy.Close();
        wxRemoveFile(target);
        return {false, 0};
    }
    if (overwrite && wxRename(target, destination) != 0) {
        const int error = errno;
        wxRemoveFile(target);
        return {false, error};
    }
    return {true, 0};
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
    for (const FilelistItem* item = list; item->fileName; ++item)
        recordResult(verifyItem(baseFolder, item) == 0, item->fileName);
    return m_itemsFailed == 0;
}

bool FilelistChecker::copyList(const wchar_t* destinationFolder,
                               const FilelistItem* destinationList, const wchar_t* sourceFolder,
                               const FilelistItem* sourceList)
{
    for (; destinationList->fileName; ++destinationList, ++sourceList)
        recordResult(copyFile(destinationFolder, destinationList, sourceFolder, sourceList),
                     sourceList->fileName);
    return m_itemsFailed == 0;
}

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
    const std::wstring path = std::wstring(baseFolder) + L"/" + item->fileName;
    try {
        return pathExists(path.c_str(), false, false) ? 0 : 1;
    } catch (const std::exception& error) {
        wxLogMessage("Error while checking \"%s\": %s", item->fileName, error.what());
        return 2;
    }
}

bool FilelistChecker::copyFile(const wchar_t* destinationFolder,
                               const FilelistItem* destinationItem, const wchar_t* sourceFolder,
                               const FilelistItem* sourceItem)
{
    const std::wstring destination = destinationFolder + relativePart(destinationItem);
    const std::wstring source = sourceFolder + relativePart(sourceItem);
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
        const CopyOutcome outcome = copyIntoPlace(sourceFile, status, destination, true);
        if (outcome.replaceError != 0)
            wxLogSysError(outcome.replaceError,
                          "Couldn't overwrite file \"%s\", it might be read-only.",
                          destinationItem->fileName);
        return outcome.copied;
    } catch (const std::exception& error) {
        wxLogMessage("Error while copying \"%s\": %s", sourceItem->fileName, error.what());
        return false;
    }
}

bool FilelistChecker::copyFileData(wxFile& source, const wxStructStat& sourceStatus,
                                   const wxString& destination, bool overwrite)
{
    return copyIntoPlace(source, sourceStatus, destination, overwrite).copied;
}

bool FilelistChecker::pathExists(const wchar_t* path, bool acceptFolders, bool acceptAnyKind)
{
    wxStructStat status;
    if (wideStat(path, &status) != 0) {
        if (errno == ENOENT || errno == EIO || errno == EACCES || errno == ENOTDIR)
            return false;
        throw std::runtime_error(std::strerror(errno));
    }
    const bool isFolder = S_ISDIR(status.st_mode);
    if (isFolder && !acceptFolders)
        return false;
    return acceptAnyKind || S_ISREG(status.st_mode) || isFolder;
}

void FilelistChecker::replaceAll(std::wstring& text, const std::wstring& search,
                                 const std::wstring& replacement)
{
    if (search.empty())
        return;
    for (size_t at = text.find(search); at != std::wstring::npos;
         at = text.find(search, at + replacement.size()))
        text.replace(at, search.size(), replacement);
}
