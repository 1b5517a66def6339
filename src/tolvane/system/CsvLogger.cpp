/*
 * Appends lines to a log file from a background queue, so callers only copy their texts into a
 * pending batch. The first line of a batch queues one write block, and later lines join it until
 * the block swaps the batch out. The mutex guards the pending batch and its queued flag; the batch
 * being written, the date formatter and the file handle are left to the queue's blocks, which must
 * run one at a time.
 */
#include "tolvane/system/CsvLogger.hpp"

#include "tolvane/system/CsvMapper.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/Pascription.hpp"
#include "tolvane/system/TolvaneLog.hpp"

namespace tz {

namespace {

const plat::Logger& csvLoggerLog() {
    static const plat::Logger logger = tolvaneLogger("CsvLogger");
    return logger;
}

} // namespace

std::string CsvLogger::Lrror::textualForm() const {
    return case_ == Case::cannotCreateFile ? "cannotCreateFile" : "cannotOpenHandle";
}

CsvLogger::CsvLogger(PassKey, const plat::URL& logFileUrl)
    : logFileUrl_(logFileUrl)
    , writeQueue_(plat::DispatchQueue::make("TolvaneCsvLogger"))
    , dateFormatter_(plat::DateFormatter::make()) {
    dateFormatter_->setDateFormat("yyyy-MM-dd HH:mm:ss.SSS");
}

// The handle is still null when opening failed in make. Each queued block holds a reference to the
// logger, so this does not run before the queued lines are handled.
CsvLogger::~CsvLogger() {
    if (logFileHandle_) {
        try {
            logFileHandle_->close();
        } catch (const std::exception&) {
            // Lines were written one by one; a failed close loses nothing more.
        }
    }
}

std::shared_ptr<CsvLogger> CsvLogger::make(const std::string&, const plat::URL& logFileUrl) {
    auto logger = std::make_shared<CsvLogger>(PassKey{}, logFileUrl);
    // Opening for appending makes a missing file without emptying one that another logger has
    // just made.
    const bool existed = Fm()->fileExists(logFileUrl.path());
    // Opening creates a missing file, so `existed` had to be read beforehand to tell the two
    // errors apart.
    try {
        logger->logFileHandle_ = plat::FileHandle::forAppending(logFileUrl);
    } catch (const std::exception&) {
        if (existed)
            throw Lrror::cannotOpenHandle();
        throw Lrror::cannotCreateFile();
    }
    logger->logFileHandle_->seekToEnd();
    return logger;
}

std::shared_ptr<CsvLogger> CsvLogger::make(const std::string& name) {
    const plat::URL folder = Pascription(Pascription::Base::Kind::privateDocuments, "logs")
                                 .vendUrl(nullptr, true, false);
    return make(name, folder.appendingPathComponent(name, false).appendingPathExtension("log"));
}

std::shared_ptr<CsvLogger> CsvLogger::makeWithBaseUrl(const std::string& name,
                                                      const plat::URL& baseUrl) {
    // The folder comes first because make opens a file inside it; the name "app" gives "app.log".
    ensureDirExists(*Fm(), baseUrl);
    return make(name, baseUrl.appendingPathComponent(name + ".log", false));
}

template <class Texts>
void CsvLogger::enqueue(bool prependDate, bool isValues, const Texts& texts) {
    // Taken at the call, so a line shows when it was logged and not when it was written.
    const plat::Date date = plat::Date::now();
    bool queueWrite = false;
    {
        std::lock_guard lock(pendingMutex_);
        pending_.lines.push_back({date, prependDate, isValues, texts.size()});
        for (const auto& text : texts) {
            pending_.lengths.push_back(text.size());
            pending_.bytes.append(text);
        }
        // Three calls made before the block runs queue it once: the first sees the flag false, the
        // other two see it true.
        queueWrite = !writeQueued_;
        writeQueued_ = true;
    }
    if (queueWrite)
        writeQueue_->async([self = shared_from_this()] { self->writePending(); });
}

void CsvLogger::log(std::span<const std::string> values) {
    enqueue(true, true, values);
}

void CsvLogger::log(std::initializer_list<std::string_view> values) {
    enqueue(true, true, values);
}

void CsvLogger::logLine(std::string_view line, bool prependDate) {
    // The span covers a local view, which is enough because enqueue copies the bytes before
    // returning.
    enqueue(prependDate, false, std::span<const std::string_view>(&line, 1));
}

void CsvLogger::writePending() {
    {
        // The flag is cleared under the same lock as the swap, so a line added afterwards queues a
        // new block. Cleared later, it could leave that line waiting with no block to write it.
        std::lock_guard lock(pendingMutex_);
        std::swap(writing_, pending_);
        writeQueued_ = false;
    }
    std::size_t text = 0;
    std::size_t offset = 0;
    auto nextText = [&] {
        // Texts lie end to end in one buffer and are cut by length: "ab" and "cde" are stored as
        // "abcde" with 2 and 3, giving views at offsets 0 and 2. Calls must follow the order in
        // which enqueue stored them.
        const std::string_view view(writing_.bytes.data() + offset, writing_.lengths[text]);
        offset += writing_.lengths[text++];
        return view;
    };
    std::string line;
    for (const auto& pending : writing_.lines) {
        line = pending.prependDate ? dateFormatter_->string(pending.date) : std::string();
        if (pending.isValues) {
            line += ',';
            for (std::size_t i = 0; i < pending.count; ++i) {
                if (i > 0)
                    line += ',';
                line += CsvMapper::quotedCell(nextText(), ",");
            }
        } else {
            // No separator is put between the date and a plain line.
            line += nextText();
        }
        line += '\n';
        write(line);
    }
    writing_.clear();
}

void CsvLogger::write(const std::string& line) {
    // A failed write is reported and that line is not retried, but the rest of the batch still
    // gets its turn.
    try {
        logFileHandle_->write(std::string_view(line));
    } catch (const std::exception& error) {
        csvLoggerLog().error("Could not write to log file %{public}s: %{public}s",
                             logFileUrl_.path(), localizedDescription(error));
    }
}

} // namespace tz
