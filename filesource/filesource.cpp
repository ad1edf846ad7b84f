/*
 * Moves one file between disk and form data. SaveFileData copies the file at the current path into
 * a stream; LoadFileData does the reverse into a newly created temporary file, which becomes the
 * current path. An ownership flag ties the two to the rest: it is set just for a file LoadFileData
 * made, and deleteOwnedFile acts on it before the path changes and on destruction. A payload does
 * not describe itself, so the properties that shape it must be set before it is loaded.
 */
#include "filesource/filesource.h"

#include <limits>

#include "filesource/compressstream.h"
#include "filesource/tempfolder.h"
#include "platform/files.h"

namespace brikx {

namespace {

// Both separators count on every platform. In "C:\My.Folder\readme" the last dot is at 5 but the
// last component starts at 13, so the dot belongs to a folder and the result is empty.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("\\/");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot < start)
        return {};
    return path.substr(dot, 255);
}

// How many names NewTempFileName tries before it gives up on a crowded folder.
constexpr int kMaxCounter = 100000;

// Creates the temporary file and keeps it open: a name that appears between the choice and the
// creation (a file, a folder, a link planted by someone else) is skipped, never opened.
io::FileStream createTempFile(const std::string& extension, std::filesystem::path& path)
{
    const std::filesystem::path folder = filesource::tempFolder();
    const std::string base = "~fs" + std::to_string(filesource::currentSeconds());
    // The explicit length 3 puts the NUL into the searched set; without it the string would end
    // before the NUL.
    if (extension.find_first_of(std::string("\\/\0", 3)) != std::string::npos)
        throw io::EFOpenError("Cannot create file \"" + (folder / (base + "0" + extension)).string() +
                              "\": its extension holds a path separator",
                              ioerr::kInvalidFilename);
    // Seconds 12 with counter 0 give "~fs120", and so do seconds 1 with counter 20, so exclusive
    // creation decides whether a name is free. Just EFileExists moves on to the next counter;
    // another error ends the search at once.
    for (int counter = 0; counter < kMaxCounter; ++counter) {
        path = folder / (base + std::to_string(counter) + extension);
        try {
            return io::FileStream(path, io::FileStream::Mode::CreateExclusive);
        } catch (const io::EFileExists&) {
        }
    }
    throw io::EFOpenError("Cannot create file \"" + (folder / (base + extension)).string() +
                          "\": no free name after " + std::to_string(kMaxCounter) + " tries",
                          ioerr::kAlreadyExists);
}

}  // namespace

TFileSource::TFileSource(std::string name) : m_name(std::move(name)) {}

TFileSource::~TFileSource()
{
    deleteOwnedFile();
}

void TFileSource::deleteOwnedFile() noexcept
{
    if (!m_ownsFile)
        return;
    // The outcome of the deletion is not looked at, and clearing the flag makes a second call do
    // nothing.
    tryDeleteHostFile(m_path);
    m_ownsFile = false;
}

void TFileSource::SetCompress(bool value)
{
    m_compress = value;
    if (value)
        m_store = true;
}

std::string TFileSource::FileName() const
{
    return hostFileExists(m_path) ? m_path : std::string();
}

void TFileSource::SetFileName(const std::string& path)
{
    // Must come before m_path is replaced, because the deletion goes by m_path.
    deleteOwnedFile();
    m_path = path;
    m_ownsFile = false;
    m_extension = extensionOf(path);
}

std::filesystem::path TFileSource::NewTempFileName() const
{
    std::filesystem::path path;
    // Closing leaves the empty file in place to hold the name. It is not recorded as owned, so
    // deleting it is up to the caller.
    createTempFile(m_extension, path).close();
    return path;
}

void TFileSource::LoadFileData(io::Stream& formData)
{
    // A second load must not strand the first temporary file.
    deleteOwnedFile();
    std::filesystem::path path;
    io::FileStream file = createTempFile(m_extension, path);
    // Ownership is recorded before the first payload byte is read, so a load that throws halfway
    // leaves a file that the destructor or the next load still deletes.
    m_path = path.string();
    m_ownsFile = true;

    if (m_compress) {
        TCompressStream().ReadCompressed(formData, file);
    } else {
        const std::int32_t size = formData.readInt32();
        if (size < 0)
            throw EFormDataError("Invalid form data: the file of " + m_name + " has the size " + std::to_string(size));
        file.copyFrom(formData, size);
    }
    file.close();
}

void TFileSource::SaveFileData(io::Stream& formData) const
{
    if (FileName().empty())
        throw Exception(m_name + " cannot store file: " + m_path + " (file is missing)");
    io::FileStream file(m_path, io::FileStream::Mode::Read);
    const std::int64_t size = file.size();
    if (m_compress) {
        TCompressStream().WriteCompressed(file, formData, size);
    } else {
        // A size of 2147483647 still fits the field; one byte more throws before anything is
        // written.
        if (size > std::numeric_limits<std::int32_t>::max())
            throw Exception(m_name + " cannot store file: " + m_path + " (2 GB or more)");
        formData.writeInt32(static_cast<std::int32_t>(size));
        formData.copyFrom(file, size);
    }
}

// FileData comes last because LoadFileData needs Compress and Extension. FileName follows
// Extension because SetFileName derives the extension anew and replaces the one just read.
void TFileSource::writeProperties(FormWriter& writer)
{
    writer.writeBoolean("Compress", m_compress);
    writer.writeString("DisplayLabel", m_displayLabel);
    writer.writeString("Extension", m_extension);
    if (!m_store)
        writer.writeString("FileName", m_path);
    writer.writeBoolean("Store", m_store);
    if (m_store)
        writer.writeBinary("FileData", [this](io::Stream& out) { SaveFileData(out); });
}

// False tells readForm that the name is unknown; no value has been consumed then.
bool TFileSource::readProperty(FormReader& reader, const std::string& property)
{
    if (property == "Compress")
        SetCompress(reader.readBoolean());
    else if (property == "DisplayLabel")
        SetDisplayLabel(reader.readString());
    else if (property == "Extension")
        SetExtension(reader.readString());
    else if (property == "FileName")
        SetFileName(reader.readString());
    else if (property == "Store")
        SetStore(reader.readBoolean());
    else if (property == "FileData")
        reader.readBinary([this](io::Stream& in) { LoadFileData(in); });
    else
        return false;
    return true;
}

}  // namespace brikx
