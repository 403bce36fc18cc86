// Finds files whatever the case of their names, as the Windows file system does: a package or a
// CD may spell "data/mirelot.dat" as "DATA/MIRELOT.DAT".
#pragma once

#include <string>

namespace NameCase {

// The path baseFolder + "/" + relativeName, each '/'-separated component of relativeName spelled
// as an entry of its folder whose name equals it whatever the case. The name as given is tried
// first; among other spellings the first in byte order is taken. From the first component that
// matches no entry on, the name keeps its own spelling. baseFolder itself is taken as it is.
std::string findPath(const std::string& baseFolder, const std::string& relativeName);

// The same for wide texts, which are given to the file system in its own encoding. A name that
// the encoding cannot hold keeps its spelling.
std::wstring findPath(const std::wstring& baseFolder, const std::wstring& relativeName);

} // namespace NameCase
