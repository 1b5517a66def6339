/*
 * Checks two conversions into the platform's error types: Linux errno numbers to platform codes,
 * and a general NSError to a URLError.
 */
#include "platform/foundation/POSIXError.hpp"
#include "platform/foundation/URLError.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using plat::POSIXErrorCode;

TEST(POSIXErrorCode, LinuxNumbersConvertByName) {
    struct Case {
        int linuxErrno;
        std::int32_t platformCode;
    };
    // Above 34 the numberings part; aliases fold into one name.
    for (const Case& c :
         {Case{EPERM, 1}, Case{ENOENT, 2}, Case{ERANGE, 34}, Case{EAGAIN, 35},
          Case{EWOULDBLOCK, 35}, Case{EDEADLK, 11}, Case{EDEADLOCK, 11}, Case{EINPROGRESS, 36},
          Case{ENOTSUP, 45}, Case{EOPNOTSUPP, 45}, Case{ECONNREFUSED, 61}, Case{ELOOP, 62},
          Case{ENOTEMPTY, 66}, Case{ENOSYS, 78}, Case{ECANCELED, 89}, Case{ENODATA, 96},
          Case{ETIME, 101}, Case{EOWNERDEAD, 105}}) {
        // Matched by name and not by number: Linux has EAGAIN at 11 and EDEADLK at 35 while the
        // platform has them the other way round, so a plain cast would swap the two.
        const auto code = plat::posixErrorCodeFromErrno(c.linuxErrno);
        // Asserted, since the next line dereferences the optional.
        ASSERT_TRUE(code) << c.linuxErrno;
        EXPECT_EQ(plat::rawValue(*code), c.platformCode) << c.linuxErrno;
    }
    // Linux-only names and numbers that are no errno have no platform code.
    for (const int linuxOnly : {ECHRNG, EBADE, ENOKEY, EHWPOISON, 0, -1, 4096})
        EXPECT_EQ(plat::posixErrorCodeFromErrno(linuxOnly), std::nullopt) << linuxOnly;
    const auto error = plat::POSIXError::fromErrno(ECONNREFUSED);
    ASSERT_TRUE(error);
    // ECONNREFUSED is 111 on Linux and 61 here; the message shows the platform's number.
    EXPECT_EQ(error->code(), POSIXErrorCode{61});
    EXPECT_STREQ(error->what(),
                 "The operation couldn\u2019t be completed. (NSPOSIXErrorDomain error 61.)");
}

TEST(URLError, MadeFromTheNetLayersErrorsOnly) {
    const plat::NSError refused(plat::NSURLErrorDomain, plat::NSURLErrorCannotConnectToHost);
    const auto error = plat::URLError::fromNSError(refused);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), plat::URLError::Code::cannotConnectToHost);
    EXPECT_EQ(error->errorCode(), -1004);
    // An error of another domain gives nothing.
    EXPECT_EQ(plat::URLError::fromNSError(plat::NSError("NSPOSIXErrorDomain", 2)), std::nullopt);
}

} // namespace
