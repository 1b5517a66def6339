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
    ensureDirExists(*Fm(), baseUrl);
    return make(name, baseUrl.appendingPathComponent(name + ".log", false));
}

void CsvLogger::log(const std::vector<std::string>& values) {
    const plat::Date date = plat::Date::now();
    std::string joined;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0)
            joined += ',';
        joined += CsvMapper::quotedCell(values[i], ",");
    }
    enqueue(date, true, "," + joined);
}

void CsvLogger::logLine(const std::string& line, bool prependDate) {
    enqueue(plat::Date::now(), prependDate, line);
}

void CsvLogger::enqueue(plat::Date date, bool prependDate, std::string text) {
    writeQueue_->async([self = shared_from_this(), date, prependDate, text = std::move(text)] {
        std::string line = prependDate ? self->dateFormatter_->string(date) : std::string();
        line += text;
        line += '\n';
        self->write(line);
    });
}

void CsvLogger::write(const std::string& line) {
    try {
        logFileHandle_->write(std::string_view(line));
    } catch (const std::exception& error) {
        csvLoggerLog().error("Could not write to log file %{public}s: %{public}s",
                             logFileUrl_.path(), localizedDescription(error));
    }
}

} // namespace tz
