#pragma once
// The update check: once per process the saver asks the product's web site for the latest
// released version ("latestVersion.json" with the query item "installedVersion") and compares
// it with its own. The result sits in a small state holder behind one serial queue; canvases
// read it for their notice. The first queryForUpdate of a manager starts the one query after
// the delay, on the background global queue; there is no retry.
//
// The site's address is a build setting (FLOXWYN_SITE_URL, an HTTPS address ending in "/");
// tests may point the query at another base with setSiteAddressForTesting.

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/runtime/Coding.hpp"
#include "platform/runtime/Data.hpp"
#include "tolvane/values/Version.hpp"

#include <memory>
#include <optional>
#include <string>

namespace floxwyn {

// The product's start page (its download page) and its donation page; made on first use from
// the built-in site address. A text that is no valid URL stops the program.
const plat::URL& WombrelSaver_DownloadUrl();
const plat::URL& WombrelSaver_DonateUrl();

// The base of the update query: the built-in site address unless a test set another one.
std::string updateSiteAddress();
// For tests: the base ("http://127.0.0.1:PORT/") that later queries use; nullopt restores the
// built-in address.
void setSiteAddressForTesting(std::optional<std::string> address);

// The server's answer: {"version": "1.2.3"}.
struct UpdateVersionStruct {
    std::string version;

    void encode(plat::Encoder& encoder) const;
    static UpdateVersionStruct decode(plat::Decoder& decoder);
    friend bool operator==(const UpdateVersionStruct&, const UpdateVersionStruct&) = default;
};

class ScreenSaverUpdateManager final {
public:
    class StateLocktor final : public std::enable_shared_from_this<StateLocktor> {
    public:
        class UpdateQueryProgress {
        public:
            enum class Case { updateAvailable, failed, initial, inProgress, noUpdateAvailable };

            static UpdateQueryProgress updateAvailable(std::string versionString) {
                return {Case::updateAvailable, std::move(versionString)};
            }
            static UpdateQueryProgress failed(std::string explanation) {
                return {Case::failed, std::move(explanation)};
            }
            static UpdateQueryProgress initial() { return {Case::initial, {}}; }
            static UpdateQueryProgress inProgress() { return {Case::inProgress, {}}; }
            static UpdateQueryProgress noUpdateAvailable() { return {Case::noUpdateAvailable, {}}; }

            Case kase() const { return case_; }
            // The server's version text of updateAvailable, the explanation of failed; "" else.
            const std::string& text() const { return text_; }
            // The text form for the log: "inProgress", "updateAvailable(\"1.10.0\")".
            std::string description() const;

            friend bool operator==(const UpdateQueryProgress&,
                                   const UpdateQueryProgress&) = default;

        private:
            UpdateQueryProgress(Case kase, std::string text)
                : case_(kase)
                , text_(std::move(text)) {}
            Case case_;
            std::string text_;
        };

        StateLocktor();

        // Read synchronously on the state queue.
        UpdateQueryProgress queryProgress() const;
        // Stored asynchronously on the state queue; a later read sees it.
        void setQueryProgress(UpdateQueryProgress progress);

        // Runs on the state queue: from initial, moves to inProgress and returns nothing (the
        // caller starts the query); otherwise returns the current state.
        std::optional<UpdateQueryProgress> progressToQuery();

    private:
        std::shared_ptr<plat::DispatchQueue> _dql;
        UpdateQueryProgress _progress = UpdateQueryProgress::initial();
    };

    using UpdateQueryProgress = StateLocktor::UpdateQueryProgress;

    // The one manager of the process, made on first use.
    static const std::shared_ptr<ScreenSaverUpdateManager>& si();

    // A manager of its own; the saver uses si(), tests make fresh ones.
    ScreenSaverUpdateManager();
    ScreenSaverUpdateManager(const ScreenSaverUpdateManager&) = delete;
    ScreenSaverUpdateManager& operator=(const ScreenSaverUpdateManager&) = delete;

    // Called by every canvas on creation (main thread): the first call starts the query after
    // delay seconds, later calls log the state.
    void queryForUpdate(double delay);
    // Sends the request now; the answer sets the state. Normally reached through queryForUpdate.
    void _unsafe_triggerUpdateQuery();

    const std::shared_ptr<StateLocktor> state;

    // The state an answer's body gives, compared with the installed version.
    static UpdateQueryProgress progressOfAnswer(const plat::Data& body,
                                                const tz::Version& installed);

private:
    // The query holds the state, not the manager, so a manager may go before its answer.
    static void triggerQuery(const std::shared_ptr<StateLocktor>& state);
};

} // namespace floxwyn
