/*
 * Builds and keeps the one object that the savers of a process share: settings, emoji catalogues,
 * GPU resources and the registry of savers. TheSaversBrain() makes it on first use under a lock,
 * and make() runs startUp, whose steps build on each other: settings, emoji data, the type
 * manager, the GPU, then the registration of savers. Afterwards the brain tracks the saver views
 * through weak references, from which their positions and display indexes are worked out on
 * demand, and it supplies the codes from which a random saver is drawn. A start that cannot be
 * completed ends the program instead of leaving half a brain behind.
 */
#include "saver/brain/SaversBrain.hpp"

#include "saver/savers/bucketparty/BucketPartyView_ScreenSaverDescription.hpp"
#include "saver/savers/commercial/FloxwynCommercial_ScreenSaverDescription.hpp"
#include "saver/savers/flyingcubes/FlyingCubesCanvasView_ScreenSaverDescription.hpp"
#include "saver/savers/speckle/Speckle_ScreenSaverDescription.hpp"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/sources/AppleEmojiFontParsers.hpp"
#include "emojis/sources/EmojisResourcesAccess.hpp"
#include "emojis/sources/TypeManager.hpp"
#include "platform/foundation/Bundle.hpp"
#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "platform/runtime/TextForms.hpp"
#include "saver/SaverIdentity.hpp"
#include "saver/SaverLog.hpp"
#include "saver/canvas/Repertory.hpp"
#include "saver/canvas/WorldBrands.hpp"
#include "saver/host/SaverWrapperView.hpp"
#include "saver/savers/drama/MatrixAnimator_Drama_ScreenSaverDescription.hpp"
#include "saver/savers/duck/DuckSavers.hpp"
#include "saver/savers/goose/GooseSaverDescriptions.hpp"
#include "saver/savers/grouped/MatrixAnimator_Alphabet_ScreenSaverDescription.hpp"
#include "saver/savers/grouped/MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription.hpp"
#include "saver/savers/rain/MatrixAnimator_PatternsInTheRain_ScreenSaverDescription.hpp"
#include "saver/savers/slow_flip/MatrixAnimator_SlowFlip_ScreenSaverDescription.hpp"
#include "saver/savers/words/UserWordsRenderScriptCanvasView_ScreenSaverDescription.hpp"
#include "saver/settings/EnvironmentAccessor.hpp"
#include "saver/settings/EnvironmentSwitches.hpp"
#include "saver/settings/SaverSettings.hpp"
#include "saver/settings/ScreenSaverDefaultsAccessor.hpp"
#include "tolvane/coding/DateStamps.hpp"
#include "tolvane/system/BundleTolvane.hpp"
#include "tolvane/system/Error.hpp"
#include "tolvane/system/FileManagerTolvane.hpp"
#include "tolvane/system/OptionalTolvane.hpp"
#include "tolvane/system/Pascription.hpp"
#include "tolvane/system/UserDefaultsTolvane.hpp"
#include "tolvane/values/Version.hpp"

namespace floxwyn {

// The logger is made on the first call, so it can be used from any point of the start without
// depending on the order in which other static objects are set up.
const plat::Logger& saversBrainLogger() {
    static const plat::Logger log = saverLogger("SaversBrain");
    return log;
}

namespace {

const plat::Logger& log() {
    return saversBrainLogger();
}

// The saver's bundle: the bundle that holds the brain's code is the one with the saver's
// identifier.
std::shared_ptr<plat::Bundle> saverBundle() {
    // The lookup yields a pointer that may be null. Only a real bundle is put into the optional,
    // so tz::forced sees a missing value rather than a null that counts as present.
    std::optional<std::shared_ptr<plat::Bundle>> bundle;
    if (auto found = plat::Bundle::withIdentifier(SaverBundleIdentifier))
        bundle = found;
    return tz::forced(bundle, [] {
        return "No bundle with identifier \"" + std::string(SaverBundleIdentifier) + "\"";
    });
}

// Requires the bundle's short version to parse as a semantic version and stops the program
// otherwise. The text shows the parsed version, not the raw one from the bundle.
std::string bannerText(const plat::Bundle& bundle) {
    const std::string shortVersion = tz::cfBundleShortVersionString(bundle);
    const auto version = tz::Version::fromString(shortVersion);
    if (!version)
        plat::fatalError("The bundle's version \"" + shortVersion + "\" is no semantic version");
    return "Floxwyn Nimb started (" + std::string(SaverBundleIdentifier) + ", Version " +
           version->description() + ", Build " + std::to_string(tz::cfBundleVersion(bundle)) + ").";
}

// Guards the slot, not the brain in it: creation, the test for existence and replacement all take
// this lock, while work on the brain itself happens outside it.
std::mutex& brainMutex() {
    static std::mutex mutex;
    return mutex;
}

// The brain lives until the process ends: it is never destroyed by the exit handlers, which
// run after the loggers and managers it uses are gone.
std::shared_ptr<SaversBrain>& brainSlot() {
    // The pointer itself is static but the shared_ptr it leads to is never deleted, which is what
    // keeps the brain out of the exit handlers.
    static auto* brain = new std::shared_ptr<SaversBrain>();
    return *brain;
}

} // namespace

SaversBrain::SaversBrain(PrivateTag) {}

// Construction and start are separate steps because startUp calls weak_from_this(), which gives an
// empty pointer until a shared_ptr owns the object. If startUp throws, the half-started brain is
// destroyed here and the exception goes on to the caller.
std::shared_ptr<SaversBrain> SaversBrain::make() {
    auto brain = std::make_shared<SaversBrain>(PrivateTag{});
    brain->startUp();
    return brain;
}

// Copes with a brain whose start broke off: the farewell, the observer and the timer are each
// handled only if they were set. A brain left in the slot at exit never gets here.
SaversBrain::~SaversBrain() {
    if (!startBanner_.empty())
        log().error("💛💛 📵 Goodbye %{public}s", startBanner_);
    if (settingsObserver_ != plat::NotificationObserverToken{})
        plat::NotificationCenter::defaultCenter().removeObserver(settingsObserver_);
    if (_changeEffectTimer)
        _changeEffectTimer->invalidate();
}

// Runs once per brain, from make(). Later steps read what earlier ones have set, so their order
// matters: the settings are needed to choose the GPU, and the type manager is needed for the Metal
// and sacks managers.
void SaversBrain::startUp() {
    // Fields and settings.
    repertory = std::make_shared<Repertory>();
    saverSettings = std::make_shared<SaverSettings>();
    const auto& defaults = *saverSettings->defaults();
    // The reset switch is tested first, and with it no copy of the settings is kept. Otherwise a
    // stored build number that is missing or below 48 leads to a reset: 47 does, 48 does not.
    if (ScreenSaverDefaultsAccessor::hasKey(EnvironmentSwitch::reset)) {
        saverSettings->reset();
        log().notice("💛💛 Did reset Floxwyn settings..");
    } else if (const auto stored = tz::tzIntForKey(defaults, "buildNumber");
               !stored || *stored < 48) {
        const std::string found = stored ? std::to_string(*stored) : std::string("nil");
        // Whatever the file held (a hand-written one, one of another build) stays readable.
        std::optional<std::string> kept;
        // The file must be kept aside before reset() below clears the settings. Empty settings
        // have nothing worth keeping, so they are reset without a copy.
        if (!defaults.dictionaryRepresentation().empty())
            kept = saverSettings->defaults()->keepFileAside();
        if (kept)
            log().notice("💛💛 Found buildNumber %s saver in settings. Resetting. The settings "
                         "are kept in %{public}s.",
                         found, *kept);
        else
            log().notice("💛💛 Found buildNumber %s saver in settings. Resetting.", found);
        saverSettings->reset();
    }
    const auto bundle = saverBundle();
    const std::int64_t buildNumber = tz::cfBundleVersion(*bundle);
    // The stored number only ever rises here: 50 becomes 60 under build 60, but 70 stays 70. A
    // missing number counts as 0, so it is written after a reset too.
    if (tz::tzIntForKey(defaults, "buildNumber").value_or(0) < buildNumber) {
        tz::tzSetInt(*saverSettings->defaults(), buildNumber, "buildNumber");
        saverSettings->defaults()->synchronize();
    }
    // Kept in the field because the destructor logs the same text as its farewell; an empty banner
    // marks a start that did not come this far.
    startBanner_ = bannerText(*bundle);
    log().notice("💛💛 %{public}s", startBanner_);

    // The emoji database; a text that does not decode stops inside.
    const auto emojiInfos = emojis::builtInEmojiInfos();
    // The managers are collected in a local object and moved into the field only when all are
    // made, so a failure on the way leaves no partly filled set in the brain.
    emojis::EmojiManagers managers;
    managers.eim = std::make_shared<const emojis::EmojiInfoManager>(emojiInfos);
    log().notice("Emoji database: %ld rows", static_cast<long>(emojiInfos.size()));

    // Image sources and the catalogues.
    managers.tm = makeTypeManager();
    // Each catalogue reads its own subfolder of this one; the second argument of each append marks
    // the path as a folder.
    const plat::URL& jsonsDir = emojis::EmojisResourcesAccess::jsonsDir();
    managers.bm = std::make_shared<const emojis::EmojiBagManager>(
        jsonsDir.appendingPathComponent("bags", true));
    managers.fm =
        std::make_shared<emojis::EmojiFontManager>(jsonsDir.appendingPathComponent("fonts", true));
    managers.am = std::make_shared<const emojis::ArtworkManager>(
        jsonsDir.appendingPathComponent("artworks", true));
    managers.dm = std::make_shared<const emojis::EmojiDramaManager>(
        jsonsDir.appendingPathComponent("dramas", true));
    // Held in a variable because it is used twice, for the log line and for the sacks manager
    // below.
    const auto userFacingBags = managers.bm->all_userFacing();
    log().info(
        "Emoji catalogues: %ld bags (%ld user-facing), %ld dramas, %ld fonts, %ld artworks",
        static_cast<long>(managers.bm->all().size()), static_cast<long>(userFacingBags.size()),
        static_cast<long>(managers.dm->all().size()), static_cast<long>(managers.fm->all.size()),
        static_cast<long>(managers.am->availableArtworkNames().size()));

    // Needs the type manager made above. chooseGpu() does not return without a device and its
    // shader library, so both are present here.
    managers.metalManager = makeMetalManager(chooseGpu(), emojiInfos, *managers.tm);

    managers.sm = std::make_shared<const emojis::SacksManager>(
        userFacingBags, managers.tm->types_brandRepresentatives());
    // From here on the local object is moved from; later code has to use emojiManagers.
    emojiManagers = std::move(managers);
    _registerSavers(*repertory);
    // The callback holds the brain weakly, so the registration does not keep it alive and the
    // destructor can still run and remove the observer.
    settingsObserver_ = plat::NotificationCenter::defaultCenter().addObserver(
        std::string(SaverSettingsDidChangeNotificationName), nullptr,
        [weak = weak_from_this()](const plat::Notification& notification) {
            // The strong pointer keeps the brain alive for the length of the call; a notification
            // that comes after its end is ignored.
            if (auto brain = weak.lock())
                brain->settingssDidChange(&notification);
        });
}

// Gathers the sources of emoji images: the font descriptor for one provider and the artwork folder
// for the two others. A missing artwork folder is logged but does not stop the start.
std::shared_ptr<const emojis::TypeManager> SaversBrain::makeTypeManager() {
    // Read where the bundle is; nothing is created.
    const plat::URL assetFolder =
        tz::Pascription(tz::Pascription::Base::bundle(std::string(SaverBundleIdentifier)))
            .vendUrl(false)
            .appendingPathComponent("EmojiAssets", true);
    // The bundle carries the artwork: without it every emoji is a placeholder tile.
    if (!tz::fileExistsAndIsDirectory(assetFolder))
        log().error("☢️ The emoji artwork folder %{public}s is missing or not a folder; the "
                    "emoji are drawn as placeholder tiles.",
                    assetFolder.path());
    // A replacement emoji font the user may have put into the Downloads folder.
    const plat::URL fontFile = tz::Pascription(tz::Pascription::Base::Kind::home)
                                   .vendUrl(false)
                                   .appendingPathComponent("Downloads", true)
                                   .appendingPathComponent("Apple Color Emoji.ttc", false);
    const auto fontDescriptor = emojis::ctFontDescriptor::from(fontFile);
    const std::vector<emojis::EmojiTypeProvider> providers{
        emojis::EmojiTypeProvider::appleColorEmoji(fontDescriptor),
        emojis::EmojiTypeProvider::emojiAssetsDirectory(assetFolder),
        emojis::EmojiTypeProvider::spriteMaps(assetFolder),
    };
    return std::make_shared<const emojis::TypeManager>(providers, WorldBrands(),
                                                       emojis::Brand::Apple());
}

// Picks the device and loads the shader library from the saver's bundle with it. The settings can
// name a device by its number; in all other cases the system's default is taken. No device or no
// loadable library ends the program.
SaversBrain::Gpu SaversBrain::chooseGpu() {
    std::shared_ptr<plat::MTLDevice> device;
    // The devices are listed and logged only when the settings hold a choice; without one the
    // system default is taken directly.
    if (const auto wanted =
            tz::tzStringForKey(*saverSettings->defaults(), EnvironmentSwitch::gpu)) {
        auto devices = plat::MTLCopyAllDevices();
        // The number in the settings refers to this order, low-power devices first and then by
        // name, so it must match the order logged below. With "B" and "A" at full power and "C" at
        // low power, C is 0, A is 1 and B is 2. Equal entries keep the system's order.
        std::stable_sort(devices.begin(), devices.end(), [](const auto& a, const auto& b) {
            if (a->isLowPower() != b->isLowPower())
                return a->isLowPower();
            return a->name() < b->name();
        });
        for (std::size_t i = 0; i < devices.size(); ++i)
            log().notice("GPU #%ld: %s%s", static_cast<long>(i),
                         devices[i]->isLowPower() ? "[LOWPOWER] " : "",
                         "\"" + devices[i]->name() + "\"");
        // A text that is no number, a negative number or one past the end leaves device null. With
        // three devices "1" takes the second, while "3" and "-1" fall through to the default.
        if (const auto position = plat::parseInt(*wanted, 10);
            position && *position >= 0 && static_cast<std::size_t>(*position) < devices.size())
            device = devices[static_cast<std::size_t>(*position)];
    }
    if (!device)
        device = plat::MTLCreateSystemDefaultDevice();
    if (!device)
        plat::fatalError("no metal device");
    log().info("Chosen GPU: %{public}s", device->name());

    const auto bundle = saverBundle();
    const auto libraryUrl = bundle->url(std::string("default"), std::string("metallib"));
    if (!libraryUrl)
        plat::fatalError("The bundle has no shader library \"default.metallib\"");
    std::shared_ptr<plat::MTLLibrary> library;
    try {
        // Only a library error is turned into its own message here; other exceptions travel up to
        // TheSaversBrain().
        library = device->makeLibrary(*libraryUrl);
    } catch (const plat::MTLLibraryError& error) {
        plat::fatalError(std::string("The shader library cannot be loaded: ") + error.what());
    }
    // The library was made by this very device, so the two are handed on as a pair and must stay
    // together.
    return Gpu{std::move(device), std::move(library)};
}

std::shared_ptr<emojis::MetalManager>
SaversBrain::makeMetalManager(Gpu gpu, const std::vector<emojis::EmojiInfo3>& emojiInfos,
                              const emojis::TypeManager& typeManager) {
    // The cache's identity: a change of the list, the font or the artwork empties it.
    emojis::MetalManager::EmojisConfiguration configuration;
    configuration.assetsVersions = 82;
    // Rows with another status are left out, so a change that touches only those does not alter
    // the configuration.
    for (const auto& info : emojiInfos)
        if (info.status() == emojis::EmojiInfo3::Status::fullyQualified)
            configuration.eids.push_back(info.emoji().eid());
    const auto& bridge = typeManager.appleColorEmojiFontBridge();
    // The font file's modification date stands for its version, so replacing the file changes the
    // text. Without a font the fixed word is used, which makes adding or removing one a change as
    // well.
    configuration.appleFontVersion =
        bridge ? tz::qYyyyMmDdHhMmSs(bridge->ace().modificationDate()) : "NOAPPLE";

    // Emplace keeps the first source for a brand: a later type of the same brand does not replace
    // it.
    std::unordered_map<emojis::Brand, emojis::AnyAssetSource> brand2source;
    for (const auto& type : typeManager.types_brandRepresentatives())
        brand2source.emplace(type.brand(), type.source());

    // The disk cache is on unless the switch is explicitly set to false; an unset switch counts as
    // true.
    const bool useDiskCache =
        EnvironmentAccessor::boolForKey(EnvironmentSwitch::diskcache).value_or(true);
    return std::make_shared<emojis::MetalManager>(std::move(gpu.device), std::move(gpu.library),
                                                  std::move(configuration), std::move(brand2source),
                                                  useDiskCache, std::string(SaverBundleIdentifier));
}

void SaversBrain::_registerSavers(Repertory& repertory) {
    // The savers join the registry here, in their fixed order, as their subsystems are built;
    // then the blank description and the Random page.
    repertory.registerWithDescription(std::make_shared<BucketPartyView_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<MatrixAnimator_PatternsInTheRain_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<MatrixAnimator_Drama_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<MatrixAnimator_SlowFlip_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<MatrixAnimator_UnicodeSubcategories_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<MatrixAnimator_Alphabet_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<UserWordsRenderScriptCanvasView_ScreenSaverDescription>());
    repertory.registerWithDescription(std::make_shared<FloxwynCommercial_ScreenSaverDescription>());
    repertory.registerWithDescription(std::make_shared<Speckle_ScreenSaverDescription>());
    repertory.registerWithDescription(
        std::make_shared<FlyingCubesCanvasView_ScreenSaverDescription>());
    // These two helpers add their savers themselves, so their place in the order is the place of
    // the call.
    registerDuckSavers(repertory);
    registerGooseSavers(repertory);
    // Has to stay last: a saver added below it would come after the closing entries.
    repertory.concludeRegistration();
}

// The result of liveViews() is dropped on purpose: the call clears out views that have gone, so
// the array does not grow with each view ever shown. There is no test for duplicates; a view
// registered twice takes two places.
void SaversBrain::registerSv(const std::shared_ptr<SaverWrapperView>& sv) {
    liveViews();
    _saverWrapperViewsArray.push_back(WeakWrapper{sv});
}

// Removes dead entries and collects the living in one pass, in the order of registration. The
// strong pointers returned keep the views alive while the caller works through them.
std::vector<std::shared_ptr<SaverWrapperView>> SaversBrain::liveViews() {
    std::vector<std::shared_ptr<SaverWrapperView>> live;
    std::erase_if(_saverWrapperViewsArray, [&](const WeakWrapper& entry) {
        // Locking once both tests the view and secures it; a test followed by a separate lock
        // could see it vanish in between.
        auto view = entry.value.lock();
        if (!view)
            return true;
        live.push_back(std::move(view));
        return false;
    });
    return live;
}

// Counts all living views, previews included, and compares by address. A view that was never
// registered has no position. Positions move down when an earlier view goes, so they should not be
// stored.
std::optional<std::size_t> SaversBrain::positionOf(const SaverWrapperView& sv) {
    const auto live = liveViews();
    for (std::size_t i = 0; i < live.size(); ++i)
        if (live[i].get() == &sv)
            return i;
    return std::nullopt;
}

// Unlike positionOf, this skips previews in the count. With a preview P followed by A and B,
// positionOf gives 2 for B while this gives 1.
std::optional<std::size_t> SaversBrain::displayIndexOf(const SaverWrapperView& sv) {
    // A preview is answered before the list is consulted, so it gets 0 even if it was not
    // registered.
    if (sv.isPreview())
        return 0;
    std::size_t index = 0;
    for (const auto& view : liveViews()) {
        if (view.get() == &sv)
            return index;
        if (!view->isPreview())
            ++index;
    }
    return std::nullopt;
}

// Returns the user's stored choice without the codes that cannot be used, or the repertory's
// default list when nothing is stored or nothing usable remains. Order and repeated codes are kept
// as stored.
std::vector<std::string> SaversBrain::randomCandidates() const {
    if (const auto& stored = saverSettings->selectedCodesForRandomSaver;
        stored && !stored->empty()) {
        // "Random" would stop the program in its factory; an unknown code would show the
        // fallback saver instead of one the user chose.
        std::vector<std::string> usable;
        std::string dropped;
        for (const auto& code : *stored) {
            if (code != RandomSaverCode && (*repertory)[code]) {
                usable.push_back(code);
            } else if (dropped.size() <= 300) {
                // Quoted codes are joined with commas, such as "A","B". The length is tested
                // before appending, so the text can pass 300 by one entry; the log call below
                // trims it. This bounds the text however long the stored list is.
                dropped += (dropped.empty() ? "\"" : ",\"") + loggableValue(code, 100) + "\"";
            }
        }
        if (!dropped.empty())
            log().error("Random candidates without a saver are left out: %{public}s",
                        loggableValue(dropped));
        // If each stored code was dropped, control goes on to the default list, so a useless
        // choice does not lead to an empty one.
        if (!usable.empty())
            return usable;
    }
    return repertory->codes_forAdvancingAndDefaultRandomAll();
}

// An empty list has no element to draw, so the blank saver's code is returned and the caller
// always gets a code.
std::string SaversBrain::drawRandomCode(const std::vector<std::string>& candidates) {
    if (auto drawn = plat::randomElement(candidates))
        return *drawn;
    log().error("No saver to choose from; showing \"Blank\"");
    return "Blank";
}

// The lock is held while the brain is made, so threads that arrive together get the same one. The
// mutex is not recursive: nothing that runs inside make() may call this function or
// hasTheSaversBrain().
SaversBrain& TheSaversBrain() {
    std::lock_guard lock(brainMutex());
    auto& slot = brainSlot();
    if (!slot) {
        try {
            // The slot is filled only after make() has finished, so other callers never see a
            // brain that is still starting.
            slot = SaversBrain::make();
        } catch (const std::exception& error) {
            // The fault is logged before either way of stopping, since neither of them returns to
            // this function.
            const std::string description = tz::properDescription(error);
            saversBrainLogger().fault("TheSaversBrain.init(): %s", description);
            // Memory running short is no programming error: no abort, no core dump.
            if (plat::isResourceExhaustion(error))
                plat::resourceStop("TheSaversBrain.init(): ", description);
            plat::fatalError("TheSaversBrain.init(): " + description);
        }
    }
    // The reference is used after the lock is released; it stays good as long as the brain is not
    // replaced in the slot.
    return *slot;
}

// Only looks: unlike TheSaversBrain(), it does not make a brain when there is none.
bool hasTheSaversBrain() {
    std::lock_guard lock(brainMutex());
    return brainSlot() != nullptr;
}

// Passing null empties the slot, and the next TheSaversBrain() makes a new brain. If the slot was
// the last owner, the old brain's destructor runs here with the lock held, so it must not ask for
// the brain.
void replaceTheSaversBrainForTests(std::shared_ptr<SaversBrain> brain) {
    std::lock_guard lock(brainMutex());
    brainSlot() = std::move(brain);
}

} // namespace floxwyn
