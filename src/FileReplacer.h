#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <wx/string.h>

// Replaces the whole content of a file. The new content goes into a temporary file beside it,
// which is renamed over the name once complete: at no moment is the name missing or holding part
// of the content, and a failure on the way leaves the old content whole. The temporary file is
// removed on every failure; its name is new each time, so a file left behind by a crashed earlier
// run is never in the way.
class FileReplacer
{
public:
    // Replaces the content of one of the user's files, flushed to disk before the rename. A link
    // stays a link: its final target gets the content, in the target's folder. The file's
    // permission bits, owner and group are kept. A file that the user may not write is left
    // alone. A file in a folder where no new file can be made, a file with further hard links and
    // a file whose owner and group the new file cannot take are written in place, as a plain
    // write would do. Logs one error naming the file on failure.
    static bool ReplaceContent(const wxString& name, const std::string& content);

    // Starts replacing the file at the path itself, whatever its permissions (a link at the path
    // is replaced too). The new file gets the permission bits, less the umask's.
    FileReplacer(const wxString& path, mode_t permissions);
    // The same for a path in the file system's own bytes.
    FileReplacer(std::string path, mode_t permissions);
    ~FileReplacer();
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    bool IsOpened() const { return m_descriptor >= 0; }
    // Sets exactly these permission bits on the new file, the umask notwithstanding.
    bool SetPermissions(mode_t permissions);
    // Gives the new file this owner and group. Clears the set-user and set-group bits, so it
    // comes before SetPermissions.
    bool SetOwner(uid_t owner, gid_t group);
    bool Write(const void* data, size_t size);
    // Flushes the new content to disk.
    bool Sync();
    bool Close();
    // Renames the closed new file over the path.
    bool Commit();
    // Gives the closed new file the path only if nothing has it yet; fails with EEXIST otherwise.
    bool CommitNew();
    // The system's error code of the step that failed last.
    int GetLastError() const { return m_error; }

private:
    bool Failed();

    std::string m_path;
    std::string m_temporaryPath;
    int m_descriptor = -1;
    int m_error = 0;
    bool m_committed = false;
};
