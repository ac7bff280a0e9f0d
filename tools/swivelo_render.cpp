// Offline renderer: plays a generated stereo signal through the product graph
// with the factory programs from the bundle's bank, and writes a WAV file.
//
//   swivelo-render OUTPUT.wav [--bundle DIR] [--seconds-per-program S]
//                  [--tempo BPM] [--program N]
//
// Without --program it renders every factory program in turn. It drives the
// graph the way the plug-in shell does: per host block the tempo, the song
// position and the transport, one preProcess, then sub-blocks of at most 512
// frames with synchronisation only in the first.

#include "audio/base/ParameterMirror.h"
#include "audio/base/VstDocument.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/EngineConstants.h"
#include "shared/Globals.h"
#include "utility/BundleLookup.h"

#include "render/RenderJob.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using hxtools::RenderJob;

// Stands in for the editor: nothing to show here.
class SilentMirror : public hx::ParameterMirror
{
public:
    void setParameter(int, float) override {}
};

} // namespace

int main(int argc, char** argv)
{
    RenderJob job("--bundle", "DIR", SWIVELO_DEFAULT_BUNDLE_DIR);
    if (!job.parse(argc, argv)) {
        job.printUsage(argv[0]);
        return 2;
    }

    // The renderer plays the host: it tells the bundle lookup where the
    // plug-in lives, so the store finds the factory bank as it would in a host.
    std::string const image = job.source() + "/Contents/x86_64-linux/Swivelo.so";
    SetOwnImagePathForTesting(image.c_str());
    InitMachOLibrary();

    hx::Globals globals;
    SilentMirror mirror;
    hx::Plugin plugin(&globals);
    plugin.setAudioEditor(&mirror);
    hx::VstDocument document(&globals, &plugin);

    char name[32] = {};
    document.getProgramName(0, name);
    if (name[0] == '\0') {
        std::fprintf(stderr, "no factory bank found under %s/Contents/Resources\n", job.source().c_str());
        return 1;
    }

    size_t const framesPerProgram = job.framesPerProgram();
    job.generate();
    std::vector<float>& left = job.left();
    std::vector<float>& right = job.right();

    double const quartersPerFrame = job.tempo() / 60.0 / RenderJob::kSampleRate;
    size_t frame = 0;
    for (int program = job.firstProgram(); program <= job.lastProgram(); ++program) {
        document.getProgramName(program, name);
        std::printf("%5.1f s  program %2d  %s\n", static_cast<double>(frame) / RenderJob::kSampleRate, program, name);
        for (int id = 0; id < document.getParameterCount(); ++id) {
            plugin.setParameter(id, document.getParameter(program, id));
        }
        size_t const end = frame + framesPerProgram;
        while (frame < end) {
            int const n = static_cast<int>(std::min<size_t>(RenderJob::kHostBlockFrames, end - frame));
            plugin.setTempoInBpm(static_cast<float>(job.tempo()));
            plugin.setPpqPos(static_cast<float>(static_cast<double>(frame) * quartersPerFrame));
            plugin.setAllowSync(true);
            plugin.preProcess();
            for (int offset = 0; offset < n; offset += hx::EngineConstants::SUB_BLOCK_FRAMES) {
                int const m = std::min(hx::EngineConstants::SUB_BLOCK_FRAMES, n - offset);
                float* l = &left[frame + static_cast<size_t>(offset)];
                float* r = &right[frame + static_cast<size_t>(offset)];
                plugin.processInnerLoop(l, r, l, r, m);
                plugin.setAllowSync(false);
            }
            frame += static_cast<size_t>(n);
        }
    }

    if (!job.writeWav()) {
        return 1;
    }
    std::printf("wrote %s: %.1f s of stereo at %d Hz\n", job.output().c_str(),
                static_cast<double>(job.totalFrames()) / RenderJob::kSampleRate, RenderJob::kSampleRate);
    ExitMachOLibrary();
    return 0;
}
