/*
 * Pushes a whole byte buffer through a compression stream in fixed-size pieces, and looks up named
 * JSON documents on disk. The Pascription overload of jsonData turns symbolic folders into URLs
 * and passes them to the URL overload, which reads the first match and sends packed bytes through
 * uncompressed to the shared coder. Failures travel upwards as an empty optional, not as
 * exceptions, so a caller can tell an absent document from a damaged one only by the error log.
 */
#include "tolvane/coding/DataTolvaneCompression.hpp"

#include "tolvane/coding/FeskCodable.hpp"
#include "tolvane/system/TolvaneLog.hpp"

#include "platform/compression/Compression.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/FileManager.hpp"

#include <array>

namespace tz {
namespace {

const plat::Logger& logger() {
    static const plat::Logger log = tolvaneLogger("Compression");
    return log;
}

constexpr std::size_t bufferSize = 4096;

// A file that exists: its bytes, or nothing with an error line.
std::optional<plat::Data> readExisting(const plat::URL& url) {
    // Turns a thrown read error into an empty result, so the loaders need only test an optional;
    // exceptions not derived from std::exception still pass through.
    try {
        return plat::readData(url, maximumJsonFileSize);
    } catch (const std::exception& error) {
        logger().error("Could not read %{public}s: %{public}s", url.path(), error.what());
        return std::nullopt;
    }
}

} // namespace

namespace compression_detail {

// Worked case: 10,000 bytes of output fill the buffer twice (8,192 bytes appended), and the end
// status then appends 4,096 - 2,288 = 1,808 more.
std::optional<plat::Data> data(const plat::Data& input, Compression algorithm, Operation operation,
                               std::uint64_t limit) {
    if (input.empty())
        return std::nullopt;
    // The whole input is handed over at once, so an encode may ask for finalizing from its first
    // call; a decode passes no flags.
    const int flags = operation == Operation::encode ? plat::COMPRESSION_STREAM_FINALIZE : 0;
    plat::compression_stream stream;
    if (plat::compression_stream_init(
            &stream, static_cast<plat::compression_stream_operation>(operation),
            static_cast<plat::compression_algorithm>(algorithm)) == plat::COMPRESSION_STATUS_ERROR)
        return std::nullopt;
    // Must come before the first process call, so that no output is made without the cap.
    plat::compression_stream_set_output_limit(&stream, limit);
    std::array<std::uint8_t, bufferSize> buffer;
    stream.src_ptr = input.data();
    stream.src_size = input.size();
    stream.dst_ptr = buffer.data();
    stream.dst_size = buffer.size();
    plat::Data output;
    std::optional<plat::Data> result;
    for (;;) {
        const std::size_t srcBefore = stream.src_size;
        const std::size_t dstBefore = stream.dst_size;
        const auto status = plat::compression_stream_process(&stream, flags);
        if (status == plat::COMPRESSION_STATUS_OK) {
            // A full buffer is emptied and offered again before the progress test below, since the
            // next call could write nothing without room.
            if (stream.dst_size == 0) {
                output.append(buffer.data(), buffer.size());
                stream.dst_ptr = buffer.data();
                stream.dst_size = buffer.size();
                continue;
            }
            // Room and input left, yet nothing moved: the input ended before the stream.
            if (stream.src_size == srcBefore && stream.dst_size == dstBefore)
                break;
            continue;
        }
        // Only the used part of the buffer is appended. The result is set here and nowhere else,
        // so whatever was collected before a failure is dropped.
        if (status == plat::COMPRESSION_STATUS_END) {
            output.append(buffer.data(), buffer.size() - stream.dst_size);
            result = std::move(output);
        } else if (plat::compression_stream_output_limit_exceeded(&stream)) {
            logger().error("Decompressed data would exceed %llu bytes; nothing is returned",
                           static_cast<unsigned long long>(limit));
        }
        break;
    }
    // The loop leaves by break, not by return, so that the stream is released after failures too.
    plat::compression_stream_destroy(&stream);
    return result;
}

} // namespace compression_detail

std::optional<plat::Data> uncompressed(const plat::Data& data, Compression algorithm) {
    return compression_detail::data(data, algorithm, compression_detail::Operation::decode);
}

std::optional<plat::Data> jsonData(std::string_view from, const std::vector<plat::URL>& in) {
    const auto fm = plat::FileManager::defaultManager();
    for (const auto& folder : in) {
        const plat::URL plain = folder.appendingPathComponent(from).appendingPathExtension("json");
        if (fm->fileExists(plain.path()))
            return readExisting(plain);
        const plat::URL packed = folder.appendingPathComponent(from).appendingPathExtension("jzip");
        if (fm->fileExists(packed.path())) {
            const auto bytes = readExisting(packed);
            if (!bytes)
                return std::nullopt;
            // An empty packed file also ends here without a result, because the coder refuses
            // empty input, and is logged as not decompressible.
            auto json = uncompressed(*bytes, Compression::lzfse);
            if (!json)
                logger().error("Could not decompress %{public}s", packed.path());
            return json;
        }
    }
    return std::nullopt;
}

std::optional<plat::Data> jsonData(std::string_view from, const std::vector<Pascription>& in) {
    const auto fm = plat::FileManager::defaultManager();
    std::vector<plat::URL> folders;
    folders.reserve(in.size());
    // Every folder is resolved before the search starts, and the given order is kept because it
    // decides which file wins.
    for (const auto& pascription : in) {
        plat::URL folder = Pascription::urlFromBase(pascription.base, fm);
        for (const auto& component : pascription.components)
            folder = folder.appendingPathComponent(component, true);
        folders.push_back(std::move(folder));
    }
    return jsonData(from, folders);
}

} // namespace tz
