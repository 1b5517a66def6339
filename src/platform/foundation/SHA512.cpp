/*
 * Computes a digest in one go through OpenSSL's EVP interface; the text overload only reinterprets
 * its characters as bytes, and hexString renders a finished digest.
 */
#include "platform/foundation/SHA512.hpp"

#include <memory>

#include <openssl/evp.h>

#include "platform/runtime/Fatal.hpp"

namespace plat {

SHA512Digest sha512(std::span<const std::uint8_t> bytes) {
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(),
                                                                    &EVP_MD_CTX_free);
    SHA512Digest digest{};
    unsigned int length = 0;
    // Short-circuiting stops at the first failing step, so a null context never reaches OpenSSL;
    // the reported length must also match the 64-byte array.
    if (!context || EVP_DigestInit_ex(context.get(), EVP_sha512(), nullptr) != 1 ||
        EVP_DigestUpdate(context.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        fatalError("SHA-512: the digest could not be computed");
    return digest;
}

SHA512Digest sha512(std::string_view text) {
    return sha512(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string hexString(const SHA512Digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (auto byte : digest) {
        // The high nibble goes first, so byte 0xA7 becomes "a7".
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 0xF]);
    }
    return out;
}

} // namespace plat
