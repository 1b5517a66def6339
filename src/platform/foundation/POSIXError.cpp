/*
 * Turns a Linux errno into the platform's error number by matching the errno's name, and wraps
 * such a number in an exception with ready-made text. The lookup uses 0 as its mark for no match,
 * which posixErrorCodeFromErrno turns into an empty optional. POSIXError::fromErrno builds on that
 * function, so an errno without a platform number yields no exception object, while the
 * constructor takes whatever code it is given.
 */
#include "platform/foundation/POSIXError.hpp"

#include <cerrno>

namespace plat {

std::optional<POSIXErrorCode> posixErrorCodeFromErrno(int linuxErrno) {
    // A switch, so that a Linux alias listed twice fails to build.
    const auto code = [&]() -> std::int32_t {
        switch (linuxErrno) {
        case EPERM:
            return 1;
        case ENOENT:
            return 2;
        case ESRCH:
            return 3;
        case EINTR:
            return 4;
        case EIO:
            return 5;
        case ENXIO:
            return 6;
        case E2BIG:
            return 7;
        case ENOEXEC:
            return 8;
        case EBADF:
            return 9;
        case ECHILD:
            return 10;
        // The case labels carry Linux values and the results platform values, so the same number
        // can mean different errors on the two sides. On Linux EAGAIN is 11 and EDEADLK is 35;
        // here they trade places, so 11 comes out as 35 and 35 as 11.
        case EDEADLK:
            return 11;
        case ENOMEM:
            return 12;
        case EACCES:
            return 13;
        case EFAULT:
            return 14;
        case ENOTBLK:
            return 15;
        case EBUSY:
            return 16;
        case EEXIST:
            return 17;
        case EXDEV:
            return 18;
        case ENODEV:
            return 19;
        case ENOTDIR:
            return 20;
        case EISDIR:
            return 21;
        case EINVAL:
            return 22;
        case ENFILE:
            return 23;
        case EMFILE:
            return 24;
        case ENOTTY:
            return 25;
        case ETXTBSY:
            return 26;
        case EFBIG:
            return 27;
        case ENOSPC:
            return 28;
        case ESPIPE:
            return 29;
        case EROFS:
            return 30;
        case EMLINK:
            return 31;
        case EPIPE:
            return 32;
        case EDOM:
            return 33;
        case ERANGE:
            return 34;
        case EAGAIN:
            return 35;
        case EINPROGRESS:
            return 36;
        case EALREADY:
            return 37;
        case ENOTSOCK:
            return 38;
        case EDESTADDRREQ:
            return 39;
        case EMSGSIZE:
            return 40;
        case EPROTOTYPE:
            return 41;
        case ENOPROTOOPT:
            return 42;
        case EPROTONOSUPPORT:
            return 43;
        case ESOCKTNOSUPPORT:
            return 44;
        case ENOTSUP:
            return 45;
        case EPFNOSUPPORT:
            return 46;
        case EAFNOSUPPORT:
            return 47;
        case EADDRINUSE:
            return 48;
        case EADDRNOTAVAIL:
            return 49;
        case ENETDOWN:
            return 50;
        case ENETUNREACH:
            return 51;
        case ENETRESET:
            return 52;
        case ECONNABORTED:
            return 53;
        case ECONNRESET:
            return 54;
        case ENOBUFS:
            return 55;
        case EISCONN:
            return 56;
        case ENOTCONN:
            return 57;
        case ESHUTDOWN:
            return 58;
        case ETOOMANYREFS:
            return 59;
        case ETIMEDOUT:
            return 60;
        case ECONNREFUSED:
            return 61;
        case ELOOP:
            return 62;
        case ENAMETOOLONG:
            return 63;
        case EHOSTDOWN:
            return 64;
        case EHOSTUNREACH:
            return 65;
        case ENOTEMPTY:
            return 66;
        // The results jump from 66 to 68 here and have more gaps below, so a result can't be
        // worked out by counting cases.
        case EUSERS:
            return 68;
        case EDQUOT:
            return 69;
        case ESTALE:
            return 70;
        case EREMOTE:
            return 71;
        case ENOLCK:
            return 77;
        case ENOSYS:
            return 78;
        case EOVERFLOW:
            return 84;
        case ECANCELED:
            return 89;
        case EIDRM:
            return 90;
        case ENOMSG:
            return 91;
        case EILSEQ:
            return 92;
        case EBADMSG:
            return 94;
        case EMULTIHOP:
            return 95;
        case ENODATA:
            return 96;
        case ENOLINK:
            return 97;
        case ENOSR:
            return 98;
        case ENOSTR:
            return 99;
        case EPROTO:
            return 100;
        case ETIME:
            return 101;
        case ENOTRECOVERABLE:
            return 104;
        case EOWNERDEAD:
            return 105;
        // Errno 0, negative numbers and errnos without a case above end up here. No case returns
        // 0, which leaves it free to mean no match.
        default:
            return 0;
        }
    }();
    if (code == 0)
        return std::nullopt;
    return POSIXErrorCode{code};
}

// The text is built once here, so what() only hands out a pointer into what_ and can be noexcept.
// It is made from the parameter, not from code_, so it doesn't depend on the order of the members.
// Code 35 gives a text ending in "(NSPOSIXErrorDomain error 35.)".
POSIXError::POSIXError(POSIXErrorCode code)
    : code_(code)
    , what_("The operation couldn\u2019t be completed. (" + std::string(NSPOSIXErrorDomain) +
            " error " + std::to_string(rawValue(code)) + ".)") {}

// The errno is an argument and is not read from the global, so a caller must save it before
// another call can overwrite it.
std::optional<POSIXError> POSIXError::fromErrno(int linuxErrno) {
    if (auto code = posixErrorCodeFromErrno(linuxErrno))
        return POSIXError(*code);
    return std::nullopt;
}

} // namespace plat
