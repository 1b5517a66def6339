/*
 * Asks the site for its latest version number, compares it with the installed one and keeps the
 * outcome as a progress value. queryForUpdate claims the check by moving the progress from initial
 * to inProgress, then hands triggerQuery to a background queue. The request's completion stores
 * failed, updateAvailable or noUpdateAvailable, and no code here returns the progress to initial,
 * so later calls of queryForUpdate only log it. The progress is read and written on one dispatch
 * queue, and pending work holds the state object rather than the manager.
 */
#include "saver/sheet/ScreenSaverUpdateManager.hpp"

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/URLComponents.hpp"
#include "platform/foundation/URLRequest.hpp"
#include "platform/net/URLSession.hpp"
#include "platform/runtime/Unicode.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/SaverLog.hpp"
#include "tolvane/coding/FeskCodable.hpp"
#include "tolvane/system/BundleTolvane.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/OptionalTolvane.hpp"
#include "tolvane/system/QueryParameters.hpp"
#include "tolvane/values/Version.hpp"

#include <mutex>
#include <utility>

#ifndef FLOXWYN_SITE_URL
// A build may define another address. It must end with a slash, because file names such as
// "latestVersion.json" are appended directly.
#define FLOXWYN_SITE_URL "https://floxwyn.net/"
#endif

namespace floxwyn {

namespace {

const plat::Logger& logger() {
    static const plat::Logger log = saverLogger("ScreenSaverUpdateManager");
    return log;
}

constexpr const char* productName = "Floxwyn Nimb";

// Guards siteOverride, which may be set on one thread while a background check reads it.
std::mutex siteMutex;
std::optional<std::string> siteOverride;

// The body as the log shows it: its text when it is UTF-8, else "nil"; cut after 200
// characters, as anything may answer in place of the site.
std::string bodyText(const plat::Data& data) {
    const auto text = data.asStringView();
    return plat::unicode::isValidUtf8(text) ? loggableValue(text, 200) : std::string("nil");
}

// The version text must parse, as tz::forced demands a value; the text goes into the message so
// that a malformed bundle version can be recognised.
tz::Version installedVersion() {
    auto bundle = plat::Bundle::withIdentifier(SaverBundleIdentifier);
    if (!bundle)
        bundle = plat::Bundle::main();
    const std::string text = tz::cfBundleShortVersionString(*bundle);
    return tz::forced(tz::Version::fromString(text), "Unable to parse " + text);
}

} // namespace

// Built once from the compiled address; the override set for testing affects updateSiteAddress but
// not this URL or the donate URL.
const plat::URL& WombrelSaver_DownloadUrl() {
    static const plat::URL url =
        tz::forced(plat::URL::fromString(FLOXWYN_SITE_URL), "Invalid site address");
    return url;
}

const plat::URL& WombrelSaver_DonateUrl() {
    static const plat::URL url =
        tz::forced(plat::URL::fromString(std::string(FLOXWYN_SITE_URL) + "donate.html"),
                   "Invalid site address");
    return url;
}

std::string updateSiteAddress() {
    std::lock_guard lock(siteMutex);
    // Returns a copy made under the lock, so a later override cannot change a string already in
    // use.
    return siteOverride.value_or(FLOXWYN_SITE_URL);
}

void setSiteAddressForTesting(std::optional<std::string> address) {
    std::lock_guard lock(siteMutex);
    siteOverride = std::move(address);
}

void UpdateVersionStruct::encode(plat::Encoder& encoder) const {
    auto container = encoder.container();
    container.encode(version, "version");
}

UpdateVersionStruct UpdateVersionStruct::decode(plat::Decoder& decoder) {
    const auto container = decoder.container();
    return UpdateVersionStruct{container.decode<std::string>("version")};
}

std::string ScreenSaverUpdateManager::StateLocktor::UpdateQueryProgress::description() const {
    switch (case_) {
    case Case::updateAvailable:
        return "updateAvailable(" + tz::quotedText(text_) + ")";
    case Case::failed:
        return "failed(" + tz::quotedText(text_) + ")";
    case Case::initial:
        return "initial";
    case Case::inProgress:
        return "inProgress";
    case Case::noUpdateAvailable:
        return "noUpdateAvailable";
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler point to a case that was added but not handled.
    return "unknown";
}

// This queue takes the place of a lock: _progress is touched only in blocks run on it.
ScreenSaverUpdateManager::StateLocktor::StateLocktor()
    : _dql(plat::DispatchQueue::make("screenSaverUpdateBackgroundQueue",
                                     plat::QualityOfService::userInitiated)) {}

ScreenSaverUpdateManager::StateLocktor::UpdateQueryProgress
ScreenSaverUpdateManager::StateLocktor::queryProgress() const {
    // Waits for the queue, so it must not be called from a block already running there, which
    // would deadlock.
    return _dql->sync([this] { return _progress; });
}

void ScreenSaverUpdateManager::StateLocktor::setQueryProgress(UpdateQueryProgress progress) {
    // The pending write keeps its holder alive; a holder not owned by a shared pointer cannot
    // be kept, so it is written at once instead.
    if (auto self = weak_from_this().lock()) {
        // The caller does not wait for the write. A read it makes afterwards still sees the new
        // value, because the queue runs its blocks in order.
        _dql->async([self, progress = std::move(progress)] { self->_progress = progress; });
    } else {
        _dql->sync([this, &progress] { _progress = std::move(progress); });
    }
}

// An empty result means the caller has claimed the check and must start it; a value means somebody
// else has. Test and change share one block, so of two simultaneous callers the first gets nothing
// and the second gets inProgress. As two separate steps, both could start a request.
std::optional<ScreenSaverUpdateManager::StateLocktor::UpdateQueryProgress>
ScreenSaverUpdateManager::StateLocktor::progressToQuery() {
    return _dql->sync([this]() -> std::optional<UpdateQueryProgress> {
        if (_progress.kase() == UpdateQueryProgress::Case::initial) {
            _progress = UpdateQueryProgress::inProgress();
            return std::nullopt;
        }
        return _progress;
    });
}

const std::shared_ptr<ScreenSaverUpdateManager>& ScreenSaverUpdateManager::si() {
    static const auto manager = std::make_shared<ScreenSaverUpdateManager>();
    return manager;
}

ScreenSaverUpdateManager::ScreenSaverUpdateManager()
    : state(std::make_shared<StateLocktor>()) {}

void ScreenSaverUpdateManager::queryForUpdate(double delay) {
    if (const auto current = state->progressToQuery()) {
        logger().info("🦁🦁 takeUpdateStep returns: %s.", current->description());
        return;
    }
    logger().debug("🦁🦁 Update check in %{public}f", delay);
    // The block copies the state pointer and not `this`, so the delayed check does not depend on
    // the manager's lifetime.
    plat::DispatchQueue::global(plat::QualityOfService::background)
        ->asyncAfter(delay, [state = state] { triggerQuery(state); });
}

// Skips the claim in progressToQuery: it sends a request whatever the progress is, and the result
// overwrites the stored one.
void ScreenSaverUpdateManager::_unsafe_triggerUpdateQuery() {
    triggerQuery(state);
}

// Judges an answer without network or stored state. With 1.0.0 installed, a body of {"version":
// "1.1.0"} gives updateAvailable("1.1.0"), while "1.0.0" or "0.9.0" gives noUpdateAvailable. An
// unreadable body or version becomes a failed value that carries the reason.
ScreenSaverUpdateManager::UpdateQueryProgress
ScreenSaverUpdateManager::progressOfAnswer(const plat::Data& body, const tz::Version& installed) {
    using Progress = UpdateQueryProgress;
    UpdateVersionStruct answer;
    try {
        answer = tz::feskDecode<UpdateVersionStruct>(body, tz::FeskDecodableStyle::default_);
    } catch (const std::exception& decodingError) {
        const std::string description = tz::localizedDescription(decodingError);
        const std::string received = bodyText(body);
        logger().error("🦁🦁 Error deserializing JSON: %s. Received: %s", description,
                       received);
        return Progress::failed("Error deserializing JSON: " + description + ": " + received);
    }
    const auto server = tz::Version::fromString(answer.version);
    if (!server) {
        logger().error("🦁🦁 Cannot parse version string in json struct: '%s'",
                       loggableValue(answer.version, 200));
        return Progress::failed("Cannot parse version string in json struct: '" + answer.version +
                                "'");
    }
    logger().log("🦁🦁 %s update check result: Server %s, installed %s", productName,
                 server->description(), installed.description());
    // The value carries the server's own text, not the parsed version's description.
    return installed < *server ? Progress::updateAvailable(answer.version)
                               : Progress::noUpdateAvailable();
}

void ScreenSaverUpdateManager::triggerQuery(const std::shared_ptr<StateLocktor>& state) {
    // Read once and captured by the completion, so the answer is compared with the same version
    // that was sent in the query.
    const tz::Version installed = installedVersion();

    const std::string site = updateSiteAddress();
    auto components = plat::URLComponents(tz::forced(
        plat::URL::fromString(site + "latestVersion.json"), "Cannot build the update address"));
    // Added through the components, which keep the query apart from the path: version 1.0.0 gives
    // latestVersion.json?installedVersion=1.0.0.
    tz::appendToQueryDictionary(components, "installedVersion", installed.description());
    const plat::URL address = tz::forced(components.url(), "Cannot build the update address");

    plat::URLRequest request(address, 60.0);
    request.httpMethod = "GET";
    // A cached answer could hide a newer release, so caches are bypassed.
    request.cachePolicy = plat::URLRequestCachePolicy::reloadIgnoringLocalAndRemoteCacheData;

    const std::string requestAddress = address.absoluteString();
    auto completion = [state, installed,
                       requestAddress](std::optional<plat::Data> data,
                                       std::optional<plat::HTTPURLResponse> response,
                                       std::optional<plat::NSError> error) {
        using Progress = UpdateQueryProgress;
        // The order of the tests decides which reason is kept: a transport error first, then a
        // missing body, then 404. Other status codes reach progressOfAnswer, where an error page
        // that is not JSON ends as a decoding failure. Each path stores one final progress; a path
        // without it would leave the check at inProgress.
        if (error) {
            const std::string description = tz::properDescription(*error);
            logger().error("🦁🦁 Error requesting update info from %s: %s", requestAddress,
                           description);
            state->setQueryProgress(Progress::failed(description));
            return;
        }
        if (!data) {
            logger().error("🦁🦁 Error requesting update info from %s. data is nil.",
                           requestAddress);
            state->setQueryProgress(Progress::failed("No data returned"));
            return;
        }
        if (response && response->statusCode == 404) {
            state->setQueryProgress(Progress::failed("🦁🦁 404 on " + requestAddress));
            return;
        }
        state->setQueryProgress(ScreenSaverUpdateManager::progressOfAnswer(*data, installed));
    };
    // A data task is created suspended; without resume no request is sent and the completion never
    // runs.
    plat::URLSession::shared()->dataTask(std::move(request), std::move(completion))->resume();
}

} // namespace floxwyn
