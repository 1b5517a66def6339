/*
 * Keeps content under type identifiers and hands it over asynchronously as data, as a file or as
 * the registered item. A load looks up and copies the first conforming representation on the
 * calling thread, then reads the content on a global queue, so later registrations do not change a
 * load already started. The mutex guards the representations and the suggested name, and it is
 * released before a loader or a completion runs. Exceptions thrown while the content is produced
 * are caught on the queue and reach the completion as an NSError.
 */
#include "platform/foundation/NSItemProvider.hpp"

#include "platform/dispatch/DispatchQueue.hpp"
#include "platform/foundation/FileHandle.hpp"
#include "platform/uti/UTType.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace plat {

namespace {

NSError itemUnavailable(std::string_view typeIdentifier) {
    return NSError(NSItemProviderErrorDomain, NSItemProviderItemUnavailableError,
                   {{NSLocalizedDescriptionKey,
                     "Cannot load representation of type " + std::string(typeIdentifier)}});
}

NSError cannotCoerce(std::string_view typeIdentifier) {
    return NSError(NSItemProviderErrorDomain, NSItemProviderUnavailableCoercionError,
                   {{NSLocalizedDescriptionKey,
                     "Could not coerce an item to class for type " + std::string(typeIdentifier)}});
}

NSError cancelled() {
    return NSError(NSCocoaErrorDomain, NSUserCancelledError);
}

// NSError is itself a std::exception, so its handler has to come first for the domain, code and
// user information to survive. Other standard exceptions keep only their text, and anything else
// becomes an error without a description.
NSError failedWith(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const NSError& e) {
        return e;
    } catch (const std::exception& e) {
        return NSError(NSCocoaErrorDomain, 256, {{NSLocalizedDescriptionKey, e.what()}});
    } catch (...) {
        return NSError(NSCocoaErrorDomain, 256);
    }
}

// Far above any item a user shares, far below what would harm the process.
constexpr std::uint64_t maximumItemFileSize = std::uint64_t{256} << 20;

// A FileError becomes nullopt, which lets the caller throw an error that names the path.
std::optional<Data> readFile(const std::string& path) {
    try {
        return readData(URL::fileURLWithPath(path, false), maximumItemFileSize);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// The content as data: the loader's, the file's or an item's that is data, text or a file URL.
Data dataOf(const NSItemProvider::Representation& r, std::string_view asked) {
    using Kind = NSItemProvider::Representation::Kind;
    // The loader runs on the calling thread, and whatever it throws passes through to the load
    // that asked.
    if (r.kind == Kind::data)
        return r.loader();
    // Set only when the content has to be read from a file. Data and text items return directly,
    // and an item of another type, or a URL that is no file URL, leaves it empty and is refused
    // below. any_cast matches exact types, so text registered as a const char* does not count as a
    // std::string.
    std::optional<std::string> path;
    if (r.kind == Kind::file)
        path = r.file->path();
    else if (const auto* data = std::any_cast<Data>(&r.item))
        return *data;
    else if (const auto* text = std::any_cast<std::string>(&r.item))
        return Data::fromString(*text);
    else if (const auto* url = std::any_cast<URL>(&r.item); url && url->isFileURL())
        path = url->path();
    if (!path)
        throw cannotCoerce(asked);
    auto data = readFile(*path);
    if (!data)
        throw NSError(NSCocoaErrorDomain, 260,
                      {{NSLocalizedDescriptionKey, "The file “" + *path + "” couldn’t be read."}});
    return *data;
}

// A fresh folder of its own for one temporary copy.
std::filesystem::path makeTemporaryFolder() {
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string; afterwards it
    // holds the path of the new folder.
    std::string pattern = (std::filesystem::temp_directory_path() / "floxwyn-item-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw NSError(NSCocoaErrorDomain, 512,
                      {{NSLocalizedDescriptionKey, "No temporary folder could be made."}});
    return pattern;
}

std::string fileNameFor(const NSItemProvider::Representation& r,
                        const std::optional<std::string>& suggestedName) {
    // A registered file keeps its own name. Other content is named after the suggestion:
    // "trip/photo" becomes "photo", then "photo.png" if the type's preferred extension is "png",
    // while "photo.jpeg" keeps the extension it has.
    if (r.kind == NSItemProvider::Representation::Kind::file)
        return std::filesystem::path(r.file->path()).filename().string();
    std::string name = suggestedName.value_or("item");
    // No folder parts from a suggested name.
    name = std::filesystem::path(name).filename().string();
    // A suggestion such as "photos/" has an empty last part, and "." or ".." would name a folder,
    // so these fall back to "item".
    if (name.empty() || name == "." || name == "..")
        name = "item";
    if (std::filesystem::path(name).extension().empty())
        if (auto ext =
                UTTypeCopyPreferredTagWithClass(r.typeIdentifier, kUTTagClassFilenameExtension))
            name += "." + *ext;
    return name;
}

// Runs the load on a global queue unless its progress was cancelled first.
void startLoad(const std::shared_ptr<Progress>& progress, std::function<void()> load,
               std::function<void(const NSError&)> fail) {
    // Cancellation is checked once, when the block starts; a cancel that arrives during the load
    // does not stop it here. Either fail or load runs, not both, and load must call the completion
    // itself.
    DispatchQueue::global()->async([progress, load = std::move(load), fail = std::move(fail)] {
        if (progress->isCancelled()) {
            fail(cancelled());
            return;
        }
        load();
    });
}

} // namespace

std::shared_ptr<NSItemProvider> NSItemProvider::make() {
    return std::make_shared<NSItemProvider>();
}

void NSItemProvider::registerDataRepresentation(std::string typeIdentifier,
                                                std::function<Data()> loader) {
    Representation r;
    r.kind = Representation::Kind::data;
    r.typeIdentifier = std::move(typeIdentifier);
    r.loader = std::move(loader);
    // The representation is filled in before the lock is taken, so the lock covers only the
    // append.
    std::lock_guard lock(mutex_);
    representations_.push_back(std::move(r));
}

// Only the URL is stored; the file is not read until a load asks for its content.
void NSItemProvider::registerFileRepresentation(std::string typeIdentifier, URL file,
                                                bool openInPlace) {
    Representation r;
    r.kind = Representation::Kind::file;
    r.typeIdentifier = std::move(typeIdentifier);
    r.file = std::move(file);
    r.openInPlace = openInPlace;
    std::lock_guard lock(mutex_);
    representations_.push_back(std::move(r));
}

void NSItemProvider::registerItem(std::string typeIdentifier, std::any item) {
    Representation r;
    r.kind = Representation::Kind::item;
    r.typeIdentifier = std::move(typeIdentifier);
    r.item = std::move(item);
    std::lock_guard lock(mutex_);
    representations_.push_back(std::move(r));
}

std::vector<std::string> NSItemProvider::registeredTypeIdentifiers() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> types;
    for (const auto& r : representations_)
        types.push_back(r.typeIdentifier);
    return types;
}

std::optional<std::string> NSItemProvider::suggestedName() const {
    std::lock_guard lock(mutex_);
    return suggestedName_;
}

void NSItemProvider::setSuggestedName(std::optional<std::string> name) {
    std::lock_guard lock(mutex_);
    suggestedName_ = std::move(name);
}

std::string NSItemProvider::debugDescription() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    std::string text = std::string("<NSItemProvider: ") + address + "> {types = (";
    // registeredTypeIdentifiers takes the mutex itself, and std::mutex is not recursive, so this
    // method must not hold it here.
    const auto types = registeredTypeIdentifiers();
    for (std::size_t i = 0; i < types.size(); ++i)
        text += (i ? ",\n    \"" : "\n    \"") + types[i] + "\"";
    return text + "\n)}";
}

std::optional<NSItemProvider::Representation>
NSItemProvider::find(std::string_view typeIdentifier) const {
    // The result is a copy, so a load can use it after the lock is released, even if a
    // registration makes the vector reallocate.
    std::lock_guard lock(mutex_);
    // The registered type has to conform to the asked one, not the other way round: content
    // registered as "public.png" answers a request for "public.image", but not the reverse.
    // Registration order decides between several matches.
    for (const auto& r : representations_)
        if (UTTypeConformsTo(r.typeIdentifier, typeIdentifier))
            return r;
    return std::nullopt;
}

bool NSItemProvider::hasItemConformingToTypeIdentifier(std::string_view typeIdentifier) const {
    return find(typeIdentifier).has_value();
}

bool NSItemProvider::hasRepresentationConformingToTypeIdentifier(
    std::string_view typeIdentifier, NSItemProviderFileOptions fileOptions) const {
    // The scan does not use find, which stops at the first conforming type: a data representation
    // may come first and a file to be opened in place after it.
    std::lock_guard lock(mutex_);
    for (const auto& r : representations_)
        if (UTTypeConformsTo(r.typeIdentifier, typeIdentifier) &&
            (fileOptions != NSItemProviderFileOptions::openInPlace ||
             (r.kind == Representation::Kind::file && r.openInPlace)))
            return true;
    return false;
}

std::shared_ptr<Progress> NSItemProvider::loadDataRepresentation(std::string_view typeIdentifier,
                                                                 DataCompletion completion) {
    auto progress = Progress::make(1);
    auto found = find(typeIdentifier);
    // The view may point to text that is gone when the block runs, so the block gets its own copy.
    const std::string asked(typeIdentifier);
    startLoad(
        progress,
        [progress, found, asked, completion] {
            if (!found)
                return completion(std::nullopt, itemUnavailable(asked));
            std::optional<Data> data;
            std::optional<NSError> error;
            try {
                data = dataOf(*found, asked);
            } catch (...) {
                error = failedWith(std::current_exception());
            }
            // The progress is completed before the completion runs, so the completion already sees
            // it finished. After an error it stays at 0 of 1.
            if (data)
                progress->setCompletedUnitCount(1);
            // This call is outside the try block, so an exception from the completion is not taken
            // for a load error and the completion is not called a second time.
            completion(std::move(data), std::move(error));
        },
        [completion](const NSError& e) { completion(std::nullopt, e); });
    return progress;
}

namespace {

// Hands a temporary copy of the representation to deliver, removing it afterwards.
void deliverCopy(const NSItemProvider::Representation& r, const std::string& asked,
                 const std::optional<std::string>& suggestedName, Progress& progress,
                 const std::function<void(std::optional<URL>, std::optional<NSError>)>& deliver) {
    // Stays empty until makeTemporaryFolder succeeds, which tells the removal step below whether
    // there is a folder to delete.
    std::filesystem::path folder;
    std::optional<URL> copy;
    std::optional<NSError> error;
    try {
        // The content is fetched before the folder is made, so a failing loader leaves nothing on
        // disk.
        const Data data = dataOf(r, asked);
        folder = makeTemporaryFolder();
        const auto path = folder / fileNameFor(r, suggestedName);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data.bytes().data()),
                  static_cast<std::streamsize>(data.count()));
        // Closing flushes the buffered bytes, so a write that fails only at this point, for
        // example on a full disk, is still seen by the check that follows.
        out.close();
        if (!out)
            throw NSError(
                NSCocoaErrorDomain, 640,
                {{NSLocalizedDescriptionKey, "The temporary copy could not be written."}});
        copy = URL::fileURLWithPath(path.string());
        progress.setCompletedUnitCount(1);
    } catch (...) {
        error = failedWith(std::current_exception());
    }
    // The folder is removed as soon as this call returns, so the receiver must read, copy or move
    // the file before then and not keep the URL for later.
    deliver(copy, error);
    if (!folder.empty()) {
        // With an error_code, remove_all reports a failure without throwing; the content has
        // already been delivered, so a folder that cannot be removed changes nothing for the
        // receiver.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

} // namespace

std::shared_ptr<Progress> NSItemProvider::loadFileRepresentation(std::string_view typeIdentifier,
                                                                 FileCompletion completion) {
    auto progress = Progress::make(1);
    auto found = find(typeIdentifier);
    const std::string asked(typeIdentifier);
    // The name is read at the time of the call, so a later setSuggestedName does not affect this
    // load.
    auto name = suggestedName();
    startLoad(
        progress,
        [progress, found, asked, name, completion] {
            if (!found)
                return completion(std::nullopt, itemUnavailable(asked));
            deliverCopy(*found, asked, name, *progress, completion);
        },
        [completion](const NSError& e) { completion(std::nullopt, e); });
    return progress;
}

std::shared_ptr<Progress>
NSItemProvider::loadInPlaceFileRepresentation(std::string_view typeIdentifier,
                                              InPlaceCompletion completion) {
    auto progress = Progress::make(1);
    auto found = find(typeIdentifier);
    const std::string asked(typeIdentifier);
    auto name = suggestedName();
    startLoad(
        progress,
        [progress, found, asked, name, completion] {
            if (!found)
                return completion(std::nullopt, false, itemUnavailable(asked));
            // The registered URL is passed on without opening the file, so no temporary copy is
            // made and nothing is removed afterwards.
            if (found->kind == Representation::Kind::file && found->openInPlace) {
                progress->setCompletedUnitCount(1);
                return completion(found->file, true, std::nullopt);
            }
            // The lambda adds the false in-place flag to what deliverCopy reports. It can capture
            // by reference because deliverCopy calls it before returning.
            deliverCopy(*found, asked, name, *progress,
                        [&](std::optional<URL> url, std::optional<NSError> error) {
                            completion(std::move(url), false, std::move(error));
                        });
        },
        [completion](const NSError& e) { completion(std::nullopt, false, e); });
    return progress;
}

void NSItemProvider::loadItem(std::string_view typeIdentifier, const std::optional<Options>&,
                              ItemCompletion completion) {
    auto found = find(typeIdentifier);
    const std::string asked(typeIdentifier);
    // There is no Progress to cancel here, so the block goes to the queue directly and not through
    // startLoad.
    DispatchQueue::global()->async([found, asked, completion] {
        std::optional<std::any> item;
        std::optional<NSError> error;
        if (!found) {
            error = itemUnavailable(asked);
        } else if (found->kind == Representation::Kind::item) {
            // Nothing is converted: the completion receives the value as it was registered and has
            // to any_cast it to that type. A file representation arrives as a URL and a data
            // representation as Data.
            item = found->item;
        } else if (found->kind == Representation::Kind::file) {
            item = std::any(*found->file);
        } else {
            try {
                item = std::any(found->loader());
            } catch (...) {
                error = failedWith(std::current_exception());
            }
        }
        // Calling an empty std::function throws, so a missing completion is tested for.
        if (completion)
            completion(std::move(item), std::move(error));
    });
}

} // namespace plat
