// A folder held open by the system, and the names inside it reached one at a time without
// following links. Whatever a folder already holds (a symbolic link to somewhere else, a hard
// link to another file, a FIFO), work done through a handle stays inside that folder: a name
// whose place holds something that is not a plain file or folder is refused, never opened.
// The extraction of the package writes its files this way, and the uninstaller deletes them
// the same way.
//
// Names given to the operations are single components as stored in the folder (see match());
// relativeParts() checks a relative path from outside before it is walked.
#pragma once

#include "platform/files.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brikx {

// What holds a name inside a folder, looked at without following a link.
enum class EntryKind { None, File, Folder, Other };

class PendingFile;

class FolderHandle {
public:
    FolderHandle() = default;
    ~FolderHandle();
    FolderHandle(FolderHandle&& other) noexcept;
    FolderHandle& operator=(FolderHandle&& other) noexcept;
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // Opens the folder PATH (a Windows or host path). The path is the caller's own choice, so
    // links on the way to it are followed. Throws EInOutError(3) when it is not a folder.
    static FolderHandle open(const std::string& path);

    bool isOpen() const { return m_fd >= 0; }

    // What holds NAME. Never throws.
    EntryKind kind(const std::string& name) const;
    // The names inside, as stored, in no order. Throws EInOutError when the folder cannot be read.
    std::vector<std::string> names() const;
    // The stored name NAME finds, as Windows finds names: the exact name, else the first name
    // in name order that differs only in letter case, else NAME itself. Never throws.
    std::string match(const std::string& name) const;

    // Opens the subfolder NAME, never through a link. Throws EInOutError: 3 when NAME is
    // missing or a plain file, 5 when its place holds a link or anything else.
    FolderHandle openFolder(const std::string& name) const;
    // Opens the folder at PARTS below this one, each step as openFolder.
    FolderHandle openFolders(const std::vector<std::string>& parts) const;

    // Creates the subfolder NAME. False on any failure, a name already taken included.
    bool tryCreateFolder(const std::string& name) const;

    // Creates the file NAME for writing, replacing a plain file of that name the way archivers
    // do: the old name is removed and a new file made exclusively, so other hard links to the
    // old file keep their contents. A name ending in ".exe" is made runnable. Throws
    // EInOutError: 5 when the place holds a folder, a link or anything but a plain file, or a
    // plain file that is read-only; the system's code for other failures.
    File createFile(const std::string& name) const;
    // Creates a pending file for NAME (see PendingFile), after the checks createFile makes of
    // NAME's place: EInOutError 5 for a folder, a link or anything but a plain file there, or
    // a read-only plain file; the system's code when the folder refuses a new file. A name
    // ending in ".exe" is made runnable, and so is any with RUNNABLE. LISTEDFREE says the caller
    // has listed the folder and found NAME's place free, and leaves those checks out: should
    // anything take the name meanwhile, put() replaces it as it would replace a file.
    PendingFile createPending(const std::string& name, bool runnable = false, bool listedFree = false) const;
    // Opens the plain file NAME for reading, never through a link. Throws EInOutError: 2 when
    // it is missing, 5 when its place holds anything but a plain file.
    File openRead(const std::string& name) const;

    // Deletes the plain file or link NAME; a link goes itself, what it points to stays. Throws
    // EInOutError: 2 when it is missing, 5 for a folder or the file of a running program.
    void deleteFile(const std::string& name) const;
    bool tryDeleteFile(const std::string& name) const;
    // Removes the empty subfolder NAME, never a link. Throws EInOutError: 2 when missing,
    // 5 for anything but a folder, 145 when it is not empty.
    void removeFolder(const std::string& name) const;
    bool tryRemoveFolder(const std::string& name) const;

    // The same for RELATIVE, a path below this folder ("Midi\orvel1.mid") checked with
    // relativeParts(); its folders are walked with openFolder. Names match as match() does.
    // A RELATIVE that relativeParts() refuses is EInOutError(3) (false for the try forms).
    void deleteFileBelow(std::string_view relative) const;
    bool tryDeleteFileBelow(std::string_view relative) const;
    void removeFolderBelow(std::string_view relative) const;
    bool tryRemoveFolderBelow(std::string_view relative) const;

private:
    friend class PendingFile;
    explicit FolderHandle(int fd) : m_fd(fd) {}
    FolderHandle duplicate() const;
    bool putPending(PendingFile& pending) const;
    // The folder that holds the last part of RELATIVE, and that part's stored name.
    std::pair<FolderHandle, std::string> parentOf(std::string_view relative) const;

    int m_fd = -1;
};

// A file being written beside the name it is meant for (FolderHandle::createPending): nothing
// shows under that name until put() moves the complete file there in one step, so an older
// file of that name stays whole until its replacement is, and two writers of one name never
// meet. A pending file that is never put vanishes, even when its process is killed: where the
// file system allows it has no name at all until put().
class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile();
    PendingFile(PendingFile&& other) noexcept = default;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    File& file() { return m_file; }

    // Closes the file and puts it at its name, replacing a plain file or link there at once.
    // Returns whether the name was free before. Throws EInOutError as the system reports the
    // close or the move (5 when a folder has taken the name meanwhile); the file is then gone.
    bool put();

private:
    friend class FolderHandle;
    void discard() noexcept;

    FolderHandle m_folder;
    std::string m_name;
    std::string m_asideName;  // empty while the file has no name
    File m_file;
};

// The longest relative path relativeParts() takes, in bytes: longer than Windows can open.
inline constexpr std::size_t kMaxRelativePath = 32767;

// The folder names and the last name of RELATIVE, split at "\" and "/", each with trailing
// blanks and dots dropped as Windows drops them. Nothing for a path that could leave the
// folder it is taken from or that Windows cannot hold: empty, longer than kMaxRelativePath, a
// drive or any colon, a leading separator, an empty, "." or ".." component, a character or
// device name that a Windows name cannot hold.
std::optional<std::vector<std::string>> relativeParts(std::string_view relative);

}  // namespace brikx
