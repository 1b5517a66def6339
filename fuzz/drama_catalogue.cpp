// A drama catalogue file (one JSON drama in the dramas folder), then the dramas made from it.
#include "FuzzSupport.hpp"
#include "emojis/catalogues/EmojiDramaManager.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const plat::URL folder = [] {
        fuzz::silenceLogs();
        std::filesystem::create_directories(fuzz::scratchFolder() / "dramas");
        return plat::URL::fileURLWithPath((fuzz::scratchFolder() / "dramas").string(), true);
    }();
    fuzz::writeInput("dramas/fuzz.json", data, size);
    const emojis::EmojiDramaManager manager(folder);
    for (const auto& drama : manager.all()) {
        (void)drama.description();
        (void)drama.info();
        (void)drama.countEmojiActors();
        (void)drama.singularized();
        (void)drama.utilizer_gatherAll();
        (void)manager.isDisabled(drama.code);
    }
    return 0;
}
