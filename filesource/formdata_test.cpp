/*
 * Writes one small form with a single probe component, then checks both directions of the format:
 * the exact bytes written, and the error raised when those bytes are damaged, cut short or nested
 * too deeply. The probe hands its values to the writer and takes them back from the reader. Two
 * helpers carry the tests: one returns the bytes of an intact form, the other reads bytes and
 * returns the error message, empty on success, so a test alters the data between them.
 */
#include "filesource/formdata.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brikx {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A component with one text, one Boolean and one binary property, to drive the form reader.
class Probe : public FormComponent {
public:
    explicit Probe(std::string name) : m_name(std::move(name)) {}
    std::string className() const override { return "TProbe"; }
    std::string name() const override { return m_name; }
    void writeProperties(FormWriter& w) override
    {
        w.writeString("Text", text);
        w.writeBoolean("Flag", flag);
        w.writeBinary("Data", [this](io::Stream& out) { out.write(data.data(), data.size()); });
    }
    // Consumes the value before returning true; an unknown property is left unread and answered
    // with false, which readForm turns into an error.
    bool readProperty(FormReader& r, const std::string& property) override
    {
        if (property == "Text")
            text = r.readString();
        else if (property == "Flag")
            flag = r.readBoolean();
        else if (property == "Data")
            r.readBinary([this](io::Stream& in) {
                // The size comes from the test, not from the stored length, so the two can
                // disagree: asking for 4 of 3 stored bytes reads past the value, asking for 3 of a
                // stored 4 leaves one over.
                data.resize(std::size_t(readLength));
                in.readExact(data.data(), data.size());
            });
        else
            return false;
        return true;
    }

    std::string text;
    bool flag = false;
    Bytes data;
    std::int64_t readLength = 3;  // how much of Data the reader takes

private:
    std::string m_name;
};

Bytes writeProbe()
{
    Probe probe("P1");
    probe.text = "hi";
    probe.flag = true;
    probe.data = {7, 8, 9};
    FormComponent* const components[] = {&probe};
    io::MemoryStream out;
    writeForm(out, "TForm1", "Form1", components);
    return out.data();
}

// Catches only the project's Exception; any other type escapes and fails the calling test.
std::string readError(const Bytes& data, std::int64_t readLength = 3)
{
    Probe probe("P1");
    probe.readLength = readLength;
    FormComponent* const components[] = {&probe};
    io::ViewStream in(data);
    try {
        readForm(in, "TForm1", "Form1", components);
    } catch (const Exception& e) {
        return e.message();
    }
    return "";
}

TEST(FormDataTest, WritesTheDocumentedBytes)
{
    // Literals are split where F or D follows a hex escape, which would take the letter as another
    // digit. The lengths are built with an explicit count of 4, as they would otherwise end at
    // their first zero byte.
    const std::string expected = std::string("BXF1") + "\x06TForm1\x05" "Form1" + '\0' +     // form, no properties
                                 "\x06TProbe\x02P1" + "\x04Text\x04" + std::string("\x02\0\0\0", 4) + "hi" +
                                 "\x04" "Flag\x02" + "\x04" "Data\x05" + std::string("\x03\0\0\0", 4) + "\x07\x08\x09" +
                                 '\0' + '\0' +  // end of P1's properties and children
                                 '\0';          // end of the form's children
    const Bytes bytes = writeProbe();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);

    Probe probe("P1");
    FormComponent* const components[] = {&probe};
    io::ViewStream in(bytes);
    readForm(in, "TForm1", "Form1", components);
    EXPECT_EQ(probe.text, "hi");
    EXPECT_TRUE(probe.flag);
    EXPECT_EQ(probe.data, Bytes({7, 8, 9}));
}

TEST(FormDataTest, ReaderRejectsDamage)
{
    const Bytes good = writeProbe();
    // Signature 4, TForm1 7, Form1 6, the form's empty property list 1, TProbe 7, P1 3; each name
    // includes its length byte.
    const std::size_t text = 4 + 7 + 6 + 1 + 7 + 3;  // the Text property's name length byte (28)
    // Counted back from the end: three end bytes, Data's three bytes, its length field; 62 - 10 =
    // 52.
    const std::size_t dataLength = good.size() - 3 - 3 - 4;  // the 4-byte length of Data
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* message;
        std::int64_t readLength = 3;
    };
    const Case cases[] = {
        {"byte 0 'B' becomes 'X'", [](Bytes& b) { b[0] = 'X'; }, "Invalid form data: wrong signature"},
        {"byte 16 makes the form Form2", [](Bytes& b) { b[16] = '2'; }, "holds TForm1 Form2, not TForm1 Form1"},
        {"byte 27 makes the component P2", [](Bytes& b) { b[27] = '2'; }, "the window has no component P2"},
        {"byte 32 makes the property Tex_", [&](Bytes& b) { b[text + 4] = '_'; }, "TProbe has no property Tex_"},
        {"Text's type (byte 33) becomes 1, False", [&](Bytes& b) { b[text + 5] = 1; }, "property Text has a value of another type"},
        {"Text's type (byte 33) becomes 9", [&](Bytes& b) { b[text + 5] = 9; }, "property Text has unknown value type 9"},
        {"Text's length made negative (byte 37)", [&](Bytes& b) { b[text + 9] = 0x80; }, "property Text has a negative length"},
        {"Text's length 2 made 200 (byte 34)", [&](Bytes& b) { b[text + 6] = 200; }, "Read beyond end of file"},
        {"Data's length 3 made 4, one byte unread", [&](Bytes& b) { b[dataLength] = 4; },
         "property Data holds 1 bytes more than its content"},
        {"Data's reader wants 4 of its 3 bytes", [](Bytes&) {}, "Read beyond end of file", 4},
        {"cut before the last end byte", [](Bytes& b) { b.pop_back(); }, "Read beyond end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = good;
        c.damage(damaged);
        const std::string message = readError(damaged, c.readLength);
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST(FormDataTest, ReaderFailsCleanlyAtEveryCut)
{
    const Bytes good = writeProbe();
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_NE(readError(Bytes(good.begin(), good.begin() + cut)), "") << "cut at " << cut;
    // The uncut form must read without error, or the failures above would prove nothing about the
    // cuts.
    EXPECT_EQ(readError(good), "");
}

TEST(FormDataTest, ReaderLimitsNesting)
{
    // Each object appended below ends its properties but not its children, so the next one nests
    // inside it. No end bytes follow: the depth limit must stop the reader before the data runs
    // out.
    Bytes data = {'B', 'X', 'F', '1', 6, 'T', 'F', 'o', 'r', 'm', '1', 5, 'F', 'o', 'r', 'm', '1', 0};
    for (int i = 0; i < 100; ++i)
        data.insert(data.end(), {6, 'T', 'P', 'r', 'o', 'b', 'e', 2, 'P', '1', 0});
    const std::string message = readError(data);
    EXPECT_NE(message.find("nest more than 32 deep"), std::string::npos) << message;
}

}  // namespace
}  // namespace brikx
