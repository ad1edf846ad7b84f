#include "platform/ioerror.h"

#include "platform/exception.h"

#include <cerrno>

namespace brikx {

namespace {
// Windows system error numbers that have no classic I/O text of their own.
constexpr int kErrorInvalidHandle = 6;
constexpr int kErrorNotEnoughMemory = 8;
constexpr int kErrorBadFormat = 11;
constexpr int kErrorNotSameDevice = 17;
constexpr int kErrorWriteFault = 29;
constexpr int kErrorGenFailure = 31;
constexpr int kErrorSharingViolation = 32;
constexpr int kErrorInvalidParameter = 87;
constexpr int kErrorDirNotEmpty = 145;
constexpr int kErrorAlreadyExists = 183;
constexpr int kErrorCantResolveFilename = 1921;
}  // namespace

int ioErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return ioerr::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EILSEQ: return ioerr::kInvalidFilename;
    case EMFILE:
    case ENFILE: return ioerr::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY: return ioerr::kAccessDenied;
    case EBUSY: return kErrorSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ioerr::kDiskFull;
    case EEXIST: return kErrorAlreadyExists;
    case ENOTEMPTY: return kErrorDirNotEmpty;
    case EXDEV: return kErrorNotSameDevice;
    case EBADF: return kErrorInvalidHandle;
    case ENOMEM: return kErrorNotEnoughMemory;
    case EINVAL: return kErrorInvalidParameter;
    case ELOOP: return kErrorCantResolveFilename;
    case EIO: return kErrorWriteFault;
    default: return kErrorGenFailure;
    }
}

int startErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return ioerr::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return 3;  // path not found
    case EACCES:
    case EPERM:
    case ETXTBSY: return ioerr::kAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return kErrorNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD: return kErrorBadFormat;
    default: return kErrorGenFailure;
    }
}

}  // namespace brikx
