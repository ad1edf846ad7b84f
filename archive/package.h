// The package archive "Brikx.edt" that carries every installed file, and its extraction.
//
// The archive is entries one after another, from offset 0 to the end of the file, with no
// header, alignment or filler. One entry:
//   name     1 or more bytes in code page 1252, then one zero byte; the file's path below the
//            target directory, folders separated by backslashes
//   size     4 bytes, little-endian, read as signed; 0 to 2^31 - 1 is valid
//   content  exactly size bytes, stored unchanged
// Folders are not entries: extraction creates an entry's immediate folder, never the ones
// above it, so a packer puts a folder's own files before anything in its subfolders.
#pragma once

#include "platform/files.h"
#include "platform/folderhandle.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brikx {

// The longest entry name kept, in bytes: longer than any path Windows can open.
inline constexpr std::size_t kMaxEntryName = kMaxRelativePath;

// One entry's header as read from an archive.
struct PackageEntry {
    // The name in UTF-8, at most kMaxEntryName + 1 bytes: a longer stored name is cut there,
    // which is enough for entryNameParts() to refuse it.
    std::string name;
    // The size field as stored; may be negative or larger than what the archive still holds.
    std::int32_t size = 0;
};

// The folder names and the file name of an entry name, each with trailing blanks and dots
// dropped as Windows drops them; nothing for a name that could reach outside the target
// directory or that Windows cannot hold: a drive or any colon, a leading backslash or slash,
// an empty, "." or ".." component, a character or device name that a Windows name cannot
// hold, or a name longer than kMaxEntryName. Both "\" and "/" separate components.
std::optional<std::vector<std::string>> entryNameParts(std::string_view name);

// Reads an archive strictly front to back through one buffer of fixed size, so memory does
// not depend on the sizes stored in the archive.
class PackageReader {
public:
    // Opens the archive (a Windows or host path). Throws EInOutError: 2 when it is missing.
    explicit PackageReader(const std::string& path);
    // Reads an archive held in memory, which must outlive the reader. Never throws.
    explicit PackageReader(std::span<const unsigned char> bytes);

    // Reads the next entry's name and size field, skipping what is left of the previous
    // entry's content. False at the end of the archive (at once for an empty archive).
    // Throws EInOutError(100) when the archive ends inside the name or the size field.
    bool next(PackageEntry& entry);

    // Whether the current entry's size is one the archive can hold: not negative and not
    // more than what is left after the size field.
    bool sizeFits() const;

    // Copies the current entry's content to OUT. Throws EInOutError(100), before writing
    // anything, when the size does not fit; write errors are OUT's (101 "Disk full"...).
    void copyContent(File& out);
    // The same, handing the content to WRITE piece by piece.
    void copyContent(const std::function<void(const unsigned char* data, std::size_t size)>& write);

    // Closes the archive, reporting a failure.
    void close();

private:
    bool readByte(unsigned char& byte);
    void readExact(unsigned char* out, std::size_t size);
    // Refills the buffer; false at the end of the archive.
    bool fill();
    void skip(std::int64_t count);
    // Hands what is left of the current entry's content to WRITE through the buffer.
    void pump(const std::function<void(const unsigned char* data, std::size_t size)>& write);

    File m_file;
    std::int64_t m_fileSize = 0;
    std::int64_t m_consumed = 0;  // bytes of the archive handed out so far
    std::int64_t m_contentLeft = 0;  // unread content of the current entry
    std::int32_t m_size = 0;
    std::vector<unsigned char> m_buffer;
    const unsigned char* m_data = nullptr;  // the buffer, or the archive held in memory
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
};

// What an extraction made where nothing was before: paths below the target directory in
// stored spelling ("midi\orvel1.mid"), in the order made. Files it replaced are not listed.
struct ExtractedItems {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};

// Writes every entry of SOURCEDIR + "Brikx.edt" below TARGETDIR, in archive order. SOURCEDIR
// ends with a backslash; TARGETDIR does not. Same as extractPackageFile on that archive.
void ExtractPackage(const std::string& sourceDir, const std::string& targetDir, std::string* entryName = nullptr,
                    ExtractedItems* made = nullptr);

// Writes every entry of the archive at ARCHIVEPATH below TARGETDIR, reading the archive once,
// front to back. For each entry the immediate folder is created (failures ignored), then the
// file is written aside and, once complete, put at its name in one step (a plain file there is
// replaced then, never emptied first), so no file is ever seen in part and two extractions
// into one folder do not trip over each other. The first failure ends the extraction with an
// EInOutError: 2 when the archive is missing, 3 "Invalid filename" for a name that
// entryNameParts() refuses (before anything is written for it) or a folder that does not
// exist, EPathObstacle (code 3) when a plain file stands where a folder goes, 5 "File access
// denied" when a place on the entry's path holds a link, a FIFO or anything else that is not a
// plain file or folder (it is never followed or opened), a folder where the file goes or a
// read-only file, 100 when the archive ends inside an entry or a size does not fit, 101 and
// the others as the file system reports them. A failed extraction removes what it made where
// nothing was before (files, then folders) and leaves the files it replaced in their new,
// complete form and every other file as it was. Never writes outside TARGETDIR, whatever it
// already holds: a plain file is replaced by a new one, so a hard link's other names keep
// their contents. ENTRYNAME, when given, holds the name of the entry being written while a
// failure can leave, and is empty while the archive itself is read, so the caller can say
// which file failed. MADE, when given, receives what a complete extraction made, for
// removeExtracted() should a later step of the caller fail.
void extractPackageFile(const std::string& archivePath, const std::string& targetDir, std::string* entryName = nullptr,
                        ExtractedItems* made = nullptr);

// Removes below TARGETDIR what MADE lists: the files, newest first, then the folders, each only
// when empty. Never throws; what cannot be removed stays.
void removeExtracted(const std::string& targetDir, const ExtractedItems& made) noexcept;

}  // namespace brikx
