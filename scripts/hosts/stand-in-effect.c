/* A stand-in VST 2.4 effect for the host trials: as many parameters as
 * Swivelo (PARAMETERS, 624 unless defined otherwise), stereo in and out, no
 * editor; it only passes the sound on and asks the host for the time on
 * every block as Swivelo does. A host that crashes with it in the session
 * crashes on its own, not because of what Swivelo does. Built by the trial
 * scripts with the system's C compiler:
 *     cc -O2 -shared -fPIC -o StandIn.so stand-in-effect.c
 * The layout is the public one of the VST 2.4 binary interface (LP64). */
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#ifndef PARAMETERS
#define PARAMETERS 624
#endif

typedef struct Effect Effect;
typedef intptr_t (*HostCallback)(Effect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

struct Effect {
    int32_t magic;
    int32_t padding0;
    intptr_t (*dispatcher)(Effect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);
    void (*process)(Effect*, float** inputs, float** outputs, int32_t frames);
    void (*setParameter)(Effect*, int32_t index, float value);
    float (*getParameter)(Effect*, int32_t index);
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    int32_t padding1;
    intptr_t hostReserved1;
    intptr_t hostReserved2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    int32_t uniqueId;
    int32_t version;
    void (*processReplacing)(Effect*, float** inputs, float** outputs, int32_t frames);
    void (*processDoubleReplacing)(Effect*, double** inputs, double** outputs, int32_t frames);
    char future[56];
};

enum {
    kMagic = 0x56737450,
    kCanReplacing = 0x10,
    kOpGetParamLabel = 6,
    kOpGetParamDisplay = 7,
    kOpGetParamName = 8,
    kOpGetPlugCategory = 35,
    kOpGetEffectName = 45,
    kOpGetVendorString = 47,
    kOpGetProductString = 48,
    kOpGetVstVersion = 58,
    kHostGetTime = 7,
    kPpqPosAndTempoValid = 0x600,
};

static HostCallback host;
static Effect effect;
static float values[PARAMETERS];
static volatile double lastPosition;

static intptr_t dispatch(Effect* e, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt)
{
    (void)e;
    (void)value;
    (void)opt;
    switch (opcode) {
    case kOpGetParamName:
        snprintf((char*)ptr, 8, "P%d", index);
        return 0;
    case kOpGetParamLabel:
        ((char*)ptr)[0] = '\0';
        return 0;
    case kOpGetParamDisplay:
        snprintf((char*)ptr, 8, "%.2f", index >= 0 && index < PARAMETERS ? values[index] : 0.0f);
        return 0;
    case kOpGetPlugCategory:
        return 1; /* an effect */
    case kOpGetEffectName:
    case kOpGetProductString:
        strcpy((char*)ptr, "StandIn");
        return 1;
    case kOpGetVendorString:
        strcpy((char*)ptr, "Swivelo trials");
        return 1;
    case kOpGetVstVersion:
        return 2400;
    default:
        return 0;
    }
}

static void setParameter(Effect* e, int32_t index, float value)
{
    (void)e;
    if (index >= 0 && index < PARAMETERS) {
        values[index] = value;
    }
}

static float getParameter(Effect* e, int32_t index)
{
    (void)e;
    return index >= 0 && index < PARAMETERS ? values[index] : 0.0f;
}

static void processReplacing(Effect* e, float** inputs, float** outputs, int32_t frames)
{
    intptr_t const time = host(e, kHostGetTime, 0, kPpqPosAndTempoValid, NULL, 0.0f);
    if (time != 0) {
        memcpy((void*)&lastPosition, (char const*)time + 0x18, sizeof lastPosition); /* ppqPos */
    }
    for (int channel = 0; channel < 2; ++channel) {
        memmove(outputs[channel], inputs[channel], sizeof(float) * (size_t)frames);
    }
}

__attribute__((visibility("default"))) Effect* VSTPluginMain(HostCallback callback)
{
    host = callback;
    memset(&effect, 0, sizeof effect);
    effect.magic = kMagic;
    effect.dispatcher = dispatch;
    effect.process = processReplacing;
    effect.processReplacing = processReplacing;
    effect.setParameter = setParameter;
    effect.getParameter = getParameter;
    effect.numPrograms = 1;
    effect.numParams = PARAMETERS;
    effect.numInputs = 2;
    effect.numOutputs = 2;
    effect.flags = kCanReplacing;
    effect.ioRatio = 1.0f;
    effect.uniqueId = ('S' << 24) | ('w' << 16) | ('S' << 8) | 'i';
    effect.version = 1;
    return &effect;
}
