#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace hxtest {

class VstModule;

// The host-level table: what a host sees of the product module through its
// entry and effect record, checked row by row with the offline test host
// (TestHost): identity, the editor's declaration and rectangle, parameters,
// programs, chunks, processing, automation, the time information with its
// valid flags off, and the warm-up's length at 8192-frame blocks. It is
// meant to run in a process set up the way a host sets one up (GTK 2
// loaded, no display, a display, a host running its own toolkit), so a
// program can run it there and hand its results to another process for
// comparison: the effect touches no toolkit, so every set-up must see the
// same table.
//
// Usage: construct, run(), then read the recorded results. Host thread
// only; several checks may run one after another in one process.
class HostCheck
{
public:
    explicit HostCheck(VstModule const& module);

    // Runs every row; prints one line per row ("ok   <row>" or
    // "FAIL <row>: <why>") to out. True when every row passed.
    bool run(std::ostream& out);

    // Loads a bank chunk that another process saved into a fresh effect:
    // true when the effect accepts it and hands it back byte for byte.
    // Prints its row like run() and adds to the failures.
    bool crossLoad(std::vector<unsigned char> const& bank, std::ostream& out);

    // What a host program runs in its own process: run(); then, when
    // crossFile is not empty, crossLoad() of the bank another process saved
    // there; then, when outDir is not empty, the recorded results written to
    // outDir/bank.chunk, outDir/program.chunk and outDir/reads.txt (the reads
    // as formatReads() gives them). Ends with the line "all rows passed" or
    // "some rows failed"; true when every row passed and the files were
    // written.
    bool runAndExchange(std::string const& crossFile, std::string const& outDir, std::ostream& out);

    // Recorded by run(): the bank chunk and the program chunk after a
    // scripted series of program selections and host writes, and the
    // normalised reads of every parameter id in every program on the way
    // (16 x 624 values, program by program).
    std::vector<unsigned char> const& getBank() const { return m_bank; }
    std::vector<unsigned char> const& getProgramChunk() const { return m_programChunk; }
    std::vector<float> const& getReads() const { return m_reads; }
    // The rows that failed, with why.
    std::vector<std::string> const& getFailures() const { return m_failures; }

    // The reads as text, one "program id value" line per read with the value
    // as its exact bits in hex, so two processes compare them as text.
    static std::string formatReads(std::vector<float> const& reads);

private:
    // A row's checks append their complaints here; the row fails when any.
    typedef std::vector<std::string> Complaints;

    void row(std::ostream& out, char const* name, void (HostCheck::*check)(Complaints&));
    void checkIdentity(Complaints& complaints);
    void checkEditor(Complaints& complaints);
    void checkParameters(Complaints& complaints);
    void checkPrograms(Complaints& complaints);
    void checkChunks(Complaints& complaints);
    void checkProcessing(Complaints& complaints);
    void checkAutomation(Complaints& complaints);
    void checkTimeInfoFlags(Complaints& complaints);
    void checkWarmUp(Complaints& complaints);
    void recordScriptedState(Complaints& complaints);
    void checkCrossLoad(Complaints& complaints);

    VstModule const& m_module;
    std::vector<unsigned char> m_bank;
    std::vector<unsigned char> m_programChunk;
    std::vector<float> m_reads;
    std::vector<unsigned char> m_crossBank;
    std::vector<std::string> m_failures;
};

} // namespace hxtest
