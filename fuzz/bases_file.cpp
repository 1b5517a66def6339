// The bases file, and the information records expanded from the bases it holds.
#include "FuzzSupport.hpp"
#include "emojis/database/Base3Persistence.hpp"
#include "emojis/database/BasesContainer.hpp"

#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    std::vector<emojis::Base3> bases;
    try {
        bases = emojis::Base3Persistence::basesFromJsonData(plat::Data(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    (void)emojis::BasesContainer(std::move(bases)).createEmojiInfos();
    return 0;
}
