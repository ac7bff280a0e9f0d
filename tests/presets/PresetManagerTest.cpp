/*
 * Tests PresetManager's local library. Covered are reading the presets.dat list in its several
 * encodings and dropping malformed records, and saving each added preset as an <id>.dat data file
 * plus a list rewritten in UTF-8. Also covered are the size bounds on both files, write failures
 * that leave every file as it was, loading data back, the default folder taken from XDG_DATA_HOME
 * and HOME, and the email prompt. The PresetStore fixture opens managers over a temporary folder
 * with a recording user interface. Tests open a second manager to show that what was written reads
 * back the same.
 */
#include "presets/PresetManager.h"
#include "presets/RecordingPresetUserInterface.h"
#include "presets/TemporaryFolder.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hx {
namespace {

using namespace std::string_literals;

// Flattens a Preset into plain fields, with strings as UTF-8, so whole libraries can be compared
// with a single EXPECT_EQ.
struct Entry
{
    int id;
    std::string name;
    int flag;
    std::string author;
    std::string date;
    bool operator==(Entry const& o) const
    {
        return id == o.id && name == o.name && flag == o.flag && author == o.author && date == o.date;
    }
};

// Prints an entry in the list file's own field order, so a failed comparison reads like the line
// it came from.
std::ostream& operator<<(std::ostream& out, Entry const& e)
{
    return out << e.id << ";" << e.name << ";" << e.flag << ";" << e.author << ";" << e.date;
}

// Keeps the manager's order, which the tests expect to be file order, with a replaced id staying
// where it first appeared.
std::vector<Entry> entries(PresetManager const& manager)
{
    std::vector<Entry> result;
    for (Preset const& p : manager.getPresets())
        result.push_back({p.getId(), p.getName().utf8_string(), p.getFlag(), p.getAuthor().utf8_string(),
                          p.getDate().utf8_string()});
    return result;
}

// A string literal with its embedded NULs.
template <std::size_t N>
std::string bytesOf(char const (&literal)[N])
{
    // N - 1 drops only the literal's terminator and keeps the NULs inside it; bytesOf("a\0b") is
    // three bytes.
    return std::string(literal, N - 1);
}

// Code units as UTF-16 or code points as UTF-32 bytes, in either order;
// lone surrogates and values past U+10FFFF go through unchanged.
template <typename Unit>
std::string unitBytes(std::basic_string<Unit> const& units, bool bigEndian)
{
    std::string bytes;
    for (Unit const unit : units)
        for (std::size_t i = 0; i < sizeof(Unit); ++i) {
            // For a 16-bit unit 0x0041, little-endian takes shift 0 and then 8, giving 41 00,
            // while big-endian gives 00 41.
            std::size_t const shift = 8 * (bigEndian ? sizeof(Unit) - 1 - i : i);
            // Widening to std::uint32_t before the shift treats char16_t and char32_t units alike
            // and keeps out-of-range values intact.
            bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(unit) >> shift) & 0xFF));
        }
    return bytes;
}

std::string utf16le(std::u16string const& units)
{
    // Prefixes the UTF-16LE byte-order mark, which the reader uses to choose the decoding.
    return "\xFF\xFE" + unitBytes(units, false);
}

std::string today()
{
    // Adds stamp today's date in ISO form, so expected lines are built with this date.
    return wxDateTime::Today().FormatISODate().utf8_string();
}

class PresetStore : public testing::Test
{
protected:
    std::unique_ptr<PresetManager> open(std::string const& directory)
    {
        // Opening reads the list at once, so a read problem is reported while the manager is being
        // constructed.
        return std::make_unique<PresetManager>(&globals, wxString::FromUTF8(directory), &ui);
    }
    std::unique_ptr<PresetManager> open() { return open(folder.path()); }

    std::optional<Preset> add(PresetManager& manager, int id, std::string const& name, std::string const& author,
                              std::string bytes)
    {
        // Empty bytes pass a null data pointer with length 0.
        void* data = bytes.empty() ? nullptr : &bytes[0];
        return manager.addToLocalPresets(id, wxString::FromUTF8(name), wxString::FromUTF8(author), &data,
                                         static_cast<int>(bytes.size()));
    }

    std::vector<std::string> leftoverTemporaries() const
    {
        std::vector<std::string> found;
        // Writes go through temporaries whose names start with ".presets-", and rfind with
        // position 0 is a starts-with test. Any such file still present afterwards means a write
        // was not cleaned up.
        for (auto const& item : std::filesystem::directory_iterator(folder.path()))
            if (item.path().filename().string().rfind(".presets-", 0) == 0)
                found.push_back(item.path().string());
        return found;
    }

    Globals globals;
    test::TemporaryFolder folder;
    test::RecordingPresetUserInterface ui;
};

struct ListCase
{
    char const* label;
    std::string file;
    std::vector<Entry> expected;
};

TEST_F(PresetStore, ReadsTheListFile)
{
    // A bad line is dropped silently without spoiling its neighbours. The id must be a whole int
    // with nothing around it, so a leading space, a lone '-' and 2147483648 are refused, while
    // -2147483648 is taken (written as -2147483647 - 1 because 2147483648 is no int literal). The
    // flag must be a single digit, and a line needs all five fields. Extra semicolons fall into
    // the date, and controls become spaces, so "2009;x\x01" reads as "2009 x ".
    ListCase const cases[] = {
        {"a record",
         "42;Warm Pad;0;someone@example.org;2009-11-30\n",
         {{42, "Warm Pad", 0, "someone@example.org", "2009-11-30"}}},
        {"last line without line end, flag kept", "1;A;3;B;2010-01-02", {{1, "A", 3, "B", "2010-01-02"}}},
        {"CR LF line ends",
         "1;A;0;B;2010-01-02\r\n2;C;0;D;2010-01-03\r\n",
         {{1, "A", 0, "B", "2010-01-02"}, {2, "C", 0, "D", "2010-01-03"}}},
        {"negative id, empty fields", "-1955585181;;0;;\n", {{-1955585181, "", 0, "", ""}}},
        {"blank lines", "\n\n   \n\r\n", {}},
        {"empty file", "", {}},
        {"no semicolon", "just some words\n", {}},
        {"non-numeric ids", "x1;A;0;B;D\n12a;A;0;B;D\n 5;A;0;B;D\n;A;0;B;D\n-;A;0;B;D\n", {}},
        {"id beyond int", "99999999999;A;0;B;D\n2147483648;A;0;B;D\n", {}},
        {"smallest int", "-2147483648;A;0;B;D\n", {{-2147483647 - 1, "A", 0, "B", "D"}}},
        {"non-numeric or long flag", "1;A;x;B;D\n2;A;;B;D\n3;A;10;B;D\n", {}},
        {"fields missing", "1;A;0\n2;A;0;B\n3;A\n", {}},
        {"a later record of an id replaces the earlier",
         "1;A;0;B;D\n2;X;0;Y;Z\n1;C;0;E;F\n",
         {{1, "C", 0, "E", "F"}, {2, "X", 0, "Y", "Z"}}},
        {"semicolon and controls in the date, tab and NUL in the name",
         bytesOf("1;A\tB\0C;0;E;2009;x\x01\n"),
         {{1, "A B C", 0, "E", "2009 x "}}},
        {"invalid UTF-8 spoils only its own line",
         "1;Caf\xE9;0;B;D\n2;Caf\xC3\xA9;0;B;D\n",
         {{1, "Caf\xC3\xA9", 0, "B", "D"}, {2, "Caf\xC3\xA9", 0, "B", "D"}}},
        {"UTF-8 byte-order mark",
         "\xEF\xBB\xBF"
         "5;A;0;B;D\n",
         {{5, "A", 0, "B", "D"}}},
        {"UTF-16 with its mark",
         bytesOf("\xFF\xFE"
                 "7\0;\0N\0;\0"
                 "0\0;\0A\0;\0D\0\n\0"),
         {{7, "N", 0, "A", "D"}}},
    };
    for (ListCase const& c : cases) {
        folder.write("presets.dat", c.file);
        // A fresh manager reads each case's file, and no case may produce a message.
        EXPECT_EQ(entries(*open()), c.expected) << c.label;
    }
    EXPECT_TRUE(ui.messages.empty());
}

// A list that the toolkit decoded to nothing (an unpaired surrogate) was read
// as empty and rewritten with only the next preset; one it decoded past
// U+10FFFF lost that line when written back.
TEST_F(PresetStore, AListThatDoesNotDecodeCleanlyIsUnreadableAndKept)
{
    std::u16string const good = u"1;Good;0;a;2020\n2;Bad;0;b;2020";
    std::u16string const third = u"\n3;Third;0;c;2020\n";
    struct Case
    {
        char const* label;
        std::string file;
        char const* encoding;
    } const cases[] = {
        {"UTF-16LE, unpaired low surrogate", utf16le(good + u"\xDC00\x0041" + third), "UTF-16LE"},
        {"UTF-16LE, two low surrogates", utf16le(good + u"\xDD21\xDEDD" + third), "UTF-16LE"},
        {"UTF-16LE, high surrogate at the end", utf16le(good + third + u"\xD800"), "UTF-16LE"},
        {"UTF-16LE, odd byte at the end", utf16le(good + third) + "x", "UTF-16LE"},
        {"UTF-16BE, unpaired high surrogate", "\xFE\xFF" + unitBytes(good + u"\xD800\x0041" + third, true), "UTF-16BE"},
        {"UTF-32LE, past U+10FFFF", "\xFF\xFE\0\0"s + unitBytes(U"1;A;0;B;D\n" + std::u32string(1, 0x110000), false),
         "UTF-32LE"},
        {"UTF-32BE, a surrogate", "\0\0\xFE\xFF"s + unitBytes(U"1;A;0;B;D\n" + std::u32string(1, 0xDC00), true),
         "UTF-32BE"},
    };
    // Good lines come before the bad unit, but the whole list is refused rather than partly read,
    // and the message names the encoding taken from the mark.
    for (Case const& c : cases) {
        ui.messages.clear();
        folder.write("presets.dat", c.file);
        auto manager = open();
        EXPECT_TRUE(manager->getPresets().empty()) << c.label;
        ASSERT_EQ(ui.messages.size(), 1u) << c.label;
        EXPECT_EQ(ui.messages[0], "The preset list " + folder.file("presets.dat") +
                                      " could not be read: it is not valid " + c.encoding + " text.")
            << c.label;

        // An add is refused while the list is unreadable, since rewriting it would lose the
        // entries that did not decode. The list stays byte-for-byte the same, and no data file or
        // temporary is left.
        EXPECT_FALSE(add(*manager, 4, "Fourth", "d", "bytes")) << c.label;
        ASSERT_EQ(ui.messages.size(), 2u) << c.label;
        EXPECT_NE(ui.messages[1].find("could not be read"), std::string::npos) << c.label;
        EXPECT_EQ(folder.read("presets.dat"), c.file) << c.label;
        EXPECT_FALSE(std::filesystem::exists(folder.file("4.dat"))) << c.label;
        EXPECT_TRUE(open()->getPresets().empty()) << c.label;
        EXPECT_TRUE(leftoverTemporaries().empty()) << c.label;
    }
}

// Every encoding a byte-order mark names reads whole, and the list is
// written back in UTF-8 with every entry, characters past the BMP included.
TEST_F(PresetStore, MarkedListsReadAndRewriteWhole)
{
    // The same text is given as UTF-32 and as UTF-16; the character past the BMP needs a surrogate
    // pair in UTF-16, so pair decoding is exercised too.
    std::u32string const text = U"1;Caf\u00E9 \U0001F600;0;\u00C5sa;2020-01-01\r\n2;B;0;C;2020-01-02\n";
    std::u16string const text16 = u"1;Caf\u00E9 \U0001F600;0;\u00C5sa;2020-01-01\r\n2;B;0;C;2020-01-02\n";
    // The UTF-32LE mark begins with the same two bytes as the UTF-16LE mark, so reading it whole
    // shows that the longer mark is recognised.
    std::string const files[] = {
        "\xFF\xFE" + unitBytes(text16, false),
        "\xFE\xFF" + unitBytes(text16, true),
        "\xFF\xFE\0\0"s + unitBytes(text, false),
        "\0\0\xFE\xFF"s + unitBytes(text, true),
    };
    std::vector<Entry> const expected = {{1, "Caf\xC3\xA9 \xF0\x9F\x98\x80", 0, "\xC3\x85sa", "2020-01-01"},
                                         {2, "B", 0, "C", "2020-01-02"}};
    for (std::string const& file : files) {
        folder.write("presets.dat", file);
        auto manager = open();
        EXPECT_EQ(entries(*manager), expected);
        ASSERT_TRUE(add(*manager, 3, "N", "A", "x"));
        // The add forces a rewrite in UTF-8 with no mark and with "\n" line ends, even though the
        // input used "\r\n" on its first line.
        EXPECT_EQ(folder.read("presets.dat"),
                  "1;Caf\xC3\xA9 \xF0\x9F\x98\x80;0;\xC3\x85sa;2020-01-01\n2;B;0;C;2020-01-02\n3;N;0;A;" + today() +
                      "\n");
    }
    EXPECT_TRUE(ui.messages.empty());
}

// Lines the toolkit's UTF-8 decoder takes but cannot encode again (a code
// point past U+10FFFF) are read as Latin-1 like any other line that is not
// UTF-8, and names given by the caller lose such code points: every entry
// is written back.
TEST_F(PresetStore, TextThatUtf8CannotHoldNeverReachesTheList)
{
    // Each byte of a line that is not UTF-8 becomes one character, and bytes that map to controls
    // become spaces; that is how the first line ends in three spaces.
    folder.write("presets.dat", "1;a\xF4\x90\x80\x80;0;b;D\n2;c\xED\xA0\x80;0;d;D\n3;e\xE0\x80\x80;0;f;D\n");
    auto manager = open();
    std::vector<Entry> const read = {
        {1, "a\xC3\xB4   ", 0, "b", "D"}, {2, "c\xC3\xAD\xC2\xA0 ", 0, "d", "D"}, {3, "e\xC3\xA0  ", 0, "f", "D"}};
    EXPECT_EQ(entries(*manager), read);
    wxString name = "n";
    name += wxUniChar(0x110000);
    name += wxUniChar(0xD800);
    name += "m";
    // Both code points that UTF-8 cannot hold become spaces, in the name ("n  m") and in the
    // author (" "). A null pointer with length 0 adds a preset with no data.
    ASSERT_TRUE(manager->addToLocalPresets(4, name, wxUniChar(0xDFFF), nullptr, 0));
    std::vector<Entry> all = read;
    all.push_back({4, "n  m", 0, " ", today()});
    EXPECT_EQ(entries(*manager), all);
    // A second manager reads the same four entries, so every line was written back.
    EXPECT_EQ(entries(*open()), all);
    EXPECT_TRUE(ui.messages.empty());
}

// A list at the bound is read; an add that would take it past the bound,
// where the next open would refuse it, is refused. So is a preset past the
// data files' bound.
TEST_F(PresetStore, NothingIsWrittenThatWouldNotReadBack)
{
    std::size_t const lineBytes = 1024;
    // The list is made of whole 1024-byte lines so that it ends exactly at the bound.
    ASSERT_EQ(PresetManager::MAX_LIST_FILE_BYTES % lineBytes, 0u);
    std::size_t const lines = PresetManager::MAX_LIST_FILE_BYTES / lineBytes;
    std::string list;
    list.reserve(PresetManager::MAX_LIST_FILE_BYTES);
    for (std::size_t i = 0; i < lines; ++i) {
        std::string const head = std::to_string(i) + ";";
        std::string const tail = ";0;a;2020-01-01\n";
        list += head + std::string(lineBytes - head.size() - tail.size(), 'n') + tail;
    }
    ASSERT_EQ(list.size(), PresetManager::MAX_LIST_FILE_BYTES);
    folder.write("presets.dat", list);
    auto manager = open();
    EXPECT_EQ(manager->getPresets().size(), lines);
    EXPECT_TRUE(ui.messages.empty());
    // Any new line would take the full list past the bound, so the add is refused. The list stays
    // as it was and no data file is written.
    EXPECT_FALSE(add(*manager, -1, "N", "A", "x"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("would grow past 16 MiB"), std::string::npos) << ui.messages[0];
    EXPECT_EQ(folder.read("presets.dat"), list);
    EXPECT_FALSE(std::filesystem::exists(folder.file("-1.dat")));
    EXPECT_EQ(open()->getPresets().size(), lines);

    // A fresh folder tests the data-file bound apart from the full list.
    test::TemporaryFolder other;
    manager = open(other.path());
    ui.messages.clear();
    EXPECT_FALSE(add(*manager, 1, "N", "A", std::string(PresetManager::MAX_DATA_FILE_BYTES + 1, 'x')));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("larger than 16 MiB"), std::string::npos) << ui.messages[0];
    EXPECT_FALSE(std::filesystem::exists(other.file("1.dat")));
    std::string const atBound(PresetManager::MAX_DATA_FILE_BYTES, 'y');
    // Data exactly at the bound is accepted and loads back at its full length.
    ASSERT_TRUE(add(*manager, 2, "N", "A", atBound));
    void* data = nullptr;
    EXPECT_EQ(manager->loadLocalPreset(2, &data), static_cast<int>(atBound.size()));
    std::free(data);
}

TEST_F(PresetStore, MissingListFileGivesAnEmptyLibrary)
{
    EXPECT_TRUE(open()->getPresets().empty());
    // A folder that does not exist yet reads as an empty library, with no message.
    EXPECT_TRUE(open(folder.file("not/made/yet"))->getPresets().empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetStore, AddedPresetsReadBackWithASecondManager)
{
    // The data holds NUL, 0xFF, line ends and a semicolon, so it has to be stored byte for byte
    // rather than as text.
    std::string const bytes = bytesOf("\x00\xFF\n;preset\r");
    {
        auto manager = open();
        std::optional<Preset> added = add(*manager, 7, "A", "B", bytes);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->getId(), 7);
        ASSERT_TRUE(add(*manager, -12, "Warm Pad", "someone@example.org", "x"));
    }
    // Checked after the first manager is gone, so the files stand on their own on disk.
    EXPECT_EQ(folder.read("7.dat"), bytes);
    EXPECT_EQ(folder.read("-12.dat"), "x");
    // The list keeps the order of the adds, with flag 0 and today's date on each line.
    EXPECT_EQ(folder.read("presets.dat"),
              "7;A;0;B;" + today() + "\n-12;Warm Pad;0;someone@example.org;" + today() + "\n");

    auto second = open();
    std::vector<Entry> const expected = {{7, "A", 0, "B", today()},
                                         {-12, "Warm Pad", 0, "someone@example.org", today()}};
    EXPECT_EQ(entries(*second), expected);
    void* data = nullptr;
    int const length = second->loadLocalPreset(7, &data);
    ASSERT_EQ(length, static_cast<int>(bytes.size()));
    EXPECT_EQ(std::string(static_cast<char*>(data), length), bytes);
    std::free(data);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(PresetStore, AddingAnIdAgainReplacesItsRecordAndData)
{
    folder.write("presets.dat", "1;Old;5;Someone;2001-01-01\n2;Keep;0;Other;2002-02-02\n");
    folder.write("1.dat", "old bytes");
    auto manager = open();
    ASSERT_TRUE(add(*manager, 1, "New", "Me", "new bytes"));
    // Re-adding id 1 resets its flag from 5 to 0, takes today's date and keeps the record's place
    // in the list.
    std::vector<Entry> const expected = {{1, "New", 0, "Me", today()}, {2, "Keep", 0, "Other", "2002-02-02"}};
    EXPECT_EQ(entries(*manager), expected);
    EXPECT_EQ(entries(*open()), expected);
    EXPECT_EQ(folder.read("1.dat"), "new bytes");
}

TEST_F(PresetStore, NameAndAuthorAreCleanedBeforeTheList)
{
    auto manager = open();
    // ';', '\r', '\n', 0x01 and 0x7F each become one space, so the name reads "a b  c d ". The
    // literal is split so that the hex escape cannot swallow the 'd'.
    std::optional<Preset> added = add(*manager, 3,
                                      "a;b\r\nc\x01"
                                      "d\x7F",
                                      "x;y\tz", "data");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->getName(), "a b  c d ");
    EXPECT_EQ(added->getAuthor(), "x y z");
    EXPECT_EQ(folder.read("presets.dat"), "3;a b  c d ;0;x y z;" + today() + "\n");
    EXPECT_EQ(entries(*open()), entries(*manager));
}

struct WriteFailureCase
{
    char const* label;
    char const* named; // in the message
    // Blocks one of the library's files; returns the folder to use.
    std::function<std::string(test::TemporaryFolder const&)> block;
};

TEST_F(PresetStore, AWriteFailureIsReportedAndNothingIsAdded)
{
    std::string const list = "1;Kept;0;Someone;2001-01-01\n";
    WriteFailureCase const cases[] = {
        {"data file place taken by a folder", "7.dat",
         [](test::TemporaryFolder const& f) {
             std::filesystem::create_directory(f.file("7.dat"));
             return f.path();
         }},
        {"list file place taken by a folder", "presets.dat",
         [](test::TemporaryFolder const& f) {
             std::filesystem::remove(f.file("presets.dat"));
             std::filesystem::create_directory(f.file("presets.dat"));
             return f.path();
         }},
        {"library folder is a file", "plain-file",
         [](test::TemporaryFolder const& f) {
             f.write("plain-file", "x");
             return f.file("plain-file");
         }},
        {"library folder below a file", "plain-file/library",
         [](test::TemporaryFolder const& f) {
             f.write("plain-file", "x");
             return f.file("plain-file/library");
         }},
        {"no library folder", "no folder", [](test::TemporaryFolder const&) { return std::string(); }},
    };
    for (WriteFailureCase const& c : cases) {
        // A new folder per case keeps one case's blocked path out of the next.
        test::TemporaryFolder scratch;
        scratch.write("presets.dat", list);
        std::string const directory = c.block(scratch);
        ui.messages.clear();
        auto manager = open(directory);
        // A list file that cannot be read is told at once.
        bool const listUnreadable = !directory.empty() && !std::filesystem::is_regular_file(directory + "/presets.dat");
        EXPECT_EQ(ui.messages.size(), listUnreadable ? 1u : 0u) << c.label;
        std::vector<Entry> const before = entries(*manager);
        ui.messages.clear();
        EXPECT_FALSE(add(*manager, 7, "New", "Me", "bytes")) << c.label;
        EXPECT_EQ(entries(*manager), before) << c.label;
        ASSERT_EQ(ui.messages.size(), 1u) << c.label;
        // The message names the path that blocked the write.
        EXPECT_NE(ui.messages[0].find(c.named), std::string::npos) << c.label << ": " << ui.messages[0];
        // The list is compared only where it is still a file; in the other cases it was removed or
        // never reachable.
        if (std::filesystem::is_regular_file(scratch.file("presets.dat"))) {
            EXPECT_EQ(scratch.read("presets.dat"), list) << c.label;
        }
        // A failed add leaves neither a data file nor any temporary.
        EXPECT_FALSE(std::filesystem::is_regular_file(scratch.file("7.dat"))) << c.label;
        for (auto const& item : std::filesystem::directory_iterator(scratch.path()))
            EXPECT_NE(item.path().filename().string().rfind(".presets-", 0), 0u) << c.label << item.path();
    }
}

TEST_F(PresetStore, AListFileThatFailsLastTakesTheNewDataFileBack)
{
    folder.write("presets.dat", "1;Kept;0;Someone;2001-01-01\n");
    // The list is read before its place is taken, so the add writes the data file first and then
    // fails to replace the list.
    auto manager = open();
    // Taken after the list was read: the data file is already in place when
    // the list cannot replace its file.
    std::filesystem::remove(folder.file("presets.dat"));
    std::filesystem::create_directory(folder.file("presets.dat"));
    EXPECT_FALSE(add(*manager, 7, "New", "Me", "bytes"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("presets.dat"), std::string::npos) << ui.messages[0];
    // The data file written before the failure is removed again, and the in-memory library keeps
    // only its one earlier entry.
    EXPECT_FALSE(std::filesystem::exists(folder.file("7.dat")));
    EXPECT_EQ(manager->getPresets().size(), 1u);
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(PresetStore, LoadingAMissingOrEmptyPresetGivesNothing)
{
    folder.write("5.dat", "");
    std::filesystem::create_directory(folder.file("6.dat"));
    auto manager = open();
    // A missing id, an empty data file and a folder in place of the data file all give length 0.
    for (int id : {4, 5, 6}) {
        // The pointer starts non-null, so the test proves it is set to null when there is nothing
        // to load.
        void* data = reinterpret_cast<void*>(1);
        EXPECT_EQ(manager->loadLocalPreset(id, &data), 0) << id;
        EXPECT_EQ(data, nullptr) << id;
    }
    // A null out-pointer is accepted and also gives 0.
    EXPECT_EQ(manager->loadLocalPreset(4, nullptr), 0);
    void* data = reinterpret_cast<void*>(1);
    // A manager over an empty folder name loads nothing.
    EXPECT_EQ(open("")->loadLocalPreset(4, &data), 0);
    EXPECT_EQ(data, nullptr);
}

class EnvironmentVariable
{
public:
    // A null value unsets the variable; the destructor puts back the old value, or unsets the
    // variable if there was none.
    EnvironmentVariable(char const* name, char const* value)
        : m_name(name)
    {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        char const* old = std::getenv(name);
        if (old != nullptr)
            m_old = old;
        if (value != nullptr)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvironmentVariable()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    char const* m_name;
    std::optional<std::string> m_old;
};

TEST_F(PresetStore, DefaultFolderIsInTheUsersDataFolder)
{
    // XDG_DATA_HOME counts only when it is absolute, with any trailing slash dropped. A relative,
    // empty or unset value falls back to HOME/.local/share. "/" joins to the fixed subfolder
    // without a doubled slash.
    struct Case
    {
        char const* dataHome;
        char const* home;
        std::string expected;
    } const cases[] = {
        {"/data/home", "/users/me", "/data/home/Norvantis/Swivelo"},
        {"/data/home/", "/users/me", "/data/home/Norvantis/Swivelo"},
        {"relative/data", "/users/me", "/users/me/.local/share/Norvantis/Swivelo"},
        {"", "/users/me", "/users/me/.local/share/Norvantis/Swivelo"},
        {nullptr, "/users/me", "/users/me/.local/share/Norvantis/Swivelo"},
        {"/", "/users/me", "/Norvantis/Swivelo"},
    };
    for (Case const& c : cases) {
        EnvironmentVariable dataHome("XDG_DATA_HOME", c.dataHome);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(PresetManager::defaultDirectory().utf8_string(), c.expected) << (c.dataHome ? c.dataHome : "unset");
    }
}

// None of the folders in the data path exist yet; the first add creates the whole chain of
// parents.
TEST_F(PresetStore, DefaultFolderIsMadeWithItsParentsOnFirstAdd)
{
    std::string const dataHome = folder.file("deep/data");
    EnvironmentVariable variable("XDG_DATA_HOME", dataHome.c_str());
    PresetManager manager(&globals, PresetManager::defaultDirectory(), &ui);
    EXPECT_EQ(manager.getDirectory().utf8_string(), dataHome + "/Norvantis/Swivelo");
    ASSERT_TRUE(add(manager, 9, "N", "A", "bytes"));
    EXPECT_EQ(folder.read("deep/data/Norvantis/Swivelo/9.dat"), "bytes");
}

TEST_F(PresetStore, EmailPromptIsAskedOnceAndMayBeCancelled)
{
    auto manager = open();
    ui.cancel = true;
    EXPECT_FALSE(manager->setUserEmail());
    EXPECT_EQ(ui.asked, 1);
    // The recording interface prefixes the caption to the question it was asked.
    EXPECT_EQ(ui.lastQuestion, "Input Text: We need your email address:");

    ui.cancel = false;
    ui.answer = "  \t ";
    // An answer made only of whitespace is refused, and no address is kept.
    EXPECT_FALSE(manager->setUserEmail());
    EXPECT_EQ(ui.asked, 2);

    ui.answer = " me@example.org\n";
    // Surrounding whitespace and the line end are trimmed from the address.
    EXPECT_TRUE(manager->setUserEmail());
    EXPECT_EQ(manager->getUserEmail(), "me@example.org");
    // Once an address is set, no further prompt is shown, so the ask count stays at 3.
    EXPECT_TRUE(manager->setUserEmail());
    EXPECT_EQ(ui.asked, 3);
}

// An address longer than a mail address can be is refused with a message,
// never cut short into another address.
TEST_F(PresetStore, AnOverlongEmailAddressIsRefusedWithAMessage)
{
    auto manager = open();
    std::string const local(64, 'a');
    // That is 64 characters, '@' and MAX_EMAIL_CHARACTERS - 65 more, so exactly the bound; with
    // 254 that is 64 + 1 + 189. Adding "c" makes 255, which is refused.
    std::string const longest = local + "@" + std::string(PresetManager::MAX_EMAIL_CHARACTERS - 65, 'b');
    ui.answer = longest + "c";
    EXPECT_FALSE(manager->setUserEmail());
    EXPECT_EQ(manager->getUserEmail(), "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0], "The email address is longer than 254 characters and was not taken.");

    ui.answer = longest;
    // An address exactly at the bound is taken whole and adds no message.
    EXPECT_TRUE(manager->setUserEmail());
    EXPECT_EQ(manager->getUserEmail().utf8_string(), longest);
    EXPECT_EQ(ui.messages.size(), 1u);
}

} // namespace
} // namespace hx
