/*
 * Keeps the local preset library, a list file of semicolon-separated records plus one data file
 * per id in one folder, and exchanges presets with a web service. The constructor reads the list
 * into m_presets. addToLocalPresets rewrites the whole list from a copy and swaps the copy in only
 * after both files are on disk. Downloads and uploads ask once for an e-mail address, use the Hash
 * of a preset's bytes as its id, check for clashes with mayStoreAs and store through
 * addToLocalPresets. Every failure is reported through the current PresetUserInterface.
 */
#include "presets/PresetManager.h"

#include "presets/Base64.h"
#include "presets/Hash.h"
#include "presets/StderrPresetUserInterface.h"
#include "presets/UnicodeText.h"
#include "presets/WebAccess.h"

#include <wx/datetime.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {

// Name of the list file inside m_directory; each data file lies beside it, named by its id (see
// dataFilePath).
const char* const PresetManager::LIST_FILE_NAME = "presets.dat";
const char* const PresetManager::MAKER_FOLDER = "Norvantis";
const char* const PresetManager::PRODUCT_FOLDER = "Swivelo";

namespace {

// The service knows presets by product and by the version of the exchange.
const char* const kDownloadQuery = "?action=download_preset&product=arcwise&version=1.0a1&username=";
const char* const kUploadQuery = "?action=upload_preset&product=arcwise&version=1.0a1";
// The first reply must be the whole reply text; the second need only begin it.
const char* const kNoMorePresetsReply = "NoMoreUnknownPresets";
const char* const kAlreadyInDbReply = "PresetAlreadyInDbError";
const char* const kCaption = "Message";

// Used whenever a null interface is given. As a function-local static it is built on first use and
// kept until the program ends.
StderrPresetUserInterface& stderrUserInterface()
{
    static StderrPresetUserInterface userInterface;
    return userInterface;
}

// Converts to the file system's encoding; a name that cannot be converted gives an empty string.
std::string toPath(wxString const& path)
{
    wxCharBuffer const buffer = path.fn_str();
    return buffer.data() != nullptr ? std::string(buffer.data()) : std::string();
}

// A decimal int: an optional "-" and digits only, within the int's range.
std::optional<int> parseInt(wxString const& text)
{
    std::size_t i = 0;
    bool const negative = !text.empty() && text[0] == '-';
    if (negative)
        i = 1;
    if (i == text.length())
        return std::nullopt;
    // Accumulates in a long long and stops once the magnitude passes INT_MAX + 1, so a long run of
    // digits cannot overflow it. With a 32-bit int, "-2147483648" passes and "2147483648" fails,
    // as do "", "-", "+5" and " 5".
    long long value = 0;
    for (; i < text.length(); ++i) {
        wxUniChar const c = text[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c.GetValue() - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            return std::nullopt;
    }
    if (negative)
        value = -value;
    if (value < INT_MIN || value > INT_MAX)
        return std::nullopt;
    return static_cast<int>(value);
}

// Writes the bytes to a new file in the folder and returns its path; empty
// when anything fails, in which case no file is left behind.
std::string writeTemporary(std::string const& folder, char const* bytes, std::size_t length)
{
    // mkostemp replaces the six X's with a unique suffix and creates the file exclusively. Because
    // the file is in the target folder, rename can later put it in place in one step.
    std::string name = folder + "/.presets-XXXXXX";
    int const fd = ::mkostemp(&name[0], O_CLOEXEC);
    if (fd < 0)
        return std::string();
    bool ok = true;
    std::size_t written = 0;
    // write may take fewer bytes than asked, so it loops. EINTR retries, and a return of 0 counts
    // as failure so the loop cannot spin.
    while (ok && written < length) {
        ssize_t const n = ::write(fd, bytes + written, length - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
            written += static_cast<std::size_t>(n);
    }
    // 0644 replaces mkostemp's owner-only mode. fsync puts the bytes on disk before a rename can
    // publish them, and close is checked because it can still report a failed write.
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    if (::close(fd) != 0)
        ok = false;
    if (!ok) {
        ::unlink(name.c_str());
        return std::string();
    }
    return name;
}

// One record as parseRecord reads it: id 42, name "Pad", flag 0 gives "42;Pad;0;author;date\n".
// The fields must already have passed cleanField, or a ";" or a line break would split the record.
std::string listLine(Preset const& preset)
{
    return UnicodeText::toUtf8(wxString::Format("%d;%s;%d;%s;%s\n", preset.getId(), preset.getName(), preset.getFlag(),
                                                preset.getAuthor(), preset.getDate()));
}

} // namespace

// The list is read at once, so a bad list is reported during construction. A null interface
// becomes the stderr one, so m_userInterface is never null.
PresetManager::PresetManager(Globals* globals, wxString const& directory, PresetUserInterface* userInterface)
    : GlobalsProvider(globals)
    , m_directory(directory)
    , m_dbScript(WebAccess::DB_SCRIPT)
    , m_timeoutSeconds(WebAccess::DEFAULT_TIMEOUT_SECONDS)
    , m_userInterface(userInterface != nullptr ? userInterface : &stderrUserInterface())
{
    readList();
}

// Looks in $XDG_DATA_HOME, then $HOME/.local/share, then the home folder of the password entry,
// and appends the maker and product folders. It returns empty when no absolute folder is found,
// and a manager given that has no library.
wxString PresetManager::defaultDirectory()
{
    // Relative values are ignored, as the base directory rules ask.
    wxString base;
    char const* const dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome != nullptr && dataHome[0] == '/') {
        base = wxString(dataHome, wxConvFile);
    } else {
        char const* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') {
            passwd const* const entry = ::getpwuid(::getuid());
            home = entry != nullptr ? entry->pw_dir : nullptr;
        }
        if (home == nullptr || home[0] != '/')
            return wxString();
        base = wxString(home, wxConvFile) + "/.local/share";
    }
    // Trailing slashes are removed so the join adds exactly one: "/home/u//" becomes "/home/u",
    // and "/" becomes empty so the result starts with a single "/".
    while (base.length() > 1 && base.EndsWith("/"))
        base.RemoveLast();
    if (base == "/")
        base.clear();
    return base + "/" + MAKER_FOLDER + "/" + PRODUCT_FOLDER;
}

void PresetManager::setUserInterface(PresetUserInterface* userInterface)
{
    m_userInterface = userInterface != nullptr ? userInterface : &stderrUserInterface();
}

wxString PresetManager::listFilePath() const
{
    return m_directory + "/" + LIST_FILE_NAME;
}

wxString PresetManager::dataFilePath(int id) const
{
    // The id goes in as written: id -7 gives "-7.dat".
    return m_directory + wxString::Format("/%d.dat", id);
}

void PresetManager::message(wxString const& text)
{
    m_userInterface->showMessage(text, kCaption);
}

// Reads a whole regular file of at most limit bytes. A missing file gives false with an empty
// error; any other failure gives false with a reason. Bytes are cleared on every failure. The
// limit is checked on the fstat size and again while reading, so a file that grows meanwhile is
// still bounded.
bool PresetManager::readFile(wxString const& path, std::size_t limit, std::string& bytes, wxString& error) const
{
    bytes.clear();
    int const fd = ::open(toPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno == ENOENT ? wxString() : wxString(std::strerror(errno));
        return false;
    }
    struct stat status;
    bool ok = ::fstat(fd, &status) == 0;
    if (ok && !S_ISREG(status.st_mode)) {
        error = "it is not a file";
        ok = false;
    } else if (ok && static_cast<unsigned long long>(status.st_size) > limit) {
        error = "it is too large";
        ok = false;
    }
    while (ok) {
        char buffer[65536];
        ssize_t const n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ok = false;
        } else if (n == 0) {
            break;
        } else if (bytes.size() + static_cast<std::size_t>(n) > limit) {
            error = "it is too large";
            ok = false;
        } else {
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    if (!ok)
        bytes.clear();
    return ok;
}

// Rebuilds m_presets from the list file. A missing file leaves an empty library that can be
// written. Any other read failure, or a marked UTF-16 or UTF-32 file that does not decode, sets
// m_listUnreadable, and that makes addToLocalPresets refuse instead of overwriting entries it
// could not see.
void PresetManager::readList()
{
    m_presets.clear();
    m_listUnreadable = false;
    if (m_directory.empty())
        return;
    std::string bytes;
    wxString error;
    if (!readFile(listFilePath(), MAX_LIST_FILE_BYTES, bytes, error)) {
        if (!error.empty()) {
            // Rewriting it later from an empty list would lose its entries.
            m_listUnreadable = true;
            message("The preset list " + listFilePath() + " could not be read: " + error + ".");
        }
        return;
    }
    // UTF-8 as written. A byte-order mark of UTF-16 or UTF-32 is followed for
    // the whole file, which must then decode cleanly: what could be made of
    // a file that does not would lose entries when it is written back, so it
    // is unreadable like one that cannot be opened. Without such a mark a
    // line that is not valid UTF-8 is read as Latin-1 instead of being
    // dropped, and spoils no other line.
    struct Mark
    {
        char const* bytes;
        std::size_t length;
        char const* encoding;
    };
    // UTF-32LE's mark begins with UTF-16LE's, so it is looked for first.
    static Mark const marks[] = {{"\xFF\xFE\0\0", 4, "UTF-32LE"},
                                 {"\0\0\xFE\xFF", 4, "UTF-32BE"},
                                 {"\xFF\xFE", 2, "UTF-16LE"},
                                 {"\xFE\xFF", 2, "UTF-16BE"}};
    // A file shorter than a mark compares only the bytes it has and so never matches that mark;
    // find_if gives end when no mark matches.
    Mark const* const mark = std::find_if(std::begin(marks), std::end(marks), [&](Mark const& m) {
        return bytes.compare(0, m.length, m.bytes, m.length) == 0;
    });
    std::vector<wxString> lines;
    if (mark != std::end(marks)) {
        std::optional<wxString> const text =
            UnicodeText::decode(bytes.data() + mark->length, bytes.size() - mark->length, mark->encoding);
        if (!text) {
            m_listUnreadable = true;
            message("The preset list " + listFilePath() + " could not be read: it is not valid " + mark->encoding +
                    " text.");
            return;
        }
        // Splits at "\n". A final "\n" adds no empty line: for "a\n", start becomes 2, which is
        // the length, and the loop ends.
        for (std::size_t start = 0; start < text->length();) {
            std::size_t end = text->find('\n', start);
            if (end == wxString::npos)
                end = text->length();
            lines.push_back(text->substr(start, end - start));
            start = end + 1;
        }
    } else {
        // A leading UTF-8 mark is skipped rather than read into the first record's id, where
        // parseInt would reject it.
        std::size_t const utf8Mark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
        for (std::size_t start = utf8Mark; start < bytes.size();) {
            std::size_t end = bytes.find('\n', start);
            if (end == std::string::npos)
                end = bytes.size();
            std::optional<wxString> line = UnicodeText::decode(bytes.data() + start, end - start, "UTF-8");
            lines.push_back(line ? *line : wxString(bytes.data() + start, wxConvISO8859_1, end - start));
            start = end + 1;
        }
    }
    for (wxString& line : lines) {
        // Each line of a CRLF file keeps a "\r", which would otherwise end up in the date.
        if (line.EndsWith("\r"))
            line.RemoveLast();
        std::optional<Preset> preset = parseRecord(getGlobals(), line);
        if (preset) {
            // A later record with the same id overwrites the earlier one in place, so the list
            // keeps the order in which ids first appear and the values last written.
            auto same = std::find_if(m_presets.begin(), m_presets.end(),
                                     [&](Preset const& p) { return p.getId() == preset->getId(); });
            if (same != m_presets.end())
                *same = *preset;
            else
                m_presets.push_back(*preset);
        }
    }
}

// The date takes the rest of the line: "7;Pad;3;me;x;y" gives id 7, name "Pad", flag 3, author
// "me" and date "x y", once cleanField turns the ";" into a blank. Empty names and authors are
// accepted.
std::optional<Preset> PresetManager::parseRecord(Globals* globals, wxString const& line)
{
    // id;name;flag;author;date - the flag is one digit, the date the rest.
    std::size_t const idEnd = line.find(';');
    if (idEnd == wxString::npos)
        return std::nullopt;
    std::size_t const nameEnd = line.find(';', idEnd + 1);
    // nameEnd + 2 must lie inside the line, so that both the flag digit and the ";" after it
    // exist.
    if (nameEnd == wxString::npos || nameEnd + 2 >= line.length())
        return std::nullopt;
    wxUniChar const flag = line[nameEnd + 1];
    if (flag < '0' || flag > '9' || line[nameEnd + 2] != ';')
        return std::nullopt;
    std::size_t const authorStart = nameEnd + 3;
    std::size_t const authorEnd = line.find(';', authorStart);
    if (authorEnd == wxString::npos)
        return std::nullopt;
    std::optional<int> const id = parseInt(line.substr(0, idEnd));
    if (!id)
        return std::nullopt;
    return Preset(globals, *id, cleanField(line.substr(idEnd + 1, nameEnd - idEnd - 1)), flag.GetValue() - '0',
                  cleanField(line.substr(authorStart, authorEnd - authorStart)),
                  cleanField(line.substr(authorEnd + 1)));
}

// Keeps a field within one record on one line. C0 and C1 controls, DEL, the Unicode line and
// paragraph separators, ";" and any code UnicodeText::isScalarValue rejects each become one blank,
// so the length stays the same.
wxString PresetManager::cleanField(wxString const& text)
{
    wxString clean;
    clean.reserve(text.length());
    for (wxUniChar c : text) {
        wxUint32 const code = c.GetValue();
        bool const control =
            code < 0x20 || code == 0x7F || (code >= 0x80 && code < 0xA0) || code == 0x2028 || code == 0x2029;
        clean += (control || c == ';' || !UnicodeText::isScalarValue(code)) ? wxUniChar(' ') : c;
    }
    return clean;
}

// Stores the data as the id's data file and the record in the list, replacing any entry with the
// same id, and gives the stored entry or nullopt after a message. The entry gets flag 0 and
// today's ISO date. Size 0 writes an empty data file, which loadLocalPreset and mayStoreAs treat
// as having no data.
std::optional<Preset> PresetManager::addToLocalPresets(int id, wxString name, wxString author, void** data, int size)
{
    if (m_directory.empty()) {
        message("The preset was not stored: there is no folder for the preset library.");
        return std::nullopt;
    }
    // A positive size needs a buffer. With size 0 the data pointer is never read.
    if (size < 0 || (size > 0 && (data == nullptr || *data == nullptr))) {
        message("The preset was not stored: it has no data.");
        return std::nullopt;
    }
    if (m_listUnreadable) {
        message("The preset was not stored: the preset list " + listFilePath() + " could not be read.");
        return std::nullopt;
    }
    // Nothing is stored that the library would refuse to read back.
    if (static_cast<std::size_t>(size) > MAX_DATA_FILE_BYTES) {
        message(wxString::Format("The preset was not stored: it is larger than %zu MiB, the most the library reads.",
                                 MAX_DATA_FILE_BYTES >> 20));
        return std::nullopt;
    }

    Preset const added(getGlobals(), id, cleanField(name), 0, cleanField(author), wxDateTime::Today().FormatISODate());
    // Works on a copy, so m_presets changes only after both files are in place.
    std::vector<Preset> presets = m_presets;
    auto const same = std::find_if(presets.begin(), presets.end(), [id](Preset const& p) { return p.getId() == id; });
    bool const known = same != presets.end();
    if (known)
        *same = added;
    else
        presets.push_back(added);
    std::string list;
    for (Preset const& preset : presets)
        list += listLine(preset);
    // The whole list is built first, so a list too large to read back is refused before any file
    // is touched.
    if (list.size() > MAX_LIST_FILE_BYTES) {
        message(wxString::Format(
            "The preset was not stored: the preset list %s would grow past %zu MiB, the most the library reads.",
            listFilePath(), MAX_LIST_FILE_BYTES >> 20));
        return std::nullopt;
    }
    // wxPATH_MKDIR_FULL also makes any missing parent folders.
    if (!wxDirExists(m_directory) && !wxFileName::Mkdir(m_directory, 0777, wxPATH_MKDIR_FULL)) {
        message("The preset was not stored: the folder " + m_directory + " could not be made.");
        return std::nullopt;
    }

    // Both files are complete beside their places before either replaces
    // anything, so a failure leaves the library as it was.
    std::string const folder = toPath(m_directory);
    std::string dataTemporary =
        writeTemporary(folder, size > 0 ? static_cast<char const*>(*data) : "", static_cast<std::size_t>(size));
    std::string listTemporary = writeTemporary(folder, list.data(), list.size());
    wxString failed;
    if (dataTemporary.empty() || listTemporary.empty()) {
        failed = dataTemporary.empty() ? dataFilePath(id) : listFilePath();
    } else if (std::rename(dataTemporary.c_str(), toPath(dataFilePath(id)).c_str()) != 0) {
        failed = dataFilePath(id);
    } else {
        // Cleared because the file is now in place; the cleanup loop below must not unlink it.
        dataTemporary.clear();
        if (std::rename(listTemporary.c_str(), toPath(listFilePath()).c_str()) != 0) {
            failed = listFilePath();
            // The list does not name a new id: its data file goes again.
            if (!known)
                ::unlink(toPath(dataFilePath(id)).c_str());
        } else {
            listTemporary.clear();
        }
    }
    // Unlinks each temporary that was written but not renamed, so a failure leaves no ".presets-"
    // file behind.
    for (std::string const& leftover : {dataTemporary, listTemporary})
        if (!leftover.empty())
            ::unlink(leftover.c_str());
    if (!failed.empty()) {
        message("The preset was not stored: " + failed + " could not be written.");
        return std::nullopt;
    }
    // Commits the new list in memory; it now matches the list file just renamed into place.
    m_presets.swap(presets);
    return added;
}

// Gives the caller the data file's bytes in a malloc buffer that the caller must free, and returns
// the byte count. It returns 0 with *data null when there is no folder, or the file is missing,
// unreadable, empty or over MAX_DATA_FILE_BYTES, or no memory is left. It returns 0 without
// touching anything when data is null.
int PresetManager::loadLocalPreset(int id, void** data)
{
    if (data == nullptr)
        return 0;
    *data = nullptr;
    if (m_directory.empty())
        return 0;
    std::string bytes;
    wxString error;
    if (!readFile(dataFilePath(id), MAX_DATA_FILE_BYTES, bytes, error) || bytes.empty())
        return 0;
    void* const buffer = std::malloc(bytes.size());
    if (buffer == nullptr)
        return 0;
    std::memcpy(buffer, bytes.data(), bytes.size());
    *data = buffer;
    return static_cast<int>(bytes.size());
}

// Asks once per manager: an address already held is reused. Cancel, a blank answer or one over
// MAX_EMAIL_CHARACTERS gives false and leaves m_userEmail empty, so the next exchange asks again.
bool PresetManager::setUserEmail()
{
    if (!m_userEmail.empty())
        return true;
    wxString answer;
    if (!m_userInterface->askText("We need your email address:", "Input Text", answer))
        return false;
    // Cleaning first turns tabs and line breaks into blanks, which the trims then take off both
    // ends; the length limit applies to what is left.
    answer = cleanField(answer);
    answer.Trim(true).Trim(false);
    if (answer.empty())
        return false;
    if (answer.length() > MAX_EMAIL_CHARACTERS) {
        m_userInterface->showMessage(
            wxString::Format("The email address is longer than %d characters and was not taken.",
                             static_cast<int>(MAX_EMAIL_CHARACTERS)),
            kCaption);
        return false;
    }
    m_userEmail = answer;
    return true;
}

// A null data gives 0; a null *data or a length of 0 or less also gives 0, through Hash::hash.
int PresetManager::getHash(void** data, int length)
{
    if (data == nullptr)
        return 0;
    return Hash::hash(static_cast<char const*>(*data), length);
}

// True when storing the bytes under the id cannot replace different data: the id is unknown, its
// data file is missing or empty, or the file holds exactly these bytes. It keeps out a different
// preset that happens to have the same id.
bool PresetManager::mayStoreAs(int id, std::string const& bytes) const
{
    bool const known =
        std::any_of(m_presets.begin(), m_presets.end(), [id](Preset const& p) { return p.getId() == id; });
    if (!known)
        return true;
    std::string stored;
    wxString error;
    // A library entry whose data file is gone may be restored.
    if (!readFile(dataFilePath(id), MAX_DATA_FILE_BYTES, stored, error) || stored.empty())
        return true;
    return stored == bytes;
}

// Asks for the address if needed, fetches one preset the user does not own yet and stores it under
// its hash. Each request failure and refusal shows its own message; a store failure is reported by
// addToLocalPresets.
ExchangeResult PresetManager::downloadPreset()
{
    if (!setUserEmail())
        return ExchangeResult::Cancelled;
    WebAccess::Reply const reply =
        WebAccess::callDb(m_dbScript, kDownloadQuery + WebAccess::encodeQueryValue(m_userEmail), m_timeoutSeconds);
    if (!reply.ok) {
        message("The preset could not be downloaded.\n" + reply.error);
        return ExchangeResult::RequestFailed;
    }
    if (reply.text == kNoMorePresetsReply) {
        message("There are currently no more presets\nthat you do not own yet.");
        return ExchangeResult::NothingNew;
    }

    // hash, name ("%20" for blanks), author, then the bytes in Base64.
    wxString lines[3];
    std::size_t start = 0;
    for (wxString& line : lines) {
        std::size_t const end = reply.text.find('\n', start);
        if (end == wxString::npos) {
            message("The downloaded preset is incomplete and was not stored.");
            return ExchangeResult::Refused;
        }
        line = reply.text.substr(start, end - start);
        if (line.EndsWith("\r"))
            line.RemoveLast();
        start = end + 1;
    }
    std::optional<int> const hash = parseInt(lines[0]);
    wxString const dataLines = reply.text.substr(start);
    std::string const encoded = UnicodeText::toUtf8(dataLines);
    std::string bytes;
    // The data must decode strictly, be non-empty, fit an int and hash to the value on the first
    // line. A cut or altered reply therefore fails as damaged and is never stored.
    if (!hash || !Base64::base64_decode_all(encoded, bytes) || bytes.empty() ||
        bytes.size() > static_cast<std::size_t>(INT_MAX) ||
        Hash::hash(bytes.data(), static_cast<int>(bytes.size())) != *hash) {
        message("The downloaded preset is damaged and was not stored.");
        return ExchangeResult::Refused;
    }
    if (!mayStoreAs(*hash, bytes)) {
        message("The downloaded preset clashes with a different preset of your library and was not stored.");
        return ExchangeResult::Refused;
    }
    // Only "%20" is decoded in the name; addToLocalPresets then cleans it.
    wxString name = lines[1];
    name.Replace("%20", " ");
    // addToLocalPresets reads the bytes through data before this function returns, so a pointer
    // into the local string is enough.
    void* data = &bytes[0];
    return addToLocalPresets(*hash, name, lines[2], &data, static_cast<int>(bytes.size()))
               ? ExchangeResult::Stored
               : ExchangeResult::StoreFailed;
}

// Sends the preset's name, the user's address, its hash and its Base64 data to the service, then
// adds the preset to the local library under that hash. The size checks come before the address
// prompt, so a preset that could not be stored costs the user no question.
ExchangeResult PresetManager::uploadPreset(void** data, int length, wxString name)
{
    if (data == nullptr || *data == nullptr || length <= 0) {
        message("An empty preset cannot be uploaded.");
        return ExchangeResult::Refused;
    }
    if (static_cast<std::size_t>(length) > MAX_DATA_FILE_BYTES) {
        message(
            wxString::Format("The preset cannot be uploaded: it is larger than %zu MiB, the most the library reads.",
                             MAX_DATA_FILE_BYTES >> 20));
        return ExchangeResult::Refused;
    }
    if (!setUserEmail())
        return ExchangeResult::Cancelled;
    // One copy serves the Base64 text, the hash and the clash check, so all three see the same
    // bytes.
    std::string const bytes(static_cast<char const*>(*data), static_cast<std::size_t>(length));
    std::string const text =
        Base64::base64_encode(reinterpret_cast<unsigned char const*>(bytes.data()), static_cast<unsigned int>(length));
    int const hash = Hash::hash(bytes.data(), length);
    // Cleaned before sending, so the service and the local list hold the same name.
    name = cleanField(name);
    wxString const query = wxString(kUploadQuery) + "&name=" + WebAccess::encodeQueryValue(name) +
                           "&author=" + WebAccess::encodeQueryValue(m_userEmail) +
                           "&hash=" + WebAccess::encodeQueryValue(wxString::Format("%d", hash)) +
                           "&preset_data=" + WebAccess::encodeQueryValue(wxString::FromAscii(text.c_str()));
    WebAccess::Reply const reply = WebAccess::callDb(m_dbScript, query, m_timeoutSeconds);
    if (!reply.ok) {
        message("The preset could not be uploaded.\n" + reply.error);
        return ExchangeResult::RequestFailed;
    }

    wxString author = m_userEmail;
    // A reply that begins with the already-in-database text still counts as success. Its second
    // line, if there is one, names the author on record, and that name replaces the user's address
    // as the local author.
    bool const alreadyInDb = reply.text.StartsWith(kAlreadyInDbReply);
    if (alreadyInDb) {
        std::size_t const lineEnd = reply.text.find('\n');
        wxString onRecord = lineEnd == wxString::npos ? wxString() : cleanField(reply.text.substr(lineEnd + 1));
        onRecord.Trim(true).Trim(false);
        if (!onRecord.empty())
            author = onRecord;
    }
    // The clash check comes after the request, so a preset already sent may still be kept out of
    // the local library.
    if (!mayStoreAs(hash, bytes)) {
        message("The preset clashes with a different preset of your library and was not added to it.");
        return ExchangeResult::Refused;
    }
    if (!addToLocalPresets(hash, name, author, data, length))
        return ExchangeResult::StoreFailed;
    // The notice comes only after a successful store, so it never says a preset was added when it
    // was not.
    if (alreadyInDb)
        message(wxString::Format(
            "This preset is already in our database.\nThe author is %s.\n\nWe added the preset to your library.",
            author));
    return ExchangeResult::Stored;
}

} // namespace hx
