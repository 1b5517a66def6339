/*
 * Turns stored settings into the values a saver is built from. brandFor chooses between the stored
 * brand and a random one, and both paths reach the type manager through typeManager, which stops
 * the program when there is none. Stored values that cannot be used are skipped or give way to
 * defaults.
 */
#include "saver/savers/SaverFactoryHelpers.hpp"

#include <algorithm>

#include "platform/runtime/Fatal.hpp"
#include "platform/runtime/Random.hpp"
#include "saver/SaverLog.hpp"

namespace floxwyn {

namespace {

// The function-local static is built once, at the first call, even when several threads arrive
// together.
const plat::Logger& log() {
    static const plat::Logger logger = saverLogger("SaverFactoryHelpers");
    return logger;
}

const emojis::TypeManager& typeManager(const emojis::EmojiManagers& managers) {
    if (managers.tm == nullptr)
        plat::fatalError("A saver's view factory needs the type manager of the emoji managers");
    return *managers.tm;
}

} // namespace

emojis::Brand storedBrand(const emojis::EmojiManagers& managers,
                          const SaverSettingsLinesData& data) {
    const auto& tm = typeManager(managers);
    // Both tests fall through to the default: no stored name, and a name the type manager does not
    // know.
    if (const auto name = data.brandName())
        if (const auto brand = tm.brand(*name))
            return *brand;
    return tm.brand_goodDefault();
}

emojis::Brand randomBrand(const emojis::EmojiManagers& managers,
                          const SaverSettingsLinesData& data) {
    const auto& tm = typeManager(managers);
    const auto& drawable = tm.brands();
    std::vector<emojis::Brand> chosen;
    for (const auto& brand : data.random_brands()) {
        if (std::find(drawable.begin(), drawable.end(), brand) != drawable.end())
            chosen.push_back(brand);
        else
            log().error("The Random page's brand %{public}s has no images; it is skipped",
                        brand.name());
    }
    // Binds to one of the two lists without copying it; both outlive the draw.
    const auto& from = chosen.empty() ? drawable : chosen;
    const auto drawn = plat::randomElement(from);
    // Reached only when the type manager itself lists no brand, as an empty choice has already
    // fallen back to its list.
    if (!drawn)
        plat::fatalError("No brand to draw a random saver's emoji from");
    return *drawn;
}

emojis::Brand brandFor(const emojis::EmojiManagers& managers, const SaverSettingsLinesData& data,
                       bool provideRandomSettings) {
    return provideRandomSettings ? randomBrand(managers, data) : storedBrand(managers, data);
}

// Keeps the order of the stored codes and does not check them against the known bags.
std::vector<emojis::EmojiBagCode> storedBagCodes(const SaverSettingsLinesData& data) {
    std::vector<emojis::EmojiBagCode> codes;
    for (const auto& code : data.emojiBagCodes())
        codes.emplace_back(code);
    return codes;
}

std::optional<TransmitterSettings> storedTransmitterSettings(const SaverSettingsLinesData& data) {
    auto interval = data.setProgressInterval();
    if (!interval)
        return std::nullopt;
    // A 0 must not get through, because Transmitter::endFrame stops the program on a set interval
    // of 0.
    if (*interval < 1) {
        log().error("Stored value %ld of Global_setProgressInterval is below one frame; 3600 is "
                    "used",
                    static_cast<long>(*interval));
        interval = 3600;
    }
    // Stays empty when the line is absent, so that a missing value and an unknown one meet in the
    // single value_or below.
    std::optional<std::int64_t> ticks;
    if (const auto found = data.int_values.find("Global_emojiProgressInterval");
        found != data.int_values.end())
        ticks = found->second;
    return TransmitterSettings{
        interval, EmojiProgressIntervals::from(ticks).value_or(EmojiProgressInterval::eachEmoji)};
}

} // namespace floxwyn
