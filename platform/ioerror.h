// The one place where host error numbers become the codes the programs know.
#pragma once

namespace brikx {

// The classic I/O error code (2, 3, 4, 5, 100, 101 or a Windows system error number) for a
// host errno value after a file or folder operation.
int ioErrorFromErrno(int err);

// The Windows system error code for a host errno value after a failed process start:
// 2 file not found, 3 path not found, 5 access denied, 8 not enough memory, 11 not a program.
int startErrorFromErrno(int err);

}  // namespace brikx
