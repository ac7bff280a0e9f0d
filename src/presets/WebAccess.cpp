#include "presets/WebAccess.h"

#include <wx/app.h>
#include <wx/protocol/http.h>
#include <wx/socket.h>
#include <wx/thread.h>
#include <wx/url.h>

#include <chrono>
#include <memory>
#include <string>

namespace hx {

const char* const WebAccess::DEFAULT_WEB_HOST = "www.norvantis.example";
const wxString WebAccess::DB_SCRIPT = wxString("http://") + WebAccess::DEFAULT_WEB_HOST + "/db.py";

namespace {

WebAccess::Reply failure(wxString const& why)
{
    WebAccess::Reply reply;
    reply.error = why;
    return reply;
}

} // namespace

WebAccess::Reply WebAccess::callDb(wxString const& dbScript, wxString const& query, long timeoutSeconds)
{
    // Sockets need the toolkit started (the editor starts it) and are set up
    // once per process from the main thread.
    if (!wxSocketBase::IsInitialized() &&
        (wxAppConsole::GetInstance() == nullptr || !wxThread::IsMain() || !wxSocketBase::Initialize()))
        return failure("The network is not available.");

    wxURL url(dbScript + query);
    if (url.GetError() != wxURL_NOERR || url.GetScheme() != "http")
        return failure("The address of the preset database is not valid.");
    // Always a direct connection: nothing in the environment redirects it.
    url.SetProxy(wxEmptyString);

    wxProtocol& protocol = url.GetProtocol();
    protocol.SetTimeout(timeoutSeconds);
    std::unique_ptr<wxInputStream> stream(url.GetInputStream());
    wxHTTP* const http = wxDynamicCast(&protocol, wxHTTP);
    int const status = http != nullptr ? http->GetResponse() : 0;
    if (!stream) {
        if (status != 0)
            return failure(wxString::Format("The preset database answered with status %d.", status));
        return failure("The preset database could not be reached.");
    }
    if (status < 200 || status > 299)
        return failure(wxString::Format("The preset database answered with status %d.", status));

    // Read until the end: the reply may come in several pieces. One byte past
    // the cap is enough to know that it is too long. The timeout bounds each
    // read; the deadline keeps a trickling server from holding the caller
    // longer than that in all. The stream's Read waits until its buffer is
    // full, so it is asked for one byte at a time: a reply is at most 10000
    // bytes, and the deadline is looked at as each one arrives.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    std::string bytes;
    bytes.reserve(MAX_REPLY_BYTES + 1);
    while (bytes.size() <= MAX_REPLY_BYTES) {
        char byte = 0;
        stream->Read(&byte, 1);
        std::size_t const got = stream->LastRead();
        bytes.append(&byte, got);
        wxStreamError const state = stream->GetLastError();
        if (state == wxSTREAM_EOF)
            break;
        if (state != wxSTREAM_NO_ERROR)
            return failure("The reply of the preset database was cut short or took too long.");
        if (got == 0)
            break;
        if (std::chrono::steady_clock::now() > deadline)
            return failure("The reply of the preset database was cut short or took too long.");
    }
    if (bytes.size() > MAX_REPLY_BYTES)
        return failure("The reply of the preset database is too long.");
    // A connection closed before the announced length is a reply cut short.
    unsigned long announced = 0;
    if (http != nullptr && http->GetHeader("Content-Length").ToULong(&announced) && announced != bytes.size())
        return failure("The reply of the preset database was cut short or took too long.");

    Reply reply;
    reply.text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (reply.text.empty() && !bytes.empty())
        return failure("The reply of the preset database is not text.");
    reply.ok = true;
    return reply;
}

wxString WebAccess::encodeQueryValue(wxString const& value)
{
    static char const hexDigits[] = "0123456789ABCDEF";
    wxScopedCharBuffer const utf8 = value.utf8_str();
    std::string encoded;
    for (std::size_t i = 0; i < utf8.length(); ++i) {
        unsigned char const c = static_cast<unsigned char>(utf8.data()[i]);
        bool const plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '@';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(hexDigits[c >> 4]);
            encoded.push_back(hexDigits[c & 15]);
        }
    }
    return wxString::FromAscii(encoded.c_str());
}

} // namespace hx
