// An artwork file (a stored grid in the artworks folder).
#include "FuzzSupport.hpp"
#include "emojis/rendering/ArtworkManager.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const plat::URL folder = [] {
        fuzz::silenceLogs();
        // Must come before the first writeInput, which opens a file but creates no folders.
        std::filesystem::create_directories(fuzz::scratchFolder() / "artworks");
        return plat::URL::fileURLWithPath((fuzz::scratchFolder() / "artworks").string(), true);
    }();
    fuzz::writeInput("artworks/Fuzz.json", data, size);
    // Built after the write and anew for each input, so no manager is carried over from one run to
    // the next.
    const emojis::ArtworkManager manager(folder);
    (void)manager.name("fuzz");
    return 0;
}
