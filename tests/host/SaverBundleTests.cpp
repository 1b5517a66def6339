/*
 * Checks which saver bundles are loaded, which are refused and where a bundle is looked for. Most
 * bundles are built in a scratch folder from a generated Info.plist and, where needed, a copy of
 * the test module or plain text in its place. loadSaverBundle then has to return a saver or fill
 * in the error text with a fitting reason. Loading brings the module into this test process, where
 * its class is registered under a fixed name and identifier, so a generated Info.plist has to
 * agree with both to be accepted. The search test depends on HOME and on where the test program
 * itself lies.
 */
#include "host/SaverBundle.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/foundation/Bundle.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/screensaver/PrincipalClassRegistry.hpp"
#include "support/HostileFiles.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using plat::testing::ScopedEnvironment;
using plat::testing::ScratchFolder;

// The keys a bundle needs; an empty text leaves a key out.
std::string infoPlist(const std::string& executable, const std::string& principal,
                      const std::string& version = "48", const std::string& shortVersion = "1.0.0",
                      const std::string& identifier = "org.example.broken") {
    // Values are put in without XML escaping, so callers must pass text free of characters such as
    // & and <. The default identifier is not the test module's: a bundle that is meant to load has
    // to pass its own.
    std::string body =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    if (!identifier.empty()) {
        body += "<key>CFBundleIdentifier</key><string>" + identifier + "</string>\n";
    }
    if (!version.empty()) {
        body += "<key>CFBundleVersion</key><string>" + version + "</string>\n";
    }
    if (!shortVersion.empty()) {
        body += "<key>CFBundleShortVersionString</key><string>" + shortVersion + "</string>\n";
    }
    if (!executable.empty()) {
        body += "<key>CFBundleExecutable</key><string>" + executable + "</string>\n";
    }
    if (!principal.empty()) {
        body += "<key>NSPrincipalClass</key><string>" + principal + "</string>\n";
    }
    return body + "</dict>\n</plist>\n";
}

// Makes missing parent folders first, since opening a file does not. The stream closes before the
// return, so the loader sees the complete text.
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
    // This is the short version string, not the build number in CFBundleVersion.
    EXPECT_EQ(saver->version, "1.0.0");
    ASSERT_NE(saver->bundle, nullptr);
    EXPECT_EQ(saver->bundle->bundleIdentifier(), "org.floxwyn.test-saver");
    EXPECT_TRUE(saver->bundle->path("readme", "txt").has_value());
    // Loading the module is what brings its class into the registry of this process.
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
        // Only a part of the error text, so the paths around it may vary.
        const char* reason;
    };
    // The cases also pin the order of the checks. Bad versions are given without a module and
    // still have to be reported as bad versions, so the property list is judged before the module
    // is looked for. UnknownClass keeps the default identifier, which does not match the module
    // either, yet the missing class is what must be named.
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
        // Versions the saver reads when it starts and could not go on without.
        {"WordVersion", infoPlist("lib.so", "FloxwynTestSaver", "forty-eight"), nullptr,
         "CFBundleVersion \"forty-eight\" is no build number"},
        {"HugeVersion", infoPlist("lib.so", "FloxwynTestSaver", "100000000000000000000000"),
         nullptr, "CFBundleVersion \"100000000000000000000000\" is no build number"},
        {"SignedVersion", infoPlist("lib.so", "FloxwynTestSaver", "-48"), nullptr,
         "CFBundleVersion \"-48\" is no build number"},
        {"NoVersion", infoPlist("lib.so", "FloxwynTestSaver", ""), nullptr,
         "CFBundleVersion (none) is no build number"},
        {"NoShortVersion", infoPlist("lib.so", "FloxwynTestSaver", "48", ""), nullptr,
         "CFBundleShortVersionString (none) is no semantic version"},
        {"TwoPartShortVersion", infoPlist("lib.so", "FloxwynTestSaver", "48", "1.0"), nullptr,
         "CFBundleShortVersionString \"1.0\" is no semantic version"},
        {"WordShortVersion", infoPlist("lib.so", "FloxwynTestSaver", "48", "one.two.three"),
         nullptr, "CFBundleShortVersionString \"one.two.three\" is no semantic version"},
        {"HugeShortVersion",
         infoPlist("lib.so", "FloxwynTestSaver", "48", "1.100000000000000000000000.0"), nullptr,
         "is no semantic version"},
        // The module finds its bundle by the identifier it was registered with.
        {"ChangedIdentifier",
         infoPlist("lib.so", "FloxwynTestSaver", "48", "1.0.0", "org.example.changed"), "",
         "CFBundleIdentifier \"org.example.changed\" is not \"org.floxwyn.test-saver\""},
    };
    for (const auto& c : cases) {
        const fs::path bundle = scratch.path() / (std::string(c.name) + ".saver");
        // Made for every case, so that NoInfo lacks just the file and not its folder as well.
        fs::create_directories(bundle / "Contents");
        if (!c.info.empty()) {
            writeFile(bundle / "Contents" / "Info.plist", c.info);
        }
        // A null pointer and an empty text differ here: null leaves the bundle without a module,
        // while "" asks for the real one.
        if (c.moduleText) {
            const fs::path module = bundle / "Contents" / "Linux" / "lib.so";
            if (std::string(c.moduleText).empty()) {
                fs::create_directories(module.parent_path());
                // The copy is named lib.so to match the CFBundleExecutable of the cases that use
                // it.
                fs::copy_file(testModule, module);
            } else {
                writeFile(module, c.moduleText);
            }
        }
        // A fresh text for each case, so a reason left by the case before cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(loadSaverBundle(bundle, &error)) << c.name;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
    }
}

TEST(SaverBundle, AcceptsTheVersionsTheSaverCanRead) {
    ScratchFolder scratch;
    const fs::path testModule =
        fs::path(FLOXWYN_TEST_BUNDLE) / "Contents" / "Linux" / "libFloxwynTestSaver.so";
    // Covers a pre-release, build metadata and both together with a hyphen inside the pre-release.
    // The last one has leading zeros, which strict semantic versioning forbids but the loader has
    // to accept.
    const char* const shortVersions[] = {"0.0.0", "1.2.3-beta.1", "1.2.3+build.7",
                                         "10.20.30-rc-1+b", "01.002.3"};
    for (const char* shortVersion : shortVersions) {
        const fs::path bundle = scratch.path() / (std::string(shortVersion) + ".saver");
        // The build number has leading zeros too, and the identifier is the module's own, without
        // which the bundle would be refused as changed.
        writeFile(bundle / "Contents" / "Info.plist",
                  infoPlist("lib.so", "FloxwynTestSaver", "0048", shortVersion,
                            "org.floxwyn.test-saver"));
        // copy_file does not make folders, and writeFile has made only Contents.
        fs::create_directories(bundle / "Contents" / "Linux");
        fs::copy_file(testModule, bundle / "Contents" / "Linux" / "lib.so");
        std::string error;
        const auto saver = loadSaverBundle(bundle, &error);
        ASSERT_TRUE(saver) << shortVersion << ": " << error;
        // The version is kept as written: "01.002.3" must not come back as "1.2.3".
        EXPECT_EQ(saver->version, shortVersion);
    }
}

// An Info.plist that is no small regular file is a damaged bundle, named with the reason.
TEST(SaverBundle, AHostileInfoPlistIsADamagedBundle) {
    using floxwyn::testing::AsUnprivilegedUser;
    using floxwyn::testing::HostileKind;
    ScratchFolder scratch;
    const fs::path bundle = scratch.path() / "Hostile.saver";
    const fs::path info = bundle / "Contents" / "Info.plist";
    fs::create_directories(info.parent_path());
    AsUnprivilegedUser::openFolders(scratch.path(), info.parent_path());
    for (const auto& hostile : floxwyn::testing::hostileFiles()) {
        // Every kind is made at the same path. The size limit is the loader's own constant, so the
        // test follows when that limit changes.
        floxwyn::testing::makeHostileFile(hostile.kind, info, plat::Bundle::maximumInfoFileSize);
        // Root may read a file whatever its mode bits say, so the unreadable kind proves something
        // only without those rights. They are given up after the file has been made, and just for
        // this round.
        AsUnprivilegedUser unprivileged(hostile.kind == HostileKind::unreadable);
        std::string error;
        EXPECT_FALSE(loadSaverBundle(bundle, &error)) << hostile.name;
        // The message has three parts: the bundle's path at the start, then the Info.plist's path
        // and the reason for this kind of file.
        EXPECT_TRUE(error.starts_with("damaged bundle " + bundle.string() + ": ")) << error;
        EXPECT_NE(error.find(info.string()), std::string::npos) << error;
        EXPECT_NE(error.find(hostile.reason), std::string::npos) << hostile.name << ": " << error;
    }
}

TEST(SaverBundle, LocatesTheGivenPathOrSearchesInOrder) {
    ScratchFolder scratch;
    // Set before the search path is asked for, because its third entry lies below HOME.
    ScopedEnvironment home{"HOME", scratch.path().string()};
    std::string error;
    EXPECT_EQ(locateBundle(fs::path(FLOXWYN_TEST_BUNDLE), &error), fs::path(FLOXWYN_TEST_BUNDLE));
    // A given path that does not exist is an error; the search does not step in for it.
    EXPECT_FALSE(locateBundle(scratch.path() / "Missing.saver", &error));
    EXPECT_NE(error.find("no screen-saver bundle at"), std::string::npos) << error;

    const auto path = bundleSearchPath();
    // Stops the test here on another size, since the entries are read by index below.
    ASSERT_EQ(path.size(), 4u);
    // First the bundle installed with the program: <prefix>/share/floxwyn/ for <prefix>/bin/.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    // Two steps up lead from the program file to its prefix: /opt/a/bin/tests gives /opt/a, and
    // the bundle is sought in /opt/a/share/floxwyn. Here the program is the test binary itself.
    EXPECT_EQ(path[0],
              program.parent_path().parent_path() / "share" / "floxwyn" / "Floxwyn_Nimb.saver");
    EXPECT_EQ(path[2], scratch.path() / ".local" / "share" / "floxwyn" / "Floxwyn_Nimb.saver");
    for (const auto& folder : path) {
        EXPECT_EQ(folder.filename(), "Floxwyn_Nimb.saver");
    }
    // The user's copy is found when neither the program's prefix nor the build tree has one.
    if (!fs::exists(path[0]) && !fs::exists(path[1])) {
        // An empty folder is enough: locating a bundle looks at whether the path exists, and its
        // contents are judged only on loading.
        fs::create_directories(path[2]);
        EXPECT_EQ(locateBundle(std::nullopt, &error), path[2]) << error;
    }
}

} // namespace
} // namespace floxwyn::host
