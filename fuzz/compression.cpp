// The compression streams' decoders. The first byte picks the algorithm, the rest is the
// stream; the output is capped lower than the system's cap so that one run stays short.
#include "FuzzSupport.hpp"
#include "tolvane/coding/DataTolvaneCompression.hpp"

#include <array>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    constexpr std::array algorithms{tz::Compression::lz4, tz::Compression::zlib,
                                    tz::Compression::lzma, tz::Compression::lzfse};
    const auto algorithm = algorithms[data[0] % algorithms.size()];
    constexpr std::uint64_t limit = 4 << 20;
    const auto decoded =
        tz::compression_detail::data(plat::Data(data + 1, size - 1), algorithm,
                                     tz::compression_detail::Operation::decode, limit);
    if (decoded && decoded->size() > limit)
        std::abort();
    return 0;
}
