#pragma once

// Failure numbers of this program's own checks of files and databases (the
// file-access numbers the shop's users know from their error logs).
namespace failures {
enum Number {
    kFileNotFound = 53,
    kDiskFull = 61,
    kInUse = 70,
    kPermissionDenied = 70,
    kDiskNotReady = 71,
    kAccessError = 75,
    kPathNotFound = 76,
    kInvalidFormat = 321,
};
} // namespace failures
