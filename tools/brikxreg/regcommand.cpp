/*
 * Turns one command line into reads and writes of the registry. run picks the command, which
 * checks its arguments, opens the key through its own Registry object and then prints, writes or
 * deletes. The parsers answer bad text with nullopt, which the commands turn into a UsageError.
 * Errors travel as exceptions up to run, which prints them and chooses the exit status.
 */
#include "tools/brikxreg/regcommand.h"

#include "platform/exception.h"
#include "platform/prefix.h"
#include "platform/winpath.h"

#include <algorithm>
#include <cstdio>

namespace brikx::regcommand {

namespace {

constexpr const char* kUsage =
    "usage: brikxreg query KEY [VALUE]\n"
    "       brikxreg set KEY VALUE DATA [--type sz|dword|binary]\n"
    "       brikxreg delete KEY [VALUE]\n"
    "       brikxreg export [KEY]\n"
    "KEY starts with HKLM or HKCU (or HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER); an empty VALUE\n"
    "is the key's default value.\n";

// Bad usage: the message and the usage text, exit status 2.
struct UsageError {
    std::string message;
};

// A command that could not be done: exit status 1.
class Failure : public Exception {
public:
    using Exception::Exception;
};

// The value of one hex digit in either case, 15 for 'f' or 'F', or -1 for any other character; the
// parsers test for a negative result before using it.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Two-digit hex with commas, the form parseBinary reads back: {1, 2, 255} gives 01,02,ff and no
// bytes give empty text.
std::string hexBytes(const std::vector<unsigned char>& data)
{
    std::string text;
    // Room for the longest piece: a comma, two digits and the closing null.
    char byte[4];
    for (std::size_t i = 0; i < data.size(); ++i) {
        std::snprintf(byte, sizeof byte, i ? ",%02x" : "%02x", data[i]);
        text += byte;
    }
    return text;
}

const char* rootName(RootKey root) { return root == RootKey::LocalMachine ? "HKLM" : "HKCU"; }

std::string displayName(RootKey root, const std::string& path)
{
    return path.empty() ? rootName(root) : std::string(rootName(root)) + "\\" + path;
}

// MESSAGE followed by why the registry refused the write, when it says.
std::string withCause(const std::string& message, const Registry& reg)
{
    const std::string cause = reg.lastWriteRefusal();
    return cause.empty() ? message : message + ": " + cause;
}

KeyPath keyArgument(const std::string& text)
{
    std::optional<KeyPath> key = parseKeyPath(text);
    if (!key)
        throw UsageError{"'" + text + "' does not start with HKLM or HKCU"};
    return *key;
}

// Opens KEY in REG, or fails naming it.
void openExisting(Registry& reg, const KeyPath& key)
{
    // The path is relative to the root, so the root is set first. The false means that a missing
    // key is not created.
    reg.setRootKey(key.root);
    if (!reg.openKey(key.path, false))
        throw Failure("The key '" + displayName(key.root, key.path) + "' does not exist");
}

// Reads from the key that REG has open, so openExisting must have run before. KEY supplies just
// the root for the message; the path comes from REG.
RegValue readExisting(Registry& reg, const KeyPath& key, const std::string& name)
{
    std::optional<RegValue> value = reg.readValue(name);
    if (!value)
        throw Failure("The key '" + displayName(key.root, reg.currentPath()) + "' has no value '" + name + "'");
    return *value;
}

std::string typeName(RegDataType type)
{
    switch (type) {
    case RegDataType::String: return "REG_SZ";
    case RegDataType::ExpandString: return "REG_EXPAND_SZ";
    case RegDataType::Binary: return "REG_BINARY";
    case RegDataType::DWord: return "REG_DWORD";
    default: return "REG_TYPE_" + std::to_string(int(type));
    }
}

// A value can bear the DWord type and yet hold another number of bytes. dwordOf indexes four bytes
// unchecked, so this must be true before it is called.
bool isDword(const RegValue& value) { return value.type == RegDataType::DWord && value.data.size() == 4; }

// Puts the bytes together, lowest first: {0x10, 0, 0, 0} gives 16. Each byte is widened to
// unsigned 32 bits before the shift, since a promoted int could overflow at << 24.
std::uint32_t dwordOf(const RegValue& value)
{
    return std::uint32_t(value.data[0]) | std::uint32_t(value.data[1]) << 8 | std::uint32_t(value.data[2]) << 16 |
           std::uint32_t(value.data[3]) << 24;
}

// The data as `query KEY VALUE` prints it: in the form `set` takes back.
std::string dataText(const RegValue& value)
{
    if (value.type == RegDataType::String || value.type == RegDataType::ExpandString) {
        std::string text(value.data.begin(), value.data.end());
        // Text ends at the first null byte; without one, find gives npos and substr keeps the
        // whole.
        return text.substr(0, text.find('\0'));
    }
    if (isDword(value))
        return std::to_string(dwordOf(value));
    return hexBytes(value.data);
}

void query(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.empty() || args.size() > 2)
        throw UsageError{"query takes a key and optionally a value name"};
    const KeyPath key = keyArgument(args[0]);
    Registry reg;
    openExisting(reg, key);
    if (args.size() == 2) {
        out << dataText(readExisting(reg, key, args[1])) << '\n';
        return;
    }
    // Printed instead of the argument, so that the listing shows the spelling the registry holds:
    // software\orvel appears as SOFTWARE\Orvel.
    const std::string path = reg.currentPath();
    out << displayName(key.root, path) << '\n';
    for (const std::string& name : reg.valueNames()) {
        const RegValue value = readExisting(reg, key, name);
        std::string data = dataText(value);
        // A listing shows a number in hex, 0x10, where the query of a single value prints 16;
        // parseDword accepts both.
        if (isDword(value)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "0x%x", dwordOf(value));
            data = hex;
        }
        out << "    " << (name.empty() ? "(Default)" : name) << "    " << typeName(value.type) << "    " << data << '\n';
    }
    for (const std::string& sub : reg.keyNames())
        out << '\n' << displayName(key.root, joinKeyPath(path, sub)) << '\n';
}

// ARGS is a copy because the options are erased from it wherever they stand; what remains must be
// key, name and data. If the type is given twice, the last one counts.
void set(std::vector<std::string> args)
{
    std::string type = "sz";
    for (auto it = args.begin(); it != args.end();) {
        if (*it == "--type") {
            if (it + 1 == args.end())
                throw UsageError{"--type needs sz, dword or binary"};
            type = winpath::lowerCase(*(it + 1));
            it = args.erase(it, it + 2);
        } else if (it->rfind("--type=", 0) == 0) {
            type = winpath::lowerCase(it->substr(7));
            it = args.erase(it);
        } else {
            ++it;
        }
    }
    if (args.size() != 3)
        throw UsageError{"set takes a key, a value name and the data"};
    const KeyPath key = keyArgument(args[0]);
    const std::string& name = args[1];
    const std::string& data = args[2];

    // The data is converted before the registry is opened, so bad data is reported without a key
    // having been created.
    RegValue value;
    if (type == "sz") {
        value = {RegDataType::String, std::vector<unsigned char>(data.begin(), data.end())};
    } else if (type == "dword") {
        std::optional<std::uint32_t> number = parseDword(data);
        if (!number)
            throw UsageError{"'" + data + "' is not a 32-bit number (decimal, or hex after 0x)"};
        // Lowest byte first, the order dwordOf expects.
        value = {RegDataType::DWord,
                 {static_cast<unsigned char>(*number), static_cast<unsigned char>(*number >> 8),
                  static_cast<unsigned char>(*number >> 16), static_cast<unsigned char>(*number >> 24)}};
    } else if (type == "binary") {
        std::optional<std::vector<unsigned char>> bytes = parseBinary(data);
        if (!bytes)
            throw UsageError{"'" + data + "' is not a list of hex bytes such as 01,02 or 0102"};
        value = {RegDataType::Binary, *bytes};
    } else {
        throw UsageError{"unknown type '" + type + "' (sz, dword or binary)"};
    }

    // Asked before openKey, which may create the key here, so that the user gets the reason a name
    // is refused.
    if (const std::string problem = Registry::keyNameProblem(key.path); !problem.empty())
        throw Failure("Cannot make the key: " + problem);
    Registry reg;
    reg.setRootKey(key.root);
    if (!reg.openKey(key.path, true))
        throw Failure(withCause("Failed to set data for '" + name + "'", reg));
    try {
        reg.writeValue(name, value);
    } catch (const ERegistryException& e) {
        throw Failure(withCause(e.message(), reg));
    }
}

// With a value name deletes that value, otherwise the key. The target is opened or read first so
// that a missing one is reported as such and not as a failed deletion.
void remove(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2)
        throw UsageError{"delete takes a key and optionally a value name"};
    const KeyPath key = keyArgument(args[0]);
    Registry reg;
    if (args.size() == 2) {
        openExisting(reg, key);
        readExisting(reg, key, args[1]);
        if (!reg.deleteValue(args[1]))
            throw Failure(withCause("Failed to delete the value '" + args[1] + "'", reg));
        return;
    }
    if (key.path.find_first_not_of('\\') == std::string::npos)
        throw UsageError{"a root key cannot be deleted"};
    openExisting(reg, key);
    reg.closeKey();
    if (!reg.deleteKey(key.path))
        throw Failure(withCause("Failed to delete the key '" + displayName(key.root, key.path) + "'", reg));
}

// Escapes backslash and quote, so C:\Brikx is written "C:\\Brikx". Line ends are not handled here;
// exportLine passes in just text without them.
std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            result += '\\';
        result += c;
    }
    return result + '"';
}

// A value name in quotes, with the escapes of the REGEDIT4 form, so that no name can end its
// line and begin another: \\, \", and \n and \r for the line ends a name may hold.
std::string quotedName(const std::string& name)
{
    std::string result = "\"";
    for (char c : name) {
        if (c == '\n')
            result += "\\n";
        else if (c == '\r')
            result += "\\r";
        else if (c == '\\' || c == '"')
            result += {'\\', c};
        else
            result += c;
    }
    return result + '"';
}

// Picks the first form that carries the value exactly: quoted text, dword:, hex: or hex(N): with
// the type's number. The default value, whose name is empty, is written as @.
std::string exportLine(const std::string& name, const RegValue& value)
{
    std::string line = (name.empty() ? std::string("@") : quotedName(name)) + "=";
    // A null or a line end cannot stand in the quoted form, so such a string goes to hex(N) below.
    // Empty data counts as plain and gives "".
    const bool plainText = std::none_of(value.data.begin(), value.data.end(),
                                        [](unsigned char c) { return c == 0 || c == '\r' || c == '\n'; });
    if (value.type == RegDataType::String && plainText)
        return line + quoted(std::string(value.data.begin(), value.data.end()));
    // Eight digits, so 16 is written dword:00000010. A DWord value without exactly four bytes
    // falls through to hex(N).
    if (isDword(value)) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "dword:%08x", dwordOf(value));
        return line + hex;
    }
    if (value.type == RegDataType::Binary)
        return line + "hex:" + hexBytes(value.data);
    // Text that a quoted line cannot carry, and every other type, keeps its exact bytes.
    return line + "hex(" + std::to_string(int(value.type)) + "):" + hexBytes(value.data);
}

// Writes the key at PATH and then its subkeys, depth first. A root is written only when it
// holds values itself.
void exportKey(Registry& reg, RootKey root, const std::string& path, std::ostream& out)
{
    reg.setRootKey(root);
    // A key deleted by another program meanwhile is simply not there.
    reg.walkTree(path, [&](const RegKeyContents& key) {
        if (key.path.empty() && key.values.empty())
            return;
        out << '[' << displayName(root, key.path) << "]\n";
        for (const auto& [name, value] : key.values)
            out << exportLine(name, value) << '\n';
        out << '\n';
    });
}

void exportKeys(const std::vector<std::string>& args, std::ostream& out)
{
    if (args.size() > 1)
        throw UsageError{"export takes at most one key"};
    Registry reg;
    std::vector<KeyPath> keys;
    if (args.empty()) {
        keys = {{RootKey::LocalMachine, ""}, {RootKey::CurrentUser, ""}};
    } else {
        keys = {keyArgument(args[0])};
        // Makes a misspelt key fail before the header is written; the walk would pass over a
        // missing key in silence.
        openExisting(reg, keys[0]);
    }
    out << "REGEDIT4\n\n";
    for (const KeyPath& key : keys)
        exportKey(reg, key.root, key.path, out);
}

}  // namespace

// The text up to the first backslash is the root, compared in lower case; the rest is kept as
// typed. Without a backslash the whole text is the root.
std::optional<KeyPath> parseKeyPath(const std::string& text)
{
    const std::size_t slash = text.find('\\');
    const std::string root = winpath::lowerCase(text.substr(0, slash));
    KeyPath key{RootKey::LocalMachine, slash == std::string::npos ? std::string() : text.substr(slash + 1)};
    if (root == "hkcu" || root == "hkey_current_user")
        key.root = RootKey::CurrentUser;
    else if (root != "hklm" && root != "hkey_local_machine")
        return std::nullopt;
    return key;
}

std::optional<std::uint32_t> parseDword(const std::string& text)
{
    // Needs a digit after the prefix: a bare 0x is taken as decimal and fails at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const std::string digits = hex ? text.substr(2) : text;
    if (digits.empty())
        return std::nullopt;
    // Wider than the result, so that the check after each digit sees an overflow before it can
    // wrap: 4294967296 is refused at its last digit, when 429496729 * 10 + 6 passes 0xffffffff.
    std::uint64_t number = 0;
    for (char c : digits) {
        const int digit = hex ? hexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        number = number * (hex ? 16 : 10) + std::uint64_t(digit);
        if (number > 0xffffffffu)
            return std::nullopt;
    }
    return std::uint32_t(number);
}

std::optional<std::vector<unsigned char>> parseBinary(const std::string& text)
{
    std::vector<unsigned char> bytes;
    if (text.find(',') != std::string::npos) {
        std::size_t start = 0;
        // Runs once more with start at the end of the text, so a trailing comma gives an empty
        // item and is refused. After the last item start is size + 1.
        while (start <= text.size()) {
            std::size_t end = std::min(text.find(',', start), text.size());
            const std::string item = text.substr(start, end - start);
            // With commas one digit is enough, so 1,a is the bytes 1 and 10.
            if (item.empty() || item.size() > 2 || hexDigit(item[0]) < 0 || (item.size() == 2 && hexDigit(item[1]) < 0))
                return std::nullopt;
            bytes.push_back(static_cast<unsigned char>(item.size() == 2 ? hexDigit(item[0]) * 16 + hexDigit(item[1])
                                                                        : hexDigit(item[0])));
            start = end + 1;
        }
        return bytes;
    }
    // Without commas the digits are taken in pairs, so 012 is refused; this also keeps text[i + 1]
    // in range.
    if (text.size() % 2 != 0)
        return std::nullopt;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(high * 16 + low));
    }
    return bytes;
}

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    try {
        if (args.empty())
            throw UsageError{"no command given"};
        const std::string command = winpath::lowerCase(args[0]);
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        // Checked before prefix::ensure, so that an unknown command is reported without touching
        // the prefix.
        if (command != "query" && command != "set" && command != "delete" && command != "export")
            throw UsageError{"unknown command '" + args[0] + "'"};
        prefix::ensure();
        if (command == "query")
            query(rest, out);
        else if (command == "set")
            set(rest);
        else if (command == "delete")
            remove(rest);
        else
            exportKeys(rest, out);
        // Buffered output may fail only when it is flushed, so the stream's state after that
        // decides the status.
        out.flush();
        return out ? 0 : 1;
    } catch (const UsageError& e) {
        err << "brikxreg: " << e.message << '\n' << kUsage;
        return 2;
    } catch (const Exception& e) {
        err << "brikxreg: " << e.message() << '\n';
        return 1;
    } catch (const std::exception& e) {
        err << "brikxreg: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace brikx::regcommand
