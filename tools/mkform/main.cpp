// mkform: writes a window's form data at build time, the way the designer stores a window.
//
//   mkform DESCRIPTION OUTDIR SYMBOL
//
// DESCRIPTION names the window and its non-visual components with their published properties:
//
//   object Form1: TForm1
//     object Clickwav: TFileSource
//       DisplayLabel = 'Click3'
//       FileName = 'click3.wav'      (relative to the description's folder)
//       Store = True
//     end
//   end
//
// Values are True, False or a quoted text ('' stands for a quote); lines starting with # are
// comments. Properties are set in the order given, through the components' setters, and the
// form data is then written with each component's writer, which runs SaveFileData for a
// stored file. Out come OUTDIR/SYMBOL.bxf (the form data), OUTDIR/SYMBOL.h and OUTDIR/SYMBOL.cpp
// (the same bytes as brikx::forms::SYMBOL()) and OUTDIR/SYMBOL.d (what the output depends on).
#include "platform/lastguard.h"
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "filesource/filesource.h"

namespace {

namespace fs = std::filesystem;
using brikx::Exception;

struct Form {
    std::string className;
    std::string name;
    std::vector<std::unique_ptr<brikx::TFileSource>> sources;
};

std::string trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

[[noreturn]] void fail(const std::string& file, int line, const std::string& what)
{
    throw Exception(file + ":" + std::to_string(line) + ": " + what);
}

// "object NAME: CLASS"
bool parseObject(const std::string& line, std::string& name, std::string& className)
{
    if (!line.starts_with("object "))
        return false;
    const std::string rest = line.substr(7);
    const auto colon = rest.find(':');
    if (colon == std::string::npos)
        return false;
    name = trim(rest.substr(0, colon));
    className = trim(rest.substr(colon + 1));
    return !name.empty() && !className.empty();
}

struct Value {
    bool isText = false;
    bool flag = false;
    std::string text;
};

bool parseValue(const std::string& raw, Value& value)
{
    if (raw == "True" || raw == "False") {
        value.flag = raw == "True";
        return true;
    }
    if (raw.size() < 2 || raw.front() != '\'' || raw.back() != '\'')
        return false;
    value.isText = true;
    for (std::size_t i = 1; i + 1 < raw.size(); ++i) {
        if (raw[i] == '\'') {
            if (raw[i + 1] != '\'' || i + 2 >= raw.size())
                return false;
            ++i;
        }
        value.text += raw[i];
    }
    return true;
}

void setProperty(brikx::TFileSource& source, const std::string& property, const Value& value, const std::string& file,
                 int line)
{
    const bool boolean = property == "Compress" || property == "Store";
    if (boolean == value.isText)
        fail(file, line, property + " takes " + (boolean ? "True or False" : "a quoted text"));
    if (property == "Compress")
        source.SetCompress(value.flag);
    else if (property == "Store")
        source.SetStore(value.flag);
    else if (property == "DisplayLabel")
        source.SetDisplayLabel(value.text);
    else if (property == "Extension")
        source.SetExtension(value.text);
    else if (property == "FileName")
        source.SetFileName(value.text);
    else
        fail(file, line, "TFileSource has no property " + property);
}

Form parse(const fs::path& path)
{
    std::ifstream in(path);
    if (!in)
        throw Exception("Cannot open " + path.string());
    const std::string file = path.string();
    Form form;
    brikx::TFileSource* current = nullptr;
    int depth = 0;
    std::string raw;
    for (int line = 1; std::getline(in, raw); ++line) {
        const std::string text = trim(raw);
        if (text.empty() || text.starts_with('#'))
            continue;
        std::string name, className;
        if (parseObject(text, name, className)) {
            if (depth == 0) {
                form.className = className;
                form.name = name;
            } else if (depth == 1 && className == "TFileSource") {
                form.sources.push_back(std::make_unique<brikx::TFileSource>(name));
                current = form.sources.back().get();
            } else {
                fail(file, line, depth == 1 ? "unknown component class " + className : "objects nest too deep");
            }
            ++depth;
        } else if (text == "end") {
            if (depth == 0)
                fail(file, line, "end without object");
            current = nullptr;
            --depth;
        } else if (const auto eq = text.find('='); eq != std::string::npos && current != nullptr) {
            Value value;
            if (!parseValue(trim(text.substr(eq + 1)), value))
                fail(file, line, "cannot read the value");
            setProperty(*current, trim(text.substr(0, eq)), value, file, line);
        } else {
            fail(file, line, "expected object, end or a property of a component");
        }
    }
    if (depth != 0 || form.name.empty())
        throw Exception(file + ": the description does not close its objects");
    return form;
}

std::string depfileEscape(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#' || c == '\\')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out)
        throw Exception("Cannot write " + path.string());
}

}  // namespace

namespace {

int run(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkform DESCRIPTION OUTDIR SYMBOL\n");
        return 2;
    }
    try {
        const fs::path description = fs::absolute(argv[1]);
        const fs::path outDir = fs::absolute(argv[2]);
        const std::string symbol = argv[3];
        Form form = parse(description);

        // The designer's paths are relative to the description.
        fs::current_path(description.parent_path());
        std::vector<brikx::FormComponent*> components;
        for (auto& source : form.sources)
            components.push_back(source.get());
        brikx::io::MemoryStream data;
        brikx::writeForm(data, form.className, form.name, components);
        const std::vector<std::uint8_t>& bytes = data.data();
        std::string depends = depfileEscape(description.string());
        for (auto& source : form.sources)
            if (source->Store())
                depends += " " + depfileEscape(fs::absolute(source->FileName()).string());

        fs::create_directories(outDir);
        writeFile(outDir / (symbol + ".bxf"), std::string(bytes.begin(), bytes.end()));
        writeFile(outDir / (symbol + ".h"),
                  "// Made by mkform from " + description.filename().string() + "; do not edit.\n"
                  "#pragma once\n\n#include <cstdint>\n#include <span>\n\nnamespace brikx::forms {\n\n"
                  "// The stored form data of " + form.name + " (" + form.className + ").\n"
                  "std::span<const std::uint8_t> " + symbol + "();\n\n}  // namespace brikx::forms\n");
        std::ostringstream cpp;
        cpp << "// Made by mkform from " << description.filename().string() << "; do not edit.\n"
            << "#include \"" << symbol << ".h\"\n\nnamespace {\n\nconst std::uint8_t kData[" << bytes.size() << "] = {";
        for (std::size_t i = 0; i < bytes.size(); ++i)
            cpp << (i % 20 == 0 ? "\n   " : "") << ' ' << unsigned(bytes[i]) << ',';
        cpp << "\n};\n\n}  // namespace\n\nnamespace brikx::forms {\n\nstd::span<const std::uint8_t> " << symbol
            << "()\n{\n    return kData;\n}\n\n}  // namespace brikx::forms\n";
        writeFile(outDir / (symbol + ".cpp"), cpp.str());
        writeFile(outDir / (symbol + ".d"), depfileEscape((outDir / (symbol + ".cpp")).string()) + ": " + depends + "\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkform: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    return brikx::runMain("mkform", [&] { return run(argc, argv); });
}
