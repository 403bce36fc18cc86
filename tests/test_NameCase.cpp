#include "TempFolder.h"
#include "platform/NameCase.h"

#include <gtest/gtest.h>
#include <wx/string.h>

#include <string>
#include <vector>

namespace {

struct FindCase
{
    const char* name;
    std::vector<std::string> files; // made below the base folder
    std::string wanted;
    std::string found; // relative to the base folder
};

const FindCase findCases[] = {
    {"exact", {"data/mirelot.dat"}, "data/mirelot.dat", "data/mirelot.dat"},
    {"upper", {"DATA/MIRELOT.DAT"}, "data/mirelot.dat", "DATA/MIRELOT.DAT"},
    {"mixed", {"Data/Mirelot.Dat"}, "data/mirelot.dat", "Data/Mirelot.Dat"},
    {"exact beside other spellings",
     {"DATA/MIRELOT.DAT", "data/mirelot.dat", "data/MIRELOT.DAT"},
     "data/mirelot.dat",
     "data/mirelot.dat"},
    {"first spelling in byte order",
     {"data/Mirelot.dat", "data/MIRELOT.DAT", "data/mireLOT.dat"},
     "data/mirelot.dat",
     "data/MIRELOT.DAT"},
    {"exact folder, other file", {"data/MIRELOT.DAT"}, "data/mirelot.dat", "data/MIRELOT.DAT"},
    {"missing file keeps its spelling", {"DATA/other.dat"}, "data/mirelot.dat", "DATA/mirelot.dat"},
    {"missing folder keeps the rest", {"sound/x.vxq"}, "data/mirelot.dat", "data/mirelot.dat"},
    {"a file where a folder is wanted", {"DATA"}, "data/mirelot.dat", "DATA/mirelot.dat"},
    {"single name", {"QUORVANE.EXE"}, "quorvane.exe", "QUORVANE.EXE"},
    {"letters beyond ASCII match exactly",
     {"r\xc3\xa9PLAY.PCK"},
     "R\xc3\xa9play.pck",
     "r\xc3\xa9PLAY.PCK"},
};

class FindPath : public testing::TestWithParam<FindCase>
{
};

TEST_P(FindPath, GivesTheExistingSpellingOrTheNameAsGiven)
{
    const FindCase& c = GetParam();
    TempFolder base;
    for (const std::string& file : c.files)
        base.write(file, "x");
    EXPECT_EQ(NameCase::findPath(base.path(), c.wanted), base.pathOf(c.found));

    const std::wstring wideBase = wxString::FromUTF8(base.path()).ToStdWstring();
    EXPECT_EQ(NameCase::findPath(wideBase, wxString::FromUTF8(c.wanted).ToStdWstring()),
              wxString::FromUTF8(base.pathOf(c.found)).ToStdWstring());
}

INSTANTIATE_TEST_SUITE_P(Folders, FindPath, testing::ValuesIn(findCases),
                         [](const testing::TestParamInfo<FindCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(FindPathInAFolder, ThatCannotBeReadKeepsTheSpelling)
{
    EXPECT_EQ(NameCase::findPath("/nonexistent-folder", "data/x.dat"),
              "/nonexistent-folder/data/x.dat");
}

} // namespace
