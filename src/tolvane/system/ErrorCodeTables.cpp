/*
 * Translates URL and POSIX error codes into symbolic names and English descriptions. The texts sit
 * in two constant tables: an array of URL cases, reached by number through a map built on the
 * first lookup, and a map of POSIX entries that is also made on first use. The public functions go
 * through one lookup helper per family, which answers an unlisted number with a null pointer; they
 * then compose a placeholder carrying that number, so the caller gets a non-empty text either way.
 * Overloads that take a whole error read only its code. Once built, the tables are only read, so
 * lookups need no lock.
 */
#include "tolvane/system/ErrorCodeTables.hpp"

#include <cstdint>
#include <map>
#include <string_view>

namespace tz {

namespace {

// One row of the URL table. The views point at string literals, which live as long as the program,
// so a row owns no text and can be handed out by pointer. Rows are written as positional
// initializers, so reordering the fields means reordering each row.
struct UrlCase {
    // Signed, because nearly all the codes are negative, and as wide as the integer to which
    // rawName and rawDescription cast a code. It must be unique among the rows, since it becomes
    // the map key.
    std::int64_t rawValue;
    std::string_view name;
    // Empty for the network-unavailable reasons, which have none.
    std::string_view description;
};

// The URL error codes by name, in the platform's declaration order. Contractions take the
// typographic apostrophe, but for the one text that has always had the plain one.
constexpr UrlCase urlCases[] = {
    {-1, "NSURLErrorUnknown",
     "The URL Loading System encountered an error that it can\u2019t interpret."},
    {-999, "NSURLErrorCancelled", "An asynchronous load has been canceled."},
    {-1000, "NSURLErrorBadURL", "A malformed URL kept the request from starting."},
    {-1001, "NSURLErrorTimedOut", "The request took longer than its time limit allows."},
    {-1002, "NSURLErrorUnsupportedURL",
     "The URL\u2019s scheme can\u2019t be handled by the URL Loading System."},
    {-1003, "NSURLErrorCannotFindHost", "The host name of the URL couldn\u2019t be resolved."},
    {-1004, "NSURLErrorCannotConnectToHost", "A connection to the host failed or was refused."},
    {-1005, "NSURLErrorNetworkConnectionLost",
     "The connection was dropped while the request was in progress."},
    {-1006, "NSURLErrorDNSLookupFailed",
     "The host\u2019s address couldn\u2019t be found through DNS."},
    {-1007, "NSURLErrorHTTPTooManyRedirects",
     "A redirect loop was detected or the threshold for number of allowable redirects was "
     "exceeded (currently 16)."},
    {-1008, "NSURLErrorResourceUnavailable", "The requested resource couldn\u2019t be retrieved."},
    {-1009, "NSURLErrorNotConnectedToInternet",
     "The request failed because the device has no network connection."},
    {-1010, "NSURLErrorRedirectToNonExistentLocation",
     "A redirect pointed to a location that doesn\u2019t exist."},
    {-1011, "NSURLErrorBadServerResponse",
     "The server answered with data that the request couldn\u2019t use."},
    {-1012, "NSURLErrorUserCancelledAuthentication",
     "The user canceled a request for authentication."},
    {-1013, "NSURLErrorUserAuthenticationRequired",
     "Authentication is needed to reach the requested resource."},
    {-1014, "NSURLErrorZeroByteResource",
     "The server sent no data for a resource that should have some."},
    {-1015, "NSURLErrorCannotDecodeRawData",
     "Content data received during a connection request couldn\u2019t be decoded for a known "
     "content encoding."},
    {-1016, "NSURLErrorCannotDecodeContentData",
     "Content data received during a connection request had an unknown content encoding."},
    {-1017, "NSURLErrorCannotParseResponse", "The response couldn\u2019t be parsed."},
    {-1022, "NSURLErrorAppTransportSecurityRequiresSecureConnection",
     "The app\u2019s transport security policy refused a connection that isn\u2019t secure."},
    {-1100, "NSURLErrorFileDoesNotExist",
     "The file operation failed because the file doesn\u2019t exist."},
    {-1101, "NSURLErrorFileIsDirectory",
     "The file operation failed because the file is a directory."},
    {-1102, "NSURLErrorNoPermissionsToReadFile",
     "The file can\u2019t be read for lack of permissions."},
    {-1103, "NSURLErrorDataLengthExceedsMaximum",
     "The resource is larger than the maximum allowed length."},
    {-1104, "NSURLErrorFileOutsideSafeArea", "An internal file operation failed."},
    {-1200, "NSURLErrorSecureConnectionFailed",
     "A secure connection couldn\u2019t be established."},
    {-1201, "NSURLErrorServerCertificateHasBadDate", "The server\u2019s certificate has expired."},
    {-1202, "NSURLErrorServerCertificateUntrusted",
     "The server\u2019s certificate was signed by an authority that isn\u2019t trusted."},
    {-1203, "NSURLErrorServerCertificateHasUnknownRoot",
     "The server\u2019s certificate isn\u2019t signed by any known root authority."},
    {-1204, "NSURLErrorServerCertificateNotYetValid",
     "The server\u2019s certificate isn\u2019t valid yet."},
    {-1205, "NSURLErrorClientCertificateRejected", "A server certificate was rejected."},
    {-1206, "NSURLErrorClientCertificateRequired",
     "The server asked for a client certificate that wasn\u2019t provided."},
    {-2000, "NSURLErrorCannotLoadFromNetwork",
     "A specific request to load an item only from the cache couldn't be satisfied."},
    {-3000, "NSURLErrorCannotCreateFile", "A download couldn\u2019t create its file."},
    {-3001, "NSURLErrorCannotOpenFile", "A download couldn\u2019t open its file."},
    {-3002, "NSURLErrorCannotCloseFile", "A download couldn\u2019t close its file."},
    {-3003, "NSURLErrorCannotWriteToFile", "A download couldn\u2019t write to its file."},
    {-3004, "NSURLErrorCannotRemoveFile", "A download couldn\u2019t remove its file."},
    {-3005, "NSURLErrorCannotMoveFile", "A download couldn\u2019t move its file."},
    {-3006, "NSURLErrorDownloadDecodingFailedMidStream",
     "A download\u2019s encoded data failed to decode partway through."},
    {-3007, "NSURLErrorDownloadDecodingFailedToComplete",
     "A download\u2019s encoded data failed to decode to the end."},
    {0, "NSURLErrorNetworkUnavailableReasonCellular", ""},
    {1, "NSURLErrorNetworkUnavailableReasonExpensive", ""},
    {2, "NSURLErrorNetworkUnavailableReasonConstrained", ""},
    {-1018, "NSURLErrorInternationalRoamingOff",
     "The connection needs cellular data while roaming, which is switched off."},
    {-1019, "NSURLErrorCallIsActive",
     "The connection was refused because a phone call is active on a network that can\u2019t "
     "carry both."},
    {-1020, "NSURLErrorDataNotAllowed", "The cellular network disallowed a connection."},
    {-1021, "NSURLErrorRequestBodyStreamExhausted",
     "The request needed its body stream again, and the stream couldn\u2019t be rewound."},
    {-995, "NSURLErrorBackgroundSessionRequiresSharedContainer",
     "A background session needs a shared container that wasn\u2019t set up."},
    {-996, "NSURLErrorBackgroundSessionInUseByAnotherProcess",
     "Another process is already using the background session."},
    {-997, "NSURLErrorBackgroundSessionWasDisconnected",
     "The app was disconnected from its background session."},
};

// The case of a code; nothing for any number the 52 cases do not carry.
const UrlCase* urlCase(std::int64_t rawValue) {
    // The array keeps declaration order, which is not numeric order (-1018 comes after the reasons
    // 0 to 2), so it can't be searched by bisection; this index supplies the order by number. A
    // local static is initialized once, on the first call, even when several threads arrive
    // together, and is also ready for callers that run during static initialization.
    static const std::map<std::int64_t, const UrlCase*> byValue = [] {
        std::map<std::int64_t, const UrlCase*> map;
        // The loop variable must be a reference: the map stores the address of the array element
        // itself, and the address of a loop copy would dangle after each pass. The array has
        // static storage, so the stored pointers stay valid. With a repeated code, emplace would
        // keep the first row and silently drop the later one.
        for (const auto& c : urlCases)
            map.emplace(c.rawValue, &c);
        return map;
    }();
    // The match is exact, with no ranges or nearest code. -1001 finds the time-out row, while 3
    // finds nothing. Zero is a listed number, the cellular reason, so a code of 0 does not count
    // as unknown.
    const auto it = byValue.find(rawValue);
    return it == byValue.end() ? nullptr : it->second;
}

// The name and text of one POSIX code; the number is the map key, not a field. As in the URL rows,
// the views refer to string literals and own nothing.
struct PosixEntry {
    std::string_view name;
    std::string_view description;
};

// Codes 1 to 106 but 102. Texts for codes Linux shares are its C library's; the others are our
// own.
const std::map<std::int32_t, PosixEntry>& posixTable() {
    // The keys are literal numbers, not the host's errno constants, so the result is the same on
    // each platform. They follow the platform's own numbering: 35 is EAGAIN and 61 is ECONNREFUSED
    // here, whereas Linux uses 11 and 111 for these. A raw errno from a Linux system must
    // therefore be translated before it is looked up, or it would get the name of a different
    // error. Keys must stay unique, because the map keeps only one entry for each.
    static const std::map<std::int32_t, PosixEntry> table = {
        {1, {"EPERM", "Operation not permitted."}},
        {2, {"ENOENT", "No such file or directory."}},
        {3, {"ESRCH", "No such process."}},
        {4, {"EINTR", "Interrupted system call."}},
        {5, {"EIO", "Input/output error."}},
        {6, {"ENXIO", "No such device or address."}},
        {7, {"E2BIG", "Argument list too long."}},
        {8, {"ENOEXEC", "Exec format error."}},
        {9, {"EBADF", "Bad file descriptor."}},
        {10, {"ECHILD", "No child processes."}},
        {11, {"EDEADLK", "Resource deadlock avoided. (11 was EAGAIN.)"}},
        {12, {"ENOMEM", "Cannot allocate memory."}},
        {13, {"EACCES", "Permission denied."}},
        {14, {"EFAULT", "Bad address."}},
        {15, {"ENOTBLK", "Block device required."}},
        {16, {"EBUSY", "Device / Resource busy."}},
        {17, {"EEXIST", "File exists."}},
        {18, {"EXDEV", "Invalid cross-device link."}},
        {19, {"ENODEV", "No such device."}},
        {20, {"ENOTDIR", "Not a directory."}},
        {21, {"EISDIR", "Is a directory."}},
        {22, {"EINVAL", "Invalid argument."}},
        {23, {"ENFILE", "Too many open files in system."}},
        {24, {"EMFILE", "Too many open files."}},
        {25, {"ENOTTY", "Inappropriate ioctl for device."}},
        {26, {"ETXTBSY", "Text file busy."}},
        {27, {"EFBIG", "File too large."}},
        {28, {"ENOSPC", "No space left on device."}},
        {29, {"ESPIPE", "Illegal seek."}},
        {30, {"EROFS", "Read-only file system."}},
        {31, {"EMLINK", "Too many links."}},
        {32, {"EPIPE", "Broken pipe."}},
        {33, {"EDOM", "Numerical argument out of domain."}},
        {34, {"ERANGE", "Numerical result out of range."}},
        {35, {"EAGAINakaEWOULDBLOCK", "Resource temporarily unavailable. // == EWOULDBLOCK"}},
        {36, {"EINPROGRESS", "Operation now in progress."}},
        {37, {"EALREADY", "Operation already in progress."}},
        {38, {"ENOTSOCK", "Socket operation on non-socket."}},
        {39, {"EDESTADDRREQ", "Destination address required."}},
        {40, {"EMSGSIZE", "Message too long."}},
        {41, {"EPROTOTYPE", "Protocol wrong type for socket."}},
        {42, {"ENOPROTOOPT", "Protocol not available."}},
        {43, {"EPROTONOSUPPORT", "Protocol not supported."}},
        {44, {"ESOCKTNOSUPPORT", "Socket type not supported."}},
        {45, {"ENOTSUP", "Operation not supported."}},
        {46, {"EPFNOSUPPORT", "Protocol family not supported."}},
        {47, {"EAFNOSUPPORT", "Address family not supported by protocol."}},
        {48, {"EADDRINUSE", "Address already in use."}},
        {49, {"EADDRNOTAVAIL", "Cannot assign requested address."}},
        {50, {"ENETDOWN", "Network is down."}},
        {51, {"ENETUNREACH", "Network is unreachable."}},
        {52, {"ENETRESET", "Network dropped connection on reset."}},
        {53, {"ECONNABORTED", "Software caused connection abort."}},
        {54, {"ECONNRESET", "Connection reset by peer."}},
        {55, {"ENOBUFS", "No buffer space available."}},
        {56, {"EISCONN", "Transport endpoint is already connected."}},
        {57, {"ENOTCONN", "Transport endpoint is not connected."}},
        {58, {"ESHUTDOWN", "Cannot send after transport endpoint shutdown."}},
        {59, {"ETOOMANYREFS", "Too many references: can't splice."}},
        {60, {"ETIMEDOUT", "Connection timed out."}},
        {61, {"ECONNREFUSED", "Connection refused."}},
        {62, {"ELOOP", "Too many levels of symbolic links."}},
        {63, {"ENAMETOOLONG", "File name too long."}},
        {64, {"EHOSTDOWN", "Host is down."}},
        {65, {"EHOSTUNREACH", "No route to host."}},
        {66, {"ENOTEMPTY", "Directory not empty."}},
        {67, {"EPROCLIM", "Too many processes for this user."}},
        {68, {"EUSERS", "Too many users."}},
        {69, {"EDQUOT", "Disk quota exceeded."}},
        {70, {"ESTALE", "Stale file handle."}},
        {71, {"EREMOTE", "Object is remote."}},
        {72, {"EBADRPC", "Malformed RPC structure."}},
        {73, {"ERPCMISMATCH", "RPC version mismatch."}},
        {74, {"EPROGUNAVAIL", "RPC prog. not avail."}},
        {75, {"EPROGMISMATCH", "RPC program version mismatch."}},
        {76, {"EPROCUNAVAIL", "RPC procedure not available for this program."}},
        {77, {"ENOLCK", "No locks available."}},
        {78, {"ENOSYS", "Function not implemented."}},
        {79, {"EFTYPE", "Inappropriate file type or format."}},
        {80, {"EAUTH", "Authentication failed."}},
        {81, {"ENEEDAUTH", "Authentication needed."}},
        {82, {"EPWROFF", "Device power is off."}},
        {83, {"EDEVERR", "Device error, e.g. paper out."}},
        {84, {"EOVERFLOW", "Value too large for defined data type."}},
        {85, {"EBADEXEC", "Bad executable image."}},
        {86, {"EBADARCH", "Bad CPU type in executable."}},
        {87, {"ESHLIBVERS", "Shared library version mismatch."}},
        {88, {"EBADMACHO", "Malformed Macho file."}},
        {89, {"ECANCELED", "Operation canceled."}},
        {90, {"EIDRM", "Identifier removed."}},
        {91, {"ENOMSG", "No message of desired type."}},
        {92, {"EILSEQ", "Invalid or incomplete multibyte or wide character."}},
        {93, {"ENOATTR", "Attribute not found."}},
        {94, {"EBADMSG", "Bad message."}},
        {95, {"EMULTIHOP", "Reserved."}},
        {96, {"ENODATA", "No data available."}},
        {97, {"ENOLINK", "Reserved."}},
        {98, {"ENOSR", "Out of streams resources."}},
        {99, {"ENOSTR", "Device not a stream."}},
        {100, {"EPROTO", "Protocol error."}},
        {101, {"ETIME", "Timer expired."}},
        {103, {"ENOPOLICY", "No such policy registered."}},
        {104, {"ENOTRECOVERABLE", "State not recoverable."}},
        {105, {"EOWNERDEAD", "Owner died."}},
        {106, {"EQFULL", "Interface output queue is full."}},
    };
    // Returned by reference, so that a lookup does not copy the table and pointers to its entries
    // outlive the call.
    return table;
}

// The POSIX counterpart of urlCase. It gives a pointer into the static table, which the caller
// must not delete, or null for a number without an entry, such as 0, 102 or 107.
const PosixEntry* posixEntry(plat::POSIXErrorCode code) {
    const auto& table = posixTable();
    const auto it = table.find(plat::rawValue(code));
    // The address is that of the mapped value inside the map node. It stays valid because the
    // table is const and is never changed after it is built.
    return it == table.end() ? nullptr : &it->second;
}

} // namespace

// The symbolic name of a URL code. The number is taken from the enumeration value itself, so a
// value that was cast from an arbitrary integer is accepted too and ends in the placeholder
// instead of failing.
std::string rawName(plat::URLError::Code code) {
    const auto raw = static_cast<std::int64_t>(code);
    // The name is tested only for the presence of a row, since each row has one. The explicit
    // std::string is needed because a string_view does not convert to it implicitly, and it gives
    // the caller a copy of its own.
    if (const auto* c = urlCase(raw))
        return std::string(c->name);
    return "URLError.Code<NoNameFound(" + std::to_string(raw) + ">";
}

// The descriptive text of a URL code, found through the same row as its name.
std::string rawDescription(plat::URLError::Code code) {
    const auto raw = static_cast<std::int64_t>(code);
    // Two cases fall through to the placeholder: a code without a row, and a row whose description
    // is empty. The null test must come first, as the second test reads the row. Code 1 therefore
    // has a name, NSURLErrorNetworkUnavailableReasonExpensive, but its description is
    // "URLError.Code<NoDescFound(1)>".
    if (const auto* c = urlCase(raw); c && !c->description.empty())
        return std::string(c->description);
    return "URLError.Code<NoDescFound(" + std::to_string(raw) + ")>";
}

// Only the code decides the name; anything else the error carries is left out of the result. The
// call resolves to the overload for codes, so both forms give the same text.
std::string rawName(const plat::URLError& error) {
    return rawName(error.code());
}

// Follows the overload for codes, including its placeholder for the network-unavailable reasons.
std::string rawDescription(const plat::URLError& error) {
    return rawDescription(error.code());
}

// The name of a POSIX code as the table spells it. Code 2 gives "ENOENT"; a number without an
// entry gives a placeholder that contains the number.
std::string rawName(plat::POSIXErrorCode code) {
    if (const auto* entry = posixEntry(code))
        return std::string(entry->name);
    return "POSIXErrorCode<NoNameFound(" + std::to_string(plat::rawValue(code)) + "))>";
}

// Unlike the URL version, this needs no test for an empty text, because each entry in the POSIX
// table has a description. A new entry with an empty one would be returned as an empty string.
std::string rawDescription(plat::POSIXErrorCode code) {
    if (const auto* entry = posixEntry(code))
        return std::string(entry->description);
    return "POSIXErrorCode<NoDescFound" + std::to_string(plat::rawValue(code)) + ")>";
}

// Joins the name and the description for display: code 13 gives "EACCES('Permission denied.')".
// The full stop comes from the table. The two parts are looked up separately, so an unlisted code
// shows both placeholders, one inside the other's quotes.
std::string desc(plat::POSIXErrorCode code) {
    return rawName(code) + "('" + rawDescription(code) + "')";
}

// Takes the whole error but returns just the table's name for its code, so two errors with the
// same code can't be told apart by this text.
std::string tzCode(const plat::POSIXError& error) {
    return rawName(error.code());
}

// The companion of tzCode: the same code, but its description instead of its name. To show both
// together, desc takes the code directly.
std::string tzCode_description(const plat::POSIXError& error) {
    return rawDescription(error.code());
}

} // namespace tz
