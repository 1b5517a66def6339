// Lays out the emoji artwork of the npm packages as the bundle's EmojiAssets folder:
//   Twemoji/160/   the SVGs of @twemoji/svg rendered onto transparent 160 x 160 PNGs
//   NotoEmoji/64/  the 64 x 64 PNGs of emoji-datasource-google, copied byte for byte
// each brand folder with its LICENSE.txt. A file is kept only when the built-in database has a
// row for its identifier and it renders or decodes; it is written under the regular rule's
// name of the row's scalars, the name the image-directory source builds. The folder is written
// beside the target and renamed into place, so a failed run leaves the old one.
//
//   layout_emoji_assets --packages DIR --apache-license FILE --out DIR [--stamp FILE]
//
// The stamp holds a fingerprint of this program and the packages: a run that finds the folder
// and a stamp of the same fingerprint only renews the stamp. So a relink that leaves the
// program unchanged, as a change elsewhere in the emoji library does, costs no rendering.

#include "emojis/database/BuiltInEmojiDatabase.hpp"
#include "emojis/database/EmojiInfoManager.hpp"
#include "emojis/sources/AssetSourzeDir.hpp"
#include "emojis/sources/UInt32sHelpers.hpp"
#include "platform/graphics/ImageIO.hpp"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace fs = std::filesystem;
using emojis::AssetSourze::Dir;

namespace {

// Side in pixels of the square PNGs, and also the name of the folder they go into. The text of
// twemojiLicence spells out 160 by itself, so a new value has to be repeated there.
constexpr int twemojiHeidth = 160;
constexpr const char* twemojiPackage = "@twemoji/svg";
constexpr const char* googlePackage = "emoji-datasource-google";

struct Options {
    fs::path packages;
    fs::path apacheLicense;
    fs::path out;
    std::optional<fs::path> stamp;
};

// Reads the arguments as pairs of key and value. An unknown key gives nullopt at once, a repeated
// key keeps its last value, and the paths are not checked here but in main.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--packages")
            options.packages = argv[i + 1];
        else if (key == "--apache-license")
            options.apacheLicense = argv[i + 1];
        else if (key == "--out")
            options.out = argv[i + 1];
        else if (key == "--stamp")
            options.stamp = argv[i + 1];
        else
            return std::nullopt;
    }
    // With the program name in front, complete pairs make argc odd. For "--packages a --out", argc
    // is 4: the loop reads the first pair and stops at i = 3, and this parity test rejects the key
    // left without a value.
    if (argc % 2 == 0 || options.packages.empty() || options.apacheLicense.empty() ||
        options.out.empty())
        return std::nullopt;
    return options;
}

// Returns nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes exact, which the PNG copies and the fingerprint rely on.
std::optional<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// The version field of a package's package.json.
std::string packageVersion(const fs::path& package) {
    const auto json = readText(package / "package.json");
    if (!json)
        return "?";
    // Looks for the quoted string after the key's colon without parsing the JSON: from "version":
    // "1.2.3" it takes 1.2.3. If the key is absent, the inner find gives npos and adding 1 wraps
    // to 0, so open and close may still be valid positions; that is why key is tested as well.
    const auto key = json->find("\"version\"");
    const auto open = json->find('"', json->find(':', key) + 1);
    const auto close = json->find('"', open + 1);
    if (key == std::string::npos || open == std::string::npos || close == std::string::npos)
        return "?";
    return json->substr(open + 1, close - open - 1);
}

// One image file of a package, matched to its database row.
struct Item {
    fs::path file;
    emojis::EmojiIdentifier eid;
    std::string target; // the regular rule's name of the row's scalars
    // Set by the worker thread that lays this item out, and read only after all workers have been
    // joined.
    bool damaged = false;
};

// Result for one brand. match fills the items and leftOut, layOut fills the rest from the items,
// and print reports it.
struct Summary {
    std::string brand;
    std::vector<Item> items;
    // Holds file names, of which print shows only the count.
    std::vector<std::string> leftOut; // no row, or a second file of one identifier
    std::vector<std::string> damaged;
    // A row whose only file turned out damaged is listed here too, besides the file's name in
    // damaged.
    std::vector<std::string> rowsWithoutImage;
    std::size_t laidOut = 0;
    double seconds = 0;
};

// Files of the folder with the extension, sorted, matched to the database by identifier.
Summary match(const std::string& brand, const fs::path& folder, const std::string& extension,
              const emojis::EmojiInfoManager& database) {
    Summary summary{brand, {}, {}, {}, {}, 0, 0};
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            files.push_back(entry.path());
    // The order of a directory iteration is unspecified. Sorting makes every run choose the same
    // file when two share an identifier: the first by path wins and the later one is left out.
    std::sort(files.begin(), files.end());
    const Dir::FilenameConstructionRule reader = Dir::FilenameConstructionRule::regular;
    std::unordered_map<emojis::EmojiIdentifier, std::string> taken;
    for (const auto& file : files) {
        const std::string name = file.filename().string();
        // The rule is used in both directions: here it reads scalars out of the file's stem, and
        // below it builds the target name. A stem it cannot read is left out, not treated as an
        // error.
        const auto values = reader.uint32s(file.stem().string());
        if (!values) {
            summary.leftOut.push_back(name);
            continue;
        }
        const emojis::EmojiIdentifier eid(emojis::normalize(*values));
        const auto row = database[eid];
        // The row is tested first, so an identifier without a row never enters taken. emplace
        // reports false if an earlier file already holds the identifier, so each identifier gets
        // at most one item.
        if (!row || !taken.emplace(eid, name).second) {
            summary.leftOut.push_back(name);
            continue;
        }
        // The target comes from the row's scalars, not from the file's own name, so both brands
        // use the same name for the same row.
        summary.items.push_back({file, eid, reader.filename(row->emoji().uint32s()), false});
    }
    return summary;
}

// Runs work(i) for every index on all cores.
template <class Work>
void onAllCores(std::size_t count, Work work) {
    std::atomic<std::size_t> next{0};
    // hardware_concurrency may return 0 when the number is unknown; without the lower bound of 1
    // no thread would start and no work would be done.
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&] {
            // The atomic increment hands each index to exactly one thread, and a thread that draws
            // a slow item does not hold up the others. With count 3 and two threads, the indexes
            // 0, 1 and 2 are worked on, then the draws 3 and 4 end the two loops.
            for (std::size_t i = next++; i < count; i = next++)
                work(i);
        });
    // The threads use next, count and work by reference, so they have to finish before this
    // function returns.
    for (auto& thread : pool)
        thread.join();
}

// Returns false if the SVG cannot be loaded, drawn or written as a PNG. Each call makes its own
// handle, surface and context, so the workers share none of them.
bool renderSvg(const fs::path& svg, const fs::path& png) {
    GError* error = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svg.c_str(), &error);
    if (!handle) {
        g_clear_error(&error);
        return false;
    }
    // Cairo returns a surface in an error state instead of null when it cannot create one. The
    // status check further down catches that, so none is needed here.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, twemojiHeidth, twemojiHeidth);
    cairo_t* cr = cairo_create(surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    // The viewport keeps the drawing's aspect ratio and centres it in the square.
    const RsvgRectangle viewport{0, 0, twemojiHeidth, twemojiHeidth};
    bool ok = rsvg_handle_render_document(handle, cr, &viewport, &error);
    g_clear_error(&error);
    cairo_destroy(cr);
    // The short circuit keeps a failed drawing from being written. The context is already
    // destroyed, but the surface lives on through its own reference until cairo_surface_destroy.
    ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS &&
         cairo_surface_write_to_png(surface, png.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return ok;
}

bool copyDecodable(const fs::path& from, const fs::path& to) {
    const auto bytes = readText(from);
    if (!bytes)
        return false;
    // The decoding is only a test and its image is dropped; what gets written is the original
    // bytes, so the copy is not encoded anew.
    const auto source = plat::CGImageSource::createWithData(plat::Data::fromString(*bytes));
    if (!source || !source->createImageAtIndex(0))
        return false;
    return writeText(to, *bytes);
}

// lay takes the source and target paths and returns whether it succeeded; renderSvg and
// copyDecodable both fit. A failed image does not stop the others.
template <class Lay>
void layOut(Summary& summary, const fs::path& heightFolder,
            const emojis::EmojiInfoManager& database, Lay lay) {
    const auto start = std::chrono::steady_clock::now();
    // Each worker changes only the item of its own index and the vector keeps its size, so no lock
    // is needed. The shared lists are filled afterwards, on the calling thread, and so keep the
    // sorted order of the items.
    onAllCores(summary.items.size(), [&](std::size_t i) {
        Item& item = summary.items[i];
        item.damaged = !lay(item.file, heightFolder / item.target);
    });
    summary.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::unordered_set<emojis::EmojiIdentifier> laidOut;
    for (const auto& item : summary.items) {
        if (item.damaged) {
            summary.damaged.push_back(item.file.filename().string());
            std::error_code ignored;
            // The writer may have failed after creating the target, so a partial file could
            // remain. The error code overload keeps a failing removal from throwing.
            fs::remove(heightFolder / item.target, ignored);
        } else {
            laidOut.insert(item.eid);
        }
    }
    summary.laidOut = laidOut.size();
    for (const auto& eid : database.eids())
        if (!laidOut.contains(eid))
            summary.rowsWithoutImage.push_back(eid.description());
}

// At most the first 20 names.
void printList(const char* what, const std::vector<std::string>& names) {
    if (names.empty())
        return;
    std::cout << "  " << what << ":";
    for (std::size_t i = 0; i < names.size() && i < 20; ++i)
        std::cout << " " << names[i];
    // With 23 names, 20 are printed, followed by "and 3 more".
    if (names.size() > 20)
        std::cout << " and " << names.size() - 20 << " more";
    std::cout << "\n";
}

// how is a participle that completes the sentence, as in "rendered in 2.5 s on 8 threads". The
// thread count repeats the expression of onAllCores and has to change along with it.
void print(const Summary& s, const std::string& how) {
    std::cout << "emoji assets: " << s.brand << ": " << s.laidOut << " laid out, "
              << s.leftOut.size() << " left out, " << s.damaged.size() << " damaged, "
              << s.rowsWithoutImage.size() << " database rows without an image (" << how << " in "
              << s.seconds << " s on " << std::max(1u, std::thread::hardware_concurrency())
              << " threads)\n";
    printList("damaged, left out", s.damaged);
    printList("database rows without an image", s.rowsWithoutImage);
}

// The std::string around twemojiPackage is needed: a literal and a const char* cannot be joined
// with +, while a std::string turns the whole chain into string operations.
std::string twemojiLicence(const std::string& version, const std::string& packageLicence) {
    return "Twemoji\n"
           "Copyright 2019 Twitter, Inc and other contributors.\n"
           "The graphics are licensed under CC-BY 4.0: "
           "https://creativecommons.org/licenses/by/4.0/\n\n"
           "The images in 160/ were rendered to 160 x 160 PNG files from the SVG files of the "
           "npm package\n" +
           std::string(twemojiPackage) + " " + version +
           " and named after the emoji they show.\n\n"
           "The package itself comes under this licence:\n\n" +
           packageLicence;
}

std::string notoLicence(const std::string& version, const std::string& apache,
                        const std::string& packageLicence) {
    return "Noto Emoji\n"
           "The images in 64/ are the Noto Emoji images of the npm package " +
           std::string(googlePackage) + " " + version +
           ",\ncopied unchanged and named after the emoji they show. They are available under "
           "the Apache\nLicense 2.0, which follows.\n\n" +
           apache + "\n\nThe package itself comes under this licence:\n\n" + packageLicence;
}

// FNV-1a over this program's own file and the packages' manifests.
std::string fingerprint(const std::vector<fs::path>& manifests) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Each call carries on from the hash so far, so the order of the calls matters. The loop reads
    // unsigned char because a signed one would extend bytes from 0x80 upwards and flip the high
    // bits of the hash as well.
    const auto add = [&](const std::string& bytes) {
        for (unsigned char c : bytes)
            hash = (hash ^ c) * 0x100000001b3ULL;
    };
    add(readText("/proc/self/exe").value_or("no program"));
    // The path is hashed along with the content, so packages at another path count as a change. A
    // manifest that cannot be read adds a fixed word instead of stopping the run.
    for (const auto& manifest : manifests)
        add(manifest.string() + readText(manifest).value_or("missing"));
    char text[32];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    // The newline is part of the value. main compares the whole stamp with this string, so it has
    // to be written and read back unaltered.
    return std::string("fingerprint ") + text + "\n";
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << "usage: layout_emoji_assets --packages DIR --apache-license FILE --out DIR "
                     "[--stamp FILE]\n";
        return 2;
    }
    const fs::path twemoji = options->packages / twemojiPackage;
    const fs::path google = options->packages / googlePackage;
    const fs::path svgs = twemoji, pngs = google / "img" / "google" / "64";
    // The artwork and the licences are checked before anything is written, so a run without them
    // leaves the disk as it was.
    for (const auto& needed : {svgs, pngs})
        if (!fs::is_directory(needed)) {
            std::cerr << "layout_emoji_assets: the emoji artwork is missing (" << needed.string()
                      << "): run scripts/setup\n";
            return 1;
        }
    const auto twemojiPackageLicence = readText(twemoji / "license");
    const auto googlePackageLicence = readText(google / "LICENSE");
    const auto apache = readText(options->apacheLicense);
    if (!twemojiPackageLicence || !googlePackageLicence || !apache) {
        std::cerr << "layout_emoji_assets: a licence file is missing\n";
        return 1;
    }

    const fs::path out = fs::absolute(options->out);
    const std::string currentFingerprint =
        fingerprint({twemoji / "package.json", google / "package.json"});
    // A missing stamp reads as nullopt, which equals no string, so the layout goes ahead. The
    // folder is tested too, because a matching stamp says nothing once the folder has been
    // deleted. This return comes before the database is built.
    if (options->stamp && fs::is_directory(out) &&
        readText(*options->stamp) == currentFingerprint) {
        std::cout << "emoji assets: " << out.string() << " is up to date\n";
        return writeText(*options->stamp, currentFingerprint) ? 0 : 1;
    }

    const emojis::EmojiInfoManager database(emojis::builtInEmojiInfos());
    // For --out build/EmojiAssets these are build/EmojiAssets.tmp and build/EmojiAssets.old. They
    // stay near the target because a rename cannot cross file systems.
    const fs::path temporary = out.string() + ".tmp";
    const fs::path old = out.string() + ".old";
    // An earlier run that stopped midway may have left this folder, and its files would otherwise
    // end up in the new layout. Removing a folder that does not exist is no error.
    fs::remove_all(temporary);
    fs::create_directories(temporary / "Twemoji" / std::to_string(twemojiHeidth));
    fs::create_directories(temporary / "NotoEmoji" / "64");

    Summary tw = match("Twemoji", svgs, ".svg", database);
    layOut(tw, temporary / "Twemoji" / std::to_string(twemojiHeidth), database, renderSvg);
    Summary noto = match("NotoEmoji", pngs, ".png", database);
    layOut(noto, temporary / "NotoEmoji" / "64", database, copyDecodable);

    // Damaged images and rows without an image are only reported, but a licence that cannot be
    // written ends the run before the target is touched.
    const bool licences =
        writeText(temporary / "Twemoji" / "LICENSE.txt",
                  twemojiLicence(packageVersion(twemoji), *twemojiPackageLicence)) &&
        writeText(temporary / "NotoEmoji" / "LICENSE.txt",
                  notoLicence(packageVersion(google), *apache, *googlePackageLicence));
    if (!licences) {
        std::cerr << "layout_emoji_assets: could not write the licences into " << temporary.string()
                  << "\n";
        return 1;
    }
    print(tw, "rendered");
    print(noto, "copied");

    // A directory cannot be renamed onto one that has content, so the current folder first moves
    // aside to old, and old itself has to be gone before that.
    fs::remove_all(old);
    if (fs::exists(out))
        fs::rename(out, old);
    fs::rename(temporary, out);
    fs::remove_all(old);
    // The stamp comes last, so a run that fails earlier does not mark its fingerprint as done.
    if (options->stamp && !writeText(*options->stamp, currentFingerprint))
        return 1;
    return 0;
}
