#pragma once

#include "audio/base/Port.h"
#include "audio/modulation/ModulationLoops.h"

#include <initializer_list>
#include <utility>

namespace hx {

// The processing step shared by the four quillbend nodes: ask each of the
// four inputs for its effective intensity, in input order, and hand the
// inputs whose intensity is not 0 to the node's routine for that many
// sources (mod0 .. mod4), so that no sample loop tests which inputs are live.
//
// Audio thread.
class QuillbendDispatch
{
public:
    static constexpr int SOURCE_COUNT = 4;

    typedef std::pair<Port<float>*, float> Source;

    // The terms of the live sources, in input order, each made by the node's
    // own rule (a factor or a summand): the body of its mod1 .. mod4.
    template <class AddTerm>
    static ModulationLoops::Terms terms(AddTerm addTerm, std::initializer_list<Source> sources)
    {
        ModulationLoops::Terms result;
        for (Source const& source : sources) {
            addTerm(result, source.first, source.second);
        }
        return result;
    }

    template <class QuillbendNode>
    static void process(QuillbendNode& node, Port<float>* const (&mods)[SOURCE_COUNT],
                        Port<float>* const (&intensityPorts)[SOURCE_COUNT], long n)
    {
        Port<float>* active[SOURCE_COUNT] = {};
        float intensity[SOURCE_COUNT] = {};
        int count = 0;
        for (int k = 0; k < SOURCE_COUNT; ++k) {
            float const i = node.getModulationIntensity(mods[k], intensityPorts[k]);
            if (i != 0.0f) {
                active[count] = mods[k];
                intensity[count] = i;
                ++count;
            }
        }
        switch (count) {
        case 0:
            node.mod0(n);
            break;
        case 1:
            node.mod1(active[0], intensity[0], n);
            break;
        case 2:
            node.mod2(active[0], intensity[0], active[1], intensity[1], n);
            break;
        case 3:
            node.mod3(active[0], intensity[0], active[1], intensity[1], active[2], intensity[2], n);
            break;
        default:
            node.mod4(active[0], intensity[0], active[1], intensity[1], active[2], intensity[2], active[3],
                      intensity[3], n);
            break;
        }
    }
};

} // namespace hx
