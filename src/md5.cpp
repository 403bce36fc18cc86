/*
 * Computes MD5 digests incrementally, so the input can arrive in pieces of any size. The update
 * overloads all end in the one for raw bytes, which counts the input in bits, buffers an
 * incomplete block and passes every full 64-byte block to transform, where it is folded into the
 * four state words. finalize pads the message, appends its bit count and writes the state out as
 * the digest. The order is fixed: updates are refused after finalize, and the digest getters are
 * refused before it. The constructors that take a source run the whole sequence themselves, while
 * the default one leaves updating and finalizing to the caller.
 */
#include "md5.h"

#include <algorithm>
#include <cassert>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::uint32_t blockSize = 64;
constexpr std::size_t pieceSize = 1024;

// The round functions in equivalent forms that keep the newest word b on a short path. The two
// halves of G share no bits, so adding them equals or-ing them, and the half without b can be
// added in early.
inline std::uint32_t F(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return z ^ (x & (y ^ z));
}
inline std::uint32_t G(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return (x & z) + (y & ~z);
}
inline std::uint32_t H(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return x ^ (y ^ z);
}
inline std::uint32_t I(std::uint32_t x, std::uint32_t y, std::uint32_t z)
{
    return y ^ (x | ~z);
}

inline std::uint32_t rotateLeft(std::uint32_t value, int shift)
{
    // The shift must stay within 1 to 31, because shifting a 32-bit value by 32 is undefined; the
    // rounds use 4 to 23. For example, 0x80000001 rotated by 4 gives 0x00000010 | 0x00000008 =
    // 0x00000018.
    return (value << shift) | (value >> (32 - shift));
}

template <std::uint32_t (*function)(std::uint32_t, std::uint32_t, std::uint32_t)>
inline void step(std::uint32_t& a, std::uint32_t b, std::uint32_t c, std::uint32_t d,
                 std::uint32_t word, int shift, std::uint32_t constant)
{
    // All sums wrap modulo 2^32, which the algorithm relies on. Only a changes; callers rotate the
    // argument order so that the word just written is the next step's b.
    a = b + rotateLeft(a + word + constant + function(b, c, d), shift);
}

// A read that is refused part-way leaves the digest as it was before the call.
template <typename Read> void restoringOnRefusal(MD5& md5, Read read)
{
    // The copy includes the counters and the buffered bytes as well as the state words, since
    // these must agree for later updates to continue correctly.
    const MD5 before = md5;
    try {
        read();
    } catch (...) {
        md5 = before;
        throw;
    }
}

} // namespace

MD5::MD5()
{
    init();
}

MD5::MD5(std::FILE* file)
{
    init();
    update(file);
    finalize();
}

MD5::MD5(std::istream& stream)
{
    init();
    update(stream);
    finalize();
}

// The cast selects the istream constructor; without it this one would delegate to itself.
MD5::MD5(std::ifstream& stream) : MD5(static_cast<std::istream&>(stream)) {}

void MD5::update(const unsigned char* input, std::uint32_t length)
{
    if (finalized)
        throw std::runtime_error("MD5::update:  Can't update a finalized digest!");

    // The number of bytes left in the buffer follows from the bit count, so it is not stored
    // separately. The low word is enough, as 2^32 bits is a whole number of blocks.
    std::uint32_t waiting = (count[0] >> 3) % blockSize;
    std::uint32_t bits = length << 3;
    count[0] += bits;
    // An unsigned sum smaller than one of its addends has wrapped, so a carry goes to the high
    // word. The three bits that length << 3 drops are added below: a length of 0x20000000 adds 0
    // to the low word and 1 to the high one.
    if (count[0] < bits)
        ++count[1];
    count[1] += length >> 29;

    std::uint32_t used = 0;
    // With 60 bytes waiting and 100 arriving, 4 complete the buffer, 64 are transformed straight
    // from the input and the last 32 go to the start of the buffer. An input too short to complete
    // the block is only appended.
    if (waiting > 0 && length >= blockSize - waiting) {
        used = blockSize - waiting;
        copy_bytes(buffer + waiting, input, used);
        transform(buffer);
        waiting = 0;
    }
    for (; length - used >= blockSize; used += blockSize)
        transform(input + used);
    copy_bytes(buffer + waiting, input + used, length - used);
}

// Takes over the file: it is closed once reading stops, at the end or on a read error, so the
// caller must not use it afterwards.
void MD5::update(std::FILE* file)
{
    if (!file)
        throw std::runtime_error("MD5::update:  Can't read from a null file!");
    restoringOnRefusal(*this, [&] {
        unsigned char piece[pieceSize];
        std::size_t length;
        while ((length = std::fread(piece, 1, sizeof piece, file)) > 0)
            update(piece, static_cast<std::uint32_t>(length));
        // fread returns 0 at the end of the file and on an error alike. The error flag tells them
        // apart and has to be read before fclose invalidates the file.
        const bool failed = std::ferror(file);
        std::fclose(file);
        if (failed)
            throw std::runtime_error("MD5::update:  Can't read to the end of the file!");
    });
}

void MD5::update(std::istream& stream)
{
    // A stream that has already failed or ended gives nothing to read, which is no refusal.
    if (!stream.good())
        return;
    restoringOnRefusal(*this, [&] {
        char piece[pieceSize];
        do {
            stream.read(piece, sizeof piece);
            // The last read usually comes up short, so gcount gives the bytes really delivered; a
            // count of 0 changes nothing.
            update(reinterpret_cast<const unsigned char*>(piece),
                   static_cast<std::uint32_t>(stream.gcount()));
        } while (stream.good());
        // A short last read sets the fail bit together with the end bit, so only the bad bit is
        // taken as an error.
        if (stream.bad())
            throw std::runtime_error("MD5::update:  Can't read to the end of the stream!");
    });
}

void MD5::update(std::ifstream& stream)
{
    update(static_cast<std::istream&>(stream));
}

void MD5::finalize()
{
    if (finalized)
        throw std::runtime_error("MD5::finalize:  Already finalized this digest!");

    static const unsigned char padding[blockSize] = {0x80};
    unsigned char bits[8];
    // The count is saved before padding, because the updates below add their own bytes to it.
    encode(bits, count, sizeof bits);
    std::uint32_t waiting = (count[0] >> 3) % blockSize;
    // Padding brings the block to 56 bytes, leaving 8 for the count. With 3 bytes waiting it is 53
    // long; with 56 waiting it is 64, spilling into a further block, since at least the 0x80 byte
    // must be added.
    std::uint32_t padLength = waiting < 56 ? 56 - waiting : 56 + blockSize - waiting;
    update(padding, padLength);
    update(bits, sizeof bits);

    encode(digest, state, sizeof digest);
    set_bytes(buffer, 0, sizeof buffer);
    // Set last, since the padding itself goes through update, which refuses a finalized digest.
    finalized = true;
}

// Returns a new array without a terminator, which the caller must free with delete[].
unsigned char* MD5::raw_digest() const
{
    if (!finalized)
        throw std::runtime_error("MD5::raw_digest:  Can't get digest if you haven't finalized it!");
    auto bytes = new unsigned char[sizeof digest];
    copy_bytes(bytes, digest, sizeof digest);
    return bytes;
}

char* MD5::hex_digest() const
{
    if (!finalized)
        throw std::runtime_error("MD5::hex_digest:  Can't get digest if you haven't finalized it!");
    // Two digits for each byte and one terminator; the caller frees the text with delete[]. Each
    // snprintf writes a terminator that the next one overwrites.
    auto text = new char[2 * sizeof digest + 1];
    for (std::size_t i = 0; i < sizeof digest; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return text;
}

// The buffer needs no clearing, because a zero count marks it as empty.
void MD5::init()
{
    finalized = false;
    count[0] = count[1] = 0;
    state[0] = 0x67452301;
    state[1] = 0xefcdab89;
    state[2] = 0x98badcfe;
    state[3] = 0x10325476;
}

// Defined ahead of transform so that it is inlined there; the compiler turns each word's
// shifts into a single load where the machine allows unaligned ones.
inline void MD5::decode(std::uint32_t* output, const unsigned char* input, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length / 4; ++i) {
        const unsigned char* bytes = input + 4 * std::size_t(i);
        // Bytes are widened before shifting, as a byte of 0x80 or more shifted by 24 would not fit
        // a signed int. The lowest byte comes first whatever the machine's own order.
        output[i] = std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) |
                    (std::uint32_t(bytes[2]) << 16) | (std::uint32_t(bytes[3]) << 24);
    }
}

void MD5::transform(const unsigned char block[64])
{
    assert(!finalized);

    std::uint32_t x[16];
    decode(x, block, blockSize);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    step<F>(a, b, c, d, x[0], 7, 0xd76aa478);
    step<F>(d, a, b, c, x[1], 12, 0xe8c7b756);
    step<F>(c, d, a, b, x[2], 17, 0x242070db);
    step<F>(b, c, d, a, x[3], 22, 0xc1bdceee);
    step<F>(a, b, c, d, x[4], 7, 0xf57c0faf);
    step<F>(d, a, b, c, x[5], 12, 0x4787c62a);
    step<F>(c, d, a, b, x[6], 17, 0xa8304613);
    step<F>(b, c, d, a, x[7], 22, 0xfd469501);
    step<F>(a, b, c, d, x[8], 7, 0x698098d8);
    step<F>(d, a, b, c, x[9], 12, 0x8b44f7af);
    step<F>(c, d, a, b, x[10], 17, 0xffff5bb1);
    step<F>(b, c, d, a, x[11], 22, 0x895cd7be);
    step<F>(a, b, c, d, x[12], 7, 0x6b901122);
    step<F>(d, a, b, c, x[13], 12, 0xfd987193);
    step<F>(c, d, a, b, x[14], 17, 0xa679438e);
    step<F>(b, c, d, a, x[15], 22, 0x49b40821);

    step<G>(a, b, c, d, x[1], 5, 0xf61e2562);
    step<G>(d, a, b, c, x[6], 9, 0xc040b340);
    step<G>(c, d, a, b, x[11], 14, 0x265e5a51);
    step<G>(b, c, d, a, x[0], 20, 0xe9b6c7aa);
    step<G>(a, b, c, d, x[5], 5, 0xd62f105d);
    step<G>(d, a, b, c, x[10], 9, 0x02441453);
    step<G>(c, d, a, b, x[15], 14, 0xd8a1e681);
    step<G>(b, c, d, a, x[4], 20, 0xe7d3fbc8);
    step<G>(a, b, c, d, x[9], 5, 0x21e1cde6);
    step<G>(d, a, b, c, x[14], 9, 0xc33707d6);
    step<G>(c, d, a, b, x[3], 14, 0xf4d50d87);
    step<G>(b, c, d, a, x[8], 20, 0x455a14ed);
    step<G>(a, b, c, d, x[13], 5, 0xa9e3e905);
    step<G>(d, a, b, c, x[2], 9, 0xfcefa3f8);
    step<G>(c, d, a, b, x[7], 14, 0x676f02d9);
    step<G>(b, c, d, a, x[12], 20, 0x8d2a4c8a);

    step<H>(a, b, c, d, x[5], 4, 0xfffa3942);
    step<H>(d, a, b, c, x[8], 11, 0x8771f681);
    step<H>(c, d, a, b, x[11], 16, 0x6d9d6122);
    step<H>(b, c, d, a, x[14], 23, 0xfde5380c);
    step<H>(a, b, c, d, x[1], 4, 0xa4beea44);
    step<H>(d, a, b, c, x[4], 11, 0x4bdecfa9);
    step<H>(c, d, a, b, x[7], 16, 0xf6bb4b60);
    step<H>(b, c, d, a, x[10], 23, 0xbebfbc70);
    step<H>(a, b, c, d, x[13], 4, 0x289b7ec6);
    step<H>(d, a, b, c, x[0], 11, 0xeaa127fa);
    step<H>(c, d, a, b, x[3], 16, 0xd4ef3085);
    step<H>(b, c, d, a, x[6], 23, 0x04881d05);
    step<H>(a, b, c, d, x[9], 4, 0xd9d4d039);
    step<H>(d, a, b, c, x[12], 11, 0xe6db99e5);
    step<H>(c, d, a, b, x[15], 16, 0x1fa27cf8);
    step<H>(b, c, d, a, x[2], 23, 0xc4ac5665);

    step<I>(a, b, c, d, x[0], 6, 0xf4292244);
    step<I>(d, a, b, c, x[7], 10, 0x432aff97);
    step<I>(c, d, a, b, x[14], 15, 0xab9423a7);
    step<I>(b, c, d, a, x[5], 21, 0xfc93a039);
    step<I>(a, b, c, d, x[12], 6, 0x655b59c3);
    step<I>(d, a, b, c, x[3], 10, 0x8f0ccc92);
    step<I>(c, d, a, b, x[10], 15, 0xffeff47d);
    step<I>(b, c, d, a, x[1], 21, 0x85845dd1);
    step<I>(a, b, c, d, x[8], 6, 0x6fa87e4f);
    step<I>(d, a, b, c, x[15], 10, 0xfe2ce6e0);
    step<I>(c, d, a, b, x[6], 15, 0xa3014314);
    step<I>(b, c, d, a, x[13], 21, 0x4e0811a1);
    step<I>(a, b, c, d, x[4], 6, 0xf7537e82);
    step<I>(d, a, b, c, x[11], 10, 0xbd3af235);
    step<I>(c, d, a, b, x[2], 15, 0x2ad7d2bb);
    step<I>(b, c, d, a, x[9], 21, 0xeb86d391);

    // The block's result is added to the previous state, not stored over it, so each block's
    // outcome depends on all the earlier ones.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

// The inverse of decode: 0x67452301 becomes the bytes 01 23 45 67. The length is in bytes and must
// be a multiple of 4.
void MD5::encode(unsigned char* output, const std::uint32_t* input, std::uint32_t length)
{
    for (std::uint32_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i]);
        output[j + 1] = static_cast<unsigned char>(input[i] >> 8);
        output[j + 2] = static_cast<unsigned char>(input[i] >> 16);
        output[j + 3] = static_cast<unsigned char>(input[i] >> 24);
    }
}

void MD5::copy_bytes(unsigned char* output, const unsigned char* input, std::uint32_t length)
{
    std::copy_n(input, length, output);
}

void MD5::set_bytes(unsigned char* output, unsigned char value, std::uint32_t length)
{
    std::fill_n(output, length, value);
}

// Prints the hexadecimal text and, through hex_digest, throws when the digest is not finalized.
std::ostream& operator<<(std::ostream& stream, MD5 context)
{
    std::unique_ptr<char[]> text(context.hex_digest());
    return stream << text.get();
}
