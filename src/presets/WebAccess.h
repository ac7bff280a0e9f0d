#pragma once

#include <wx/string.h>

#include <cstddef>

namespace hx {

// Requests to the preset database service: one HTTP GET of the service's
// script with a query, and its whole text reply.
class WebAccess
{
public:
    // The maker's web host. The same value as the product's
    // GlobalConstants::WEB_HOST; kept here because the preset library does
    // not depend on the product.
    static const char* const DEFAULT_WEB_HOST;
    // The database script on that host; the requests append their query.
    static const wxString DB_SCRIPT;

    // A reply longer than this is not one the service sends: it is refused.
    static constexpr std::size_t MAX_REPLY_BYTES = 10000;
    // The status line and headers together; the service sends a handful.
    static constexpr std::size_t MAX_HEADER_BYTES = 16384;
    static constexpr long DEFAULT_TIMEOUT_SECONDS = 15;

    struct Reply
    {
        // False when the request failed: no connection, an address that is
        // not http, an error status, a timeout, a reply cut short, over a cap
        // or not UTF-8 text. An empty reply is ok with an empty text.
        bool ok = false;
        wxString text;
        // Why it failed, for the user.
        wxString error;
    };

    // Any thread (blocks it until the whole reply is read; the request with
    // its connection takes at most timeoutSeconds, at least one second, in
    // all, whatever the server sends or withholds).
    static Reply callDb(wxString const& dbScript, wxString const& query, long timeoutSeconds = DEFAULT_TIMEOUT_SECONDS);

    // Any thread. The value as UTF-8 (U+FFFD for a code point that is not a
    // scalar value) with every byte but letters, digits, "-", ".", "_", "~"
    // and "@" written as %XX, so that no value can add a field or change the
    // address; a value made only of those characters is sent unchanged.
    static wxString encodeQueryValue(wxString const& value);
};

} // namespace hx
