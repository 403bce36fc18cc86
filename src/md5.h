// The MD5 message digest of RFC 1321, fed with bytes, a C stream or an input stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <istream>
#include <ostream>

class MD5
{
public:
    MD5();
    // These three read their input to the end and finalize at once.
    explicit MD5(std::FILE* file);
    explicit MD5(std::istream& stream);
    explicit MD5(std::ifstream& stream);

    void update(const unsigned char* input, std::uint32_t length);
    // Reads the file to its end and closes it, also when a read fails. A read that fails throws
    // and leaves the digest as it was before the call.
    void update(std::FILE* file);
    // Reads the stream to its end and leaves it open. A stream that fails while it is read
    // throws and leaves the digest as it was; one that is not good at the start adds nothing.
    void update(std::istream& stream);
    void update(std::ifstream& stream);
    void finalize();

    // New arrays that the caller releases with delete[].
    unsigned char* raw_digest() const;
    char* hex_digest() const;

private:
    void init();
    void transform(const unsigned char block[64]);

    static void encode(unsigned char* output, const std::uint32_t* input, std::uint32_t length);
    static void decode(std::uint32_t* output, const unsigned char* input, std::uint32_t length);
    static void copy_bytes(unsigned char* output, const unsigned char* input, std::uint32_t length);
    static void set_bytes(unsigned char* output, unsigned char value, std::uint32_t length);

    std::uint32_t state[4] = {};
    std::uint32_t count[2] = {};
    unsigned char buffer[64] = {};
    unsigned char digest[16] = {};
    bool finalized = false;
};

std::ostream& operator<<(std::ostream& stream, MD5 context);
