#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace hxtools {

// What the two offline renderers share: their command line, the stereo test
// signal they play and the WAV file they write. Each renderer names its own
// source (the bundle or the module) and drives the effect its own way, in place
// on left() and right().
class RenderJob
{
public:
    static constexpr int kSampleRate = 44100;
    static constexpr int kHostBlockFrames = 1024;
    static constexpr int kProgramCount = 16;

    // sourceOption is the renderer's own option ("--bundle"), sourceValueName
    // how the usage line names its value ("DIR"), defaultSource its value
    // when the option is not given.
    RenderJob(char const* sourceOption, char const* sourceValueName, std::string defaultSource);
    RenderJob(RenderJob const&) = delete;
    RenderJob& operator=(RenderJob const&) = delete;

    // False for an unknown or incomplete argument, a missing output or a
    // value out of range.
    bool parse(int argc, char** argv);
    void printUsage(char const* programName) const;

    std::string const& output() const { return m_output; }
    std::string const& source() const { return m_source; }
    double tempo() const { return m_tempo; }
    // The programs to render, all of them when none was chosen.
    int firstProgram() const;
    int lastProgram() const;
    size_t framesPerProgram() const;
    size_t totalFrames() const;

    // Makes both channels totalFrames() long and fills them with the test
    // signal.
    void generate();
    std::vector<float>& left() { return m_left; }
    std::vector<float>& right() { return m_right; }

    // Writes left() and right() to output(); says on stderr when it cannot.
    bool writeWav() const;

private:
    char const* m_sourceOption;
    char const* m_sourceValueName;
    std::string m_output;
    std::string m_source;
    double m_secondsPerProgram = 4.0;
    double m_tempo = 120.0;
    int m_program = -1;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

} // namespace hxtools
