// File status of a path held as a wide text.
#pragma once

#include <wx/filefn.h>

// Converts the path to the file system's encoding and asks the system for its status. Returns 0,
// or -1 with errno as the system set it; a name that the encoding cannot represent gives EILSEQ.
int wideStat(const wchar_t* path, wxStructStat* status);
