#include "host/SaverBundle.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

std::string infoPlist(const std::string& executable, const std::string& principal) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
        "<key>CFBundleIdentifier</key><string>org.example.broken</string>\n";
    if (!executable.empty()) {
        body += "<key>CFBundleExecutable</key><string>" + executable + "</string>\n";
    }
    if (!principal.empty()) {
        body += "<key>NSPrincipalClass</key><string>" + principal + "</string>\n";
    }
    return body + "</dict>\n</plist>\n";
}

void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

TEST(SaverBundle, LoadsTheTestBundleAndItsPrincipalClass) {
    std::string error;
    auto saver = loadSaverBundle(FLOXWYN_TEST_BUNDLE, &error);
    ASSERT_TRUE(saver) << error;
    EXPECT_EQ(saver->principalClass, "FloxwynTestSaver");
    EXPECT_EQ(saver->identifier, "org.floxwyn.test-saver");
    EXPECT_EQ(saver->version, "1.0.0");
    ASSERT_NE(saver->bundle, nullptr);
    EXPECT_EQ(saver->bundle->bundleIdentifier(), "org.floxwyn.test-saver");
    EXPECT_TRUE(saver->bundle->path("readme", "txt").has_value());
    EXPECT_TRUE(plat::PrincipalClassRegistry::contains("FloxwynTestSaver"));
    // A second load of the same bundle is harmless.
    EXPECT_TRUE(loadSaverBundle(FLOXWYN_TEST_BUNDLE, &error)) << error;
}

TEST(SaverBundle, DamagedBundlesGiveAReasonAndNoCrash) {
    ScratchFolder scratch;
    const fs::path testModule =
        fs::path(FLOXWYN_TEST_BUNDLE) / "Contents" / "Linux" / "libFloxwynTestSaver.so";
    struct Case {
        const char* name;
        std::string info;       // empty: no Info.plist
        const char* moduleText; // nullptr: no module; "" : a copy of the test module
        const char* reason;
    };
    const Case cases[] = {
        {"NoInfo", "", nullptr, "no Contents/Info.plist"},
        {"Garbage", "this is not a property list", nullptr, "Info.plist cannot be read"},
        {"NotADictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
         nullptr, "is no dictionary"},
        {"NoPrincipal", infoPlist("lib.so", ""), nullptr, "lacks NSPrincipalClass"},
        {"NoExecutable", infoPlist("", "FloxwynTestSaver"), nullptr, "lacks NSPrincipalClass"},
        {"EscapingExecutable", infoPlist("../../../lib.so", "FloxwynTestSaver"), nullptr,
         "is no file name"},
        {"NoModule", infoPlist("lib.so", "FloxwynTestSaver"), nullptr, "no module at"},
        {"ModuleIsText", infoPlist("lib.so", "FloxwynTestSaver"), "not an ELF file",
         "cannot load the module"},
        {"UnknownClass", infoPlist("lib.so", "NoSuchSaverClass"), "", "registers no class"},
    };
    for (const auto& c : cases) {
        const fs::path bundle = scratch.path() / (std::string(c.name) + ".saver");
        fs::create_directories(bundle / "Contents");
        if (!c.info.empty()) {
            writeFile(bundle / "Contents" / "Info.plist", c.info);
        }
        if (c.moduleText) {
            const fs::path module = bundle / "Contents" / "Linux" / "lib.so";
            if (std::string(c.moduleText).empty()) {
                fs::create_directories(module.parent_path());
                fs::copy_file(testModule, module);
            } else {
                writeFile(module, c.moduleText);
            }
        }
        std::string error;
        EXPECT_FALSE(loadSaverBundle(bundle, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SaverBundle, LocatesTheGivenPathOrSearchesInOrder) {
    ScratchFolder scratch;
    ScopedEnvironment home{"HOME", scratch.path().string()};
    std::string error;
    EXPECT_EQ(locateBundle(fs::path(FLOXWYN_TEST_BUNDLE), &error), fs::path(FLOXWYN_TEST_BUNDLE));
    EXPECT_FALSE(locateBundle(scratch.path() / "Missing.saver", &error));
    EXPECT_NE(error.find("no screen-saver bundle at"), std::string::npos) << error;

    const auto path = bundleSearchPath();
    ASSERT_EQ(path.size(), 4u);
    // First the bundle installed with the program: <prefix>/share/floxwyn/ for <prefix>/bin/.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    EXPECT_EQ(path[0],
              program.parent_path().parent_path() / "share" / "floxwyn" / "Floxwyn_Nimb.saver");
    EXPECT_EQ(path[2], scratch.path() / ".local" / "share" / "floxwyn" / "Floxwyn_Nimb.saver");
    for (const auto& folder : path) {
        EXPECT_EQ(folder.filename(), "Floxwyn_Nimb.saver");
    }
    // The user's copy is found when neither the program's prefix nor the build tree has one.
    if (!fs::exists(path[0]) && !fs::exists(path[1])) {
        fs::create_directories(path[2]);
        EXPECT_EQ(locateBundle(std::nullopt, &error), path[2]) << error;
    }
}

} // namespace
} // namespace floxwyn::host
