#pragma once

namespace hx {

// How a download or an upload of the preset exchange ended.
enum class ExchangeResult
{
    Stored,        // the preset entered the local library
    NothingNew,    // the service has no preset left that the user does not own
    Cancelled,     // the user gave no e-mail address
    RequestFailed, // no usable reply: no connection, error status, timeout, reply too long
    Refused,       // the preset was not accepted: malformed, damaged, or clashing with a different one
    StoreFailed    // the library's files could not be written
};

} // namespace hx
