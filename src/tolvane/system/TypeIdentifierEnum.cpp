/*
 * Translates between the cases of TypeIdentifierEnum, their uniform type identifier strings and
 * their own spelled names. Two parallel tables carry the data: tie2string() pairs a case with its
 * identifier and names holds the spellings. Both are indexed with the numeric value of the case,
 * so their row order has to follow the enum's. The way back from a string goes through a map built
 * once from the first table. Apart from these stands a replaceable list of cases, seeded from the
 * same table and guarded by allCasesMutex; replacing it changes what callers enumerate, not what
 * the lookups answer.
 */
#include "tolvane/system/TypeIdentifierEnum.hpp"

#include "platform/uti/UTCoreTypes.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace tz {
namespace {

using Pair = std::pair<TypeIdentifierEnum, std::string_view>;

// Each case with the constant of its name; "public.heic" has none.
const std::vector<Pair>& tie2string() {
    // Row position is the key: value_cfString() picks the row by the numeric value of the case and
    // does not compare the first member. The aliasRecord row is the third, so that case must have
    // the value 2. A row inserted, removed or moved here without the same change in the enum and
    // in names shifts the answers for the cases after it. The views own no characters, so the text
    // behind them has to outlive the table; the literal in the last row does.
    static const std::vector<Pair> pairs = {
        {TypeIdentifierEnum::_3DContent, plat::kUTType3DContent},
        {TypeIdentifierEnum::aliasFile, plat::kUTTypeAliasFile},
        {TypeIdentifierEnum::aliasRecord, plat::kUTTypeAliasRecord},
        {TypeIdentifierEnum::appleICNS, plat::kUTTypeAppleICNS},
        {TypeIdentifierEnum::appleProtectedMPEG4Audio, plat::kUTTypeAppleProtectedMPEG4Audio},
        {TypeIdentifierEnum::appleProtectedMPEG4Video, plat::kUTTypeAppleProtectedMPEG4Video},
        {TypeIdentifierEnum::appleScript, plat::kUTTypeAppleScript},
        {TypeIdentifierEnum::application, plat::kUTTypeApplication},
        {TypeIdentifierEnum::applicationBundle, plat::kUTTypeApplicationBundle},
        {TypeIdentifierEnum::applicationFile, plat::kUTTypeApplicationFile},
        {TypeIdentifierEnum::archive, plat::kUTTypeArchive},
        {TypeIdentifierEnum::assemblyLanguageSource, plat::kUTTypeAssemblyLanguageSource},
        {TypeIdentifierEnum::audio, plat::kUTTypeAudio},
        {TypeIdentifierEnum::audioInterchangeFileFormat, plat::kUTTypeAudioInterchangeFileFormat},
        {TypeIdentifierEnum::audiovisualContent, plat::kUTTypeAudiovisualContent},
        {TypeIdentifierEnum::aVIMovie, plat::kUTTypeAVIMovie},
        {TypeIdentifierEnum::binaryPropertyList, plat::kUTTypeBinaryPropertyList},
        {TypeIdentifierEnum::bMP, plat::kUTTypeBMP},
        {TypeIdentifierEnum::bookmark, plat::kUTTypeBookmark},
        {TypeIdentifierEnum::bundle, plat::kUTTypeBundle},
        {TypeIdentifierEnum::bzip2Archive, plat::kUTTypeBzip2Archive},
        {TypeIdentifierEnum::calendarEvent, plat::kUTTypeCalendarEvent},
        {TypeIdentifierEnum::cHeader, plat::kUTTypeCHeader},
        {TypeIdentifierEnum::commaSeparatedText, plat::kUTTypeCommaSeparatedText},
        {TypeIdentifierEnum::compositeContent, plat::kUTTypeCompositeContent},
        {TypeIdentifierEnum::contact, plat::kUTTypeContact},
        {TypeIdentifierEnum::content, plat::kUTTypeContent},
        {TypeIdentifierEnum::cPlusPlusHeader, plat::kUTTypeCPlusPlusHeader},
        {TypeIdentifierEnum::cPlusPlusSource, plat::kUTTypeCPlusPlusSource},
        {TypeIdentifierEnum::cSource, plat::kUTTypeCSource},
        {TypeIdentifierEnum::data, plat::kUTTypeData},
        {TypeIdentifierEnum::database, plat::kUTTypeDatabase},
        {TypeIdentifierEnum::delimitedText, plat::kUTTypeDelimitedText},
        {TypeIdentifierEnum::directory, plat::kUTTypeDirectory},
        {TypeIdentifierEnum::diskImage, plat::kUTTypeDiskImage},
        {TypeIdentifierEnum::electronicPublication, plat::kUTTypeElectronicPublication},
        {TypeIdentifierEnum::emailMessage, plat::kUTTypeEmailMessage},
        {TypeIdentifierEnum::executable, plat::kUTTypeExecutable},
        {TypeIdentifierEnum::fileURL, plat::kUTTypeFileURL},
        {TypeIdentifierEnum::flatRTFD, plat::kUTTypeFlatRTFD},
        {TypeIdentifierEnum::folder, plat::kUTTypeFolder},
        {TypeIdentifierEnum::font, plat::kUTTypeFont},
        {TypeIdentifierEnum::framework, plat::kUTTypeFramework},
        {TypeIdentifierEnum::gif, plat::kUTTypeGIF},
        {TypeIdentifierEnum::gnuZipArchive, plat::kUTTypeGNUZipArchive},
        {TypeIdentifierEnum::html, plat::kUTTypeHTML},
        {TypeIdentifierEnum::iCO, plat::kUTTypeICO},
        {TypeIdentifierEnum::image, plat::kUTTypeImage},
        {TypeIdentifierEnum::inkText, plat::kUTTypeInkText},
        {TypeIdentifierEnum::internetLocation, plat::kUTTypeInternetLocation},
        {TypeIdentifierEnum::item, plat::kUTTypeItem},
        {TypeIdentifierEnum::javaArchive, plat::kUTTypeJavaArchive},
        {TypeIdentifierEnum::javaClass, plat::kUTTypeJavaClass},
        {TypeIdentifierEnum::javaScript, plat::kUTTypeJavaScript},
        {TypeIdentifierEnum::javaSource, plat::kUTTypeJavaSource},
        {TypeIdentifierEnum::jpeg, plat::kUTTypeJPEG},
        {TypeIdentifierEnum::jpeg2000, plat::kUTTypeJPEG2000},
        {TypeIdentifierEnum::json, plat::kUTTypeJSON},
        {TypeIdentifierEnum::livePhoto, plat::kUTTypeLivePhoto},
        {TypeIdentifierEnum::log, plat::kUTTypeLog},
        {TypeIdentifierEnum::m3UPlaylist, plat::kUTTypeM3UPlaylist},
        {TypeIdentifierEnum::message, plat::kUTTypeMessage},
        {TypeIdentifierEnum::midiAudio, plat::kUTTypeMIDIAudio},
        {TypeIdentifierEnum::mountPoint, plat::kUTTypeMountPoint},
        {TypeIdentifierEnum::movie, plat::kUTTypeMovie},
        {TypeIdentifierEnum::mp3, plat::kUTTypeMP3},
        {TypeIdentifierEnum::mpeg, plat::kUTTypeMPEG},
        {TypeIdentifierEnum::mpeg2TransportStream, plat::kUTTypeMPEG2TransportStream},
        {TypeIdentifierEnum::mpeg2Video, plat::kUTTypeMPEG2Video},
        {TypeIdentifierEnum::mpeg4, plat::kUTTypeMPEG4},
        {TypeIdentifierEnum::mpeg4Audio, plat::kUTTypeMPEG4Audio},
        {TypeIdentifierEnum::objectiveCPlusPlusSource, plat::kUTTypeObjectiveCPlusPlusSource},
        {TypeIdentifierEnum::objectiveCSource, plat::kUTTypeObjectiveCSource},
        {TypeIdentifierEnum::osaScript, plat::kUTTypeOSAScript},
        {TypeIdentifierEnum::osaScriptBundle, plat::kUTTypeOSAScriptBundle},
        {TypeIdentifierEnum::package, plat::kUTTypePackage},
        {TypeIdentifierEnum::pdf, plat::kUTTypePDF},
        {TypeIdentifierEnum::perlScript, plat::kUTTypePerlScript},
        {TypeIdentifierEnum::pphScript, plat::kUTTypePHPScript},
        {TypeIdentifierEnum::pict, plat::kUTTypePICT},
        {TypeIdentifierEnum::pkcS12, plat::kUTTypePKCS12},
        {TypeIdentifierEnum::plainText, plat::kUTTypePlainText},
        {TypeIdentifierEnum::playlist, plat::kUTTypePlaylist},
        {TypeIdentifierEnum::pluginBundle, plat::kUTTypePluginBundle},
        {TypeIdentifierEnum::png, plat::kUTTypePNG},
        {TypeIdentifierEnum::presentation, plat::kUTTypePresentation},
        {TypeIdentifierEnum::propertyList, plat::kUTTypePropertyList},
        {TypeIdentifierEnum::pythonScript, plat::kUTTypePythonScript},
        {TypeIdentifierEnum::quickLookGenerator, plat::kUTTypeQuickLookGenerator},
        {TypeIdentifierEnum::quickTimeImage, plat::kUTTypeQuickTimeImage},
        {TypeIdentifierEnum::quickTimeMovie, plat::kUTTypeQuickTimeMovie},
        {TypeIdentifierEnum::rawImage, plat::kUTTypeRawImage},
        {TypeIdentifierEnum::resolvable, plat::kUTTypeResolvable},
        {TypeIdentifierEnum::rtf, plat::kUTTypeRTF},
        {TypeIdentifierEnum::rtfd, plat::kUTTypeRTFD},
        {TypeIdentifierEnum::rubyScript, plat::kUTTypeRubyScript},
        {TypeIdentifierEnum::scalableVectorGraphics, plat::kUTTypeScalableVectorGraphics},
        {TypeIdentifierEnum::script, plat::kUTTypeScript},
        {TypeIdentifierEnum::shellScript, plat::kUTTypeShellScript},
        {TypeIdentifierEnum::sourceCode, plat::kUTTypeSourceCode},
        {TypeIdentifierEnum::spotlightImporter, plat::kUTTypeSpotlightImporter},
        {TypeIdentifierEnum::spreadsheet, plat::kUTTypeSpreadsheet},
        {TypeIdentifierEnum::swiftSource, plat::kUTTypeSwiftSource},
        {TypeIdentifierEnum::symLink, plat::kUTTypeSymLink},
        {TypeIdentifierEnum::systemPreferencesPane, plat::kUTTypeSystemPreferencesPane},
        {TypeIdentifierEnum::tabSeparatedText, plat::kUTTypeTabSeparatedText},
        {TypeIdentifierEnum::text, plat::kUTTypeText},
        {TypeIdentifierEnum::tiff, plat::kUTTypeTIFF},
        {TypeIdentifierEnum::toDoItem, plat::kUTTypeToDoItem},
        {TypeIdentifierEnum::txnTextAndMultimediaData, plat::kUTTypeTXNTextAndMultimediaData},
        {TypeIdentifierEnum::unixExecutable, plat::kUTTypeUnixExecutable},
        {TypeIdentifierEnum::url, plat::kUTTypeURL},
        {TypeIdentifierEnum::urlBookmarkData, plat::kUTTypeURLBookmarkData},
        {TypeIdentifierEnum::utf16ExternalPlainText, plat::kUTTypeUTF16ExternalPlainText},
        {TypeIdentifierEnum::utf16PlainText, plat::kUTTypeUTF16PlainText},
        {TypeIdentifierEnum::utf8PlainText, plat::kUTTypeUTF8PlainText},
        {TypeIdentifierEnum::utf8TabSeparatedText, plat::kUTTypeUTF8TabSeparatedText},
        {TypeIdentifierEnum::vCard, plat::kUTTypeVCard},
        {TypeIdentifierEnum::video, plat::kUTTypeVideo},
        {TypeIdentifierEnum::volume, plat::kUTTypeVolume},
        {TypeIdentifierEnum::waveformAudio, plat::kUTTypeWaveformAudio},
        {TypeIdentifierEnum::webArchive, plat::kUTTypeWebArchive},
        {TypeIdentifierEnum::windowsExecutable, plat::kUTTypeWindowsExecutable},
        {TypeIdentifierEnum::x509Certificate, plat::kUTTypeX509Certificate},
        {TypeIdentifierEnum::xml, plat::kUTTypeXML},
        {TypeIdentifierEnum::xmlPropertyList, plat::kUTTypeXMLPropertyList},
        {TypeIdentifierEnum::xpcService, plat::kUTTypeXPCService},
        {TypeIdentifierEnum::zipArchive, plat::kUTTypeZipArchive},
        {TypeIdentifierEnum::heic, "public.heic"},
    };
    // A reference spares a copy of all rows on each lookup, and it stays good after the call
    // because the table is a function static.
    return pairs;
}

// Serves the direction from identifier to case. The transparent comparator std::less<> lets
// typeIdentifierFrom() search with a string_view as it is; with the default comparator that find()
// would not compile, and a std::string would have to be built for each search.
const std::map<std::string, TypeIdentifierEnum, std::less<>>& reverseLookup() {
    // The lambda runs once, on the first call, and the language makes threads that arrive
    // meanwhile wait for the finished map. Nothing changes the map afterwards, so readers take no
    // lock.
    static const auto table = [] {
        std::map<std::string, TypeIdentifierEnum, std::less<>> out;
        // emplace() leaves a key that is already there alone. Should two rows ever share an
        // identifier, the earlier row wins: the later case would still give its string, but the
        // string would lead back to the earlier case. The keys are copies that the map owns.
        for (const auto& [type, identifier] : tie2string())
            out.emplace(std::string(identifier), type);
        return out;
    }();
    return table;
}

// Spellings of the cases, in the same row order as tie2string(), since caseName() indexes with the
// same numeric value. A new case needs a row at the same position in both tables: "heic" is last
// here because its pair is last there. The compiler does not check that the two agree.
constexpr std::string_view names[] = {
    "_3DContent",
    "aliasFile",
    "aliasRecord",
    "appleICNS",
    "appleProtectedMPEG4Audio",
    "appleProtectedMPEG4Video",
    "appleScript",
    "application",
    "applicationBundle",
    "applicationFile",
    "archive",
    "assemblyLanguageSource",
    "audio",
    "audioInterchangeFileFormat",
    "audiovisualContent",
    "aVIMovie",
    "binaryPropertyList",
    "bMP",
    "bookmark",
    "bundle",
    "bzip2Archive",
    "calendarEvent",
    "cHeader",
    "commaSeparatedText",
    "compositeContent",
    "contact",
    "content",
    "cPlusPlusHeader",
    "cPlusPlusSource",
    "cSource",
    "data",
    "database",
    "delimitedText",
    "directory",
    "diskImage",
    "electronicPublication",
    "emailMessage",
    "executable",
    "fileURL",
    "flatRTFD",
    "folder",
    "font",
    "framework",
    "gif",
    "gnuZipArchive",
    "html",
    "iCO",
    "image",
    "inkText",
    "internetLocation",
    "item",
    "javaArchive",
    "javaClass",
    "javaScript",
    "javaSource",
    "jpeg",
    "jpeg2000",
    "json",
    "livePhoto",
    "log",
    "m3UPlaylist",
    "message",
    "midiAudio",
    "mountPoint",
    "movie",
    "mp3",
    "mpeg",
    "mpeg2TransportStream",
    "mpeg2Video",
    "mpeg4",
    "mpeg4Audio",
    "objectiveCPlusPlusSource",
    "objectiveCSource",
    "osaScript",
    "osaScriptBundle",
    "package",
    "pdf",
    "perlScript",
    "pphScript",
    "pict",
    "pkcS12",
    "plainText",
    "playlist",
    "pluginBundle",
    "png",
    "presentation",
    "propertyList",
    "pythonScript",
    "quickLookGenerator",
    "quickTimeImage",
    "quickTimeMovie",
    "rawImage",
    "resolvable",
    "rtf",
    "rtfd",
    "rubyScript",
    "scalableVectorGraphics",
    "script",
    "shellScript",
    "sourceCode",
    "spotlightImporter",
    "spreadsheet",
    "swiftSource",
    "symLink",
    "systemPreferencesPane",
    "tabSeparatedText",
    "text",
    "tiff",
    "toDoItem",
    "txnTextAndMultimediaData",
    "unixExecutable",
    "url",
    "urlBookmarkData",
    "utf16ExternalPlainText",
    "utf16PlainText",
    "utf8PlainText",
    "utf8TabSeparatedText",
    "vCard",
    "video",
    "volume",
    "waveformAudio",
    "webArchive",
    "windowsExecutable",
    "x509Certificate",
    "xml",
    "xmlPropertyList",
    "xpcService",
    "zipArchive",
    "heic",
};

// Guards the list inside allCases(), which can be replaced at run time, unlike the two tables.
// std::mutex has a constexpr constructor, so it is ready even for a call made while other static
// objects are still being set up.
std::mutex allCasesMutex;
// Hands out a reference that can be written through and takes no lock itself. A caller must hold
// allCasesMutex from before the call until it has finished with the reference, as the getter and
// the setter below do.
std::vector<TypeIdentifierEnum>& allCases() {
    static std::vector<TypeIdentifierEnum> cases = [] {
        std::vector<TypeIdentifierEnum> out;
        // Takes over the order of the table, so until the list is replaced it runs from _3DContent
        // to heic.
        for (const auto& pair : tie2string())
            out.push_back(pair.first);
        return out;
    }();
    return cases;
}

} // namespace

// Gives the caller a string of its own, for uses that need to keep or change the text;
// value_cfString() does the lookup, so its precondition holds here too.
std::string value(TypeIdentifierEnum type) {
    return std::string(value_cfString(type));
}

// Returns a view of the text the table row refers to, without a copy. Unlike the argument of
// typeIdentifierFrom(), the type here is expected to be a real case; there is no result that means
// "unknown".
std::string_view value_cfString(TypeIdentifierEnum type) {
    // operator[] does no range check, so a number cast to the enum that is not one of its cases
    // must not get here. For heic the cast has to give the index of the last row, which yields
    // "public.heic".
    return tie2string()[static_cast<std::size_t>(type)].second;
}

// The inverse of value(): "public.heic" gives TypeIdentifierEnum::heic. The match is on exact
// characters, so a different letter case or a stray space finds nothing. It searches the fixed
// table, so cases left out of a list given to setTypeIdentifierAllCases() are still found.
std::optional<TypeIdentifierEnum> typeIdentifierFrom(std::string_view string) {
    const auto& table = reverseLookup();
    if (const auto found = table.find(string); found != table.end())
        return found->second;
    // A string without a row is an ordinary outcome and not an error; the caller decides what to
    // do with types the enum does not cover.
    return std::nullopt;
}

// Returns a copy, so a caller can walk its list while another thread replaces the shared one.
std::vector<TypeIdentifierEnum> typeIdentifierAllCases() {
    // The returned vector is built before the lock is released, so the copy is made under it. On
    // the first call the lock covers the seeding of the list as well.
    std::lock_guard lock(allCasesMutex);
    return allCases();
}

// Replaces the list for the whole process. It is stored as given: order and duplicates are kept,
// and an empty list makes later calls of typeIdentifierAllCases() return nothing.
void setTypeIdentifierAllCases(std::vector<TypeIdentifierEnum> cases) {
    std::lock_guard lock(allCasesMutex);
    // When this is the first use, allCases() still seeds the list from the table and the
    // assignment then overwrites it, so the seed cannot come back later and undo the replacement.
    allCases() = std::move(cases);
}

// Gives the spelling of the case, not its identifier: for heic "heic", where value() gives
// "public.heic". The view refers to a string literal and stays valid for the whole run.
std::string_view caseName(TypeIdentifierEnum type) {
    // Unchecked like the lookup in value_cfString(): the number must lie inside the table.
    return names[static_cast<std::size_t>(type)];
}

} // namespace tz
