// Time of the installation copy of the fourteen Tarnhollow files (about 40 MiB), beside cp of
// the same files and beside a bare loop of 4096-byte read and write calls, in the same run.
#include "FilelistChecker.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Each contender keeps its fastest round, so more rounds make it likelier that one of them ran
// undisturbed.
constexpr int rounds = 15;

// Sizes in KiB, in list order; a few odd bytes keep them off the buffer's boundaries.
const std::size_t sizesInKiB[] = {6144, 4096, 512,  8192, 768,  3,    5120,
                                  3,    3,    4608, 4608, 2560, 2560, 1843};

// Walks the list up to its terminating entry, whose fileName is null, and keeps that order.
// writeSourceFiles relies on the order to pair the names with sizesInKiB.
std::vector<std::string> fileNames()
{
    std::vector<std::string> names;
    for (const FilelistItem* item = gameFilesToCopy; item->fileName; ++item)
        names.push_back(wxString(item->fileName).ToStdString());
    return names;
}

const std::vector<std::string> names = fileNames();

// Fills the source tree and returns its size in bytes. The fixed seed gives the same contents in
// each run of the benchmark, and sizesInKiB needs an entry for each name.
std::size_t writeSourceFiles(const fs::path& folder)
{
    std::mt19937 generator(7);
    std::size_t total = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // File 0 gets 6144 * 1024 = 6291456 bytes; file 5 gets 3 * 1024 + 17 * 5 = 3157.
        std::string bytes(sizesInKiB[i] * 1024 + 17 * i, '\0');
        for (char& byte : bytes)
            byte = static_cast<char>(generator());
        // An output stream creates no folders, so the folder part of the name has to exist first.
        fs::create_directories((folder / names[i]).parent_path());
        // The temporary stream is flushed and closed at the end of this statement, before anything
        // reads the file.
        std::ofstream(folder / names[i], std::ios::binary) << bytes;
        total += bytes.size();
    }
    return total;
}

// Runs a program found through PATH and waits for it; true means that it started and exited with
// code 0. The arguments come by value because argv points into these strings, which must stay
// alive and writable until the spawn.
bool run(std::vector<std::string> arguments)
{
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child;
    int status = 0;
    // The && order matters: child has no value to wait for unless the spawn succeeded.
    return posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && status == 0;
}

// Starts one cp for each folder, because -t takes a single target. A name goes to the folder that
// it begins with, so the cost of two process starts is part of the time measured.
bool copyWithCp(const fs::path& source, const fs::path& destination)
{
    for (const char* folder : {"data", "sound"}) {
        std::vector<std::string> arguments = {"cp", "-t", (destination / folder).string(), "--"};
        for (const std::string& name : names)
            if (name.rfind(folder, 0) == 0)
                arguments.push_back((source / name).string());
        if (!run(arguments))
            return false;
    }
    return true;
}

// The yardstick: one read and one write for each 4096 bytes. A file of 3157 bytes takes one read
// that returns 3157, one write, and a second read that returns 0 and ends the loop.
bool copyWithBareLoop(const fs::path& source, const fs::path& destination)
{
    char buffer[4096];
    for (const std::string& name : names) {
        const int in = open((source / name).c_str(), O_RDONLY);
        const int out = open((destination / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0)
            return false;
        for (ssize_t count; (count = read(in, buffer, sizeof buffer)) > 0;)
            if (write(out, buffer, count) != count)
                return false;
        if (close(in) != 0 || close(out) != 0)
            return false;
    }
    return true;
}

// copyList takes the destination before the source, the reverse of the order used here. The same
// list serves for both sides, so the files keep their relative names.
bool copyWithChecker(const fs::path& source, const fs::path& destination)
{
    FilelistChecker checker;
    return checker.copyList(destination.wstring().c_str(), gameFilesToCopy,
                            source.wstring().c_str(), gameFilesToCopy);
}

// Compares byte by byte. The form of std::equal with both ends also finds a difference in length,
// so a cut-off copy does not pass as a match.
bool sameFiles(const fs::path& source, const fs::path& destination)
{
    for (const std::string& name : names) {
        std::ifstream a(source / name, std::ios::binary), b(destination / name, std::ios::binary);
        if (!std::equal(std::istreambuf_iterator<char>(a), {}, std::istreambuf_iterator<char>(b),
                        {}))
            return false;
    }
    return true;
}

// Removing a file that does not exist is no error, which lets the first round call this on empty
// folders. The folders themselves stay.
void removeCopies(const fs::path& destination)
{
    for (const std::string& name : names)
        fs::remove(destination / name);
}

struct Contender
{
    const char* name;
    std::function<bool(const fs::path&, const fs::path&)> copy;
    // Far above any real time, so the first round replaces it.
    double bestSeconds = 1e9;
    bool correct = true;
};

} // namespace

int main()
{
    // The process id keeps two benchmarks running at once out of each other's files.
    const fs::path root = fs::temp_directory_path() / ("bench_copy-" + std::to_string(getpid()));
    const fs::path source = root / "tarnhollow", destination = root / "game";
    const std::size_t total = writeSourceFiles(source);
    // Neither cp -t nor open creates a missing folder, so both must exist before the first round.
    fs::create_directories(destination / "data");
    fs::create_directories(destination / "sound");

    Contender contenders[] = {
        {"copyList (FilelistChecker)", copyWithChecker},
        {"cp, same files", copyWithCp},
        {"bare 4096-byte read/write loop", copyWithBareLoop},
    };
    // Interleaved, so that a slow moment of the machine does not favour one of them; each run
    // writes new files, as an installation into a fresh game folder does.
    for (int round = 0; round < rounds; ++round)
        for (Contender& contender : contenders) {
            // The old copies go before the clock starts, and the comparison below runs after it
            // stops, so neither counts as copying time.
            removeCopies(destination);
            const auto start = std::chrono::steady_clock::now();
            const bool copied = contender.copy(source, destination);
            const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
            contender.bestSeconds = std::min(contender.bestSeconds, elapsed.count());
            // One bad round marks the contender for good, since the old value is part of the
            // conjunction.
            contender.correct = contender.correct && copied && sameFiles(source, destination);
        }
    fs::remove_all(root);

    // These indices follow the order of the contenders array above.
    const Contender& bare = contenders[2];
    const Contender& cp = contenders[1];
    // With fourteen names the total is 41020 KiB and 1547 odd bytes, printed as 40.1 MiB.
    std::printf("%zu files, %.1f MiB in all; best of %d runs\n", names.size(), total / 1048576.0,
                rounds);
    bool correct = true;
    for (const Contender& contender : contenders) {
        std::printf("%-32s %8.2f ms  %5.2f x bare loop  %5.2f x cp%s\n", contender.name,
                    contender.bestSeconds * 1e3, contender.bestSeconds / bare.bestSeconds,
                    contender.bestSeconds / cp.bestSeconds,
                    contender.correct ? "" : "  COPIES DIFFER");
        correct = correct && contender.correct;
    }
    return correct ? 0 : 1;
}
