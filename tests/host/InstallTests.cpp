// The installed tree: every file in its place, run paths relative to the files themselves, the
// program running from a moved prefix on its own libraries and bundle, and the xscreensaver hack
// description.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/InstallSupport.hpp"
#include "host/SaverTestSupport.hpp"
#include "platform/foundation/ScratchFolder.hpp"
#include "platform/foundation/URL.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "saver/module/StoredSettings.hpp"

namespace floxwyn::host {
namespace {

namespace fs = std::filesystem;
using plat::testing::ScratchFolder;
using testing::installRelease;
using testing::quoted;
using testing::releaseTree;
using testing::runProgram;

const fs::path bundleInPrefix = "share/floxwyn/Floxwyn_Nimb.saver";

// A file that cannot be opened gives an empty string and no error.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The relative paths of the regular files below `root`.
std::set<std::string> filesBelow(const fs::path& root) {
    std::set<std::string> result;
    // Folders are left out, so an empty one goes unnoticed by a comparison of two trees. A missing
    // `root` throws.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            result.insert(entry.path().lexically_relative(root).string());
        }
    }
    return result;
}

// The file names of the platform's shared libraries the release build made.
std::set<std::string> platformLibraries() {
    std::set<std::string> result;
    for (const auto& entry : fs::directory_iterator(releaseTree() / "src" / "platform")) {
        const std::string name = entry.path().filename().string();
        // Only names ending in exactly ".so" count: the extension of "libx.so.1" is ".1", which
        // drops it.
        if (entry.is_regular_file() && name.rfind("lib", 0) == 0 &&
            entry.path().extension() == ".so") {
            result.insert(name);
        }
    }
    return result;
}

bool isElf(const fs::path& path) {
    // The literal is split because a hex escape takes in as many hex digits as follow: written as
    // one, "\x7fELF" would read the E as part of the number.
    return readBytes(path).rfind("\x7f"
                                 "ELF",
                                 0) == 0;
}

// The entries of the file's DT_RUNPATH and DT_RPATH, as readelf shows them.
std::vector<std::string> runPaths(const fs::path& file) {
    // LC_ALL=C keeps readelf's words untranslated, as the search below goes by its English output.
    const auto outcome = runProgram("env", "LC_ALL=C readelf -d " + quoted(file));
    EXPECT_EQ(outcome.status, 0) << outcome.output;
    std::vector<std::string> result;
    std::istringstream lines(outcome.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("(RUNPATH)") == std::string::npos &&
            line.find("(RPATH)") == std::string::npos) {
            continue;
        }
        // The value stands in brackets with colons between entries: "[$ORIGIN:$ORIGIN/lib]" gives
        // "$ORIGIN" and "$ORIGIN/lib".
        const auto open = line.find('['), close = line.rfind(']');
        std::istringstream entries(line.substr(open + 1, close - open - 1));
        for (std::string entry; std::getline(entries, entry, ':');) {
            result.push_back(entry);
        }
    }
    return result;
}

// A folder in normal form without a trailing separator.
fs::path normalFolder(const fs::path& path) {
    // lexically_normal keeps a trailing separator: "/p/bin/../lib/" becomes "/p/lib/", whose file
    // name is empty, so its parent "/p/lib" is the result. Without this step it would compare
    // unequal to "/p/lib".
    fs::path normal = path.lexically_normal();
    return normal.filename().empty() ? normal.parent_path() : normal;
}

TEST(Install, PutsEveryFileInItsPlaceWithRunPathsRelativeToTheFile) {
    ScratchFolder scratch;
    const fs::path prefix = scratch.path() / "prefix";
    ASSERT_TRUE(installRelease(prefix));

    const fs::path builtBundle = releaseTree() / "bundles" / "Floxwyn_Nimb.saver";
    std::set<std::string> expected = {
        "bin/floxwyn",
        (bundleInPrefix / "Contents/Info.plist").string(),
        (bundleInPrefix / "Contents/Linux/libFloxwyn_Nimb.so").string(),
        "share/xscreensaver/config/floxwyn.xml",
    };
    const auto libraries = platformLibraries();
    // An empty list would let the comparison pass for an install that left out the libraries too,
    // so it ends the test here.
    ASSERT_FALSE(libraries.empty());
    for (const auto& name : libraries) {
        expected.insert("lib/floxwyn/" + name);
    }
    // The bundle's resources as the build laid them out, whatever they are.
    const auto resources = filesBelow(builtBundle / "Contents" / "Resources");
    ASSERT_FALSE(resources.empty());
    for (const auto& resource : resources) {
        expected.insert((bundleInPrefix / "Contents/Resources" / resource).string());
    }
    // Equality of the sets works both ways: a file that is missing and a file nobody expected both
    // fail.
    EXPECT_EQ(filesBelow(prefix), expected);

    // Contents are compared for resources and Info.plist only. cmake --install may rewrite the run
    // paths inside the program and the libraries, so their bytes can rightly differ from the
    // build's.
    for (const auto& resource : resources) {
        EXPECT_EQ(readBytes(prefix / bundleInPrefix / "Contents/Resources" / resource),
                  readBytes(builtBundle / "Contents/Resources" / resource))
            << resource;
    }
    EXPECT_EQ(readBytes(prefix / bundleInPrefix / "Contents/Info.plist"),
              readBytes(builtBundle / "Contents/Info.plist"));
    EXPECT_EQ(access((prefix / "bin/floxwyn").c_str(), X_OK), 0);

    // The program, the libraries and the module find the libraries relative to themselves.
    std::size_t elfFiles = 0;
    for (const auto& relative : expected) {
        const fs::path file = prefix / relative;
        if (!isElf(file)) {
            continue;
        }
        ++elfFiles;
        const auto paths = runPaths(file);
        EXPECT_FALSE(paths.empty()) << relative << " has no run path";
        for (const auto& path : paths) {
            // The loader replaces $ORIGIN with the folder of the file that holds the entry. This
            // check is fatal because the next line cuts off that many characters without looking.
            ASSERT_EQ(path.rfind("$ORIGIN", 0), 0u) << relative << ": " << path;
            const std::string rest = path.substr(std::string("$ORIGIN").size());
            // For bin/floxwyn, "$ORIGIN/../lib/floxwyn" leaves "/../lib/floxwyn". relative_path
            // drops its leading slash, since joining an absolute path would throw away the left
            // side; the joined bin/../lib/floxwyn then normalizes to lib/floxwyn. A bare "$ORIGIN"
            // leaves nothing, and the join ends in a separator that normalFolder removes.
            EXPECT_EQ(normalFolder(file.parent_path() / fs::path(rest).relative_path()),
                      prefix / "lib/floxwyn")
                << relative << ": " << path;
        }
    }
    // The two beyond the platform libraries are the program and the saver module, so an ELF file
    // that isElf failed to recognize shows up here.
    EXPECT_EQ(elfFiles, libraries.size() + 2);
}

TEST(Install, TheInstalledProgramRunsFromAMovedPrefixOnItsOwnLibrariesAndBundle) {
    ScratchFolder scratch;
    const fs::path installed = scratch.path() / "installed";
    ASSERT_TRUE(installRelease(installed));
    // Moved after installing: only run paths relative to the files can still work.
    const fs::path prefix = scratch.path() / "moved";
    fs::rename(installed, prefix);
    const fs::path home = scratch.path() / "home";
    const fs::path out = scratch.path() / "frames";
    const fs::path loaderLog = scratch.path() / "loader";
    fs::create_directories(home);
    // The settings must be stored before the run, in the folder that XDG_CONFIG_HOME names below;
    // they make the program draw the blank saver whose black frames are checked at the end.
    floxwyn::testing::storeBlankSaver(home / ".config");

    // An inherited LD_LIBRARY_PATH could supply libraries from elsewhere and hide a broken run
    // path, so it is unset. The HOME and XDG folders point into the scratch folder to keep the
    // user's own settings and caches out of the run. LD_DEBUG=libs makes the loader report the
    // objects it finds and initializes.
    const auto outcome =
        runProgram("env", "-u LD_LIBRARY_PATH -u DISPLAY HOME=" + quoted(home) +
                              " XDG_CONFIG_HOME=" + quoted(home / ".config") +
                              " XDG_CACHE_HOME=" + quoted(home / ".cache") +
                              " XDG_DATA_HOME=" + quoted(home / ".local/share") +
                              " LD_DEBUG=libs LD_DEBUG_OUTPUT=" + quoted(loaderLog) + " " +
                              quoted(prefix / "bin/floxwyn") +
                              " --headless 320x200 --frames 30 --out " + quoted(out));
    ASSERT_EQ(outcome.status, 0) << outcome.output;

    // Every object of ours the loader started came from the moved prefix.
    std::set<std::string> platformLoaded;
    std::vector<fs::path> modules;
    for (const auto& entry : fs::directory_iterator(scratch.path())) {
        // The loader adds a dot and the process id to the name in LD_DEBUG_OUTPUT, so there is one
        // "loader." file per process.
        if (entry.path().filename().string().rfind("loader.", 0) != 0) {
            continue;
        }
        std::istringstream lines(readBytes(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            const auto at = line.find("calling init: ");
            if (at == std::string::npos) {
                continue;
            }
            // The rest of the line is the object's path. Run paths may leave ".." in it, as in
            // moved/bin/../lib/floxwyn, so it is normalized before folders are compared.
            const fs::path object =
                fs::path(line.substr(at + std::string("calling init: ").size())).lexically_normal();
            const std::string name = object.filename().string();
            EXPECT_EQ(object.string().rfind(releaseTree().string(), 0), std::string::npos)
                << object;
            if (name.rfind("libplat_", 0) == 0) {
                EXPECT_EQ(object.parent_path(), prefix / "lib/floxwyn");
                platformLoaded.insert(name);
            } else if (name == "libFloxwyn_Nimb.so") {
                modules.push_back(object);
            }
        }
    }
    const auto installedLibraries = platformLibraries();
    EXPECT_FALSE(platformLoaded.empty());
    // The program need not load every installed library, so a subset is enough. std::includes
    // needs sorted ranges, which the sets give. An empty set would pass, hence the check before
    // it.
    EXPECT_TRUE(std::includes(installedLibraries.begin(), installedLibraries.end(),
                              platformLoaded.begin(), platformLoaded.end()));
    // Comparing whole lists also requires that the module was initialized exactly once, over all
    // the loader's files.
    EXPECT_EQ(modules,
              std::vector<fs::path>{prefix / bundleInPrefix / "Contents/Linux/libFloxwyn_Nimb.so"});

    // The blank saver's frames: all thirty, black.
    std::size_t frames = 0;
    for (const auto& entry : fs::directory_iterator(out)) {
        frames += entry.path().extension() == ".png" ? 1 : 0;
    }
    EXPECT_EQ(frames, 30u);
    const fs::path last = out / "display-1-frame-000030.png";
    auto source = plat::CGImageSource::createWithURL(plat::URL::fileURLWithPath(last.string()));
    ASSERT_NE(source, nullptr) << last;
    auto image = source->createImageAtIndex(0);
    ASSERT_NE(image, nullptr) << last;
    EXPECT_EQ(image->width(), 320u);
    EXPECT_EQ(image->height(), 200u);
    const std::array<std::uint8_t, 4> black{0, 0, 0, 255};
    // The middle pixel of the last frame stands for the picture: opaque black.
    EXPECT_EQ(image->pixel(160, 100), black);
}

// The children of an element that are elements, by name.
std::vector<xmlNode*> elements(xmlNode* parent) {
    std::vector<xmlNode*> result;
    for (xmlNode* child = parent->children; child; child = child->next) {
        // Indentation and line breaks between tags are text nodes in the tree, and would otherwise
        // turn up among the names that the description test compares.
        if (child->type == XML_ELEMENT_NODE) {
            result.push_back(child);
        }
    }
    return result;
}

std::string attribute(xmlNode* element, const char* name) {
    // xmlGetProp returns a copy that the caller must free, or null when the attribute is absent.
    // The text is copied into `result` before the free, and an absent attribute reads as an empty
    // string.
    xmlChar* value = xmlGetProp(element, reinterpret_cast<const xmlChar*>(name));
    std::string result = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return result;
}

std::string nameOf(xmlNode* element) {
    return reinterpret_cast<const char*>(element->name);
}

TEST(Install, TheHackDescriptionNamesTheInstalledProgram) {
    ScratchFolder scratch;
    const fs::path prefix = scratch.path() / "prefix";
    ASSERT_TRUE(installRelease(prefix));
    const fs::path description = prefix / "share/xscreensaver/config/floxwyn.xml";

    xmlParserCtxtPtr context = xmlNewParserCtxt();
    ASSERT_NE(context, nullptr);
    // XML_PARSE_NONET forbids fetching anything over the network, and XML_PARSE_NOERROR keeps the
    // parser from printing; the message is taken from the context instead.
    xmlDocPtr document =
        xmlCtxtReadFile(context, description.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    // Both values are copied out first because the context owns them and is freed next. The
    // document is separate and outlives it.
    const bool wellFormed = context->wellFormed != 0;
    const std::string problem = context->lastError.message ? context->lastError.message : "";
    xmlFreeParserCtxt(context);
    // A fatal check returns from the test at once, so the document gets its owner before the first
    // of them. xmlFreeDoc accepts the null of a failed parse.
    struct FreeDocument {
        xmlDocPtr document;
        ~FreeDocument() { xmlFreeDoc(document); }
    } freeDocument{document};
    ASSERT_NE(document, nullptr) << problem;
    ASSERT_TRUE(wellFormed) << problem;

    xmlNode* root = xmlDocGetRootElement(document);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(nameOf(root), "screensaver");
    // The daemon runs the hack by this name: it is the installed program's.
    const std::string program = attribute(root, "name");
    EXPECT_EQ(program, "floxwyn");
    EXPECT_EQ(access((prefix / "bin" / program).c_str(), X_OK), 0) << program;
    EXPECT_EQ(attribute(root, "_label"), "Floxwyn");
    // xscreensaver's settings program marks OpenGL hacks by this.
    EXPECT_EQ(attribute(root, "gl"), "yes");

    // The command and a description; no options, as the host takes its settings from its defaults.
    std::vector<std::string> names;
    std::string arguments, text;
    for (xmlNode* child : elements(root)) {
        names.push_back(nameOf(child));
        if (nameOf(child) == "command") {
            arguments = attribute(child, "arg");
        } else if (nameOf(child) == "_description") {
            xmlChar* content = xmlNodeGetContent(child);
            text = content ? reinterpret_cast<const char*>(content) : "";
            xmlFree(content);
        }
    }
    // The exact list, in order, is also what shows that the description offers no options.
    EXPECT_EQ(names, (std::vector<std::string>{"command", "_description"}));
    EXPECT_EQ(arguments, "--root");
    EXPECT_NE(text.find("emoji"), std::string::npos) << text;
    // Its Settings dialog is empty: the text says where the settings are changed, whichever way
    // its lines are broken.
    std::string words;
    std::istringstream in(text);
    // Reading word by word and joining with single spaces turns "changed\n  with" into "changed
    // with", so the sentence is found wherever the lines break.
    for (std::string word; in >> word;) {
        words += (words.empty() ? "" : " ") + word;
    }
    EXPECT_NE(words.find("Settings are changed with \"floxwyn --configure\""), std::string::npos)
        << text;
}

} // namespace
} // namespace floxwyn::host
