// Digest throughput of MD5 on a buffer and on a file, beside the system's md5sum on that file.
#include "md5.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// 268435456 bytes: a multiple of four, as randomData needs, and small enough for the 32-bit length
// that digestOfBuffer passes.
constexpr std::size_t dataSize = std::size_t(256) << 20;
constexpr int rounds = 5;

// Fills the buffer four bytes at a time from a fixed seed, so each run digests the same data. A
// size that is no multiple of four would make the last step write past the end.
std::vector<unsigned char> randomData()
{
    std::vector<unsigned char> data(dataSize);
    std::mt19937 generator(42);
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::uint32_t word = generator();
        std::copy_n(reinterpret_cast<const unsigned char*>(&word), 4, data.begin() + i);
    }
    return data;
}

// Takes over the array that hex_digest returns and frees it once the text has been copied into the
// string. The digest must be complete by then.
std::string hexOf(const MD5& md5)
{
    std::unique_ptr<char[]> text(md5.hex_digest());
    return text.get();
}

std::string digestOfBuffer(const std::vector<unsigned char>& data)
{
    MD5 md5;
    md5.update(data.data(), static_cast<std::uint32_t>(data.size()));
    // Completes the digest, so it comes after the last update and before the hex text is asked
    // for.
    md5.finalize();
    return hexOf(md5);
}

// The constructor does the whole digest here, with no separate update or finalize. A failure to
// open returns a message in place of the digest, which then fails the comparison in main.
std::string digestOfFile(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "cannot open " + path;
    return hexOf(MD5(file));
}

// The digest that md5sum prints for the file, read from its output.
std::string md5sumOf(const std::string& path)
{
    int output[2];
    // Close-on-exec keeps the child from inheriting either end of the pipe. Its standard output is
    // a duplicate made by dup2, which does not carry the flag and so stays open.
    if (pipe2(output, O_CLOEXEC) != 0)
        return "cannot make a pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    // argv needs pointers to writable characters, which string literals do not give.
    std::string program = "md5sum", separator = "--", file = path;
    char* argv[] = {program.data(), separator.data(), file.data(), nullptr};
    pid_t child;
    int spawned = posix_spawnp(&child, "md5sum", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent holds a write end, the read loop below would wait for ever instead of
    // seeing the end of the output.
    close(output[1]);

    std::string printed;
    char chunk[256];
    ssize_t length;
    // Reads to the end before waiting, so the child cannot be stuck on a full pipe while the
    // parent waits for it.
    while ((length = read(output[0], chunk, sizeof chunk)) > 0)
        printed.append(chunk, length);
    close(output[0]);
    int status = 0;
    // child is set only by a successful spawn, so that test comes first.
    if (spawned != 0 || waitpid(child, &status, 0) != child || status != 0)
        return "md5sum failed";
    // An MD5 digest is 16 bytes, hence 32 hex digits at the head of the line; the file name
    // follows them.
    return printed.substr(0, 32);
}

struct Contender
{
    Contender(const char* name, std::function<std::string()> run) : name(name), run(run) {}

    const char* name;
    std::function<std::string()> run;
    double bestSeconds = 1e9;
    std::string digest;
};

// Keeps the shortest time but the latest digest, so the comparison in main concerns the last
// round.
void timeOnce(Contender& contender)
{
    auto start = std::chrono::steady_clock::now();
    contender.digest = contender.run();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    contender.bestSeconds = std::min(contender.bestSeconds, elapsed.count());
}

// A best time of 0.5 s gives 268435456 / 0.5 / 1e6, about 536.9 MB/s.
double megabytesPerSecond(const Contender& contender)
{
    return dataSize / contender.bestSeconds / 1e6;
}

} // namespace

int main()
{
    std::vector<unsigned char> data = randomData();
    std::string path = (std::filesystem::temp_directory_path() / "bench_md5-XXXXXX").string();
    // mkstemp replaces the six X characters inside path itself, so from here on path names the
    // real file.
    int descriptor = mkstemp(path.data());
    if (descriptor < 0 || write(descriptor, data.data(), data.size()) != ssize_t(data.size())) {
        std::perror("cannot write the data file");
        return 1;
    }
    close(descriptor);

    // The lambdas hold data and path by reference; both outlive the array.
    Contender contenders[] = {
        {"MD5 update(bytes), 256 MiB buffer", [&] { return digestOfBuffer(data); }},
        {"MD5 update(FILE*), 256 MiB file", [&] { return digestOfFile(path); }},
        {"md5sum, same file", [&] { return md5sumOf(path); }},
    };
    // Interleaved, so that a slow moment of the machine does not favour one of them.
    for (int round = 0; round < rounds; ++round)
        for (Contender& contender : contenders)
            timeOnce(contender);
    unlink(path.c_str());

    // The index follows the order above: md5sum is the yardstick for both the speed and the
    // digest.
    const Contender& md5sum = contenders[2];
    std::printf("best of %d runs, MB = 10^6 bytes\n", rounds);
    bool agree = true;
    for (const Contender& contender : contenders) {
        std::printf(
            "%-36s %8.1f MB/s  %.2f x md5sum  %s\n", contender.name, megabytesPerSecond(contender),
            megabytesPerSecond(contender) / megabytesPerSecond(md5sum), contender.digest.c_str());
        agree = agree && contender.digest == md5sum.digest;
    }
    if (!agree) {
        std::printf("the digests differ\n");
        return 1;
    }
    return 0;
}
