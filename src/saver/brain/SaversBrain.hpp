#pragma once
// The one coordinator of the screen saver in a process: the saver registry, the stored
// settings, the emoji managers every saver receives, the weak list of live screen-saver views,
// the rotation timer and the run-time key actions. It is made once, by the first view of the
// process (TheSaversBrain()), and lives until the process ends. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emojis/sources/EmojiManagers.hpp"
#include "platform/dispatch/DispatchSemaphore.hpp"
#include "platform/dispatch/Timer.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/gpu/MTLDevice.hpp"
#include "platform/gpu/MTLLibrary.hpp"
#include "platform/log/Logger.hpp"

namespace floxwyn {

class Repertory;
class SaverSettings;
class SaverWrapperView;

class SaversBrain final : public std::enable_shared_from_this<SaversBrain> {
public:
    // The start-up; throws what the emoji managers throw, every other failure stops.
    static std::shared_ptr<SaversBrain> make();
    ~SaversBrain();

    std::shared_ptr<Repertory> repertory;
    std::shared_ptr<SaverSettings> saverSettings;
    // Empty until the start-up has built it. Its texture manager holds the chosen GPU and the
    // shader library.
    std::optional<emojis::EmojiManagers> emojiManagers;

    const std::string& startBanner() const { return startBanner_; }

    // Records a view weakly; called by every view's construction.
    void registerSv(const std::shared_ptr<SaverWrapperView>& sv);
    // The live views in registration order; dead entries are dropped first.
    std::vector<std::shared_ptr<SaverWrapperView>> liveViews();
    // Compacts the list; the position of the first entry that is the given view.
    std::optional<std::size_t> positionOf(const SaverWrapperView& sv);
    // The index of the view's display for the display mode: its position among the live views
    // that are not previews. A preview is display 0 of its own, as a settings pane's preview in a
    // process of its own is, so it shows the saver in every mode and the displays keep their
    // indexes. Empty for a display view the list does not hold.
    std::optional<std::size_t> displayIndexOf(const SaverWrapperView& sv);

    const std::optional<std::string>& initialRepertoryCode_for_allMonitorsSame() const {
        return _initialRepertoryCode_for_allMonitorsSame;
    }
    void setInitialRepertoryCode_for_allMonitorsSame(std::optional<std::string> code) {
        _initialRepertoryCode_for_allMonitorsSame = std::move(code);
    }

    // Rotation and key actions.
    void ensureChangeEffectTimer();
    void invalidateChangeEffectTimer();
    void publishAllNewCanvasViews();
    void settingssDidChange(const plat::Notification* notification);
    void advanceAllToNextEffectKeyAction();
    void screenshotAction();
    void resetKeyAction();
    void toggleRunningPKey();

    // The candidates of a Random draw: the stored selection without "Random" and codes the
    // registry lacks (one error line names them), or the advancing list when nothing is left.
    std::vector<std::string> randomCandidates() const;

    // A uniform draw; "Blank" (with a log line) when there is nothing to draw from.
    static std::string drawRandomCode(const std::vector<std::string>& candidates);

    const std::shared_ptr<plat::Timer>& changeEffectTimer() const { return _changeEffectTimer; }

    struct PrivateTag {};
    explicit SaversBrain(PrivateTag);

private:
    void startUp();
    // The emoji font, the bundle's asset folder as an asset tree and as sprite maps.
    static std::shared_ptr<const emojis::TypeManager> makeTypeManager();
    struct Gpu {
        std::shared_ptr<plat::MTLDevice> device;
        std::shared_ptr<plat::MTLLibrary> library;
    };
    Gpu chooseGpu();
    // Textures of every fully-qualified emoji, by brand from its representative type's source,
    // cached on disk unless the switch says otherwise.
    static std::shared_ptr<emojis::MetalManager>
    makeMetalManager(Gpu gpu, const std::vector<emojis::EmojiInfo3>& emojiInfos,
                     const emojis::TypeManager& typeManager);
    void _registerSavers(Repertory& repertory);

    struct WeakWrapper {
        std::weak_ptr<SaverWrapperView> value;
    };

    std::vector<WeakWrapper> _saverWrapperViewsArray;
    plat::DispatchSemaphore _fl_semaphore_resetKeyPress{1};
    std::optional<std::string> _initialRepertoryCode_for_allMonitorsSame;
    std::shared_ptr<plat::Timer> _changeEffectTimer;
    std::string startBanner_;
    plat::NotificationObserverToken settingsObserver_{};
};

// The process's brain, made on first use (safely under concurrent first access). A start-up
// that throws is logged at fault level and stops the process.
SaversBrain& TheSaversBrain();
// Whether the brain has been made; nothing is made by asking.
bool hasTheSaversBrain();
// For tests: the brain that TheSaversBrain() answers from now on (nullptr: make a new one on
// next use).
void replaceTheSaversBrainForTests(std::shared_ptr<SaversBrain> brain);

// The logger of the brain.
const plat::Logger& saversBrainLogger();

} // namespace floxwyn
