// The main job through the plug-in itself: loads the built Swivelo.so with the
// offline test host as a host would (entry, open, sample rate, block size,
// resume), plays a generated stereo signal through every factory program in
// turn with a running transport, and writes a WAV file.
//
//   swivelo-plugin-render OUTPUT.wav [--module PATH] [--seconds-per-program S]
//                         [--tempo BPM] [--program N]
//
// The effect's editor runs in a process of its own, started only when a host
// opens the editor: rendering needs no display.

#include "support/TestHost.h"
#include "support/VstModule.h"

#include "render/RenderJob.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

using hxtools::RenderJob;

int main(int argc, char** argv)
{
    RenderJob job("--module", "PATH", SWIVELO_DEFAULT_PLUGIN_MODULE);
    if (!job.parse(argc, argv)) {
        job.printUsage(argv[0]);
        return 2;
    }
    hxtest::VstModule module(job.source());
    if (!module.isLoaded()) {
        std::fprintf(stderr, "cannot load %s: %s\n", job.source().c_str(), module.error().c_str());
        return 1;
    }
    hxtest::TestHost host(module);
    if (host.effect() == nullptr) {
        std::fprintf(stderr, "%s gave no effect\n", job.source().c_str());
        return 1;
    }
    host.start(static_cast<float>(RenderJob::kSampleRate), RenderJob::kHostBlockFrames);
    host.setTempo(job.tempo());
    host.setPlaying(true);

    size_t const framesPerProgram = job.framesPerProgram();
    job.generate();
    std::vector<float>& left = job.left();
    std::vector<float>& right = job.right();

    size_t frame = 0;
    for (int program = job.firstProgram(); program <= job.lastProgram(); ++program) {
        host.dispatch(hx::effSetProgram, 0, program);
        std::string const name = host.text(hx::effGetProgramName);
        std::printf("%5.1f s  program %2d  %s\n", static_cast<double>(frame) / RenderJob::kSampleRate, program,
                    name.c_str());
        size_t const end = frame + framesPerProgram;
        while (frame < end) {
            int const n = static_cast<int>(std::min<size_t>(RenderJob::kHostBlockFrames, end - frame));
            host.process(&left[frame], &right[frame], &left[frame], &right[frame], n);
            frame += static_cast<size_t>(n);
        }
    }
    host.close();

    if (!job.writeWav()) {
        return 1;
    }
    std::printf("wrote %s through %s: %.1f s of stereo at %d Hz\n", job.output().c_str(), job.source().c_str(),
                static_cast<double>(job.totalFrames()) / RenderJob::kSampleRate, RenderJob::kSampleRate);
    return 0;
}
