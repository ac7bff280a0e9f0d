#pragma once

#include "presets/ExchangeResult.h"
#include "presets/Preset.h"
#include "shared/GlobalsProvider.h"

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace hx {

class PresetUserInterface;

// The local preset library and its online exchange. The library is a folder
// holding one data file per preset ("<id>.dat", the preset's bytes exactly)
// and the list file "presets.dat" (one UTF-8 line "id;name;flag;author;date"
// per preset). The exchange uploads presets to the preset database service
// and downloads the ones the user does not own yet; every preset that passes
// through it enters the library under its hash.
class PresetManager : public GlobalsProvider
{
public:
    static const char* const LIST_FILE_NAME;
    // The user's data folder holds the library below these two folders.
    static const char* const MAKER_FOLDER;
    static const char* const PRODUCT_FOLDER;
    // Bounds for files read from the library folder: far above any preset,
    // far below what could exhaust memory.
    static constexpr std::size_t MAX_LIST_FILE_BYTES = 16u << 20;
    static constexpr std::size_t MAX_DATA_FILE_BYTES = 16u << 20;
    // The longest e-mail address the prompt takes: the longest a mail
    // address can be. A longer answer is refused with a message rather than
    // cut short into another address.
    static constexpr std::size_t MAX_EMAIL_CHARACTERS = 254;

    // Toolkit thread. The library in defaultDirectory(), the service at
    // WebAccess::DB_SCRIPT; the user is asked and told through the toolkit's
    // dialogs (DialogPresetUserInterface). Reads the list file. Defined in
    // swivelo_presets_ui, the layer that links the toolkit's GUI library; a
    // program without it gives its own user interface to the constructor
    // below.
    explicit PresetManager(Globals* globals);
    // Toolkit thread. The library in the given folder (made when the first
    // preset is added). An empty folder means no library: nothing is read,
    // and adding fails. The user interface (not owned; nullptr for the
    // standard error stream) already hears of a list file that cannot be read
    // or whose bytes are not clean text in their encoding; adding then fails.
    PresetManager(Globals* globals, wxString const& directory, PresetUserInterface* userInterface = nullptr);

    // "$XDG_DATA_HOME" (if absolute), else "$HOME/.local/share", followed by
    // the maker's and the product's folder; empty when no home is known.
    static wxString defaultDirectory();

    // Toolkit thread. Who is asked for the e-mail address and shown the
    // messages; not owned; nullptr brings back the standard error stream.
    void setUserInterface(PresetUserInterface* userInterface);
    // Toolkit thread. The address of the service's script, "http://host/db.py".
    void setDbScript(wxString const& dbScript) { m_dbScript = dbScript; }
    // Toolkit thread. How long a request may take in all, from the connection
    // to the last byte of the reply (at least one second).
    void setTimeoutSeconds(long seconds) { m_timeoutSeconds = seconds; }

    wxString const& getDirectory() const { return m_directory; }
    wxString const& getUserEmail() const { return m_userEmail; }

    // Toolkit thread. A copy of the entries: the list file's, then the added.
    std::vector<Preset> getPresets() const { return m_presets; }

    // Toolkit thread. Stores size bytes from *data as preset id and enters it
    // in the list, replacing an entry of the same id. ";", line ends, other
    // control characters and code points that are not Unicode scalar values
    // in name and author become blanks. Both files are written beside their
    // places and renamed over them, so a failure leaves the library as it
    // was: it is reported, and nothing is returned. So is a preset or a list
    // that would grow past its bound, which the library would not read back.
    std::optional<Preset> addToLocalPresets(int id, wxString name, wxString author, void** data, int size);

    // Toolkit thread. Reads preset id's data file into a buffer from malloc
    // (the caller frees it), sets *data to it and returns its length. A
    // missing, empty, unreadable or oversized file gives 0 and a null buffer.
    int loadLocalPreset(int id, void** data);

    // Toolkit thread. Makes sure an e-mail address is known, asking the user
    // once if not; false when the user cancels or gives a blank answer.
    bool setUserEmail();

    // Any thread. The preset hash of length bytes at *data.
    static int getHash(void** data, int length);

    // Toolkit thread (blocks it for the request). Fetches one preset that the
    // user does not own yet and adds it to the library if it is sound.
    ExchangeResult downloadPreset();
    // Toolkit thread (blocks it for the request). Sends length bytes from
    // *data under name, then adds them to the library under their hash.
    ExchangeResult uploadPreset(void** data, int length, wxString name);

    // Any thread. The text with ";", CR, LF, every other control character and
    // every code point that is not a Unicode scalar value (a surrogate, past
    // U+10FFFF) turned into a blank, so it fits in one field of the list file
    // and can be written as UTF-8.
    static wxString cleanField(wxString const& text);
    // Any thread. One line of the list file as an entry; nothing when the
    // line does not have the record's form (id and flag numbers, five fields).
    static std::optional<Preset> parseRecord(Globals* globals, wxString const& line);

private:
    void readList();
    wxString dataFilePath(int id) const;
    wxString listFilePath() const;
    bool readFile(wxString const& path, std::size_t limit, std::string& bytes, wxString& error) const;
    // False when preset id is in the library with other bytes than these.
    bool mayStoreAs(int id, std::string const& bytes) const;
    void message(wxString const& text);

    std::vector<Preset> m_presets;
    wxString m_directory;
    wxString m_userEmail;
    wxString m_dbScript;
    long m_timeoutSeconds;
    // The list file is there but could not be read, or its bytes did not
    // decode cleanly: adding would lose its entries.
    bool m_listUnreadable = false;
    PresetUserInterface* m_userInterface;
};

} // namespace hx
