#pragma once

namespace hxtest {

class CheckLog;
class TestHost;

// The host-level checks of the plug-in, run through a started effect record
// only: identity, parameters, programs, chunks, processing, automation. Each
// check prints its line through log.
void runHostTable(TestHost& host, CheckLog& log);

} // namespace hxtest
