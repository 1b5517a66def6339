// A defaults domain's property-list file, as the defaults read it when it changes on disk.
#include "FuzzSupport.hpp"
#include "platform/foundation/UserDefaults.hpp"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr std::string_view domain = "org.floxwyn.fuzz";

plat::UserDefaults& defaults() {
    static const std::shared_ptr<plat::UserDefaults> instance = [] {
        fuzz::silenceLogs();
        const auto home = fuzz::scratchFolder() / "config";
        std::filesystem::create_directories(home);
        ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
        std::filesystem::create_directories(plat::UserDefaults::preferencesDirectory());
        return plat::UserDefaults::suite(domain);
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::UserDefaults& d = defaults();
    const std::filesystem::path file =
        std::filesystem::path(plat::UserDefaults::preferencesDirectory()) /
        (std::string(domain) + ".plist");
    {
        std::FILE* out = std::fopen(file.c_str(), "wb");
        if (!out || std::fwrite(data, 1, size, out) != size || std::fclose(out) != 0)
            std::abort();
    }
    (void)d.synchronize();
    for (const auto& [key, value] : d.dictionaryRepresentation()) {
        (void)d.boolForKey(key);
        (void)d.integerForKey(key);
        (void)d.doubleForKey(key);
        (void)d.stringForKey(key);
        (void)d.stringArrayForKey(key);
        (void)d.urlForKey(key);
    }
    // The next input is read as a new file, not as a change of this one.
    d.removePersistentDomain(domain);
    return 0;
}
