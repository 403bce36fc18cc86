#pragma once

#include <string>
#include <vector>
#include <wx/filefn.h>

class wxFile;
class wxString;

// One entry of a built-in file list: a path relative to a base folder, with '/' between the
// folder and the file name. A list ends with an entry whose name is null.
struct FilelistItem
{
    const wchar_t* fileName;
};

// The package's own files, the basic Tarnhollow files that allow the game to start, and the
// Tarnhollow files that the installation copies into the game folder.
extern const FilelistItem packageFiles[];
extern const FilelistItem basicGameFiles[];
extern const FilelistItem gameFilesToCopy[];

// Verifies and copies the entries of a file list under base folders. The counts and the names of
// the failed entries accumulate over every walk until clearResults.
class FilelistChecker
{
public:
    FilelistChecker();
    virtual ~FilelistChecker();

    void clearResults();
    bool verifyList(const wchar_t* baseFolder, const FilelistItem* list);
    bool copyList(const wchar_t* destinationFolder, const FilelistItem* destinationList,
                  const wchar_t* sourceFolder, const FilelistItem* sourceList);
    // 0 present as a regular file, 1 missing or of another kind, 2 the check failed.
    int verifyItem(const wchar_t* baseFolder, const FilelistItem* item);
    bool copyFile(const wchar_t* destinationFolder, const FilelistItem* destinationItem,
                  const wchar_t* sourceFolder, const FilelistItem* sourceItem);

    int checkedCount() const { return m_itemsChecked; }
    int failedCount() const { return m_itemsFailed; }
    const wchar_t* failedItem(int index) const { return m_failedItems[index].c_str(); }

    static bool copyFileData(wxFile& source, const wxStructStat& sourceStatus,
                             const wxString& destination, bool overwrite);
    static bool pathExists(const wchar_t* path, bool acceptFolders, bool acceptAnyKind);
    static void replaceAll(std::wstring& text, const std::wstring& search,
                           const std::wstring& replacement);

private:
    void recordResult(bool succeeded, const wchar_t* name);

    int m_itemsChecked;
    int m_itemsFailed;
    std::vector<std::wstring> m_failedItems;
};
