#include "presets/PresetManager.h"
#include "presets/RecordingPresetUserInterface.h"
#include "presets/TemporaryFolder.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace hx {
namespace {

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

std::ostream& operator<<(std::ostream& out, Entry const& e)
{
    return out << e.id << ";" << e.name << ";" << e.flag << ";" << e.author << ";" << e.date;
}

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
    return std::string(literal, N - 1);
}

std::string today()
{
    return wxDateTime::Today().FormatISODate().utf8_string();
}

class PresetStore : public testing::Test
{
protected:
    std::unique_ptr<PresetManager> open(std::string const& directory)
    {
        return std::make_unique<PresetManager>(&globals, wxString::FromUTF8(directory), &ui);
    }
    std::unique_ptr<PresetManager> open() { return open(folder.path()); }

    std::optional<Preset> add(PresetManager& manager, int id, std::string const& name, std::string const& author,
                              std::string bytes)
    {
        void* data = bytes.empty() ? nullptr : &bytes[0];
        return manager.addToLocalPresets(id, wxString::FromUTF8(name), wxString::FromUTF8(author), &data,
                                         static_cast<int>(bytes.size()));
    }

    std::vector<std::string> leftoverTemporaries() const
    {
        std::vector<std::string> found;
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
        EXPECT_EQ(entries(*open()), c.expected) << c.label;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetStore, MissingListFileGivesAnEmptyLibrary)
{
    EXPECT_TRUE(open()->getPresets().empty());
    EXPECT_TRUE(open(folder.file("not/made/yet"))->getPresets().empty());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(PresetStore, AddedPresetsReadBackWithASecondManager)
{
    std::string const bytes = bytesOf("\x00\xFF\n;preset\r");
    {
        auto manager = open();
        std::optional<Preset> added = add(*manager, 7, "A", "B", bytes);
        ASSERT_TRUE(added);
        EXPECT_EQ(added->getId(), 7);
        ASSERT_TRUE(add(*manager, -12, "Warm Pad", "someone@example.org", "x"));
    }
    EXPECT_EQ(folder.read("7.dat"), bytes);
    EXPECT_EQ(folder.read("-12.dat"), "x");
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
    std::vector<Entry> const expected = {{1, "New", 0, "Me", today()}, {2, "Keep", 0, "Other", "2002-02-02"}};
    EXPECT_EQ(entries(*manager), expected);
    EXPECT_EQ(entries(*open()), expected);
    EXPECT_EQ(folder.read("1.dat"), "new bytes");
}

TEST_F(PresetStore, NameAndAuthorAreCleanedBeforeTheList)
{
    auto manager = open();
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
        EXPECT_NE(ui.messages[0].find(c.named), std::string::npos) << c.label << ": " << ui.messages[0];
        if (std::filesystem::is_regular_file(scratch.file("presets.dat"))) {
            EXPECT_EQ(scratch.read("presets.dat"), list) << c.label;
        }
        EXPECT_FALSE(std::filesystem::is_regular_file(scratch.file("7.dat"))) << c.label;
        for (auto const& item : std::filesystem::directory_iterator(scratch.path()))
            EXPECT_NE(item.path().filename().string().rfind(".presets-", 0), 0u) << c.label << item.path();
    }
}

TEST_F(PresetStore, AListFileThatFailsLastTakesTheNewDataFileBack)
{
    folder.write("presets.dat", "1;Kept;0;Someone;2001-01-01\n");
    auto manager = open();
    // Taken after the list was read: the data file is already in place when
    // the list cannot replace its file.
    std::filesystem::remove(folder.file("presets.dat"));
    std::filesystem::create_directory(folder.file("presets.dat"));
    EXPECT_FALSE(add(*manager, 7, "New", "Me", "bytes"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].find("presets.dat"), std::string::npos) << ui.messages[0];
    EXPECT_FALSE(std::filesystem::exists(folder.file("7.dat")));
    EXPECT_EQ(manager->getPresets().size(), 1u);
    EXPECT_TRUE(leftoverTemporaries().empty());
}

TEST_F(PresetStore, LoadingAMissingOrEmptyPresetGivesNothing)
{
    folder.write("5.dat", "");
    std::filesystem::create_directory(folder.file("6.dat"));
    auto manager = open();
    for (int id : {4, 5, 6}) {
        void* data = reinterpret_cast<void*>(1);
        EXPECT_EQ(manager->loadLocalPreset(id, &data), 0) << id;
        EXPECT_EQ(data, nullptr) << id;
    }
    EXPECT_EQ(manager->loadLocalPreset(4, nullptr), 0);
    void* data = reinterpret_cast<void*>(1);
    EXPECT_EQ(open("")->loadLocalPreset(4, &data), 0);
    EXPECT_EQ(data, nullptr);
}

class EnvironmentVariable
{
public:
    EnvironmentVariable(char const* name, char const* value)
        : m_name(name)
    {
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
    char const* m_name;
    std::optional<std::string> m_old;
};

TEST_F(PresetStore, DefaultFolderIsInTheUsersDataFolder)
{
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

TEST_F(PresetStore, DefaultFolderIsMadeWithItsParentsOnFirstAdd)
{
    std::string const dataHome = folder.file("deep/data");
    EnvironmentVariable variable("XDG_DATA_HOME", dataHome.c_str());
    PresetManager manager(&globals);
    manager.setUserInterface(&ui);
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
    EXPECT_EQ(ui.lastQuestion, "Input Text: We need your email address:");

    ui.cancel = false;
    ui.answer = "  \t ";
    EXPECT_FALSE(manager->setUserEmail());
    EXPECT_EQ(ui.asked, 2);

    ui.answer = " me@example.org\n";
    EXPECT_TRUE(manager->setUserEmail());
    EXPECT_EQ(manager->getUserEmail(), "me@example.org");
    EXPECT_TRUE(manager->setUserEmail());
    EXPECT_EQ(ui.asked, 3);
}

} // namespace
} // namespace hx
