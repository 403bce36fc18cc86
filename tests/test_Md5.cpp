/*
 * Feeds the MD5 class from memory, C files and C++ streams and compares its hex digests with fixed
 * values or with what the system's md5sum prints. An object normally goes through update calls,
 * then one finalize, and only then gives its digest; the constructors that take a file or a stream
 * do the whole round themselves. The misuse and failure tests leave that path, compare the
 * exception's text through refusalOf, and then read a digest to show that the refused call changed
 * nothing. Random inputs come from generators with fixed seeds, so a failing length fails again on
 * the next run.
 */
#include "TempFolder.h"
#include "md5.h"

#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. md5sumOf passes it on so that the child runs in
// the same environment.
extern char** environ;

namespace {

// Only changes the pointer's type. Nothing is copied or terminated, so callers pass the length
// separately and keep the text alive during the call.
const unsigned char* bytesOf(std::string_view text)
{
    return reinterpret_cast<const unsigned char*>(text.data());
}

std::string hexOf(const MD5& md5)
{
    // hex_digest hands over an array that the caller must release, and the array form of
    // unique_ptr does so with delete[].
    std::unique_ptr<char[]> text(md5.hex_digest());
    return text.get();
}

// The last piece may be shorter, as substr stops at the end: 1000 bytes in pieces of 64 make 15
// full pieces and one of 40. A pieceLength of zero would loop forever on input that is not empty,
// and empty input makes no update call.
std::string digestInPieces(std::string_view bytes, std::size_t pieceLength)
{
    MD5 md5;
    for (std::size_t at = 0; at < bytes.size(); at += pieceLength) {
        std::string_view piece = bytes.substr(at, pieceLength);
        md5.update(bytesOf(piece), piece.size());
    }
    md5.finalize();
    return hexOf(md5);
}

std::string digestOf(std::string_view bytes)
{
    MD5 md5;
    md5.update(bytesOf(bytes), bytes.size());
    md5.finalize();
    return hexOf(md5);
}

std::string randomBytes(std::size_t length, std::mt19937& generator)
{
    // The distribution is over int because the standard does not allow character types here.
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(length, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(generator));
    return bytes;
}

// What the system's md5sum prints for the pieces written one after the other to its input.
std::string md5sumOf(std::initializer_list<std::string_view> pieces)
{
    // O_CLOEXEC keeps the child from inheriting the write end of its own input, which would leave
    // md5sum waiting for an end that never comes. The copies made by dup2 do not carry the flag,
    // so its standard input and output stay open.
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0)
        return "cannot make pipes";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    char program[] = "md5sum";
    char* argv[] = {program, nullptr};
    pid_t child;
    int spawned = posix_spawnp(&child, program, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up the child's ends. With output[1] still open here, the read loop below
    // would never see the end of the output.
    close(input[0]);
    close(output[1]);

    for (std::string_view piece : pieces)
        while (spawned == 0 && !piece.empty()) {
            // A pipe may take only part of a piece, so the rest is offered again. An interrupted
            // write returns -1 and removes nothing, which repeats the same bytes.
            ssize_t written = write(input[1], piece.data(), piece.size());
            if (written < 0 && errno != EINTR)
                break;
            piece.remove_prefix(written > 0 ? written : 0);
        }
    // Closing the pipe is what ends md5sum's input. It must come before the reading, since md5sum
    // prints only once it has seen the end.
    close(input[1]);

    std::string printed;
    char chunk[256];
    ssize_t length;
    while ((length = read(output[0], chunk, sizeof chunk)) > 0)
        printed.append(chunk, length);
    close(output[0]);
    int status = 0;
    // spawned is tested first because child has no value when the spawn failed. A status of zero
    // means a normal exit with code 0.
    if (spawned != 0 || waitpid(child, &status, 0) != child || status != 0)
        return "md5sum failed";
    // The printed line goes on with a file name after the digest, whose 16 bytes take 32 hex
    // digits.
    return printed.substr(0, 32);
}

// Turns the outcome of a call into text, so that one comparison checks both that it threw and what
// it said. Exceptions not derived from std::runtime_error pass through and fail the test.
std::string refusalOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "nothing thrown";
}

bool isOpen(int descriptor)
{
    // F_GETFD fails on a closed descriptor. The system reuses descriptor numbers, so the answer is
    // meaningful only if nothing else was opened since the close.
    return fcntl(descriptor, F_GETFD) != -1;
}

const char* const abcDigest = "900150983cd24fb0d6963f7d28e17f72";

MD5 finishedDigestOfAbc()
{
    MD5 md5;
    md5.update(bytesOf("abc"), 3);
    md5.finalize();
    return md5;
}

} // namespace

TEST(Md5, DigestsOfTheRfcTestSuite)
{
    const struct
    {
        const char* input;
        const char* digest;
    } suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& test : suite) {
        SCOPED_TRACE(test.input);
        EXPECT_EQ(digestOf(test.input), test.digest);
    }
}

TEST(Md5, RawDigestHoldsTheBytesThatTheHexDigestSpells)
{
    const unsigned char expected[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                        0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    MD5 md5 = finishedDigestOfAbc();
    std::unique_ptr<unsigned char[]> raw(md5.raw_digest());
    EXPECT_TRUE(std::equal(expected, expected + 16, raw.get()));
}

TEST(Md5, PieceSizesDoNotChangeTheDigest)
{
    std::mt19937 generator(11);
    std::string bytes = randomBytes(1000, generator);
    std::string reference = md5sumOf({bytes});
    // One byte at a time, just under, at and just over the 64-byte block, then everything at once.
    // With 63, the second piece has to fill the last byte of the first block and carry 62 bytes
    // over.
    for (std::size_t pieceLength : {1, 63, 64, 65, 1000}) {
        SCOPED_TRACE(pieceLength);
        EXPECT_EQ(digestInPieces(bytes, pieceLength), reference);
    }
}

TEST(Md5, ZeroLengthUpdateChangesNothing)
{
    MD5 md5;
    md5.update(bytesOf("message"), 7);
    // The pointer leads to real text, so only the length of zero can keep it out of the digest.
    md5.update(bytesOf("ignored"), 0);
    md5.update(bytesOf(" digest"), 7);
    md5.finalize();
    EXPECT_EQ(hexOf(md5), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5, StreamOutputWritesExactlyTheHexDigits)
{
    std::ostringstream out;
    // The bar shows that the operator adds no line break or padding and returns the stream for
    // chaining.
    out << finishedDigestOfAbc() << "|";
    EXPECT_EQ(out.str(), std::string(abcDigest) + "|");
}

TEST(Md5Misuse, UpdatingAFinishedDigestIsRefusedAndKeepsIt)
{
    const std::string refused = "MD5::update:  Can't update a finalized digest!";
    MD5 md5 = finishedDigestOfAbc();
    EXPECT_EQ(refusalOf([&] { md5.update(bytesOf("d"), 1); }), refused);
    // On a finished digest even a call that would add nothing is refused, unlike an empty file or
    // an exhausted stream.
    EXPECT_EQ(refusalOf([&] { md5.update(bytesOf("d"), 0); }), refused);
    // The stream needs a byte to read, because one with nothing left is not refused.
    std::istringstream stream("d");
    EXPECT_EQ(refusalOf([&] { md5.update(stream); }), refused);
    EXPECT_EQ(hexOf(md5), abcDigest);
}

TEST(Md5Misuse, FinalizingTwiceIsRefusedAndKeepsTheDigest)
{
    MD5 md5 = finishedDigestOfAbc();
    EXPECT_EQ(refusalOf([&] { md5.finalize(); }), "MD5::finalize:  Already finalized this digest!");
    EXPECT_EQ(hexOf(md5), abcDigest);
}

TEST(Md5Misuse, AskingForTheDigestTooEarlyIsRefusedAndInputGoesOn)
{
    MD5 md5;
    md5.update(bytesOf("ab"), 2);
    EXPECT_EQ(refusalOf([&] { std::unique_ptr<unsigned char[]> raw(md5.raw_digest()); }),
              "MD5::raw_digest:  Can't get digest if you haven't finalized it!");
    EXPECT_EQ(refusalOf([&] { std::unique_ptr<char[]> text(md5.hex_digest()); }),
              "MD5::hex_digest:  Can't get digest if you haven't finalized it!");
    // The operator gets its text from hex_digest, so it fails with that method's message and
    // before a character reaches the stream.
    std::ostringstream out;
    EXPECT_EQ(refusalOf([&] { out << md5; }),
              "MD5::hex_digest:  Can't get digest if you haven't finalized it!");
    EXPECT_EQ(out.str(), "");

    // The early requests must not have disturbed the running state: "ab" and this "c" still give
    // the digest of "abc".
    md5.update(bytesOf("c"), 1);
    md5.finalize();
    EXPECT_EQ(hexOf(md5), abcDigest);
}

class Md5File : public testing::Test
{
protected:
    // Gives null if the file cannot be opened. The caller owns the result until an MD5 object has
    // read it to the end and closed it.
    std::FILE* openWith(const std::string& bytes)
    {
        m_folder.write("input", bytes);
        return std::fopen(m_folder.pathOf("input").c_str(), "rb");
    }

    TempFolder m_folder;
    std::mt19937 m_generator{5};
};

TEST_F(Md5File, ConstructorDigestsTheRestOfTheFileAndClosesIt)
{
    std::string rest = randomBytes(3000, m_generator);
    std::FILE* file = openWith("skip" + rest);
    ASSERT_NE(file, nullptr);
    char skipped[4];
    // stdio may have buffered more than these four bytes, so the rest has to be read through the
    // same FILE and not through its descriptor.
    ASSERT_EQ(std::fread(skipped, 1, 4, file), 4u);
    // Taken now, because the constructor closes the file and the pointer is not usable afterwards.
    int descriptor = fileno(file);

    MD5 md5(file);
    EXPECT_EQ(hexOf(md5), digestOf(rest));
    EXPECT_FALSE(isOpen(descriptor));
}

TEST_F(Md5File, AFinishedDigestRefusesAFileAndLeavesItOpenForTheCaller)
{
    MD5 md5 = finishedDigestOfAbc();
    std::FILE* file = openWith("d");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(refusalOf([&] { md5.update(file); }),
              "MD5::update:  Can't update a finalized digest!");
    // A refusal leaves ownership with the caller, who can still use the file and has to close it.
    EXPECT_TRUE(isOpen(fileno(file)));
    std::fclose(file);
    EXPECT_EQ(hexOf(md5), abcDigest);
}

TEST_F(Md5File, AnEmptyFileAddsNothingEvenToAFinishedDigest)
{
    MD5 md5 = finishedDigestOfAbc();
    std::FILE* file = openWith("");
    ASSERT_NE(file, nullptr);
    int descriptor = fileno(file);
    // The refusal comes with the first piece of data, so a file without data never meets it and is
    // closed as usual.
    EXPECT_NO_THROW(md5.update(file));
    EXPECT_FALSE(isOpen(descriptor));
    EXPECT_EQ(hexOf(md5), abcDigest);
}

// A file that gives its bytes and then fails where the end should be, as a disk that goes away.
struct FailingSource
{
    std::string bytes;
    std::size_t at = 0;
    bool closed = false;

    std::FILE* open()
    {
        // The callbacks are plain function pointers, so the lambdas capture nothing and reach the
        // object through the cookie. The object must therefore stay in place until the file is
        // closed.
        cookie_io_functions_t functions{};
        functions.read = [](void* cookie, char* buffer, std::size_t size) -> ssize_t {
            auto source = static_cast<FailingSource*>(cookie);
            const std::size_t length = std::min(size, source->bytes.size() - source->at);
            if (length == 0) {
                // Returning 0 would mean a regular end of file. Only -1 makes stdio set the error
                // flag that tells the two apart.
                errno = EIO;
                return -1;
            }
            source->bytes.copy(buffer, length, source->at);
            source->at += length;
            return static_cast<ssize_t>(length);
        };
        functions.close = [](void* cookie) {
            // A cookie stream has no descriptor for isOpen to ask about, so the close is recorded
            // here.
            static_cast<FailingSource*>(cookie)->closed = true;
            return 0;
        };
        return fopencookie(this, "rb", functions);
    }
};

TEST_F(Md5File, ANullFileIsRefused)
{
    EXPECT_EQ(refusalOf([] { MD5 md5(static_cast<std::FILE*>(nullptr)); }),
              "MD5::update:  Can't read from a null file!");
    MD5 md5;
    EXPECT_EQ(refusalOf([&] { md5.update(static_cast<std::FILE*>(nullptr)); }),
              "MD5::update:  Can't read from a null file!");
    md5.update(bytesOf("abc"), 3);
    md5.finalize();
    EXPECT_EQ(hexOf(md5), abcDigest);
}

TEST_F(Md5File, AReadErrorIsRefusedInsteadOfTakenAsTheEnd)
{
    const std::function<void(std::FILE*)> readers[] = {
        [](std::FILE* file) { MD5 md5(file); },
        [](std::FILE* file) {
            MD5 md5;
            md5.update(file);
        },
    };
    for (const auto& read : readers) {
        FailingSource source{randomBytes(3000, m_generator)};
        std::FILE* file = source.open();
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(refusalOf([&] { read(file); }),
                  "MD5::update:  Can't read to the end of the file!");
        // After a read error the file is closed all the same, unlike after the refusal by a
        // finished digest.
        EXPECT_TRUE(source.closed);
    }
}

TEST_F(Md5File, AFileThatFailsPartWayLeavesTheDigestAsBefore)
{
    FailingSource source{randomBytes(3000, m_generator)};
    std::FILE* file = source.open();
    ASSERT_NE(file, nullptr);
    MD5 md5;
    md5.update(bytesOf("abc"), 3);
    EXPECT_EQ(refusalOf([&] { md5.update(file); }),
              "MD5::update:  Can't read to the end of the file!");
    // All 3000 bytes were handed out before the failure, so the digest of "abc" below means that
    // they were dropped and not that they were never read.
    ASSERT_EQ(source.at, source.bytes.size());
    md5.finalize();
    EXPECT_EQ(hexOf(md5), abcDigest);
}

// Gives its bytes once, then its source fails, which the stream takes as badbit.
class FailingBuffer : public std::streambuf
{
public:
    explicit FailingBuffer(std::string bytes) : m_bytes(std::move(bytes)) {}

protected:
    // The stream calls this when its get area is used up: the first call offers all the bytes, the
    // second throws. The bytes must not be empty, because front() is returned.
    int_type underflow() override
    {
        if (m_given)
            throw std::runtime_error("the source went away");
        m_given = true;
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
        return traits_type::to_int_type(m_bytes.front());
    }

private:
    std::string m_bytes;
    bool m_given = false;
};

TEST(Md5Stream, AStreamThatFailsIsRefusedInsteadOfTakenAsTheEnd)
{
    const std::function<void(std::istream&)> readers[] = {
        [](std::istream& stream) { MD5 md5(stream); },
        [](std::istream& stream) {
            MD5 md5;
            md5.update(stream);
        },
    };
    std::mt19937 generator(17);
    for (const auto& read : readers) {
        FailingBuffer source(randomBytes(3000, generator));
        std::istream failing(&source);
        EXPECT_EQ(refusalOf([&] { read(failing); }),
                  "MD5::update:  Can't read to the end of the stream!");
    }
}

// Whether the stream reports its failure through its state or, when asked to, by rethrowing
// what its source threw, the pieces read before it are not in the digest.
TEST(Md5Stream, AStreamThatFailsPartWayLeavesTheDigestAsBefore)
{
    const struct
    {
        std::ios::iostate exceptions;
        const char* refusal;
    } cases[] = {
        {std::ios::goodbit, "MD5::update:  Can't read to the end of the stream!"},
        {std::ios::badbit, "the source went away"},
    };
    std::mt19937 generator(19);
    for (const auto& test : cases) {
        SCOPED_TRACE(test.refusal);
        FailingBuffer source(randomBytes(3000, generator));
        std::istream failing(&source);
        // With badbit in the mask the stream rethrows the source's own exception, and with
        // goodbit, an empty mask, it only records the state. The mask is set before the first
        // read, while no error bit is up.
        failing.exceptions(test.exceptions);
        MD5 md5;
        md5.update(bytesOf("abc"), 3);
        EXPECT_EQ(refusalOf([&] { md5.update(failing); }), test.refusal);
        md5.finalize();
        EXPECT_EQ(hexOf(md5), abcDigest);
    }
}

TEST(Md5Stream, AStreamThatFailedBeforeAddsNothingAndIsNoRefusal)
{
    for (std::ios::iostate failure : {std::ios::failbit, std::ios::badbit}) {
        SCOPED_TRACE(failure);
        std::istringstream stream("unread");
        stream.setstate(failure);

        MD5 md5;
        md5.update(bytesOf("abc"), 3);
        EXPECT_NO_THROW(md5.update(stream));
        md5.finalize();
        EXPECT_EQ(hexOf(md5), abcDigest);
        // The digest is finished by now, yet nothing is read from the stream and so nothing is
        // refused.
        EXPECT_NO_THROW(md5.update(stream));
        EXPECT_EQ(hexOf(md5), abcDigest);
        // An attempt to read would have added bits to the state, such as failbit after badbit.
        EXPECT_EQ(stream.rdstate(), failure);
    }
}

TEST(Md5Stream, ConstructorReadsTheStreamToItsEnd)
{
    std::mt19937 generator(7);
    // Around the size of one read: a length that is a multiple of it ends with an empty read.
    for (std::size_t length : {0, 1000, 2048, 3000}) {
        SCOPED_TRACE(length);
        std::string bytes = randomBytes(length, generator);
        std::istringstream stream(bytes);
        MD5 md5(static_cast<std::istream&>(stream));
        EXPECT_EQ(hexOf(md5), digestOf(bytes));
        EXPECT_TRUE(stream.eof());
    }
}

TEST(Md5Stream, ConstructorLeavesAFileStreamOpenAtItsEnd)
{
    TempFolder folder;
    std::mt19937 generator(3);
    std::string bytes = randomBytes(5000, generator);
    folder.write("input", bytes);
    std::ifstream stream(folder.pathOf("input"), std::ios::binary);

    // Unlike a FILE, a stream stays the caller's and is left open.
    MD5 md5(stream);
    EXPECT_EQ(hexOf(md5), digestOf(bytes));
    EXPECT_TRUE(stream.is_open());
    EXPECT_TRUE(stream.eof());
}

TEST(Md5Stream, AStreamAlreadyAtItsEndAddsNothing)
{
    std::istringstream stream("unread");
    // The largest streamsize means no limit, so this runs to the end and sets eofbit without
    // failbit.
    stream.ignore(std::numeric_limits<std::streamsize>::max());
    ASSERT_TRUE(stream.eof());

    MD5 md5;
    md5.update(bytesOf("abc"), 3);
    md5.update(stream);
    md5.finalize();
    EXPECT_EQ(hexOf(md5), abcDigest);
    EXPECT_NO_THROW(md5.update(stream));
}

TEST(Md5AgainstMd5sum, RandomInputsOfManyLengths)
{
    // Padding takes one byte and the length eight: 55 bytes into a block make 55 + 1 + 8 = 64 and
    // still fit, while 56 make 65 and do not. The lengths up to 200 cross this border in the first
    // three blocks, the others far behind it.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= 200; ++length)
        lengths.push_back(length);
    // The padding needs a block of its own from 56 bytes into a block on.
    for (std::size_t blocks : {7, 16, 17, 255, 1000})
        for (std::size_t offset : {54, 55, 56, 57, 63, 64, 65})
            lengths.push_back(blocks * 64 + offset);
    lengths.push_back(1000003);

    std::mt19937 generator(1321);
    // Starts at 1, since digestInPieces cannot advance with pieces of zero.
    std::uniform_int_distribution<std::size_t> pieceLength(1, 200);
    for (std::size_t length : lengths) {
        SCOPED_TRACE(length);
        std::string bytes = randomBytes(length, generator);
        std::string reference = md5sumOf({bytes});
        EXPECT_EQ(digestOf(bytes), reference);
        EXPECT_EQ(digestInPieces(bytes, pieceLength(generator)), reference);
    }
}

// Untouched anonymous pages all map the kernel's zero page, so this costs no memory.
class ZeroBytes
{
public:
    explicit ZeroBytes(std::size_t length)
        : m_length(length),
          m_data(mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))
    {
    }
    ~ZeroBytes() { munmap(m_data, m_length); }
    // The constructor does not report a failed mapping, so this has to be asked before view() is
    // used.
    bool valid() const { return m_data != MAP_FAILED; }
    std::string_view view() const { return {static_cast<const char*>(m_data), m_length}; }

private:
    std::size_t m_length;
    void* m_data;
};

// Beyond 2^32 bits the count's high word takes the carry, from one long update or many short.
TEST(Md5AgainstMd5sum, InputBeyondFourGigabitsCountsItsLength)
{
    std::mt19937 generator(29);
    std::string head = randomBytes(37, generator);
    // 2^29 bytes are 2^32 bits. With the 13 here and the 37 of the head the count is 2^32 + 400
    // bits, so the high word must be 1 and the low word 400. The head also puts the long update
    // off a block boundary.
    ZeroBytes zeros((std::size_t(1) << 29) + 13);
    ASSERT_TRUE(zeros.valid());
    std::string reference = md5sumOf({head, zeros.view()});

    MD5 oneUpdate;
    oneUpdate.update(bytesOf(head), head.size());
    // This one length is already beyond 32 bits when counted in bits, so its upper part must reach
    // the high word directly.
    oneUpdate.update(bytesOf(zeros.view()), zeros.view().size());
    oneUpdate.finalize();
    EXPECT_EQ(hexOf(oneUpdate), reference);

    MD5 manyUpdates;
    manyUpdates.update(bytesOf(head), head.size());
    // Eight pieces of 2^26 bytes and a last one of 13. Each full piece adds 2^29 bits, so with the
    // head's 296 the low word overflows in the eighth.
    for (std::size_t at = 0; at < zeros.view().size(); at += 1 << 26) {
        std::string_view piece = zeros.view().substr(at, 1 << 26);
        manyUpdates.update(bytesOf(piece), piece.size());
    }
    manyUpdates.finalize();
    EXPECT_EQ(hexOf(manyUpdates), reference);
}
