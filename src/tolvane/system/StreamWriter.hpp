#pragma once
// Writes texts and lines to a file, replacing it or appending to it.

#include "platform/foundation/FileHandle.hpp"
#include "platform/foundation/URL.hpp"
#include "tolvane/system/LineStreamEncoding.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tz {

class StreamWriter final {
public:
    struct PrivateTag {};

    // Without append an existing regular file is emptied; a folder is refused and left alone.
    // With append the text goes after the old content, and a missing file is made.
    // Nothing when the file can be neither opened nor made.
    static std::unique_ptr<StreamWriter> open(const plat::URL& url,
                                              const std::string& delimiter = "\n",
                                              TextEncoding encoding = TextEncoding::utf8,
                                              bool append = false);
    static std::unique_ptr<StreamWriter> open(const std::string& path,
                                              const std::string& delimiter = "\n",
                                              TextEncoding encoding = TextEncoding::utf8,
                                              bool append = false);

    StreamWriter(PrivateTag, std::shared_ptr<plat::FileHandle> handle, plat::Data delimData,
                 TextEncoding encoding);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    TextEncoding encoding() const { return encoding_; }
    bool isOpen() const { return fileHandle_ != nullptr; }

    // A text the encoding cannot represent is logged and not written.
    void write(std::string_view text);
    void writeLine(std::string_view text);
    // Closing twice does nothing.
    void close();

private:
    void writeBytes(std::string_view text, bool withDelimiter);

    TextEncoding encoding_;
    std::shared_ptr<plat::FileHandle> fileHandle_;
    plat::Data delimData_;
};

} // namespace tz
