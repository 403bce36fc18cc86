/*
 * Converts a wide path and asks for its status, failing before stat if conversion fails.
 */
#include "WideStat.h"

#include <cerrno>
#include <sys/stat.h>
#include <wx/strconv.h>

int wideStat(const wchar_t* path, wxStructStat* status)
{
    const wxCharBuffer name = wxConvFile.cWC2MB(path);
    if (!name.data()) {
        errno = EILSEQ;
        return -1;
    }
    return stat(name.data(), status);
}
