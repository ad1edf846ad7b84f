/*
 * Writes and reads the binary form data: a signature, then nested objects. An object is its class
 * name, its name, its properties up to an empty name, then its children up to another empty name,
 * so a single zero byte closes either list. FormWriter and FormReader handle the pieces and have
 * to be called in just that order, as both work at the stream's current position. writeForm and
 * readForm drive them for a window whose components are its children, and each component handles
 * its own properties.
 */
#include "filesource/formdata.h"

#include <cstring>
#include <limits>

namespace brikx {

using formdata::ValueType;

namespace {

[[noreturn]] void invalid(const std::string& what)
{
    throw EFormDataError("Invalid form data: " + what);
}

}  // namespace

FormWriter::FormWriter(io::Stream& out) : m_out(out)
{
    m_out.write(formdata::kSignature, sizeof formdata::kSignature);
}

// A name is one length byte and its characters, so "Store" takes 6 bytes. Length 0 is refused
// because it would read back as the end of a list, and more than 255 does not fit the byte.
void FormWriter::writeName(std::string_view name)
{
    if (name.empty() || name.size() > 255)
        throw EFormDataError("A name in form data has 1 to 255 characters: \"" + std::string(name) + "\"");
    const auto length = static_cast<std::uint8_t>(name.size());
    m_out.write(&length, 1);
    m_out.write(name.data(), name.size());
}

// An object has no opening mark; the reader recognises it by a class name that is not empty.
void FormWriter::beginObject(std::string_view className, std::string_view name)
{
    writeName(className);
    writeName(name);
}

// The type byte itself is the value, so nothing follows it.
void FormWriter::writeBoolean(std::string_view name, bool value)
{
    writeName(name);
    const auto type = static_cast<std::uint8_t>(value ? ValueType::True : ValueType::False);
    m_out.write(&type, 1);
}

void FormWriter::writeInteger(std::string_view name, std::int32_t value)
{
    writeName(name);
    const auto type = static_cast<std::uint8_t>(ValueType::Integer);
    m_out.write(&type, 1);
    m_out.writeInt32(value);
}

void FormWriter::writeString(std::string_view name, std::string_view value)
{
    // Checked before the name is written, so text that is too long leaves the stream as it was.
    if (value.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw EFormDataError("Text too long for form data: " + std::string(name));
    writeName(name);
    const auto type = static_cast<std::uint8_t>(ValueType::String);
    m_out.write(&type, 1);
    m_out.writeInt32(static_cast<std::int32_t>(value.size()));
    m_out.write(value.data(), value.size());
}

// The length is unknown until writeData has run, so a zero holds its place and is overwritten
// afterwards; the stream must therefore be able to seek. With the length at 40 and the end at 51,
// the value has 51 - 40 - 4 = 7 bytes.
void FormWriter::writeBinary(std::string_view name, const std::function<void(io::Stream&)>& writeData)
{
    writeName(name);
    const auto type = static_cast<std::uint8_t>(ValueType::Binary);
    m_out.write(&type, 1);
    const std::int64_t lengthAt = m_out.position();
    m_out.writeInt32(0);
    writeData(m_out);
    const std::int64_t endAt = m_out.position();
    const std::int64_t length = endAt - lengthAt - 4;
    if (length > std::numeric_limits<std::int32_t>::max())
        throw EFormDataError("Binary value too long for form data: " + std::string(name));
    m_out.seek(lengthAt);
    m_out.writeInt32(static_cast<std::int32_t>(length));
    // Back to the end, or the next property would overwrite the value just written.
    m_out.seek(endAt);
}

void FormWriter::endProperties()
{
    const std::uint8_t end = 0;
    m_out.write(&end, 1);
}

// Writes the same zero byte as endProperties, here closing the list of children. An object without
// children thus ends in two zero bytes, one from each call.
void FormWriter::endObject()
{
    endProperties();
}

FormReader::FormReader(io::Stream& in) : m_in(in)
{
    char signature[sizeof formdata::kSignature];
    // Data too short for a signature is reported the same way as a wrong one.
    if (m_in.read(signature, sizeof signature) != sizeof signature ||
        std::memcmp(signature, formdata::kSignature, sizeof signature) != 0)
        invalid("wrong signature");
}

std::string FormReader::readName()
{
    std::uint8_t length;
    m_in.readExact(&length, 1);
    std::string name(length, '\0');
    m_in.readExact(name.data(), length);
    return name;
}

// False means the end of the list, whose mark is then consumed; name is left unchanged in that
// case.
bool FormReader::readObject(std::string& className, std::string& name)
{
    className = readName();
    if (className.empty())
        return false;
    name = readName();
    if (name.empty())
        invalid("an object of class " + className + " without a name");
    return true;
}

// Reads the name and the type byte and remembers both for the call that takes the value. That
// value must be read or skipped completely before the next call, since the next name is expected
// right behind it.
bool FormReader::nextProperty(std::string& name)
{
    name = readName();
    if (name.empty())
        return false;
    std::uint8_t type;
    m_in.readExact(&type, 1);
    // Checked before the cast, so m_type holds just the known kinds and skipValue needs no default
    // case.
    if (type < static_cast<std::uint8_t>(ValueType::False) || type > static_cast<std::uint8_t>(ValueType::Binary))
        invalid("property " + name + " has unknown value type " + std::to_string(type));
    m_property = name;
    m_type = static_cast<ValueType>(type);
    return true;
}

void FormReader::expect(ValueType type)
{
    if (m_type != type)
        invalid("property " + m_property + " has a value of another type");
}

// The length is stored signed, so a value with the top bit set is refused here instead of becoming
// a huge unsigned count.
std::uint32_t FormReader::readLength()
{
    const std::int32_t length = m_in.readInt32();
    if (length < 0)
        invalid("property " + m_property + " has a negative length");
    return static_cast<std::uint32_t>(length);
}

bool FormReader::readBoolean()
{
    if (m_type != ValueType::True && m_type != ValueType::False)
        invalid("property " + m_property + " is not a Boolean");
    return m_type == ValueType::True;
}

std::int32_t FormReader::readInteger()
{
    expect(ValueType::Integer);
    return m_in.readInt32();
}

std::string FormReader::readString()
{
    expect(ValueType::String);
    std::uint32_t left = readLength();
    // In pieces, so that a damaged length meets the end of the data before memory runs out.
    std::string text;
    char piece[4096];
    // A length of 5000 is read as 4096 and then 904 bytes.
    while (left > 0) {
        const std::uint32_t n = std::min<std::uint32_t>(left, sizeof piece);
        m_in.readExact(piece, n);
        text.append(piece, n);
        left -= n;
    }
    return text;
}

// The callback gets a stream limited to this value's length. Bytes it leaves unread are an error
// and not skipped, so content and stored length have to agree exactly.
void FormReader::readBinary(const std::function<void(io::Stream&)>& readData)
{
    expect(ValueType::Binary);
    io::LimitedStream value(m_in, readLength());
    readData(value);
    if (value.left() > 0)
        invalid("property " + m_property + " holds " + std::to_string(value.left()) + " bytes more than its content");
}

// Moves past the value by its type alone: nothing for a Boolean, four bytes for an integer,
// otherwise the length and that many bytes in pieces.
void FormReader::skipValue()
{
    switch (m_type) {
    case ValueType::False:
    case ValueType::True:
        break;
    case ValueType::Integer:
        m_in.readInt32();
        break;
    case ValueType::String:
    case ValueType::Binary: {
        io::LimitedStream value(m_in, readLength());
        char piece[4096];
        while (value.left() > 0)
            value.readExact(piece, static_cast<std::size_t>(std::min<std::int64_t>(value.left(), sizeof piece)));
        break;
    }
    }
}

void FormReader::skipChildren()
{
    skipChildren(1);
}

void FormReader::skipChildren(int depth)
{
    std::string className, name, property;
    while (readObject(className, name)) {
        // Bounds the recursion, so that deeply nested data ends in an error before the stack runs
        // out. The test comes after an object is found, so an empty list at the limit still ends
        // normally.
        if (depth >= kMaxDepth)
            invalid("objects nest more than " + std::to_string(kMaxDepth) + " deep");
        while (nextProperty(property))
            skipValue();
        skipChildren(depth + 1);
    }
}

void writeForm(io::Stream& out, std::string_view className, std::string_view name,
               std::span<FormComponent* const> components)
{
    FormWriter writer(out);
    writer.beginObject(className, name);
    writer.endProperties();
    // Components are written between the window's endProperties and its endObject, which makes
    // them its children.
    for (FormComponent* component : components) {
        writer.beginObject(component->className(), component->name());
        component->writeProperties(writer);
        writer.endProperties();
        writer.endObject();
    }
    writer.endObject();
}

// Properties take effect as they are read, so an error further on leaves the earlier ones set. A
// component that the data does not mention is left unchanged.
void readForm(io::Stream& in, std::string_view className, std::string_view name,
              std::span<FormComponent* const> components)
{
    FormReader reader(in);
    std::string objectClass, objectName, property;
    if (!reader.readObject(objectClass, objectName) || objectClass != className || objectName != name)
        invalid("it holds " + objectClass + " " + objectName + ", not " + std::string(className) + " " +
                std::string(name));
    while (reader.nextProperty(property))
        reader.skipValue();  // the window's own properties belong to the toolkit

    while (reader.readObject(objectClass, objectName)) {
        FormComponent* target = nullptr;
        // The search does not stop at a match, so of several components with the same name the
        // last one is used.
        for (FormComponent* component : components)
            if (component->name() == objectName)
                target = component;
        if (target == nullptr)
            invalid("the window has no component " + objectName);
        if (target->className() != objectClass)
            invalid(objectName + " is a " + target->className() + ", not a " + objectClass);
        // readProperty must consume the value whenever it returns true, or the next name would be
        // read from the middle of it.
        while (reader.nextProperty(property))
            if (!target->readProperty(reader, property))
                invalid(objectClass + " has no property " + property);
        reader.skipChildren();
    }
}

}  // namespace brikx
