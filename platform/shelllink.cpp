/*
 * Turns a ShellLink into the bytes of a Windows shell link file and back. toBytes writes a fixed
 * header, an optional LinkInfo block with the target path, then counted texts; fromBytes walks the
 * same sections in the same order, led by the header's flags. The members hold UTF-8, while the
 * file holds UTF-16 or single-byte text, so strings pass through the converters at the top. Reader
 * checks bounds and throws Exception on malformed input. save and load add the file access, and
 * load also resolves a relative target against the link's folder.
 */
#include "platform/shelllink.h"

#include "platform/desktopmenu.h"
#include "platform/exception.h"
#include "platform/files.h"
#include "platform/unicodecase.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cstdint>

namespace brikx {

namespace {

// ShellLinkHeader: 76 bytes, every number little-endian.
constexpr std::uint32_t kHeaderSize = 0x4C;
// LinkCLSID 00021401-0000-0000-C000-000000000046, in its stored byte order.
constexpr unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
// Counted from the start of the file. toBytes reaches the same places by writing the header fields
// in order, so a change there must keep these two in step.
constexpr std::size_t kOffFlags = 20;
constexpr std::size_t kOffShowCommand = 60;

// LinkFlags.
constexpr std::uint32_t kHasLinkTargetIdList = 0x01;
constexpr std::uint32_t kHasLinkInfo = 0x02;
constexpr std::uint32_t kHasName = 0x04;
// Only read here: toBytes does not set this bit, but fromBytes must know it to step over the text
// or use it as a fallback.
constexpr std::uint32_t kHasRelativePath = 0x08;
constexpr std::uint32_t kHasWorkingDir = 0x10;
constexpr std::uint32_t kHasArguments = 0x20;
constexpr std::uint32_t kHasIconLocation = 0x40;
constexpr std::uint32_t kIsUnicode = 0x80;
// The LinkInfo block may still be present when this is set; its path is then ignored.
constexpr std::uint32_t kForceNoLinkInfo = 0x100;

// LinkInfo: LinkInfoSize, LinkInfoHeaderSize, LinkInfoFlags, VolumeIDOffset,
// LocalBasePathOffset, CommonNetworkRelativeLinkOffset, CommonPathSuffixOffset, and with a
// header of 0x24 bytes LocalBasePathOffsetUnicode and CommonPathSuffixOffsetUnicode.
constexpr std::uint32_t kLinkInfoHeaderUnicode = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
// VolumeID: VolumeIDSize, DriveType, DriveSerialNumber, VolumeLabelOffset, then the label.
constexpr std::uint32_t kDriveFixed = 3;
// Both the length of the fixed fields and the offset of the label, which follows them directly.
constexpr std::uint32_t kVolumeIdHeader = 0x10;
// CommonNetworkRelativeLink: size, flags, NetNameOffset, DeviceNameOffset,
// NetworkProviderType, then the names.
constexpr std::uint32_t kNetworkLinkHeader = 0x14;

const char* const kNotALink = "The file is not a shell link";

// UTF-8 and UTF-16 (little-endian units), surrogate pairs included; bad bytes become '?'.
std::u16string toUtf16(const std::string& text)
{
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many continuation bytes follow; -1 marks a byte that cannot
        // start a character. For E2 82 AC, extra is 2 and cp grows from 0x2 to 0x82 to 0x20AC.
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        char32_t cp = extra == 0 ? c : extra == 1 ? c & 0x1F : extra == 2 ? c & 0x0F : c & 0x07;
        bool ok = extra >= 0;
        for (int k = 1; ok && k <= extra; ++k) {
            if (i + std::size_t(k) >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (!ok) {
            // Only one byte is skipped, so decoding resumes at the very next byte and a valid
            // character after a broken sequence is kept.
            out.push_back(u'?');
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600 here: the upper bits 0x3D give 0xD83D and the lower ten bits
            // 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string fromUtf16(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        // Joins a pair only when a low surrogate really follows: 0xD83D, 0xDE00 gives 0x10000 +
        // 0xF400 + 0x200 = U+1F600. The ++i consumes the second unit.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        unicodecase::appendUtf8(out, cp);
    }
    return out;
}

// The ANSI copies of the paths: Latin-1 where it reaches, '?' beyond. Windows reads the
// UTF-16 copies that follow them.
std::string toAnsi(const std::string& text)
{
    std::string out;
    // Works by UTF-16 unit, so a character stored as a surrogate pair becomes two '?'.
    for (char16_t u : toUtf16(text))
        out += u < 0x100 ? char(u) : '?';
    return out;
}

// Takes each byte as the code point of the same number, so 0xE9 is passed on as U+00E9. The loop
// variable must be unsigned, or bytes from 0x80 up could turn negative.
std::string fromAnsi(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        unicodecase::appendUtf8(out, c);
    return out;
}

// Appends little-endian values to a growing buffer. Sizes and offsets that are not known yet are
// written as zero and filled in later through at32.
class Writer {
public:
    std::vector<unsigned char> bytes;

    void u16(std::uint32_t v)
    {
        bytes.push_back(static_cast<unsigned char>(v));
        bytes.push_back(static_cast<unsigned char>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    // Overwrites four bytes that must already have been written; it does not extend the buffer.
    void at32(std::size_t offset, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[offset + std::size_t(i)] = static_cast<unsigned char>(v >> (8 * i));
    }
    void ansiz(const std::string& s)
    {
        bytes.insert(bytes.end(), s.begin(), s.end());
        bytes.push_back(0);
    }
    // Adds no terminator: writeLinkInfo follows it with a zero unit, while toBytes puts a count in
    // front instead.
    void utf16(const std::u16string& s)
    {
        for (char16_t u : s)
            u16(u);
    }
};

// Bounds-checked little-endian access to a span. It does not copy the bytes, so they must outlive
// the Reader.
class Reader {
public:
    explicit Reader(std::span<const unsigned char> bytes) : m_bytes(bytes) {}

    std::span<const unsigned char> bytes() const { return m_bytes; }
    void need(std::size_t offset, std::size_t n) const
    {
        // Subtracting after the first test avoids the overflow that offset + n could cause. With
        // 12 bytes, offset 10 and n 4, only 2 remain and it throws.
        if (offset > m_bytes.size() || m_bytes.size() - offset < n)
            throw Exception(kNotALink);
    }
    std::uint32_t u16(std::size_t offset) const
    {
        need(offset, 2);
        return m_bytes[offset] | (std::uint32_t(m_bytes[offset + 1]) << 8);
    }
    std::uint32_t u32(std::size_t offset) const { return u16(offset) | (u16(offset + 2) << 16); }
    // A zero-terminated ANSI text at OFFSET that ends before LIMIT.
    std::string ansiz(std::size_t offset, std::size_t limit) const
    {
        std::string out;
        for (;; ++offset) {
            if (offset >= limit)
                throw Exception(kNotALink);
            need(offset, 1);
            if (m_bytes[offset] == 0)
                return fromAnsi(out);
            out += char(m_bytes[offset]);
        }
    }
    // The UTF-16 counterpart of ansiz: the two-byte terminator must also lie wholly before LIMIT,
    // otherwise it throws.
    std::string utf16z(std::size_t offset, std::size_t limit) const
    {
        std::u16string out;
        for (;; offset += 2) {
            if (offset + 2 > limit)
                throw Exception(kNotALink);
            const char16_t u = char16_t(u16(offset));
            if (u == 0)
                return fromUtf16(out);
            out.push_back(u);
        }
    }

private:
    std::span<const unsigned char> m_bytes;
};

// Appends the LinkInfo block for PATH. Offsets inside it count from the block's own start, not
// from the start of the file, so it can be placed anywhere in the buffer.
void writeLinkInfo(Writer& w, const std::string& path)
{
    const bool network = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
    // A network path splits into the share ("\\server\share") and what follows it.
    std::string base = path, suffix;
    if (network) {
        const std::size_t serverEnd = path.find('\\', 2);
        // For "\\server\share\dir\app.exe" the base becomes "\\server\share" and the suffix
        // "dir\app.exe"; the separator between them is dropped and readLinkInfo puts it back.
        // Without a backslash after the share, the whole path is the base.
        const std::size_t shareEnd = serverEnd == std::string::npos ? std::string::npos : path.find('\\', serverEnd + 1);
        base = path.substr(0, shareEnd);
        suffix = shareEnd == std::string::npos ? std::string() : path.substr(shareEnd + 1);
    }

    const std::size_t start = w.bytes.size();
    const std::uint32_t headerSize = network ? 0x1C : kLinkInfoHeaderUnicode;
    w.u32(0);  // LinkInfoSize, set below
    w.u32(headerSize);
    w.u32(network ? kCommonNetworkRelativeLinkAndPathSuffix : kVolumeIdAndLocalBasePath);
    const std::size_t offsets = w.bytes.size();
    // Reserves the offset fields after the three numbers above: (0x1C - 12) / 4 = 4 for a network
    // path, (0x24 - 12) / 4 = 6 for a local one. Those left at zero mean the part is absent.
    for (std::uint32_t i = 0; i < (headerSize - 12) / 4; ++i)
        w.u32(0);
    auto here = [&] { return std::uint32_t(w.bytes.size() - start); };
    if (network) {
        w.at32(offsets + 8, here());  // CommonNetworkRelativeLinkOffset
        const std::size_t link = w.bytes.size();
        w.u32(0);  // size, set below
        w.u32(0);  // flags: no device name, no provider type
        w.u32(kNetworkLinkHeader);  // NetNameOffset
        w.u32(0);  // DeviceNameOffset
        w.u32(0);  // NetworkProviderType
        w.ansiz(toAnsi(base));
        // This size counts from the start of the network link, unlike the offsets from here(),
        // which count from the start of LinkInfo.
        w.at32(link, std::uint32_t(w.bytes.size() - link));
        w.at32(offsets + 12, here());  // CommonPathSuffixOffset
        w.ansiz(toAnsi(suffix));
    } else {
        w.at32(offsets, here());  // VolumeIDOffset: a fixed drive with no label
        // 16 bytes of header plus the single zero byte of the empty label make 17.
        w.u32(kVolumeIdHeader + 1);
        w.u32(kDriveFixed);
        w.u32(0);
        w.u32(kVolumeIdHeader);
        w.bytes.push_back(0);
        w.at32(offsets + 4, here());  // LocalBasePathOffset
        w.ansiz(toAnsi(base));
        w.at32(offsets + 12, here());  // CommonPathSuffixOffset: empty
        w.ansiz("");
        w.at32(offsets + 16, here());  // LocalBasePathOffsetUnicode
        w.utf16(toUtf16(base));
        w.u16(0);
        w.at32(offsets + 20, here());  // CommonPathSuffixOffsetUnicode
        w.u16(0);
    }
    w.at32(start, here());
}

// Returns the target path held in the LinkInfo block at START, or an empty string when neither
// path flag is set. Throws when a size or text runs outside its bounds.
std::string readLinkInfo(const Reader& r, std::size_t start)
{
    const std::uint32_t size = r.u32(start);
    r.need(start, size);
    const std::size_t limit = start + size;
    const std::uint32_t headerSize = r.u32(start + 4);
    const std::uint32_t flags = r.u32(start + 8);
    // At least 0x1C bytes are needed for the offset fields up to START + 24, and the header cannot
    // be longer than the block that contains it.
    if (headerSize < 0x1C || headerSize > size)
        throw Exception(kNotALink);
    const bool unicode = headerSize >= kLinkInfoHeaderUnicode;
    // Prefers the UTF-16 copy when the header has room for its offset and the offset is not zero;
    // otherwise takes the ANSI copy, or an empty text when that offset is zero too.
    auto text = [&](std::uint32_t offset, std::uint32_t unicodeOffset) {
        if (unicode && unicodeOffset)
            return r.utf16z(start + unicodeOffset, limit);
        return offset ? r.ansiz(start + offset, limit) : std::string();
    };
    const std::string suffix = text(r.u32(start + 24), unicode ? r.u32(start + 32) : 0);
    // Tested first, so the local path wins when both flags are set.
    if (flags & kVolumeIdAndLocalBasePath)
        return text(r.u32(start + 16), unicode ? r.u32(start + 28) : 0) + suffix;
    if (flags & kCommonNetworkRelativeLinkAndPathSuffix) {
        const std::size_t link = start + r.u32(start + 20);
        const std::uint32_t linkSize = r.u32(link);
        r.need(link, linkSize);
        const std::uint32_t nameOffset = r.u32(link + 8);
        // The UTF-16 name offset at LINK + 20 exists only when the names start beyond the basic
        // 0x14-byte header; otherwise those bytes already belong to the ANSI name.
        std::string share = nameOffset > kNetworkLinkHeader && linkSize >= 0x1C && r.u32(link + 20)
            ? r.utf16z(link + r.u32(link + 20), link + linkSize)
            : r.ansiz(link + nameOffset, link + linkSize);
        // A network path without a share ("\\server\share") names nothing to start.
        if (share.empty())
            throw Exception(kNotALink);
        // Restores the separator between share and suffix, without doubling one that the share
        // already ends with.
        if (!suffix.empty() && share.back() != '\\')
            share += '\\';
        return share + suffix;
    }
    return {};
}

}  // namespace

// Folds the command into one of three values, so toBytes, which writes m_show as a number, stores
// just these.
void ShellLink::setShowCommand(ShowCommand show)
{
    if (show == ShowCommand::Maximized)
        m_show = ShowCommand::Maximized;
    else if (showsMinimized(show))
        m_show = ShowCommand::MinNoActive;
    else
        m_show = ShowCommand::Normal;
}

std::vector<unsigned char> ShellLink::toBytes() const
{
    // Each flag announces a section written below. The tests here and there must agree, since a
    // reader finds the sections by the flags alone.
    std::uint32_t flags = kIsUnicode;
    if (!m_path.empty())
        flags |= kHasLinkInfo;
    if (!m_description.empty())
        flags |= kHasName;
    if (!m_workingDirectory.empty())
        flags |= kHasWorkingDir;
    if (!m_arguments.empty())
        flags |= kHasArguments;

    Writer w;
    // The header fields add up to 4 + 16 + 4 + 32 + 4 + 4 + 2 + 2 + 4 + 4 = 76 bytes, which puts
    // the flags at 20 and the show command at 60.
    w.u32(kHeaderSize);
    w.bytes.insert(w.bytes.end(), std::begin(kLinkClsid), std::end(kLinkClsid));
    w.u32(flags);
    // FileAttributes, three FILETIMEs and FileSize of the target: unknown, left zero.
    for (int i = 0; i < 8; ++i)
        w.u32(0);
    w.u32(0);  // IconIndex
    w.u32(std::uint32_t(m_show));
    w.u16(0);  // HotKey
    w.u16(0);  // Reserved1
    w.u32(0);  // Reserved2
    w.u32(0);  // Reserved3

    if (flags & kHasLinkInfo)
        writeLinkInfo(w, m_path);
    // StringData, in the order of the flags: NAME_STRING, WORKING_DIR, COMMAND_LINE_ARGUMENTS.
    for (const std::string* s : {&m_description, &m_workingDirectory, &m_arguments}) {
        // An empty text has no flag, so even a zero count here would be taken for the start of the
        // next section.
        if (s->empty())
            continue;
        const std::u16string units = toUtf16(*s);
        // The count is in UTF-16 units, not bytes, and has 16 bits; the text is cut to the same
        // limit so that both agree.
        w.u16(std::uint32_t(std::min<std::size_t>(units.size(), 0xFFFF)));
        w.utf16(units.substr(0, 0xFFFF));
    }
    w.u32(0);  // TerminalBlock: no extra data
    return w.bytes;
}

ShellLink ShellLink::fromBytes(std::span<const unsigned char> bytes)
{
    const Reader r(bytes);
    // Must come first: the CLSID comparison below reads the span directly, without Reader's
    // checks.
    r.need(0, kHeaderSize);
    if (r.u32(0) != kHeaderSize || !std::equal(std::begin(kLinkClsid), std::end(kLinkClsid), bytes.begin() + 4))
        throw Exception(kNotALink);
    const std::uint32_t flags = r.u32(kOffFlags);
    ShellLink link;
    // A number that is no show command reads as Normal, as Windows opens such a link.
    const std::uint32_t show = r.u32(kOffShowCommand);
    // The range test comes before the cast to int, so a huge number cannot turn negative on its
    // way to isShowCommand.
    link.setShowCommand(show <= 7 && isShowCommand(int(show)) ? ShowCommand(show) : ShowCommand::Normal);

    std::size_t pos = kHeaderSize;
    if (flags & kHasLinkTargetIdList)
        pos += 2 + r.u16(pos);  // the item list: only Windows' shell can read it
    if (flags & kHasLinkInfo) {
        // The block is stepped over by its size even when its path is ignored, because the texts
        // start right after it.
        if (!(flags & kForceNoLinkInfo))
            link.m_path = readLinkInfo(r, pos);
        pos += r.u32(pos);
    }

    const std::size_t unit = flags & kIsUnicode ? 2 : 1;
    // Reads one counted text at pos and moves pos past it. The calls below must therefore follow
    // the file's order, and a text that is not wanted still has to be read.
    auto readString = [&] {
        const std::size_t count = r.u16(pos);
        pos += 2;
        // Checks the whole text at once; the single-byte branch below then copies from the span
        // without further checks.
        r.need(pos, count * unit);
        std::string out;
        if (unit == 2) {
            std::u16string units;
            for (std::size_t i = 0; i < count; ++i)
                units.push_back(char16_t(r.u16(pos + 2 * i)));
            out = fromUtf16(units);
        } else {
            out = fromAnsi(std::string(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + count)));
        }
        pos += count * unit;
        return out;
    };
    if (flags & kHasName)
        link.m_description = readString();
    if (flags & kHasRelativePath) {
        std::string relative = readString();
        // Used only when LinkInfo gave no path; load later completes it with the link's folder.
        if (link.m_path.empty())
            link.m_path = relative;
    }
    if (flags & kHasWorkingDir)
        link.m_workingDirectory = readString();
    if (flags & kHasArguments)
        link.m_arguments = readString();
    if (flags & kHasIconLocation)
        readString();
    return link;
}

void ShellLink::save(const std::string& linkPath) const
{
    const std::vector<unsigned char> bytes = toBytes();
    File file = File::create(linkPath);
    file.writeExact(bytes.data(), bytes.size());
    file.close();
    // Reached only once writing and closing have returned, so an exception from either leaves
    // linkSaved uncalled.
    desktopmenu::linkSaved(linkPath, *this);
}

ShellLink ShellLink::load(const std::string& linkPath)
{
    ShellLink link = fromBytes(readWholeFile(linkPath, kMaxLinkFileSize));
    // A relative path ("..\Brikx\Brikxgame.exe") counts from the link's own folder.
    const std::string& p = link.m_path;
    // A drive ("C:\x") or a leading separator, which includes "\\server\share", counts as absolute
    // and is left untouched.
    const bool absolute = (p.size() >= 2 && p[1] == ':') || (!p.empty() && (p[0] == '\\' || p[0] == '/'));
    if (!p.empty() && !absolute) {
        // Through a host path the link's folder is named in its drive form, so the Windows
        // separators of the relative path mean the same either way.
        std::string folder = winpath::directoryPart(linkPath);
        if (!linkPath.empty() && linkPath.front() == '/')
            folder = winpath::fromHost(folder) + '\\';
        // p refers to m_path itself; the sum is built in full before the assignment replaces it.
        link.m_path = folder + p;
    }
    return link;
}

}  // namespace brikx
