// The stored form data of this project's windows: a small binary property stream, written at
// build time and embedded in the program, read while a window is created.
//
//   form     = "BXF1" object
//   object   = class-name name property* 0 object* 0      (children follow the properties)
//   name     = 1 length byte (1..255) and that many bytes; a length byte 0 ends a list
//   property = name value
//   value    = 1 type byte, then:
//                1 False, 2 True         nothing
//                3 Integer               4 bytes, signed little-endian
//                4 String                4-byte little-endian length, then the bytes
//                5 Binary                4-byte little-endian length, then the bytes
//
// Properties appear in the order their component writes them: published properties first,
// then binary values such as the file source's "FileData", so a reader meets the properties
// a binary value depends on before the value itself.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "filesource/stream.h"

namespace brikx {

// Form data that breaks the format; the message says where.
class EFormDataError : public Exception {
public:
    using Exception::Exception;
};

namespace formdata {
inline constexpr char kSignature[4] = {'B', 'X', 'F', '1'};
enum class ValueType : std::uint8_t { False = 1, True = 2, Integer = 3, String = 4, Binary = 5 };
}  // namespace formdata

class FormWriter {
public:
    // Writes the signature. The stream must be able to seek back, to patch binary lengths.
    explicit FormWriter(io::Stream& out);

    void beginObject(std::string_view className, std::string_view name);
    void writeBoolean(std::string_view name, bool value);
    void writeInteger(std::string_view name, std::int32_t value);
    void writeString(std::string_view name, std::string_view value);
    // Writes a binary value whose bytes writeData produces on the stream it is given; the
    // 4-byte length is patched in afterwards. Throws EFormDataError past 2 GB.
    void writeBinary(std::string_view name, const std::function<void(io::Stream&)>& writeData);
    void endProperties();
    void endObject();

private:
    void writeName(std::string_view name);

    io::Stream& m_out;
};

class FormReader {
public:
    // Checks the signature: EFormDataError "Invalid form data: wrong signature" otherwise.
    explicit FormReader(io::Stream& in);

    // The next object's class and name; false at the end of a list of children.
    bool readObject(std::string& className, std::string& name);
    // The next property's name; false at the end of an object's properties. Its value must be
    // read or skipped before the next call.
    bool nextProperty(std::string& name);
    formdata::ValueType valueType() const { return m_type; }

    // Each throws EFormDataError when the value has another type.
    bool readBoolean();
    std::int32_t readInteger();
    std::string readString();
    // Gives readData a stream of exactly the value's bytes. Throws EFormDataError when
    // readData leaves some of them unread; reading past them fails with io::EReadError.
    void readBinary(const std::function<void(io::Stream&)>& readData);
    void skipValue();

    // Skips the children and the end of the current object (after its properties). Objects
    // nest at most kMaxDepth deep.
    void skipChildren();
    static constexpr int kMaxDepth = 32;

private:
    std::string readName();
    void expect(formdata::ValueType type);
    std::uint32_t readLength();
    void skipChildren(int depth);

    io::Stream& m_in;
    std::string m_property;
    formdata::ValueType m_type{};
};

// A component whose published state is kept in form data.
class FormComponent {
public:
    virtual ~FormComponent() = default;
    virtual std::string className() const = 0;
    virtual std::string name() const = 0;
    // Writes the component's properties in their stored order.
    virtual void writeProperties(FormWriter& writer) = 0;
    // Reads the value of the property `name`; returns false for a property it does not have.
    virtual bool readProperty(FormReader& reader, const std::string& name) = 0;
};

// Writes a form: its class and name, no properties of its own, and its components as children.
void writeForm(io::Stream& out, std::string_view className, std::string_view name,
               std::span<FormComponent* const> components);

// Reads a form written by writeForm into the given components, matched by name: each
// component's properties are read in their stored order. Throws EFormDataError for another
// form, a component the form names that is not given, or a property the component lacks;
// the components' own errors pass through.
void readForm(io::Stream& in, std::string_view className, std::string_view name,
              std::span<FormComponent* const> components);

}  // namespace brikx
