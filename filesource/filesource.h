// TFileSource: a non-visual component that carries a whole file inside its window's form
// data, plain or compressed, and gives it back at run time as a temporary file on disk.
//
// Its "FileData" payload, wrapped by the form data as a binary value with its own length:
//   Compress false: the file's size N, 4 bytes signed little-endian, then its N bytes
//   Compress true:  one PMCS10 compressed stream of the file
// The payload holds no flag, name or extension: those come from the properties, which the form
// data keeps before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "filesource/formdata.h"
#include "filesource/stream.h"

namespace brikx {

class TFileSource : public FormComponent {
public:
    // NAME is the component's Name, which its form data and its error texts use.
    explicit TFileSource(std::string name = {});
    // Deletes the temporary file the component made, if any; never throws.
    ~TFileSource() override;
    TFileSource(const TFileSource&) = delete;
    TFileSource& operator=(const TFileSource&) = delete;

    // Carry the file compressed. Setting it true also sets Store; false leaves Store alone.
    bool Compress() const { return m_compress; }
    void SetCompress(bool value);
    // A label for the designer; nothing depends on it.
    const std::string& DisplayLabel() const { return m_displayLabel; }
    void SetDisplayLabel(std::string value) { m_displayLabel = std::move(value); }
    // The extension, dot included, that the temporary file gets.
    const std::string& Extension() const { return m_extension; }
    void SetExtension(std::string value) { m_extension = std::move(value); }
    // Carry the file's content in the form data.
    bool Store() const { return m_store; }
    void SetStore(bool value) { m_store = value; }

    // The current path when a file exists under it, otherwise empty.
    std::string FileName() const;
    // Deletes the temporary file the component made, if any, takes the new path (a file the
    // user gives is never deleted) and sets Extension from it: the text from the last dot of
    // its last component, at most 255 characters, empty when that component has no dot.
    void SetFileName(const std::string& path);

    // A fresh temporary file, created empty under a name no one else had: the temporary
    // folder, "~fs", the seconds of the local time, the first free counter and Extension.
    // Throws io::EFOpenError when it cannot be created, and for an Extension that holds a
    // path separator.
    std::filesystem::path NewTempFileName() const;

    // Reads a "FileData" payload from the form data into a new temporary file, which becomes
    // the current path and is owned. A compressed payload that is damaged, or data that ends
    // early, raises the coder's or the stream's error; the file made so far is still owned
    // and goes with the component.
    void LoadFileData(io::Stream& formData);
    // Writes the file at the current path as a "FileData" payload. Throws Exception
    // "<Name> cannot store file: <path> (file is missing)" when there is no such file, and
    // Exception for a plain file of 2 GB or more, which the 4-byte size cannot say.
    void SaveFileData(io::Stream& formData) const;

    // FormComponent: Compress, DisplayLabel, Extension, FileName (only when Store is false),
    // Store, then "FileData" (only when Store is true).
    std::string className() const override { return "TFileSource"; }
    std::string name() const override { return m_name; }
    void writeProperties(FormWriter& writer) override;
    bool readProperty(FormReader& reader, const std::string& property) override;

private:
    void deleteOwnedFile() noexcept;

    std::string m_name;
    bool m_compress = false;
    std::string m_displayLabel;
    std::string m_extension;
    bool m_store = false;
    std::string m_path;
    bool m_ownsFile = false;
};

}  // namespace brikx
