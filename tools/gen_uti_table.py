#!/usr/bin/python3
"""Writes the built-in registry of uniform type identifiers of src/platform/uti/:

- UTCoreTypes.hpp: the kUTType constants, their published identifier strings;
- UTTypeTable.cpp: every declared type with its parents (the published hierarchy, written by
  hand below), and its description, file-name extensions and MIME types, taken from the
  freedesktop.org shared MIME database that Debian's shared-mime-info installs.

A type names the database entries it stands for; the first is the preferred one. From each entry
come its English comment (the description, from the first entry), the extensions of its glob
patterns of the form "*.ext" in lower case, the entry's type and its aliases. The MIME types the
database does not know are added by hand: the charset forms of the Unicode plain-text types.

Usage: gen_uti_table.py [freedesktop.org.xml] [output folder]
       gen_uti_table.py --list [freedesktop.org.xml]: each identifier and a MIME type it takes
       from the database, one pair a line, separated by a tab
Run with Debian's interpreter from the top folder: /usr/bin/python3 tools/gen_uti_table.py
"""

import pathlib
import re
import sys
import xml.etree.ElementTree as ET

DEFAULT_INPUT = "/usr/share/mime/packages/freedesktop.org.xml"
DEFAULT_OUTPUT = "src/platform/uti"
NS = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}

# (constant suffix or None, identifier, parents, database entries, MIME types by hand), in the
# order of the library's type identifier enumeration, then the parents that have no constant.
TYPES = [
    ("3DContent", "public.3d-content", ["public.content"], [], []),
    ("AliasFile", "com.apple.alias-file", ["public.data", "com.apple.resolvable"], [], []),
    ("AliasRecord", "com.apple.alias-record", ["public.data", "com.apple.resolvable"], [], []),
    ("AppleICNS", "com.apple.icns", ["public.image"], ["image/x-icns"], []),
    ("AppleProtectedMPEG4Audio", "com.apple.protected-mpeg-4-audio", ["public.audio"], [], []),
    ("AppleProtectedMPEG4Video", "com.apple.protected-mpeg-4-video", ["com.apple.m4v-video"], [], []),
    ("AppleScript", "com.apple.applescript.text", ["public.script"], [], []),
    ("Application", "com.apple.application", ["public.executable"], [], []),
    ("ApplicationBundle", "com.apple.application-bundle",
     ["com.apple.application", "com.apple.bundle", "com.apple.package"], [], []),
    ("ApplicationFile", "com.apple.application-file", ["com.apple.application", "public.data"], [], []),
    ("Archive", "public.archive", [], [], []),
    ("AssemblyLanguageSource", "public.assembly-source", ["public.source-code"], [], []),
    ("Audio", "public.audio", ["public.audiovisual-content"], [], []),
    ("AudioInterchangeFileFormat", "public.aiff-audio", ["public.aifc-audio"], ["audio/x-aiff"], []),
    ("AudiovisualContent", "public.audiovisual-content", ["public.data", "public.content"], [], []),
    ("AVIMovie", "public.avi", ["public.movie"], ["video/x-msvideo"], []),
    ("BinaryPropertyList", "com.apple.binary-property-list", ["com.apple.property-list"], [], []),
    ("BMP", "com.microsoft.bmp", ["public.image"], ["image/bmp"], []),
    ("Bookmark", "public.bookmark", [], [], []),
    ("Bundle", "com.apple.bundle", ["public.directory"], [], []),
    ("Bzip2Archive", "public.bzip2-archive", ["public.data", "public.archive"], ["application/x-bzip"], []),
    ("CalendarEvent", "public.calendar-event", [], ["text/calendar"], []),
    ("CHeader", "public.c-header", ["public.source-code"], ["text/x-chdr"], []),
    ("CommaSeparatedText", "public.comma-separated-values-text", ["public.delimited-values-text"],
     ["text/csv"], []),
    ("CompositeContent", "public.composite-content", ["public.content"], [], []),
    ("Contact", "public.contact", [], [], []),
    ("Content", "public.content", [], [], []),
    ("CPlusPlusHeader", "public.c-plus-plus-header", ["public.source-code"], ["text/x-c++hdr"], []),
    ("CPlusPlusSource", "public.c-plus-plus-source", ["public.source-code"], ["text/x-c++src"], []),
    ("CSource", "public.c-source", ["public.source-code"], ["text/x-csrc"], []),
    ("Data", "public.data", ["public.item"], [], []),
    ("Database", "public.database", [], [], []),
    ("DelimitedText", "public.delimited-values-text", ["public.text"], [], []),
    ("Directory", "public.directory", ["public.item"], [], []),
    ("DiskImage", "public.disk-image", ["public.archive"], [], []),
    ("ElectronicPublication", "org.idpf.epub-container", ["public.data", "public.composite-content"],
     ["application/epub+zip"], []),
    ("EmailMessage", "public.email-message", ["public.message"], ["message/rfc822"], []),
    ("Executable", "public.executable", ["public.item"], [], []),
    ("FileURL", "public.file-url", ["public.url"], [], []),
    ("FlatRTFD", "com.apple.flat-rtfd", ["public.data", "public.composite-content"], [], []),
    ("Folder", "public.folder", ["public.directory"], ["inode/directory"], []),
    ("Font", "public.font", [], [], []),
    ("Framework", "com.apple.framework", ["com.apple.bundle"], [], []),
    ("GIF", "com.compuserve.gif", ["public.image"], ["image/gif"], []),
    ("GNUZipArchive", "org.gnu.gnu-zip-archive", ["public.data", "public.archive"],
     ["application/gzip"], []),
    ("HTML", "public.html", ["public.text"], ["text/html"], []),
    ("ICO", "com.microsoft.ico", ["public.image"], ["image/vnd.microsoft.icon"], []),
    ("Image", "public.image", ["public.data", "public.content"], [], []),
    ("InkText", "com.apple.ink.inktext", ["public.data"], [], []),
    ("InternetLocation", "com.apple.internet-location", ["public.data"], [], []),
    ("Item", "public.item", [], [], []),
    ("JavaArchive", "com.sun.java-archive", ["public.zip-archive", "public.executable"],
     ["application/x-java-archive"], []),
    ("JavaClass", "com.sun.java-class", ["public.executable"], ["application/x-java"], []),
    ("JavaScript", "com.netscape.javascript-source", ["public.source-code", "public.executable"],
     ["application/javascript"], []),
    ("JavaSource", "com.sun.java-source", ["public.source-code"], ["text/x-java"], []),
    ("JPEG", "public.jpeg", ["public.image"], ["image/jpeg"], []),
    ("JPEG2000", "public.jpeg-2000", ["public.image"], ["image/jp2"], []),
    ("JSON", "public.json", ["public.text"], ["application/json"], []),
    ("LivePhoto", "com.apple.live-photo", [], [], []),
    ("Log", "public.log", [], ["text/x-log"], []),
    ("M3UPlaylist", "public.m3u-playlist", ["public.text", "public.playlist"], ["audio/x-mpegurl"], []),
    ("Message", "public.message", [], [], []),
    ("MIDIAudio", "public.midi-audio", ["public.audio"], ["audio/midi"], []),
    ("MountPoint", "com.apple.mount-point", ["public.item", "com.apple.resolvable"],
     ["inode/mount-point"], []),
    ("Movie", "public.movie", ["public.audiovisual-content"], [], []),
    ("MP3", "public.mp3", ["public.audio"], ["audio/mpeg"], []),
    ("MPEG", "public.mpeg", ["public.movie"], ["video/mpeg"], []),
    ("MPEG2TransportStream", "public.mpeg-2-transport-stream", ["public.movie"], ["video/mp2t"], []),
    ("MPEG2Video", "public.mpeg-2-video", ["public.movie"], [], []),
    ("MPEG4", "public.mpeg-4", ["public.movie"], ["video/mp4"], []),
    ("MPEG4Audio", "public.mpeg-4-audio", ["public.mpeg-4", "public.audio"], ["audio/mp4"], []),
    ("ObjectiveCPlusPlusSource", "public.objective-c-plus-plus-source", ["public.source-code"],
     ["text/x-objc++src"], []),
    ("ObjectiveCSource", "public.objective-c-source", ["public.source-code"], ["text/x-objcsrc"], []),
    ("OSAScript", "com.apple.applescript.script", ["public.data", "public.script"], [], []),
    ("OSAScriptBundle", "com.apple.applescript.script-bundle",
     ["com.apple.bundle", "com.apple.package", "public.script"], [], []),
    ("Package", "com.apple.package", ["public.directory"], [], []),
    ("PDF", "com.adobe.pdf", ["public.data", "public.composite-content"], ["application/pdf"], []),
    ("PerlScript", "public.perl-script", ["public.shell-script"], ["application/x-perl"], []),
    ("PHPScript", "public.php-script", ["public.shell-script"], ["application/x-php"], []),
    ("PICT", "com.apple.pict", ["public.image"], ["image/x-pict"], []),
    ("PKCS12", "com.rsa.pkcs-12", ["public.data"], ["application/pkcs12"], []),
    ("PlainText", "public.plain-text", ["public.text"], ["text/plain"], []),
    ("Playlist", "public.playlist", [], [], []),
    ("PluginBundle", "com.apple.plugin", ["com.apple.bundle", "com.apple.package"], [], []),
    ("PNG", "public.png", ["public.image"], ["image/png"], []),
    ("Presentation", "public.presentation", ["public.composite-content"], [], []),
    ("PropertyList", "com.apple.property-list", ["public.data"], [], []),
    ("PythonScript", "public.python-script", ["public.shell-script"],
     ["text/x-python3", "text/x-python"], []),
    ("QuickLookGenerator", "com.apple.quicklook-generator", ["com.apple.plugin"], [], []),
    ("QuickTimeImage", "com.apple.quicktime-image", ["public.image"], ["image/x-quicktime"], []),
    ("QuickTimeMovie", "com.apple.quicktime-movie", ["public.movie"], ["video/quicktime"], []),
    ("RawImage", "public.camera-raw-image", ["public.image"], ["image/x-dcraw"], []),
    ("Resolvable", "com.apple.resolvable", [], [], []),
    ("RTF", "public.rtf", ["public.text"], ["application/rtf"], []),
    ("RTFD", "com.apple.rtfd", ["com.apple.package", "public.composite-content"], [], []),
    ("RubyScript", "public.ruby-script", ["public.shell-script"], ["application/x-ruby"], []),
    ("ScalableVectorGraphics", "public.svg-image", ["public.image"], ["image/svg+xml"], []),
    ("Script", "public.script", ["public.source-code"], [], []),
    ("ShellScript", "public.shell-script", ["public.script"], ["application/x-shellscript"], []),
    ("SourceCode", "public.source-code", ["public.plain-text"], [], []),
    ("SpotlightImporter", "com.apple.metadata-importer", ["com.apple.plugin"], [], []),
    ("Spreadsheet", "public.spreadsheet", ["public.content"], [], []),
    ("SwiftSource", "public.swift-source", ["public.source-code"], [], []),
    ("SymLink", "public.symlink", ["public.item", "com.apple.resolvable"], ["inode/symlink"], []),
    ("SystemPreferencesPane", "com.apple.systempreference.prefpane",
     ["com.apple.package", "com.apple.bundle"], [], []),
    ("TabSeparatedText", "public.tab-separated-values-text", ["public.delimited-values-text"],
     ["text/tab-separated-values"], []),
    ("Text", "public.text", ["public.data", "public.content"], [], []),
    ("TIFF", "public.tiff", ["public.image"], ["image/tiff"], []),
    ("ToDoItem", "public.to-do-item", [], [], []),
    ("TXNTextAndMultimediaData", "com.apple.txn.text-multimedia-data",
     ["public.data", "public.composite-content"], [], []),
    ("UnixExecutable", "public.unix-executable", ["public.data", "public.executable"],
     ["application/x-executable"], []),
    ("URL", "public.url", ["public.data"], [], []),
    ("URLBookmarkData", "com.apple.bookmark", ["public.data", "com.apple.resolvable"], [], []),
    ("UTF16ExternalPlainText", "public.utf16-external-plain-text", ["public.plain-text"], [], []),
    ("UTF16PlainText", "public.utf16-plain-text", ["public.plain-text"], [],
     ["text/plain;charset=utf-16"]),
    ("UTF8PlainText", "public.utf8-plain-text", ["public.plain-text"], [],
     ["text/plain;charset=utf-8"]),
    ("UTF8TabSeparatedText", "public.utf8-tab-separated-values-text",
     ["public.tab-separated-values-text", "public.utf8-plain-text"], [], []),
    ("VCard", "public.vcard", ["public.text", "public.contact"], ["text/vcard"], []),
    ("Video", "public.video", ["public.movie"], [], []),
    ("Volume", "public.volume", ["public.folder"], [], []),
    ("WaveformAudio", "com.microsoft.waveform-audio", ["public.audio"], ["audio/x-wav"], []),
    ("WebArchive", "com.apple.webarchive", ["public.data", "public.composite-content"], [], []),
    ("WindowsExecutable", "com.microsoft.windows-executable", ["public.data", "public.executable"],
     ["application/x-ms-dos-executable"], []),
    ("X509Certificate", "public.x509-certificate", ["public.data"],
     ["application/pkix-cert", "application/x-x509-ca-cert"], []),
    ("XML", "public.xml", ["public.text"], ["application/xml"], []),
    ("XMLPropertyList", "com.apple.xml-property-list", ["public.xml", "com.apple.property-list"], [], []),
    ("XPCService", "com.apple.xpc-service", ["com.apple.bundle", "com.apple.package"], [], []),
    ("ZipArchive", "public.zip-archive", ["com.pkware.zip-archive"], ["application/zip"], []),
    (None, "public.heic", ["public.heif-standard"], ["image/heif"], []),
    # Parents without a constant.
    (None, "public.aifc-audio", ["public.audio"], ["audio/x-aifc"], []),
    (None, "com.apple.m4v-video", ["public.movie"], [], []),
    (None, "com.pkware.zip-archive", ["public.data", "public.archive"], [], []),
    (None, "public.heif-standard", ["public.image"], [], []),
]
NAMED = 129  # the types of the enumeration, the first rows

EXTENSION = re.compile(r"^\*\.([a-z0-9+_-]+)$")


def read_database(path):
    entries = {}
    root = ET.parse(path).getroot()
    for element in root.findall("m:mime-type", NS):
        comments = [c.text for c in element.findall("m:comment", NS) if not c.attrib]
        globs = [g.get("pattern") for g in element.findall("m:glob", NS)]
        aliases = [a.get("type") for a in element.findall("m:alias", NS)]
        entries[element.get("type")] = (comments[0] if comments else "", globs, aliases)
    return entries


def unique(values):
    seen, out = set(), []
    for v in values:
        if v not in seen:
            seen.add(v)
            out.append(v)
    return out


def cpp_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def cpp_list(values):
    return "{" + ", ".join(cpp_string(v) for v in values) + "}"


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--list":
        database = read_database(sys.argv[2] if len(sys.argv) > 2 else DEFAULT_INPUT)
        for _, identifier, _, entries, _ in TYPES:
            for name in entries:
                for mime_type in [name] + database[name][2]:
                    print(f"{identifier}\t{mime_type}")
        return 0
    source = sys.argv[1] if len(sys.argv) > 1 else DEFAULT_INPUT
    folder = pathlib.Path(sys.argv[2] if len(sys.argv) > 2 else DEFAULT_OUTPUT)
    database = read_database(source)
    identifiers = [t[1] for t in TYPES]
    if len(set(identifiers)) != len(identifiers) or sum(1 for t in TYPES[:NAMED]) != NAMED:
        raise SystemExit("identifiers must be unique and the enumeration's 129 come first")
    for t in TYPES:
        for parent in t[2]:
            if parent not in identifiers:
                raise SystemExit(f"{t[1]}: parent {parent} is not declared")

    constants = [
        "// Generated by tools/gen_uti_table.py; do not edit.",
        "// clang-format off",
        "#pragma once",
        "// The platform's named type identifiers, with their published strings.",
        "",
        "#include <string_view>",
        "",
        "namespace plat {",
        "",
    ]
    for suffix, identifier, *_ in TYPES:
        if suffix:
            constants.append(f"inline constexpr std::string_view kUTType{suffix} = {cpp_string(identifier)};")
    constants += ["", "} // namespace plat", ""]

    table = [
        "// Generated by tools/gen_uti_table.py from " + source + "; do not edit.",
        "// clang-format off",
        '#include "platform/uti/UTTypeTable.hpp"',
        "",
        "namespace plat::uti_detail {",
        "",
        "const std::vector<TypeDeclaration>& builtInTypeDeclarations() {",
        "    static const std::vector<TypeDeclaration> declarations = {",
    ]
    for suffix, identifier, parents, entries, hand in TYPES:
        description, extensions, mime_types = "", [], []
        for name in entries:
            if name not in database:
                raise SystemExit(f"{identifier}: {name} is not in {source}")
            comment, globs, aliases = database[name]
            description = description or comment
            extensions += [m.group(1) for m in map(EXTENSION.match, globs) if m]
            mime_types += [name] + aliases
        mime_types += hand
        table.append(
            f"        {{{cpp_string(identifier)}, {cpp_list(parents)}, {cpp_string(description)},")
        table.append(f"         {cpp_list(unique(extensions))}, {cpp_list(unique(mime_types))}}},")
    table += ["    };", "    return declarations;", "}", "", "} // namespace plat::uti_detail", ""]

    (folder / "UTCoreTypes.hpp").write_text("\n".join(constants))
    (folder / "UTTypeTable.cpp").write_text("\n".join(table))
    return 0


if __name__ == "__main__":
    sys.exit(main())
