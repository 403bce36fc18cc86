#include "FileReplacer.h"
#include "FileTestSupport.h"

#include <atomic>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <wx/file.h>

namespace fs = std::filesystem;

namespace {

// The files that this test program makes while watched, each with the mode it had from its
// first moment, which is what another user who opened it at once would have been held to.
struct Creation
{
    std::string path;
    unsigned mode;
};
std::vector<Creation>* watchedCreations = nullptr;

} // namespace

// Every open of this program and of the libraries it uses passes here, so that a new file is
// seen as it is made, before any later call could change its mode.
extern "C" int open(const char* path, int flags, ...)
{
    unsigned mode = 0;
    if (flags & O_CREAT) {
        va_list arguments;
        va_start(arguments, flags);
        mode = va_arg(arguments, unsigned);
        va_end(arguments);
    }
    struct stat status;
    const bool creating = watchedCreations && (flags & O_CREAT) && lstat(path, &status) != 0;
    const int descriptor = static_cast<int>(syscall(SYS_openat, AT_FDCWD, path, flags, mode));
    if (creating && descriptor >= 0 && fstat(descriptor, &status) == 0)
        watchedCreations->push_back({path, status.st_mode & 07777u});
    return descriptor;
}

namespace {

const char fileName[] = "launch.sh";
// The account that withoutPrivileges switches to.
const uid_t nobody = 65534;
const gid_t nogroup = 65534;

class ReplaceContent : public WorkingFolderTest
{
protected:
    bool replace(const std::string& content)
    {
        return FileReplacer::ReplaceContent(fileName, content);
    }

    std::string read(const std::string& relative = fileName) const
    {
        return m_folder.read(relative);
    }
};

struct PlainFileCase
{
    const char* name;
    std::optional<unsigned> existingPermissions; // none: no file yet
    unsigned expectedPermissions;
};

void PrintTo(const PlainFileCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReplacePlainFile : public ReplaceContent, public testing::WithParamInterface<PlainFileCase>
{
};

// A new file gets 0666 less the umask, so a umask of 022 gives 0644. The other rows expect the old
// bits unchanged, whatever the umask is.
const PlainFileCase plainFileCases[] = {
    {"NewFile", std::nullopt, 0666 & ~currentUmask()},
    {"PrivateFile", 0600, 0600},
    {"GroupReadable", 0640, 0640},
    {"Executable", 0755, 0755},
};

TEST_P(ReplacePlainFile, PutsTheWholeContentInPlaceAndKeepsThePermissionBits)
{
    const PlainFileCase& row = GetParam();
    if (row.existingPermissions) {
        // 27 bytes against the 3 of "new", so a tail left over from the old content would fail the
        // comparison.
        m_folder.write(fileName, "an older and longer content");
        fs::permissions(fileName, fs::perms(*row.existingPermissions));
    }
    PlainLog log;

    EXPECT_TRUE(replace("new"));
    EXPECT_EQ(read(), "new");
    EXPECT_EQ(permissionsOf(fileName), row.expectedPermissions);
    EXPECT_EQ(contentOf(m_folder), std::set<std::string>{fileName});
    EXPECT_EQ(log.text(), "");
}

// The row names become parts of the test names, where googletest accepts letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Files, ReplacePlainFile, testing::ValuesIn(plainFileCases),
                         [](const auto& info) { return info.param.name; });

// Sets the file mode creation mask for its lifetime.
class ScopedUmask
{
public:
    explicit ScopedUmask(mode_t mask) : m_previous(umask(mask)) {}
    ~ScopedUmask() { umask(m_previous); }

private:
    mode_t m_previous;
};

// Collects the files made while it is alive.
class CreationWatch
{
public:
    CreationWatch() { watchedCreations = &m_creations; }
    ~CreationWatch() { watchedCreations = nullptr; }
    const std::vector<Creation>& creations() const { return m_creations; }

private:
    std::vector<Creation> m_creations;
};

// Under umask 0 a file is made with every bit that its maker asks for. A plain write of an
// existing file makes no new file, so until the temporary file has the old file's owner and bits
// it lets nobody but its owner in; a new file is made as the framework's plain write makes it.
TEST_F(ReplaceContent, TheTemporaryFileIsNeverMoreOpenThanThePlainWrite)
{
    const ScopedUmask noMask(0);
    for (const unsigned permissions : {0600u, 0640u, 0644u, 0664u, 0666u, 0755u, 0777u}) {
        m_folder.write(fileName, "old");
        fs::permissions(fileName, fs::perms(permissions));
        const CreationWatch watch;
        EXPECT_TRUE(replace("new"));
        ASSERT_EQ(watch.creations().size(), 1u) << std::oct << permissions;
        EXPECT_EQ(watch.creations().front().mode & 077, 0u) << std::oct << permissions;
        EXPECT_EQ(permissionsOf(fileName), permissions);
    }

    fs::remove(fileName);
    const CreationWatch watch;
    EXPECT_TRUE(replace("new"));
    const wxFile plainWrite("plain.sh", wxFile::write);
    ASSERT_EQ(watch.creations().size(), 2u);
    EXPECT_EQ(watch.creations()[1].path, "plain.sh");
    EXPECT_EQ(watch.creations()[0].mode, watch.creations()[1].mode);
    EXPECT_EQ(permissionsOf(fileName), permissionsOf("plain.sh"));
}

// A reader that keeps opening the file during the replacement sees the old or the new content
// whole, never a missing file or a part.
TEST_F(ReplaceContent, NoReaderEverSeesAMissingOrPartialFile)
{
    // The sizes differ by one byte, so the two contents can't be equal, and several megabytes give
    // the reader time to catch a half-written file.
    const std::string oldContent = randomBytes(4 * 1024 * 1024);
    const std::string newContent = randomBytes(4 * 1024 * 1024 + 1);
    m_folder.write(fileName, oldContent);
    std::atomic<bool> done = false;
    // Plain integers are enough for both counters: the reader thread alone changes them, and the
    // test looks at them after join().
    int reads = 0;
    int wrongReads = 0;
    std::thread reader([&] {
        while (!done) {
            // If the file is missing the stream doesn't open and the text stays empty, which
            // matches neither content and counts as a wrong read.
            std::ifstream file(fileName, std::ios::binary);
            std::ostringstream bytes;
            bytes << file.rdbuf();
            const std::string seen = bytes.str();
            ++reads;
            if (seen != oldContent && seen != newContent)
                ++wrongReads;
        }
    });

    for (int round = 0; round < 4; ++round) {
        // EXPECT rather than ASSERT, because returning here would destroy a thread that is still
        // joinable and so terminate the program.
        EXPECT_TRUE(replace(newContent));
        EXPECT_TRUE(replace(oldContent));
    }
    // Must come before join(), as the reader loops until it sees the flag.
    done = true;
    reader.join();
    // Without a single read, zero wrong reads would prove nothing.
    EXPECT_GT(reads, 0);
    EXPECT_EQ(wrongReads, 0) << "of " << reads << " reads";
}

struct LinkCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // link, where it points
    std::string target;                                     // where the content goes
    bool targetExists;
};

void PrintTo(const LinkCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReplaceThroughLinks : public ReplaceContent, public testing::WithParamInterface<LinkCase>
{
};

// A link's text is resolved from the folder that holds the link. In the chain, launch.sh leads to
// scripts/middle.sh, whose "../other/real.sh" leads from scripts to other/real.sh.
const LinkCase linkCases[] = {
    {"LinkIntoAnotherFolder", {{"launch.sh", "scripts/real.sh"}}, "scripts/real.sh", true},
    {"ChainOfLinks",
     {{"launch.sh", "scripts/middle.sh"}, {"scripts/middle.sh", "../other/real.sh"}},
     "other/real.sh",
     true},
    {"LinkToAMissingFile", {{"launch.sh", "scripts/new.sh"}}, "scripts/new.sh", false},
};

TEST_P(ReplaceThroughLinks, TheLinksStayAndTheFinalTargetGetsTheContent)
{
    const LinkCase& row = GetParam();
    fs::create_directories("scripts");
    fs::create_directories("other");
    if (row.targetExists) {
        m_folder.write(row.target, "old");
        // A newly created file starts from 0666 and has no execute bits, so 0750 afterwards shows
        // that the bits were carried over.
        fs::permissions(row.target, fs::perms(0750));
    }
    for (const auto& [link, pointsTo] : row.links)
        fs::create_symlink(pointsTo, link);
    const std::set<std::string> before = contentOf(m_folder);

    EXPECT_TRUE(replace("new"));
    for (const auto& [link, pointsTo] : row.links) {
        EXPECT_TRUE(fs::is_symlink(link)) << link;
        // Compares the stored text of the link, so a link rewritten to another path with the same
        // target fails too.
        EXPECT_EQ(fs::read_symlink(link), pointsTo) << link;
    }
    EXPECT_EQ(read(row.target), "new");
    EXPECT_EQ(permissionsOf(row.target), row.targetExists ? 0750 : 0666 & ~currentUmask());
    std::set<std::string> expected = before;
    // Changes nothing where the target existed. For LinkToAMissingFile it adds scripts/new.sh, the
    // one name that may appear.
    expected.insert(row.target);
    EXPECT_EQ(contentOf(m_folder), expected);
}

INSTANTIATE_TEST_SUITE_P(Links, ReplaceThroughLinks, testing::ValuesIn(linkCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReplaceContent, AFolderOfThatNameIsLeftAloneAndNamed)
{
    m_folder.write("launch.sh/inside", "kept");
    PlainLog log;

    EXPECT_FALSE(replace("new"));
    EXPECT_EQ(log.text(), "Error: can't open file 'launch.sh' for writing (error 21: Is a "
                          "directory)\n");
    EXPECT_EQ(read("launch.sh/inside"), "kept");
    EXPECT_EQ(contentOf(m_folder), (std::set<std::string>{"launch.sh", "launch.sh/inside"}));
}

TEST_F(ReplaceContent, AFullDiskKeepsTheOldContentAndLeavesNothingBehind)
{
    // The carriage return and the missing final newline would reveal any conversion of line
    // endings.
    const std::string oldContent = "#!/bin/sh\r\nquorvane.exe -nocd";
    m_folder.write(fileName, oldContent);
    PlainLog log;
    bool replaced;
    {
        // 5000 bytes against a limit of 100 make the write fail partway. The block ends the limit
        // before the results are checked.
        FileSizeLimit full(100);
        replaced = replace(randomBytes(5000));
    }

    EXPECT_FALSE(replaced);
    EXPECT_EQ(log.text(), "Error: can't write file 'launch.sh' (error 27: File too large)\n");
    EXPECT_EQ(read(), oldContent);
    EXPECT_EQ(contentOf(m_folder), std::set<std::string>{fileName});
}

// The subject runs as an unprivileged user; the folder and the file are set up by the test's own
// user, root in CI, so that the permission bits decide.
struct PermissionCase
{
    const char* name;
    unsigned folderPermissions;
    std::optional<unsigned> filePermissions; // none: no file yet
    bool replaced;
    std::string content;
    const char* log;
};

void PrintTo(const PermissionCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReplaceUnprivileged : public ReplaceContent,
                            public testing::WithParamInterface<PermissionCase>
{
};

// To a user who doesn't own the folder, 0755 forbids new names in it. The second row can therefore
// succeed only by writing into the existing file, while the first is refused although its folder
// would allow a rename.
const PermissionCase permissionCases[] = {
    {"WriteProtectedFile", 0777, 0444, false, "old",
     "Error: can't open file 'launch.sh' for writing (error 13: Permission denied)\n"},
    {"WritableFileInAClosedFolder", 0755, 0666, true, "new", ""},
    {"NewFileInAClosedFolder", 0755, std::nullopt, false, "",
     "Error: can't write file 'launch.sh' (error 13: Permission denied)\n"},
};

TEST_P(ReplaceUnprivileged, FollowsThePermissionsOfTheFileAndItsFolder)
{
    const PermissionCase& row = GetParam();
    if (row.filePermissions) {
        m_folder.write(fileName, "old");
        fs::permissions(fileName, fs::perms(*row.filePermissions));
    }
    fs::permissions(m_folder.path(), fs::perms(row.folderPermissions));
    const std::set<std::string> before = contentOf(m_folder);

    // Starts as the opposite of the expected result, so the test fails if the call doesn't set it.
    bool replaced = !row.replaced;
    const wxString log = withoutPrivileges([this] { return replace("new"); }, replaced);
    EXPECT_EQ(replaced, row.replaced);
    EXPECT_EQ(log, row.log);
    EXPECT_EQ(read(), row.content);
    // No row adds a name: the replacement is refused or goes into a file that was already there.
    EXPECT_EQ(contentOf(m_folder), before);
    if (row.filePermissions) {
        EXPECT_EQ(permissionsOf(fileName), *row.filePermissions);
    }
}

INSTANTIATE_TEST_SUITE_P(Permissions, ReplaceUnprivileged, testing::ValuesIn(permissionCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ReplaceContent, AFailedWriteInPlaceIsNamed)
{
    m_folder.write(fileName, "old");
    fs::permissions(fileName, fs::perms(0666));
    bool replaced = true;
    const wxString log = withoutPrivileges(
        [this] {
            // Created inside the lambda, so the limit covers just the replacement.
            FileSizeLimit full(100);
            return replace(randomBytes(5000));
        },
        replaced);

    EXPECT_FALSE(replaced);
    EXPECT_EQ(log, "Error: can't write file 'launch.sh' (error 27: File too large)\n");
    EXPECT_EQ(contentOf(m_folder), std::set<std::string>{fileName});
}

// A file system of a few kilobytes of its own, mounted on a folder while it is alive; mounting
// needs root.
class SmallFileSystem
{
public:
    SmallFileSystem(const std::string& mountCommand, const std::string& folder) : m_folder(folder)
    {
        fs::create_directory(folder);
        m_mounted = std::system((mountCommand + " '" + folder + "'").c_str()) == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    std::string m_folder;
    bool m_mounted = false;
};

struct SmallDiskCase
{
    const char* name;
    std::string mountCommand;
    size_t tooLarge; // more than the disk holds beside nothing else
    size_t fitting;  // longer than the old content, and still room for it
};

void PrintTo(const SmallDiskCase& row, std::ostream* out)
{
    *out << row.name;
}

class WriteInPlaceOnASmallDisk : public ReplaceContent,
                                 public testing::WithParamInterface<SmallDiskCase>
{
};

// tmpfs gives back what it reserved when it runs out of room; ext4 keeps the file lengthened by
// what it could reserve.
const SmallDiskCase smallDiskCases[] = {
    {"Tmpfs", "mount -t tmpfs -o size=64k tmpfs", 70000, 60000},
    {"Ext4", "truncate -s 1M ext4.img && mkfs.ext4 -q -F ext4.img && mount -o loop ext4.img",
     1000000, 300000},
};

// A file with a second name is written in place. On a full disk the old content stays whole
// under both names; content that fits replaces it whole, the longer and the shorter.
TEST_P(WriteInPlaceOnASmallDisk, AFullDiskLeavesTheOldContentWhole)
{
    const SmallDiskCase& row = GetParam();
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    const SmallFileSystem disk(row.mountCommand, m_folder.pathOf("disk"));
    ASSERT_TRUE(disk.mounted());
    const std::string name = "disk/quorvane.cfg";
    const std::string secondName = "disk/saved.cfg";
    const std::string oldContent = randomBytes(40000);
    m_folder.write(name, oldContent);
    fs::create_hard_link(name, secondName);
    PlainLog log;

    EXPECT_FALSE(FileReplacer::ReplaceContent(name, randomBytes(row.tooLarge)));
    EXPECT_EQ(log.text(),
              "Error: can't write file 'disk/quorvane.cfg' (error 28: No space left on device)\n");
    EXPECT_EQ(read(name), oldContent);
    EXPECT_EQ(read(secondName), oldContent);

    for (const size_t size : {row.fitting, size_t{10000}}) {
        const std::string content = randomBytes(size);
        EXPECT_TRUE(FileReplacer::ReplaceContent(name, content)) << size;
        EXPECT_EQ(read(name), content) << size;
        EXPECT_EQ(read(secondName), content) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(FileSystems, WriteInPlaceOnASmallDisk, testing::ValuesIn(smallDiskCases),
                         [](const auto& info) { return info.param.name; });

// A writable file of root in a folder open to all, with and without the sticky bit: the new file
// could not take root as its owner, so the file is written in place and stays root's.
TEST_F(ReplaceContent, AFileWhoseOwnerTheNewFileCannotTakeIsWrittenInPlace)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs a file that belongs to another user";
    for (const unsigned folderPermissions : {01777, 0777}) {
        m_folder.write(fileName, "old");
        fs::permissions(fileName, fs::perms(0666));
        fs::permissions(m_folder.path(), fs::perms(folderPermissions));

        bool replaced = false;
        const wxString log = withoutPrivileges([this] { return replace("new"); }, replaced);
        EXPECT_TRUE(replaced) << std::oct << folderPermissions;
        EXPECT_EQ(log, "");
        EXPECT_EQ(read(), "new");
        EXPECT_EQ(fs::status(fileName).permissions(), fs::perms(0666));
        struct stat status;
        ASSERT_EQ(stat(fileName, &status), 0);
        EXPECT_EQ(status.st_uid, 0u);
        EXPECT_EQ(status.st_gid, 0u);
        EXPECT_EQ(contentOf(m_folder), std::set<std::string>{fileName});
    }
}

// The file replaced stays the file that its owner and its other names know: the test's own
// user, root in CI, replaces a file of "nobody" in nobody's folder, or a file with a second
// name, and nobody writes it again afterwards.
struct OwnerCase
{
    const char* name;
    bool ofNobody;
    bool secondName;
};

void PrintTo(const OwnerCase& row, std::ostream* out)
{
    *out << row.name;
}

class ReplaceKeepsTheFile : public ReplaceContent, public testing::WithParamInterface<OwnerCase>
{
};

const OwnerCase ownerCases[] = {
    {"FileOfAnotherUser", true, false},
    {"FileWithASecondName", false, true},
    {"FileOfAnotherUserWithASecondName", true, true},
};

struct stat statusOf(const char* path)
{
    struct stat status = {};
    EXPECT_EQ(stat(path, &status), 0) << path;
    return status;
}

TEST_P(ReplaceKeepsTheFile, OwnerGroupPermissionsAndEveryNameStay)
{
    const OwnerCase& row = GetParam();
    if (row.ofNobody && geteuid() != 0)
        GTEST_SKIP() << "needs root to give a file to another user";
    m_folder.write(fileName, "old");
    fs::permissions(fileName, fs::perms(0640));
    if (row.ofNobody) {
        ASSERT_EQ(chown(fileName, nobody, nogroup), 0);
        ASSERT_EQ(chown(m_folder.path().c_str(), nobody, nogroup), 0);
    }
    if (row.secondName)
        fs::create_hard_link(fileName, "saved.sh");
    const struct stat before = statusOf(fileName);
    const std::set<std::string> names = contentOf(m_folder);
    PlainLog log;

    EXPECT_TRUE(replace("new"));
    EXPECT_EQ(log.text(), "");
    EXPECT_EQ(read(), "new");
    const struct stat after = statusOf(fileName);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (row.secondName) {
        EXPECT_EQ(read("saved.sh"), "new");
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
    }
    EXPECT_EQ(contentOf(m_folder), names);

    if (row.ofNobody) {
        bool replaced = false;
        const wxString nobodysLog =
            withoutPrivileges([this] { return replace("again"); }, replaced);
        EXPECT_TRUE(replaced);
        EXPECT_EQ(nobodysLog, "");
        EXPECT_EQ(read(), "again");
        EXPECT_EQ(statusOf(fileName).st_uid, nobody);
        EXPECT_EQ(contentOf(m_folder), names);
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, ReplaceKeepsTheFile, testing::ValuesIn(ownerCases),
                         [](const auto& info) { return info.param.name; });

// Sets the C library's locale for its lifetime.
class ScopedLocale
{
public:
    explicit ScopedLocale(const char* name) : m_previous(std::setlocale(LC_ALL, nullptr))
    {
        EXPECT_TRUE(std::setlocale(LC_ALL, name)) << name;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    std::string m_previous;
};

// A folder named with a Latin-1 byte, which is neither UTF-8 nor ASCII: the link into it is
// followed to the file whatever character set the C library uses.
TEST_F(ReplaceContent, ALinkIntoAFolderWhoseNameIsInNoCharacterSetIsFollowed)
{
    const std::string folder = "r\xe9sum\xe9";
    const std::string target = folder + "/real.sh";
    m_folder.write(target, "old");
    fs::create_symlink(target, fileName);

    for (const char* locale : {"C.UTF-8", "C"}) {
        const std::string content = std::string("#!/bin/sh\r\nquorvane.exe ") + locale;
        PlainLog log;
        {
            ScopedLocale scoped(locale);
            EXPECT_TRUE(replace(content)) << locale;
        }
        EXPECT_EQ(log.text(), "") << locale;
        EXPECT_EQ(read(target), content) << locale;
        EXPECT_EQ(fs::read_symlink(fileName), target) << locale;
        EXPECT_EQ(contentOf(m_folder), (std::set<std::string>{fileName, folder, target}));
    }
}

// A new file that does not get the name goes with the object: over a folder, and without
// replacing over a file, which keeps its content.
TEST_F(ReplaceContent, ANewFileThatDoesNotGetTheNameIsRemoved)
{
    m_folder.write("folder/inside", "kept");
    m_folder.write("existing", "kept");
    const struct
    {
        const char* path;
        bool replacing;
        int error;
    } cases[] = {
        {"folder", true, EISDIR},
        {"existing", false, EEXIST},
    };
    for (const auto& row : cases) {
        FileReplacer replacement(std::string(row.path), 0666);
        ASSERT_TRUE(replacement.IsOpened()) << row.path;
        EXPECT_TRUE(replacement.Write("new", 3) && replacement.Close());
        EXPECT_FALSE(row.replacing ? replacement.Commit() : replacement.CommitNew()) << row.path;
        EXPECT_EQ(replacement.GetLastError(), row.error) << row.path;
    }
    EXPECT_EQ(read("folder/inside"), "kept");
    EXPECT_EQ(read("existing"), "kept");
    EXPECT_EQ(contentOf(m_folder), (std::set<std::string>{"existing", "folder", "folder/inside"}));
}

} // namespace
