/*
 * Packs a folder tree into one archive file and lists such archives. createPackage first has
 * collectTree walk and check the whole tree, so a refused tree fails before an output file exists.
 * It then writes the install log and the files, each as header and content, through one buffered
 * Writer into a .part file that is renamed after a successful close. The sizes found during the
 * walk go into the headers, and the copy holds each source to its size.
 */
#include "tools/edtpack/packer.h"

#include "common/names.h"
#include "archive/ansi.h"
#include "archive/installlog.h"
#include "archive/package.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace brikx::edtpack {

namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
// One byte under 2 GiB, the largest signed 32-bit value, so the cast to 32 bits in header() loses
// nothing.
constexpr std::int64_t kMaxEntrySize = 0x7FFFFFFF;

[[noreturn]] void refuse(const std::string& what) { throw Exception(what); }

// Checks that NAME reaches the user's disk unchanged: the reader accepts it, Windows keeps it
// as it is, and code page 1252 holds it.
void checkName(const std::string& name)
{
    std::optional<std::vector<std::string>> parts = entryNameParts(name);
    std::string joined;
    for (const std::string& part : parts.value_or(std::vector<std::string>{}))
        joined += (joined.empty() ? "" : "\\") + part;
    // Splitting the name and joining the parts again must give the same text, so a part that the
    // splitting altered is caught as well as a name it rejects.
    if (!parts || joined != name)
        refuse("'" + name + "' is not a name Windows keeps as it is");
    // header() relies on this check when it dereferences the conversion's result.
    if (!ansi::toAnsi(name))
        refuse("'" + name + "' cannot be written in the Windows character set");
}

// PREFIX is empty for the top folder and otherwise ends with a backslash.
void collectFolder(const fs::path& dir, const std::string& prefix, std::vector<TreeFile>& files)
{
    // Sorted maps give a fixed order, since directory_iterator promises none.
    std::map<std::string, fs::path> own, subfolders;
    std::map<std::string, std::string> byLowerCase;
    for (const fs::directory_entry& item : fs::directory_iterator(dir)) {
        const std::string leaf = item.path().filename().string();
        const std::string name = prefix + leaf;
        checkName(name);
        if (auto [it, fresh] = byLowerCase.try_emplace(winpath::lowerCase(leaf), leaf); !fresh)
            refuse("'" + prefix + it->second + "' and '" + name + "' are one name on Windows");
        // This status does not follow symbolic links, so a link to a folder is refused, which
        // keeps the walk out of loops. The regular-file test below does follow them, so a link to
        // a file is packed with its target's content.
        const fs::file_status status = item.symlink_status();
        if (fs::is_directory(status))
            subfolders.emplace(leaf, item.path());
        else if (fs::is_regular_file(item.status()))
            own.emplace(leaf, item.path());
        else
            refuse("'" + item.path().string() + "' is neither a file nor a folder");
    }
    if (prefix.empty() && byLowerCase.count(winpath::lowerCase(names::kInstallLog)))
        refuse(std::string("the tree holds a ") + names::kInstallLog + "; the packer writes that one itself");
    // With blocs\set1\a1.bmp alone, blocs is refused because it holds only a subfolder. The top
    // folder is exempt.
    if (!prefix.empty() && own.empty())
        refuse("folder '" + prefix.substr(0, prefix.size() - 1)
               + "' holds no file of its own, so extraction could not create it");

    for (const auto& [leaf, path] : own) {
        const auto size = static_cast<std::int64_t>(fs::file_size(path));
        if (size > kMaxEntrySize)
            refuse("'" + prefix + leaf + "' is larger than an archive entry can be");
        files.push_back({prefix + leaf, path, size});
    }
    for (const auto& [leaf, path] : subfolders)
        collectFolder(path, prefix + leaf + "\\", files);
}

// Writes archive entries through one buffer.
class Writer {
public:
    explicit Writer(const fs::path& path) : m_file(File::create(path.string())) { m_buffer.reserve(kBufferSize); }

    void header(const std::string& name, std::int64_t size)
    {
        const std::string bytes = *ansi::toAnsi(name);
        append(bytes.data(), bytes.size() + 1);  // with its zero byte
        const auto field = static_cast<std::uint32_t>(size);
        // Low byte first: 307200 is 0x0004B000 and becomes 00 B0 04 00.
        const char le[4] = {static_cast<char>(field), static_cast<char>(field >> 8), static_cast<char>(field >> 16),
                            static_cast<char>(field >> 24)};
        append(le, sizeof le);
    }

    void append(const char* data, std::size_t size)
    {
        // Flushing first keeps the bytes in order: a block of kBufferSize or more finds the buffer
        // empty and goes straight to the file, and a smaller one fits without growing it.
        if (m_buffer.size() + size > kBufferSize)
            flush();
        if (size >= kBufferSize)
            m_file.writeExact(data, size);
        else
            m_buffer.insert(m_buffer.end(), data, data + size);
    }

    // Copies exactly SIZE bytes of SOURCE, the size the entry's header promised.
    void copy(const fs::path& source, std::int64_t size)
    {
        File in = File::openRead(source.string());
        std::vector<char> chunk(kBufferSize);
        std::int64_t left = size;
        // Reads on to the end of the file instead of stopping at SIZE, so that growth is noticed:
        // with 10 bytes promised and 12 read, the entry is refused before the surplus is appended.
        for (;;) {
            const std::size_t n = in.read(chunk.data(), chunk.size());
            if (n == 0)
                break;
            if (static_cast<std::int64_t>(n) > left)
                refuse("'" + source.string() + "' grew while it was being packed");
            append(chunk.data(), n);
            left -= static_cast<std::int64_t>(n);
        }
        if (left != 0)
            refuse("'" + source.string() + "' shrank while it was being packed");
        in.close();
    }

    // No destructor writes out the buffer, so without this call the last bytes would be lost.
    void close()
    {
        flush();
        m_file.close();
    }

private:
    void flush()
    {
        m_file.writeExact(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
    }

    File m_file;
    std::vector<char> m_buffer;
};

std::string printable(const std::string& name)
{
    std::string out;
    // As unsigned char, UTF-8 bytes above 7F stay out of the control range. A tab becomes \x09 and
    // cannot be mistaken for the separator before the size.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::vector<TreeFile> collectTree(const fs::path& dir)
{
    if (!fs::is_directory(dir))
        refuse("'" + dir.string() + "' is not a folder");
    std::vector<TreeFile> files;
    collectFolder(dir, "", files);
    return files;
}

void createPackage(const fs::path& archive, const fs::path& dir)
{
    const fs::path archivePath = fs::weakly_canonical(fs::absolute(archive));
    fs::path tree = fs::weakly_canonical(fs::absolute(dir));
    if (!tree.has_filename())
        tree = tree.parent_path();  // "dist/" names the same folder as "dist"
    // Compares whole path components, so for the tree /w/dist the archive /w/dist/a.edt is refused
    // and /w/dist2/a.edt is not.
    const auto [treeEnd, archiveAt] = std::mismatch(tree.begin(), tree.end(), archivePath.begin(), archivePath.end());
    if (treeEnd == tree.end())
        refuse("the archive cannot lie inside the folder it packs");

    const std::vector<TreeFile> files = collectTree(tree);
    std::vector<std::string> logged;
    for (const TreeFile& file : files)
        if (winpath::lowerCase(file.name) != winpath::lowerCase(names::kHelpIndex))
            logged.push_back(file.name);
    const std::string log = formatInstallLog(logged);

    const fs::path partial = archivePath.string() + ".part";
    try {
        Writer writer(partial);
        writer.header(names::kInstallLog, static_cast<std::int64_t>(log.size()));
        writer.append(log.data(), log.size());
        for (const TreeFile& file : files) {
            writer.header(file.name, file.size);
            writer.copy(file.source, file.size);
        }
        writer.close();
        fs::rename(partial, archivePath);
    } catch (...) {
        tryDeleteFile(partial.string());
        throw;
    }
}

void listPackage(const fs::path& archive, std::ostream& out)
{
    PackageReader reader(fs::absolute(archive).string());
    PackageEntry entry;
    while (reader.next(entry)) {
        // Printed before the size is tested, so an entry cut short still gets its line ahead of
        // the error.
        out << printable(entry.name) << '\t' << entry.size << '\n';
        if (!reader.sizeFits())
            throw EInOutError(ioerr::kReadBeyondEnd);
    }
    reader.close();
}

}  // namespace brikx::edtpack
