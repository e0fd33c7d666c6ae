/*
 * Compares the identity that the file system gives the open input with that of the output, and
 * words a refusal when they match. Each platform has an IdentityOf for a stream and one for a
 * path, both ending in a shared check that gives no identity to anything but a regular file. A
 * missing identity on either side counts as no conflict. The check belongs before the output is
 * opened for writing, since truncating it would already have lost the input.
 */
#include "cli/same_file.h"

#include <cstdint>
#include <optional>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// What tells one file from every other: the volume (device) and the file's
// number on it.
struct FileIdentity {
    // File numbers repeat from one volume to another, so both fields have to match.
    uint64_t device = 0;
    uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

#ifdef _WIN32
std::optional<FileIdentity> IdentityOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    // The order matters: info is read only once the call before it has filled it.
    if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK ||
        GetFileInformationByHandle(handle, &info) == 0 ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::nullopt;
    }
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // Halves 1 and 2 give 0x100000002.
    return FileIdentity{info.dwVolumeSerialNumber, (uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOf(std::FILE* stream) {
    return IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}

// Sharing every kind of access lets this open succeed beside handles that already read or write
// the file.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    // Opened for no access at all, so that looking changes nothing.
    const HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    const std::optional<FileIdentity> identity = IdentityOf(handle);
    CloseHandle(handle);
    return identity;
}
#else
std::optional<FileIdentity> IdentityOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return std::nullopt;
    return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

std::optional<FileIdentity> IdentityOf(std::FILE* stream) {
    struct stat status {};
    if (fstat(fileno(stream), &status) != 0) return std::nullopt;
    return IdentityOf(status);
}

// stat follows symbolic links, so a link yields its target's identity; hard links share the inode
// number anyway.
std::optional<FileIdentity> IdentityOf(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;  // not there yet: it is no input
    return IdentityOf(status);
}
#endif

// The output's extension, so that the name suggested instead names the same
// kind of file (".y4m" for standard output or a name without one).
std::string SameKind(const std::string& output) {
    const size_t dot = output.find_last_of('.');
    const size_t slash = output.find_last_of("/\\");
    // A dot before the last slash belongs to a directory: "out.d/clip" gives ".y4m",
    // "out/clip.mkv" gives ".mkv".
    if (output == "-" || dot == std::string::npos || (slash != std::string::npos && dot < slash)) return ".y4m";
    return output.substr(dot);
}

}  // namespace

std::string OutputIsInput(std::FILE* input, const std::string& input_path, const std::string& output) {
    const std::optional<FileIdentity> read = IdentityOf(input);
    if (!read) return {};
    const std::optional<FileIdentity> written = output == "-" ? IdentityOf(stdout) : IdentityOf(output);
    if (!written || *written != *read) return {};
    const std::string output_name = output == "-" ? "standard output" : "the output " + output;
    return output_name + " and " + (input_path == "-" ? "standard input" : "the input " + input_path) +
           " are the same file (through another name or a link): writing it would destroy the input, so "
           "nothing was written; name another output file, e.g. repaired" + SameKind(output);
}
