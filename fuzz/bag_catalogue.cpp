// A bag catalogue file (one JSON bag in the bags folder), then the bags made from it.
#include "FuzzSupport.hpp"
#include "emojis/catalogues/EmojiBagManager.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The initializer runs on the first input only; the folder has to exist before writeInput can
    // open a file in it.
    static const plat::URL folder = [] {
        fuzz::silenceLogs();
        std::filesystem::create_directories(fuzz::scratchFolder() / "bags");
        return plat::URL::fileURLWithPath((fuzz::scratchFolder() / "bags").string(), true);
    }();
    // The fixed name means each input overwrites the last, so bags from earlier inputs do not pile
    // up in the folder.
    fuzz::writeInput("bags/fuzz.json", data, size);
    const emojis::EmojiBagManager manager(folder);
    for (const auto& dto : manager.allDto())
        (void)dto.description();
    // The returned list is kept alive by the range loop while each bag is queried and looked up in
    // the manager.
    for (const auto& bag : manager.all_userFacing()) {
        (void)bag.info();
        (void)bag.utilizer_gatherAll();
        (void)manager.isDisabled(bag);
    }
    (void)manager.enabledBagsFor_fallbackToAll({emojis::EmojiBagCode("fuzz")});
    (void)manager.alwaysBags().signature();
    return 0;
}
