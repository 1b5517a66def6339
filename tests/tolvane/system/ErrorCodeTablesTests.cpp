/*
 * Pins the texts that turn URL and POSIX error codes into a name and a description, including the
 * fallbacks for unknown codes. The URL names are checked in full, while the descriptions are
 * checked by general rules plus a few exact samples. The POSIX codes follow the platform's
 * numbering, so Linux errno values have to be converted before they are looked up. The last test
 * ties it together by making a real request fail and following its error to the name and the
 * description.
 */
#include "tolvane/system/ErrorCodeTables.hpp"

#include "platform/net/URLSession.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using plat::POSIXErrorCode;
using Code = plat::URLError::Code;

// The cast also builds values that match no listed case, which the fallback checks rely on.
Code code(std::int64_t raw) {
    return static_cast<Code>(raw);
}

TEST(URLErrorCodeNames, EveryCaseByItsValue) {
    // Names are checked against the raw numbers, so a shifted or swapped entry shows up at once.
    // The list is not sorted: 0 to 2 and the roaming and background session codes stand at the
    // end.
    const std::pair<std::int64_t, const char*> cases[] = {
        {-1, "NSURLErrorUnknown"},
        {-999, "NSURLErrorCancelled"},
        {-1000, "NSURLErrorBadURL"},
        {-1001, "NSURLErrorTimedOut"},
        {-1002, "NSURLErrorUnsupportedURL"},
        {-1003, "NSURLErrorCannotFindHost"},
        {-1004, "NSURLErrorCannotConnectToHost"},
        {-1005, "NSURLErrorNetworkConnectionLost"},
        {-1006, "NSURLErrorDNSLookupFailed"},
        {-1007, "NSURLErrorHTTPTooManyRedirects"},
        {-1008, "NSURLErrorResourceUnavailable"},
        {-1009, "NSURLErrorNotConnectedToInternet"},
        {-1010, "NSURLErrorRedirectToNonExistentLocation"},
        {-1011, "NSURLErrorBadServerResponse"},
        {-1012, "NSURLErrorUserCancelledAuthentication"},
        {-1013, "NSURLErrorUserAuthenticationRequired"},
        {-1014, "NSURLErrorZeroByteResource"},
        {-1015, "NSURLErrorCannotDecodeRawData"},
        {-1016, "NSURLErrorCannotDecodeContentData"},
        {-1017, "NSURLErrorCannotParseResponse"},
        {-1022, "NSURLErrorAppTransportSecurityRequiresSecureConnection"},
        {-1100, "NSURLErrorFileDoesNotExist"},
        {-1101, "NSURLErrorFileIsDirectory"},
        {-1102, "NSURLErrorNoPermissionsToReadFile"},
        {-1103, "NSURLErrorDataLengthExceedsMaximum"},
        {-1104, "NSURLErrorFileOutsideSafeArea"},
        {-1200, "NSURLErrorSecureConnectionFailed"},
        {-1201, "NSURLErrorServerCertificateHasBadDate"},
        {-1202, "NSURLErrorServerCertificateUntrusted"},
        {-1203, "NSURLErrorServerCertificateHasUnknownRoot"},
        {-1204, "NSURLErrorServerCertificateNotYetValid"},
        {-1205, "NSURLErrorClientCertificateRejected"},
        {-1206, "NSURLErrorClientCertificateRequired"},
        {-2000, "NSURLErrorCannotLoadFromNetwork"},
        {-3000, "NSURLErrorCannotCreateFile"},
        {-3001, "NSURLErrorCannotOpenFile"},
        {-3002, "NSURLErrorCannotCloseFile"},
        {-3003, "NSURLErrorCannotWriteToFile"},
        {-3004, "NSURLErrorCannotRemoveFile"},
        {-3005, "NSURLErrorCannotMoveFile"},
        {-3006, "NSURLErrorDownloadDecodingFailedMidStream"},
        {-3007, "NSURLErrorDownloadDecodingFailedToComplete"},
        {0, "NSURLErrorNetworkUnavailableReasonCellular"},
        {1, "NSURLErrorNetworkUnavailableReasonExpensive"},
        {2, "NSURLErrorNetworkUnavailableReasonConstrained"},
        {-1018, "NSURLErrorInternationalRoamingOff"},
        {-1019, "NSURLErrorCallIsActive"},
        {-1020, "NSURLErrorDataNotAllowed"},
        {-1021, "NSURLErrorRequestBodyStreamExhausted"},
        {-995, "NSURLErrorBackgroundSessionRequiresSharedContainer"},
        {-996, "NSURLErrorBackgroundSessionInUseByAnotherProcess"},
        {-997, "NSURLErrorBackgroundSessionWasDisconnected"},
    };
    for (const auto& [raw, name] : cases) {
        EXPECT_EQ(tz::rawName(code(raw)), name) << raw;
        const std::string description = tz::rawDescription(code(raw));
        // Codes 0 to 2 are known by name but have no description, so for them the fallback text
        // with the number is the right answer.
        if (raw >= 0 && raw <= 2) {
            EXPECT_EQ(description, "URLError.Code<NoDescFound(" + std::to_string(raw) + ")>");
        } else {
            EXPECT_TRUE(description.ends_with(".")) << name << ": " << description;
            EXPECT_EQ(description.find("NoDescFound"), std::string::npos) << name;
            // Contractions take the typographic apostrophe, but for one text.
            EXPECT_EQ(description.find('\'') != std::string::npos, raw == -2000)
                << name << ": " << description;
        }
    }
}

TEST(URLErrorCodeNames, TellingDescriptionsAndFallbacks) {
    // Samples whose wording is easy to get wrong, compared in full. The escape 2019 is the
    // typographic apostrophe, while -2000 keeps the plain one.
    const std::pair<std::int64_t, const char*> telling[] = {
        {-1, "The URL Loading System encountered an error that it can\u2019t interpret."},
        {-999, "An asynchronous load has been canceled."},
        {-1007, "A redirect loop was detected or the threshold for number of allowable redirects "
                "was exceeded (currently 16)."},
        {-1015, "Content data received during a connection request couldn\u2019t be decoded for "
                "a known content encoding."},
        {-1016, "Content data received during a connection request had an unknown content "
                "encoding."},
        {-1104, "An internal file operation failed."},
        {-1205, "A server certificate was rejected."},
        {-2000, "A specific request to load an item only from the cache couldn't be satisfied."},
        {-1020, "The cellular network disallowed a connection."},
    };
    for (const auto& [raw, description] : telling)
        EXPECT_EQ(tz::rawDescription(code(raw)), description) << raw;
    // These lie in gaps or right beside known codes: 3 follows the last reason, -998 sits next to
    // -999, and -1023 comes just after -1022. A lookup that rounds to a neighbour or tests only a
    // range would fail here.
    for (const std::int64_t unknown : {-1234, 3, -998, -1023}) {
        EXPECT_EQ(tz::rawName(code(unknown)),
                  "URLError.Code<NoNameFound(" + std::to_string(unknown) + ">");
        EXPECT_EQ(tz::rawDescription(code(unknown)),
                  "URLError.Code<NoDescFound(" + std::to_string(unknown) + ")>");
    }
    // The overloads that take a whole error must give the same texts as those that take its code.
    const plat::URLError cancelled(Code{-999});
    EXPECT_EQ(tz::rawName(cancelled), "NSURLErrorCancelled");
    EXPECT_EQ(tz::rawDescription(cancelled), "An asynchronous load has been canceled.");
}

TEST(POSIXErrorCodeNames, NamesDescriptionsAndFallbacks) {
    struct Case {
        std::int32_t code;
        const char* name;
        const char* description;
    };
    // The numbers are written out because the errno constants of the system running the test may
    // differ. ECONNREFUSED is 61 here but 111 on Linux, and 35 stands for EAGAIN, which Linux
    // numbers 11.
    for (const Case& c :
         {Case{1, "EPERM", "Operation not permitted."},
          Case{2, "ENOENT", "No such file or directory."},
          Case{11, "EDEADLK", "Resource deadlock avoided. (11 was EAGAIN.)"},
          Case{16, "EBUSY", "Device / Resource busy."},
          Case{35, "EAGAINakaEWOULDBLOCK", "Resource temporarily unavailable. // == EWOULDBLOCK"},
          Case{59, "ETOOMANYREFS", "Too many references: can't splice."},
          Case{61, "ECONNREFUSED", "Connection refused."},
          Case{74, "EPROGUNAVAIL", "RPC prog. not avail."},
          Case{83, "EDEVERR", "Device error, e.g. paper out."},
          Case{88, "EBADMACHO", "Malformed Macho file."}, Case{95, "EMULTIHOP", "Reserved."},
          Case{97, "ENOLINK", "Reserved."}, Case{101, "ETIME", "Timer expired."},
          Case{103, "ENOPOLICY", "No such policy registered."},
          Case{106, "EQFULL", "Interface output queue is full."}}) {
        EXPECT_EQ(tz::rawName(POSIXErrorCode{c.code}), c.name) << c.code;
        EXPECT_EQ(tz::rawDescription(POSIXErrorCode{c.code}), c.description) << c.code;
    }
    // The combined form is the name followed by the description in quotes and parentheses. The
    // directory monitor's log lines end in this form too.
    EXPECT_EQ(tz::desc(POSIXErrorCode{2}), "ENOENT('No such file or directory.')");
    // Every code 1 to 106 but 102 has a name and a one-sentence description.
    for (std::int32_t raw = 1; raw <= 106; ++raw) {
        // 102 has no entry, so it is left out here and checked with the unknown codes below.
        if (raw == 102)
            continue;
        EXPECT_EQ(tz::rawName(POSIXErrorCode{raw}).find("NoNameFound"), std::string::npos) << raw;
        const std::string description = tz::rawDescription(POSIXErrorCode{raw});
        // Two endings besides the plain full stop are allowed: the text of code 11 closes with a
        // bracketed remark, and that of 35 ends with a note without a full stop.
        EXPECT_TRUE(description.ends_with(".") || description.ends_with(".)") || raw == 35)
            << raw << ": " << description;
    }
    // Besides the gap at 102, these are the values just outside the range, 0 and 107, and a
    // negative one. None may be read as an index into the table.
    for (const std::int32_t unknown : {102, 0, 107, -5}) {
        const std::string n = std::to_string(unknown);
        EXPECT_EQ(tz::rawName(POSIXErrorCode{unknown}), "POSIXErrorCode<NoNameFound(" + n + "))>");
        EXPECT_EQ(tz::rawDescription(POSIXErrorCode{unknown}),
                  "POSIXErrorCode<NoDescFound" + n + ")>");
        // The combined form does not treat unknown codes specially: it simply joins the two
        // fallback texts.
        EXPECT_EQ(tz::desc(POSIXErrorCode{unknown}), "POSIXErrorCode<NoNameFound(" + n +
                                                         "))>('POSIXErrorCode<NoDescFound" + n +
                                                         ")>')");
    }
    const plat::POSIXError error(POSIXErrorCode{35});
    // Here the code is read from the error object; the result is the bare name, without the
    // description.
    EXPECT_EQ(tz::tzCode(error), "EAGAINakaEWOULDBLOCK");
    EXPECT_EQ(tz::tzCode_description(error), "Resource temporarily unavailable. // == EWOULDBLOCK");
}

TEST(ErrorCodeNames, LinuxErrorsAreNamedByTheirOwnName) {
    // EAGAIN is 11 on Linux, where the platform has EDEADLK.
    const auto again = plat::POSIXError::fromErrno(EAGAIN);
    // The conversion returns an optional, so it is asserted before it is dereferenced in the next
    // line.
    ASSERT_TRUE(again);
    EXPECT_EQ(tz::tzCode(*again), "EAGAINakaEWOULDBLOCK");
    // The same holds for a second error, this time through the function that returns the bare
    // code: Linux 111 must end up as the platform's 61.
    const auto refused = plat::posixErrorCodeFromErrno(ECONNREFUSED);
    ASSERT_TRUE(refused);
    EXPECT_EQ(tz::desc(*refused), "ECONNREFUSED('Connection refused.')");
}

TEST(ErrorCodeNames, ARefusedLoopbackRequestIsNamed) {
    // A port that was just free: nothing listens there.
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(probe, 0);
    // Zeroing the address leaves the port at 0, which asks the system to choose a free one.
    // Binding to loopback keeps the whole test on this machine.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // The length goes in as the size of the buffer and comes back as the size of the address
    // written. The chosen port is known only after this call.
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // Read in host byte order before the socket is closed, since the URL needs the number as text.
    // The test relies on no other process taking the port before the request is made.
    const int port = ntohs(address.sin_port);
    ::close(probe);

    // The promise carries the outcome from the completion handler to the test thread. The handler
    // holds it by reference and may set it only once, since a second set_value would throw.
    std::promise<std::optional<plat::NSError>> done;
    auto result = done.get_future();
    plat::URLSession::shared()
        ->dataTask(
            plat::URLRequest(
                plat::URL::fromString("http://127.0.0.1:" + std::to_string(port) + "/x").value()),
            [&done](std::optional<plat::Data>, std::optional<plat::HTTPURLResponse>,
                    std::optional<plat::NSError> error) { done.set_value(error); })
        ->resume();
    // The wait has a limit and is asserted, because get would block without end if the handler
    // never ran.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const auto error = result.get();
    // A request that unexpectedly succeeds brings no error, so both this optional and the
    // converted one are asserted before use.
    ASSERT_TRUE(error);
    const auto urlError = plat::URLError::fromNSError(*error);
    ASSERT_TRUE(urlError);
    // Matches the entry for -1004 in the table above, now reached from a real failure instead of a
    // number.
    EXPECT_EQ(tz::rawName(*urlError), "NSURLErrorCannotConnectToHost");
    EXPECT_EQ(tz::rawDescription(*urlError), "A connection to the host failed or was refused.");
}

} // namespace
