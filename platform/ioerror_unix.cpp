/*
 * Translates host errno values into ioerr codes with two stateless switches: one for file and
 * folder operations, one for failed process starts. The caller passes the value in, as neither
 * function reads errno itself. The same errno can differ between them: ENOTDIR is kInvalidFilename
 * in the first and kPathNotFound in the second. A value without a case, 0 included, gives
 * kGenFailure, so call these after a failure.
 */
#include "platform/ioerror.h"

#include "platform/errorcodes.h"

#include <cerrno>

namespace brikx {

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
    case EBUSY: return ioerr::kSharingViolation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ioerr::kDiskFull;
    case EEXIST: return ioerr::kAlreadyExists;
    case ENOTEMPTY: return ioerr::kDirNotEmpty;
    case EXDEV: return ioerr::kNotSameDevice;
    case EBADF: return ioerr::kInvalidHandle;
    case ENOMEM: return ioerr::kNotEnoughMemory;
    case EINVAL: return ioerr::kInvalidParameter;
    case ELOOP: return ioerr::kCantResolveFilename;
    case EIO: return ioerr::kWriteFault;
    default: return ioerr::kGenFailure;
    }
}

int startErrorFromErrno(int err)
{
    switch (err) {
    case ENOENT: return ioerr::kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return ioerr::kPathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY: return ioerr::kAccessDenied;
    // An oversized argument list (E2BIG) and a refused new process (EAGAIN) share the code for
    // lack of memory.
    case ENOMEM:
    case E2BIG:
    case EAGAIN: return ioerr::kNotEnoughMemory;
    case ENOEXEC:
    case ELIBBAD: return ioerr::kBadFormat;
    default: return ioerr::kGenFailure;
    }
}

}  // namespace brikx
